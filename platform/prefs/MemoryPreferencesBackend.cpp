/*
 * Keeps preferences in a map and a record list that last as long as the object, and turns a
 * whole-map save into a batch for the virtual save. A successful batch edits the map in place, so
 * a later load returns the merged state.
 */
#include "platform/prefs/MemoryPreferencesBackend.h"

#include <utility>

#include "platform/log/Log.h"

namespace host {

bool PreferencesBackend::save(const Map& values, Log& log) {
    Batch batch;
    batch.keys.reserve(values.size());
    for (const auto& [key, value] : values) batch.keys.emplace_back(key, &value);
    std::string error;
    if (save(batch, error)) return true;
    log.warning("Could not save preferences to " + name() + ": " + error);
    return false;
}

MemoryPreferencesBackend::MemoryPreferencesBackend(Map saved) : saved_(std::move(saved)) {}

PreferencesBackend::Loaded MemoryPreferencesBackend::load(Log& /*log*/) {
    if (!loadError_.empty()) return {false, {}, loadError_};
    return {true, saved_, {}};
}

// The failure switch is tested before anything changes, so a refused batch leaves the map, records
// and count as they were.
bool MemoryPreferencesBackend::save(const Batch& batch, std::string& error) {
    if (failSaves_) {
        error = "the in-memory store is set to fail";
        return false;
    }
    // Clearing comes first so that keys in the same batch survive: {a, b} with clearKeys and a=1
    // ends as {a}.
    if (batch.clearKeys) saved_.clear();
    for (const auto& [key, value] : batch.keys) {
        if (value == nullptr) {
            if (auto it = saved_.find(key); it != saved_.end()) saved_.erase(it);
        } else {
            saved_.insert_or_assign(std::string(key), *value);
        }
    }
    records_.insert(records_.end(), batch.records.begin(), batch.records.end());
    ++saveCount_;
    return true;
}

bool MemoryPreferencesBackend::readRecords(std::string_view stream, std::vector<std::string>& out,
                                           std::string& /*error*/) {
    for (const Record& record : records_) {
        if (record.stream == stream) out.push_back(record.json);
    }
    return true;
}

}  // namespace host
