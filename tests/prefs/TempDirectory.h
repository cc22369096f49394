/*
 * Gives a test a directory of its own for as long as the object lives. Process id and counter make
 * the name, so parallel processes and several objects in one process stay apart, as in
 * prefs-test-4711-0 and prefs-test-4711-1.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace host {

/// A fresh directory under the system temp dir, removed with everything in it.
class TempDirectory {
public:
    TempDirectory() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("prefs-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // An earlier process with the same id may have left a directory behind.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDirectory() {
        // With an error code a failed removal does not throw out of the destructor, which would
        // end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace host
