#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace host {
class World;
namespace render {
class FrameRenderer;
}
}  // namespace host

/// The pictures a run is asked for: at set game times from the command line, and by the input
/// script's "snapshot" action. A picture is of the first frame that starts at or after its time,
/// drawn once that frame has run. Nothing is drawn in a run that asks for none.
class PictureWriter {
public:
    struct Timed {
        double at = 0.0;
        std::string path;
    };

    /// The file can be written: its folder exists and it is not a folder itself.
    static bool checkPath(const std::string& path, std::string& error);

    /// Takes the timed pictures in any order.
    explicit PictureWriter(std::vector<Timed> timed);
    ~PictureWriter();

    /// Call before each frame with the game time it starts at.
    void beforeFrame(double frameStart) { frameStart_ = frameStart; }
    /// Call after the frame with the script's requests of that frame; draws and writes every
    /// picture due. False with a message when a picture cannot be drawn or written.
    bool afterFrame(host::World& world, const std::vector<std::string>& scripted, std::string& error);
    /// Pictures are taken from `shown`, which has drawn each frame before afterFrame (a window
    /// shows every frame): the files hold what was shown. Null draws them here.
    void takeFrom(host::render::FrameRenderer* shown) { shown_ = shown; }
    /// Whether the pictures drawn here show the developer labels.
    void showDeveloperLabels(bool show) { developerLabels_ = show; }
    /// The backend that draws pictures taken here (not those taken from a window).
    void useRenderer(host::render::Backend backend, int glSamples) {
        backend_ = backend;
        glSamples_ = glSamples;
    }
    /// Timed pictures whose time the run never reached.
    std::vector<Timed> missed() const;

private:
    bool write(host::World& world, const std::string& path, bool& drawn, std::string& error);

    std::vector<Timed> timed_;
    std::size_t next_ = 0;
    double frameStart_ = 0.0;
    std::unique_ptr<host::render::FrameRenderer> renderer_;
    host::render::FrameRenderer* shown_ = nullptr;
    bool developerLabels_ = false;
    host::render::Backend backend_ = host::render::Backend::Cairo;
    int glSamples_ = 0;
};

class ScriptedInput;
/// Every "snapshot" file of the script can be written; false with "line N: reason".
bool checkScriptPictures(const ScriptedInput& script, std::string& error);
