/*
 * Runs an Xvfb server for one test and learns which display it took. start finds the program on
 * PATH, spawns it with the write end of a pipe, and blocks until the server has written its
 * display number there. The server picks a free number itself, so tests running side by side need
 * not agree on one. pid_ is kept even when no number arrives, so the destructor ends the server in
 * that case too.
 */
#include "tests/platform/window/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

extern char** environ;

namespace window_test {

std::string XServer::program() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/Xvfb";
        // Empty PATH entries are skipped, and an empty result tells callers there is no Xvfb.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

XServer::~XServer() {
    if (pid_ <= 0) return;
    // SIGTERM, unlike SIGKILL, lets the server remove its lock file and socket before it exits.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

bool XServer::start(std::string& error, const std::string& size) {
    const std::string xvfb = program();
    if (xvfb.empty()) {
        error = "no Xvfb on PATH";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The server writes its display number to the pipe once it takes clients.
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {xvfb, "-displayfd", fd, "-screen", "0", size, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    // The pointers refer into args, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that dies early ends the read below with 0 instead
    // of leaving it to the timeout.
    close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        close(fds[0]);
        error = "cannot start " + xvfb + ": " + std::strerror(rc);
        return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may come in pieces, so only the newline marks it complete. The limit of 15
    // seconds applies to each wait.
    while (number.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0) {
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        error = "Xvfb did not say its display";
        return false;
    }
    // "99" and a newline become ":99", the form DISPLAY takes.
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
}

}  // namespace window_test
