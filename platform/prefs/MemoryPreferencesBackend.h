#pragma once

#include "platform/prefs/PreferencesBackend.h"

namespace host {

/// Keeps nothing beyond the process (tests, headless runs).
class MemoryPreferencesBackend final : public PreferencesBackend {
public:
    MemoryPreferencesBackend() = default;
    /// Starts as if `saved` had been saved by an earlier run.
    explicit MemoryPreferencesBackend(Map saved);

    using PreferencesBackend::save;
    Loaded load(Log& log) override;
    bool save(const Batch& batch, std::string& error) override;
    bool readRecords(std::string_view stream, std::vector<std::string>& out, std::string& error) override;
    std::string name() const override { return "the in-memory store"; }

    /// The state of the last successful save (or the initial state).
    const Map& lastSaved() const { return saved_; }
    /// Successful saves so far.
    int saveCount() const { return saveCount_; }
    /// While set, saves fail and keep the previous state, like a full disk.
    void setFailSaves(bool fail) { failSaves_ = fail; }
    /// Makes the next load fail with `error`, like a store another process keeps locked.
    void setLoadError(std::string error) { loadError_ = std::move(error); }

private:
    Map saved_;
    std::vector<Record> records_;
    int saveCount_ = 0;
    bool failSaves_ = false;
    std::string loadError_;
};

}  // namespace host
