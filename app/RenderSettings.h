#pragma once

#include <string>

namespace host {
class Log;
class Resources;
}  // namespace host

/// How the gl renderer draws, from the resource folder's settings/render.json; `--setting
/// render.glSamples=4` (or `--gl-samples 4`) sets it for one run.
class RenderSettings {
public:
    static constexpr const char* kResource = "settings/render";
    static constexpr int kMaxSamples = 16;

    /// Samples per pixel for smooth edges (0 or 1: none). A real GPU takes 4 at little cost;
    /// on Mesa's llvmpipe it costs 3.5 to 4.5 times a frame.
    int glSamples = 0;

    /// Reads the settings; a missing file means the defaults, a malformed one the defaults with
    /// a warning on the log naming what is wrong.
    static RenderSettings load(host::Resources& resources, host::Log& log);
    /// Reads the JSON text; false with a message naming the member at fault.
    static bool parse(const std::string& text, RenderSettings& out, std::string& error);
};
