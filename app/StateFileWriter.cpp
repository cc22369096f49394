/*
 * Holds requests for state files and writes them at the end of a frame. Timed requests wait in
 * timed_ until beforeFrame moves their paths to due_, where end-of-frame requests go directly;
 * afterFrame writes and empties that list. Call beforeFrame, run the frame, then call afterFrame.
 */
#include "app/StateFileWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/StateDocument.h"
#include "platform/core/World.h"

void StateFileWriter::at(double seconds, std::string path) {
    timed_.push_back(Timed{seconds, std::move(path)});
    sorted_ = false;
}

void StateFileWriter::atEndOfFrame(std::string path) { due_.push_back(std::move(path)); }

void StateFileWriter::beforeFrame(const host::World& world) {
    if (!sorted_) {
        // Entries before next_ have had their paths moved out, so a late request with an early
        // time must not be sorted in among them. Equal times keep the order they were asked in.
        std::stable_sort(timed_.begin() + static_cast<std::ptrdiff_t>(next_), timed_.end(),
                         [](const Timed& a, const Timed& b) { return a.at < b.at; });
        sorted_ = true;
    }
    // The same slack as script actions, so "--state-at 1" and "at 1 state F" meet the same frame.
    const double now = world.time().timeAsDouble() + 1e-6;
    while (next_ < timed_.size() && timed_[next_].at <= now) due_.push_back(std::move(timed_[next_++].path));
}

std::vector<StateFileWriter::Timed> StateFileWriter::missed() const {
    return {timed_.begin() + static_cast<std::ptrdiff_t>(next_), timed_.end()};
}

bool StateFileWriter::checkPath(const std::string& path, std::string& error) {
    std::error_code ec;
    // Made absolute first, since a bare "out.json" has an empty parent path.
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    if (std::filesystem::is_directory(folder, ec)) return true;
    error = "cannot write the state file " + path + ": no folder " + folder.string();
    return false;
}

bool StateFileWriter::afterFrame(const host::World& world, std::ostream& diag) {
    if (due_.empty()) return true;
    bool ok = true;
    const nlohmann::json doc = stateDocument(world, stopped_);
    if (doc.is_null()) {
        for (const std::string& path : due_) diag << "sceneplay: stopped: no state file " << path << '\n';
        due_.clear();
        return false;
    }
    const std::string text = doc.dump(2) + "\n";
    for (const std::string& path : due_) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes, so some write errors show only after it. One failed file does not stop
        // the others.
        out.close();
        if (!out) {
            diag << "sceneplay: cannot write the state file " << path << '\n';
            ok = false;
        }
    }
    due_.clear();
    return ok;
}
