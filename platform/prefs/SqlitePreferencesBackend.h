#pragma once

#include <string>

#include "platform/prefs/PreferencesBackend.h"

namespace host {

/// The store in one SQLite file. Each save replaces the whole content in one durable transaction
/// (rollback journal, synchronous=FULL): after a crash or power loss the file holds the last
/// completed save or the one before. An unusable file is moved aside to
/// "<path>.corrupt-<UTC timestamp>" and the store starts empty.
class SqlitePreferencesBackend final : public PreferencesBackend {
public:
    explicit SqlitePreferencesBackend(std::string path);

    Map load(Log& log) override;
    /// Creates the parent directory when missing.
    bool save(const Map& values, Log& log) override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace host
