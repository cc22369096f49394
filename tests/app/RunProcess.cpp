/*
 * Starts a child program with its two output streams tied to pipes, gathers both until they end,
 * then reaps the child and turns its wait status into a result. Two small text helpers prepare the
 * captured output for comparison. Failing to create the pipes or to start the program throws
 * std::runtime_error, while a child that starts and then fails is reported through the status.
 */
#include "tests/app/RunProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/SpawnArguments.h"

namespace app_test {

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env) {
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

    const SpawnArguments spawnArgs(program, args, env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // File actions run in the order they were added, so the pipe ends are closed only after they
    // have been duplicated onto 1 and 2.
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, which is why the message below is built from
    // spawned and not from errno.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, spawnArgs.argv(), spawnArgs.envp());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write ends, or the reads below would never reach end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }

    ProcessResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        // Both pipes are served together, because draining one first could leave the child blocked
        // on the other once that is full.
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll ignores negative descriptors, so a finished stream drops out of the set.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        lines.push_back(text.substr(pos, eol - pos));
        // Stepping over the line end means "a\n" gives one line, and "a\n\nb" gives three with an
        // empty one in the middle.
        pos = eol + 1;
    }
    return lines;
}

std::string withoutSummary(const std::string& err) {
    const auto at = err.rfind("sceneplay: ran ");
    // The marker counts only at the start of a line; in the middle of one, the text comes back
    // whole.
    if (at == std::string::npos || (at > 0 && err[at - 1] != '\n')) return err;
    return err.substr(0, at);
}

}  // namespace app_test
