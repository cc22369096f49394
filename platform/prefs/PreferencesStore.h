#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/MemoryPreferencesBackend.h"
#include "platform/prefs/PreferencesBackend.h"

namespace host {

class Log;

/// 32-bit integers and strings by key. A key holds one type; reading an absent key or a key of
/// the other type gives 0 or "". Writes are visible at once; save() makes them permanent. A save
/// writes only what changed since the last save, so other processes' writes to other keys stay.
class PreferencesStore {
public:
    /// Loads the backend's saved state at once.
    PreferencesStore(std::unique_ptr<PreferencesBackend> backend, Log& log);
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    /// False when the saved state could not be read (locked by another process, unreadable, or
    /// damaged behind a read-only backend). Such a store starts empty and refuses every save, so
    /// that what is stored is never overwritten.
    bool loaded() const { return loadError_.empty(); }
    const std::string& loadError() const { return loadError_; }

    std::int32_t getInt(std::string_view key) const;
    std::string getString(std::string_view key) const;
    /// Replaces whatever the key held, of either type. Text that is not UTF-8 (key or value) is
    /// refused with a warning: false, nothing changes.
    bool setInt(std::string_view key, std::int32_t value);
    bool setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    /// Deletes every key; the next save also deletes keys that other processes saved meanwhile.
    void clear();
    /// All keys, sorted.
    std::vector<std::string> keys() const;

    /// Queues a record of `stream` (an append-only history) for the next save, which writes it in
    /// the same transaction as the keys; records are never rewritten. False (with a warning) for
    /// text that is not UTF-8.
    bool appendRecord(std::string_view stream, std::string json);
    /// The saved records of `stream`, oldest first (queued ones only after their save).
    std::vector<std::string> records(std::string_view stream) const;

    /// Writes the changes since the last successful save; false (with a warning) when the backend
    /// fails, and the changes stay queued for the next save.
    bool save();
    const PreferencesBackend::Map& values() const { return values_; }
    /// Something set, deleted or queued has not been saved yet.
    bool hasUnsavedChanges() const { return cleared_ || !changed_.empty() || !pending_.empty(); }

    /// How the saves of this store went, for the end of a run.
    struct SaveReport {
        int saves = 0;
        int failures = 0;
        /// The reason of the latest failure.
        std::string lastError;
    };
    const SaveReport& saveReport() const { return report_; }

    /// Strict UTF-8: no overlong forms, surrogates or code points beyond U+10FFFF.
    static bool isUtf8(std::string_view text);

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
    bool refuse(std::string_view key, std::string_view value);
    void markChanged(std::string_view key);

    std::unique_ptr<PreferencesBackend> backend_;
    Log& log_;
    PreferencesBackend::Map values_;
    std::set<std::string, std::less<>> changed_;
    std::vector<PreferencesBackend::Record> pending_;
    bool cleared_ = false;
    std::string loadError_;
    SaveReport report_;
    bool lastSaveOk_ = true;
    std::function<void(const Change&)> observer_;
};

}  // namespace host
