#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>
#include <time.h>

namespace window_test {

/// A program running beside the test, its output streams in files; stopped when dropped.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Starts the program (arguments without argv[0]) with the environment plus `env`; standard
    /// input closed, output and errors to the files. False with the reason.
    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env, const std::string& outFile, const std::string& errFile,
               std::string& error);
    /// Waits up to `limit` for the exit; the status, or -1 when it did not exit normally in time.
    int wait(std::chrono::milliseconds limit);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

/// The whole file, "" when there is none.
std::string readFile(const std::string& path);

/// Polls `condition` every few milliseconds until it holds or `limit` passes.
template <class F>
bool waitFor(F condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        struct timespec pause {
            0, 10'000'000
        };
        nanosleep(&pause, nullptr);
    }
    return true;
}

}  // namespace window_test
