#pragma once

#include <memory>
#include <string>

#include "platform/render/GlContext.h"

namespace host::web {

/// The gl backend's context on the page's canvas: WebGL 2 (OpenGL ES 3.0), drawn straight into
/// the canvas's own framebuffer, which the browser shows when the frame's callback returns. A
/// context the browser takes away (a phone short of memory) is not rebuilt: the run ends with a
/// message, as a window that failed does.
class WebGlContext final : public render::GlContext {
public:
    /// The context on the canvas `selector` names; null with the reason when the browser has no
    /// WebGL 2.
    static std::shared_ptr<WebGlContext> open(const char* selector, std::string& error);
    ~WebGlContext() override;
    WebGlContext(const WebGlContext&) = delete;
    WebGlContext& operator=(const WebGlContext&) = delete;

    bool makeCurrent(std::string& error) override;
    bool drawsToSurface() const override { return true; }
    bool present(std::string&) override { return true; }

private:
    WebGlContext(const char* selector, int handle);
    std::string selector_;
    int handle_;
    bool lost_ = false;
};

}  // namespace host::web
