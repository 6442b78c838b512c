#include "datafiles/control_lint.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "datafiles/control_layout.h"

namespace quenlor {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isNumberCharacter(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }

class LineLint {
public:
    LineLint(const char* path, int record, const std::string& line, ProblemSink& problems)
        : path_(path), record_(record), line_(line), problems_(problems) {}

    void run() {
        bool blank = true;
        for (char c : line_) blank = blank && isBlank(c);
        if (blank) {
            warn(0, 0, "the line is blank and reads as 0; did a line go missing or get added above it?");
            return;
        }
        checkTabs();
        checkSpill();
        checkStartInLabel();
    }

private:
    int length() const { return static_cast<int>(line_.size()); }
    char at(int column) const { return column <= length() ? line_[column - 1] : ' '; }
    int first() const { return controlValueFirstColumn(); }
    int last() const { return controlValueLastColumn(record_); }

    void warn(int a, int b, const std::string& message) {
        FileProblem p{path_, record_, a, b, {}, true};
        std::snprintf(p.message, sizeof p.message, "%s: %s", controlField(record_).name, message.c_str());
        problems_.report(p);
    }

    void checkTabs() {
        for (int c = 1; c <= last() && c <= length(); ++c) {
            if (line_[c - 1] == '\t') {
                warn(c, c,
                     "a tab counts as one column here; write blanks so the value stays in columns " +
                         std::to_string(first()) + "-" + std::to_string(last()));
                return;
            }
        }
    }

    void checkSpill() {
        if (isBlank(at(last())) || length() <= last() || isBlank(at(last() + 1))) return;
        int end = last() + 1;
        while (end < length() && !isBlank(at(end + 1))) ++end;
        warn(first(), end,
             "the value runs past column " + std::to_string(last()) + " ('" +
                 line_.substr(first() - 1, end - first() + 1) + "'); only columns " + std::to_string(first()) + "-" +
                 std::to_string(last()) + " are read");
    }

    void checkStartInLabel() {
        if (!isNumberCharacter(at(first() - 1)) || isBlank(at(first()))) return;
        int start = first() - 1;
        while (start > 2 && isNumberCharacter(at(start - 1))) --start;
        warn(start, last(),
             "the value seems to start in the label, before column " + std::to_string(first()) +
                 "; the label's characters are not read");
    }

    const char* path_;
    int record_;
    const std::string& line_;
    ProblemSink& problems_;
};

}  // namespace

void lintControlFile(const char* path, ProblemSink& problems) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int n = 1; n <= kControlRecordCount && std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        LineLint(path, n, line, problems).run();
    }
}

}  // namespace quenlor
