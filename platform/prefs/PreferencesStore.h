#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/MemoryPreferencesBackend.h"
#include "platform/prefs/PreferencesBackend.h"

namespace host {

class Log;

/// 32-bit integers and strings by key. A key holds one type; reading an absent key or a key of
/// the other type gives 0 or "". Writes are visible at once; save() makes everything written so
/// far permanent.
class PreferencesStore {
public:
    /// Loads the backend's saved state at once.
    PreferencesStore(std::unique_ptr<PreferencesBackend> backend, Log& log);
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    std::int32_t getInt(std::string_view key) const;
    std::string getString(std::string_view key) const;
    /// Replaces whatever the key held, of either type.
    void setInt(std::string_view key, std::int32_t value);
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    /// All keys, sorted.
    std::vector<std::string> keys() const;
    /// Makes the whole working copy permanent; false (with a warning) when the backend fails.
    bool save();
    const PreferencesBackend::Map& values() const { return values_; }
    /// The key holds the value the file holds (loaded, or written by the last good save).
    bool isSaved(std::string_view key) const;
    /// False once a save has failed, until one succeeds.
    bool lastSaveOk() const { return lastSaveOk_; }

    /// What changed: "set" (value given), "delete" or "save" (key empty; `saved` tells success).
    struct Change {
        std::string_view what;
        std::string_view key;
        const PreferencesBackend::Value* value = nullptr;
        bool saved = false;
    };
    /// Told of every write, delete and save (for an event trace).
    void setObserver(std::function<void(const Change&)> observer) { observer_ = std::move(observer); }

private:
    void set(std::string_view key, PreferencesBackend::Value value);

    std::unique_ptr<PreferencesBackend> backend_;
    Log& log_;
    PreferencesBackend::Map values_;
    PreferencesBackend::Map saved_;
    bool lastSaveOk_ = true;
    std::function<void(const Change&)> observer_;
};

}  // namespace host
