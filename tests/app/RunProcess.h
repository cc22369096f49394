#pragma once

#include <map>
#include <string>
#include <vector>

namespace app_test {

struct ProcessResult {
    /// The exit status, or -1 when the program did not exit normally.
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs the program with the arguments (without argv[0]), the current environment plus `env`,
/// and standard input closed; captures both output streams.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {});

/// Standard error without the run's closing summary line ("sceneplay: ran ...").
std::string withoutSummary(const std::string& err);

/// The text split at line ends (a last line without one counts too).
std::vector<std::string> splitLines(const std::string& text);

}  // namespace app_test
