#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/prefs/PreferencesBackend.h"

namespace host {

/// The store in one SQLite file, kept open. A save is one durable transaction (write-ahead log,
/// synchronous=FULL: one flush per save): after a crash or power loss the file holds the last
/// completed save or the one before. The log stays beside the file between runs, with the latest
/// saves in it, and is overwritten in place rather than grown. An unusable file is moved aside to
/// "<path>.corrupt-<UTC timestamp>" and the store starts empty; read-only, it is only reported.
/// Anything at the path that is not a regular file (a device, a FIFO, a socket) is never
/// opened, moved or replaced: the load fails.
class SqlitePreferencesBackend final : public PreferencesBackend {
public:
    enum class Access {
        ReadWrite,
        /// Changes no file: no recovery, no companion files created, nothing moved aside.
        ReadOnly,
    };
    /// How long to wait for another process that holds the file locked.
    static constexpr std::chrono::milliseconds kDefaultBusyWait{2000};

    explicit SqlitePreferencesBackend(std::string path, Access access = Access::ReadWrite,
                                      std::chrono::milliseconds busyWait = kDefaultBusyWait);
    ~SqlitePreferencesBackend() override;
    SqlitePreferencesBackend(const SqlitePreferencesBackend&) = delete;
    SqlitePreferencesBackend& operator=(const SqlitePreferencesBackend&) = delete;

    using PreferencesBackend::save;
    Loaded load(Log& log) override;
    /// Creates the file and its parent directory when missing.
    bool save(const Batch& batch, std::string& error) override;
    bool readRecords(std::string_view stream, std::vector<std::string>& out, std::string& error) override;
    std::string name() const override { return "\"" + path_ + "\""; }
    bool readOnly() const override { return access_ == Access::ReadOnly; }

    const std::string& path() const { return path_; }

private:
    struct Connection;
    bool open(bool create, std::string& error);
    bool prepare(std::string& error);
    void close();

    std::string path_;
    Access access_;
    std::chrono::milliseconds busyWait_;
    std::unique_ptr<Connection> db_;
};

}  // namespace host
