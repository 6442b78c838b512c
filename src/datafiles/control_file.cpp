#include "datafiles/control_file.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "datafiles/control_layout.h"
#include "datafiles/number_text.h"

namespace quenlor {

namespace {

constexpr int kLineBuffer = 256;

void report(ProblemSink& sink, const char* path, int line, int first, int last, const char* format, const char* text) {
    FileProblem p{path, line, first, last, {}, false};
    std::snprintf(p.message, sizeof p.message, format, text);
    sink.report(p);
}

// Reads one line into buffer (at most kLineBuffer-1 characters kept, the
// rest of a longer line consumed). Returns false at end of file. Read
// character by character, so a NUL byte is one more character of the line
// (it makes its field not a number) and never hides the line's end.
bool readLine(std::FILE* file, char (&buffer)[kLineBuffer], int& length) {
    int c = std::fgetc(file);
    if (c == EOF) return false;
    length = 0;
    for (; c != EOF && c != '\n'; c = std::fgetc(file))
        if (length < kLineBuffer - 1) buffer[length++] = static_cast<char>(c);
    while (length > 0 && buffer[length - 1] == '\r') --length;
    return true;
}

}  // namespace

bool readControlFile(const char* path, ControlRecord& out, ProblemSink& problems) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        report(problems, path, 0, 0, 0, "%s", "cannot be opened for reading");
        return false;
    }
    ControlRecord record = out;
    bool ok = true;
    char line[kLineBuffer];
    for (int n = 1; n <= kControlRecordCount; ++n) {
        int length = 0;
        if (!readLine(file, line, length)) {
            char what[80];
            std::snprintf(what, sizeof what, "%d", n - 1);
            report(problems, path, n, 0, 0, "the file ends after %s lines; the control file needs 40 records", what);
            ok = false;
            break;
        }
        const ControlFieldInfo& info = controlField(n);
        const int first = controlValueFirstColumn();
        const int last = controlValueLastColumn(n);
        char field[21];
        const int width = last - first + 1;
        for (int i = 0; i < width; ++i) {
            const int index = first - 1 + i;
            field[i] = index < length ? line[index] : ' ';
        }
        const std::string_view text(field, width);
        NumberError error;
        if (info.kind == ControlFieldKind::integer) {
            std::int32_t v = 0;
            error = parseFixedInteger(text, v);
            if (error == NumberError::none) record.*info.integer = v;
        } else {
            double v = 0.0;
            error = parseFixedReal(text, info.kind == ControlFieldKind::fixed10 ? 10 : 6, v);
            if (error == NumberError::none) record.*info.real = v;
        }
        if (error != NumberError::none) {
            char shown[24];
            int shownLength = width;
            while (shownLength > 0 && field[shownLength - 1] == ' ') --shownLength;
            int start = 0;
            while (start < shownLength && field[start] == ' ') ++start;
            std::snprintf(shown, sizeof shown, "%.*s", shownLength - start, field + start);
            char message[160];
            std::snprintf(message, sizeof message, "%s: '%s' is %s", info.name, shown,
                          error == NumberError::outOfRange         ? "out of range"
                          : info.kind == ControlFieldKind::integer ? "not an integer"
                                                                   : "not a number");
            report(problems, path, n, first, last, "%s", message);
            ok = false;
        }
    }
    std::fclose(file);
    if (ok) out = record;
    return ok;
}

namespace {

// The shortest exponent notation of v with a decimal point (at most 14
// significant digits, so that it fits the 20 columns with its sign) that
// the record's reader turns back into v.
bool writeRealField(double v, ControlFieldKind kind, char (&field)[32]) {
    for (int digits = 1; digits <= 13; ++digits) {
        std::snprintf(field, sizeof field, "%20.*E", digits, v);
        if (std::strlen(field) > 20) return false;
        double back = 0.0;
        const int implied = kind == ControlFieldKind::fixed10 ? 10 : 6;
        if (parseFixedReal(std::string_view(field, 20), implied, back) == NumberError::none &&
            std::bit_cast<std::uint64_t>(back) == std::bit_cast<std::uint64_t>(v))
            return true;
    }
    return false;
}

}  // namespace

int writeControlFileText(const ControlRecord& c, std::string& text) {
    text.clear();
    for (int n = 1; n <= kControlRecordCount; ++n) {
        const ControlFieldInfo& info = controlField(n);
        char field[32];
        if (info.kind == ControlFieldKind::integer)
            std::snprintf(field, sizeof field, "%8d", static_cast<int>(c.*info.integer));
        else if (!writeRealField(c.*info.real, info.kind, field))
            return n;
        char line[64];
        std::snprintf(line, sizeof line, " %-10.10s%s\n", info.name, field);
        text += line;
    }
    return 0;
}

}  // namespace quenlor
