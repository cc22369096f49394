#include "platform/prefs/MemoryPreferencesBackend.h"

#include <utility>

#include "platform/log/Log.h"

namespace host {

MemoryPreferencesBackend::MemoryPreferencesBackend(Map saved) : saved_(std::move(saved)) {}

PreferencesBackend::Map MemoryPreferencesBackend::load(Log& /*log*/) { return saved_; }

bool MemoryPreferencesBackend::save(const Map& values, Log& log) {
    if (failSaves_) {
        log.warning("Could not save preferences: the in-memory store is set to fail");
        return false;
    }
    saved_ = values;
    ++saveCount_;
    return true;
}

}  // namespace host
