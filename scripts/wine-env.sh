# Sourced by the Windows scripts: where the project's Wine prefix lives and
# how to tell how 32-bit programs run here.
#   QUENLOR_WINEPREFIX   the prefix (default ~/.cache/quenlor/wine)

quenlor_wineprefix=${QUENLOR_WINEPREFIX:-$HOME/.cache/quenlor/wine}

# The prefix exists with its 32-bit (WoW64) side.
wine_prefix_ready() { [ -f "$quenlor_wineprefix/drive_c/windows/syswow64/kernel32.dll" ]; }

# qemu-user is registered with binfmt_misc for 32-bit x86 programs.
emulation_registered() {
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386
}

# A 32-bit program starts (natively or emulated): ld.so of the i386 C
# library, installed with wine32, is one.
runs_32bit() { /lib/ld-linux.so.2 --version >/dev/null 2>&1; }
