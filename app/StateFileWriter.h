#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace host {
class World;
}

/// Writes state snapshots at the end of the frames they are asked for: at a game time (the
/// first frame that starts at or after it, as script actions apply) or at the end of the coming
/// frame.
class StateFileWriter {
public:
    struct Timed {
        double at;
        std::string path;
    };

    /// The file's folder exists; false with "cannot write the state file PATH: no folder F".
    static bool checkPath(const std::string& path, std::string& error);
    void at(double seconds, std::string path);
    void atEndOfFrame(std::string path);
    /// Before a frame: takes the timed requests that are due.
    void beforeFrame(const host::World& world);
    /// After a frame: writes what was asked for it. False (with a message on `diag`) when a file
    /// could not be written.
    bool afterFrame(const host::World& world, std::ostream& diag);
    bool empty() const { return timed_.size() == next_ && due_.empty(); }
    /// Asked now and then while a document is made: true gives up on it (a stop signal).
    void setStopCheck(std::function<bool()> stopped) { stopped_ = std::move(stopped); }
    /// The timed requests whose time the run never reached.
    std::vector<Timed> missed() const;

private:
    std::vector<Timed> timed_;  // sorted by time from the first beforeFrame on
    std::size_t next_ = 0;
    bool sorted_ = false;
    std::vector<std::string> due_;
    std::function<bool()> stopped_;
};
