/*
 * Runs a program beside the test through posix_spawn and collects its exit. start points the
 * child's output at two files, which readFile can load even while it runs. pid_ ties the calls
 * together: above zero it names a child not yet reaped, and either wait or the destructor reaps
 * it.
 */
#include "tests/platform/window/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/SpawnArguments.h"

namespace window_test {

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& outFile,
                         const std::string& errFile, std::string& error) {
    const SpawnArguments spawnArgs(program, args, env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, spawnArgs.argv(), spawnArgs.envp());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, and pid_ is unspecified after a failure, so it
    // is reset for the destructor to skip.
    if (rc != 0) {
        pid_ = -1;
        error = "cannot start " + program + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

int ChildProcess::wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs. After a timeout pid_ stays set, so the
    // destructor still kills the child.
    const bool exited = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!exited) return -1;
    // The reaped child's number may be reused, so the destructor must not signal it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace window_test
