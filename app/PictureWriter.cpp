/*
 * Writes the requested pictures as PNG files, from a window's renderer if one was given, else from
 * its own. beforeFrame() records the frame's start time, which afterFrame() compares with the
 * sorted timed pictures. next_ marks the first one not yet written, so each is taken once.
 */
#include "app/PictureWriter.h"

#include "app/ScriptedInput.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/World.h"
#include "platform/render/FrameRenderer.h"
#include "platform/text/Numbers.h"

namespace {
// The same slack as the input script's: sixty frames of 1/60 s add up to a hair under a second.
constexpr double kSlack = 1e-6;
}  // namespace

bool PictureWriter::checkPath(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    // With an error_code a failed lookup does not throw; the path then counts as no folder.
    std::error_code ec;
    if (path.empty()) {
        error = "a picture needs a file name";
        return false;
    }
    if (fs::is_directory(path, ec)) {
        error = "the picture file " + path + " is a folder";
        return false;
    }
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        error = "no folder " + folder.string() + " for the picture " + path;
        return false;
    }
    return true;
}

PictureWriter::PictureWriter(std::vector<Timed> timed) : timed_(std::move(timed)) {
    // afterFrame() stops at the first picture not yet due, so the list must be in time order;
    // equal times keep their given order.
    std::stable_sort(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) { return a.at < b.at; });
}
PictureWriter::~PictureWriter() = default;

bool PictureWriter::write(host::World& world, const std::string& path, bool& drawn, std::string& error) {
    if (shown_ != nullptr) return shown_->writePng(path, error);
    // Created at the first picture, so backend, samples and labels must be set before then.
    if (!renderer_) {
        renderer_ = std::make_unique<host::render::FrameRenderer>(world, backend_);
        renderer_->setGlSamples(glSamples_);
        renderer_->showDeveloperLabels(developerLabels_);
    }
    // Pictures of one frame share drawn: three files due together cost one render and three
    // writes.
    if (!drawn && !renderer_->render(error)) return false;
    drawn = true;
    return renderer_->writePng(path, error);
}

bool PictureWriter::afterFrame(host::World& world, const std::vector<std::string>& scripted, std::string& error) {
    bool drawn = false;
    for (const std::string& path : scripted) {
        if (!write(world, path, drawn, error)) return false;
    }
    // A picture at 1.0 is taken by a frame starting at 0.9999999, since adding kSlack gives
    // 1.0000009.
    while (next_ < timed_.size() && timed_[next_].at <= frameStart_ + kSlack) {
        if (!write(world, timed_[next_].path, drawn, error)) return false;
        // Advanced only after a successful write, so missed() still includes a picture that
        // failed.
        ++next_;
    }
    return true;
}

std::vector<PictureWriter::Timed> PictureWriter::missed() const {
    return {timed_.begin() + static_cast<std::ptrdiff_t>(next_), timed_.end()};
}

bool checkScriptPictures(const ScriptedInput& script, std::string& error) {
    for (const auto& a : script.actions()) {
        if (a.kind != ScriptedInput::Action::Kind::Snapshot) continue;
        if (!PictureWriter::checkPath(a.path, error)) {
            error = "line " + std::to_string(a.line) + ": " + error;
            return false;
        }
    }
    return true;
}
