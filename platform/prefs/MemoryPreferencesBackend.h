#pragma once

#include "platform/prefs/PreferencesBackend.h"

namespace host {

/// Keeps nothing beyond the process (tests, headless runs).
class MemoryPreferencesBackend final : public PreferencesBackend {
public:
    MemoryPreferencesBackend() = default;
    /// Starts as if `saved` had been saved by an earlier run.
    explicit MemoryPreferencesBackend(Map saved);

    Map load(Log& log) override;
    bool save(const Map& values, Log& log) override;

    /// The state of the last successful save (or the initial state).
    const Map& lastSaved() const { return saved_; }
    /// Successful saves so far.
    int saveCount() const { return saveCount_; }
    /// While set, saves fail with a warning and keep the previous state, like a full disk.
    void setFailSaves(bool fail) { failSaves_ = fail; }

private:
    Map saved_;
    int saveCount_ = 0;
    bool failSaves_ = false;
};

}  // namespace host
