#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace host {

class Log;

/// Persistence behind the store; the store keeps the working copy in memory.
class PreferencesBackend {
public:
    using Value = std::variant<std::int32_t, std::string>;
    using Map = std::map<std::string, Value, std::less<>>;

    /// A record of an append-only stream (a history), as the caller's JSON text.
    struct Record {
        std::string stream;
        std::string json;
    };
    /// What one save writes, all in one transaction. Keys not named stay as they are in the file,
    /// so writers of different keys never undo each other.
    struct Batch {
        /// Every stored key goes first (records stay).
        bool clearKeys = false;
        /// Each key with its new value, or nullptr when deleted.
        std::vector<std::pair<std::string_view, const Value*>> keys;
        std::vector<Record> records;
    };
    /// The saved state, or why it could not be read. A store that failed to load must not save.
    struct Loaded {
        bool ok = true;
        Map values;
        std::string error;
    };

    virtual ~PreferencesBackend() = default;

    /// Loads the last saved state. A damaged file is moved aside (never deleted) with a warning on
    /// `log` and the state starts empty, unless the backend is read-only; a file that cannot be
    /// read now (locked, no permission) is never taken for an empty one.
    virtual Loaded load(Log& log) = 0;
    /// Applies `batch` atomically; on failure sets `error` and the saved state stays intact.
    virtual bool save(const Batch& batch, std::string& error) = 0;
    /// The saved records of `stream`, oldest first; false with `error` when they cannot be read.
    virtual bool readRecords(std::string_view stream, std::vector<std::string>& out, std::string& error) = 0;
    /// Names the store in messages.
    virtual std::string name() const = 0;
    /// Opened for reading only: it never saves, so its messages say nothing about saving.
    virtual bool readOnly() const { return false; }

    /// Writes every key of `values` (other stored keys stay); warns on `log` on failure.
    bool save(const Map& values, Log& log);
};

}  // namespace host
