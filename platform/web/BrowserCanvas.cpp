/*
 * Fits the page's canvas to the window and passes the result to the world. refresh() measures the
 * window and its pixel ratio, has fit_ update from them, then applies the box and buffer size to
 * the page and the size and density to the world. The constructor runs it once and each window
 * resize runs it again. The resize callback holds a plain pointer to the object, so the destructor
 * takes it off.
 */
#include "platform/web/BrowserCanvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/core/World.h"

namespace {

EM_JS(double, pageWidth, (), { return window.innerWidth; });
EM_JS(double, pageHeight, (), { return window.innerHeight; });

EM_JS(void, placeCanvas, (const char* selector, double x, double y, double width, double height), {
    const canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    canvas.style.left = x + "px";
    canvas.style.top = y + "px";
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
});

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* canvas) {
    static_cast<host::web::BrowserCanvas*>(canvas)->refresh();
    return EM_FALSE;
}

}  // namespace

namespace host::web {

BrowserCanvas::BrowserCanvas(World& world, int fixedWidth, int fixedHeight, float fixedDpi) : world_(world) {
    fit_.setFixedScreen(fixedWidth, fixedHeight);
    fit_.setFixedDpi(fixedDpi);
    // A phone turned sends a resize too, once the page has its new size.
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
    // The callback fires only on later resizes, so the first fit is applied here.
    refresh();
}

BrowserCanvas::~BrowserCanvas() {
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
}

CanvasFit BrowserCanvas::measure(int fixedWidth, int fixedHeight, float fixedDpi) {
    CanvasFit fit;
    fit.setFixedScreen(fixedWidth, fixedHeight);
    fit.setFixedDpi(fixedDpi);
    fit.update(pageWidth(), pageHeight(), emscripten_get_device_pixel_ratio());
    return fit;
}

void BrowserCanvas::refresh() {
    fit_.update(pageWidth(), pageHeight(), emscripten_get_device_pixel_ratio());
    const Rect& box = fit_.box();
    placeCanvas(kSelector, box.x, box.y, box.width, box.height);
    // The drawing buffer has a pixel size of its own, apart from the CSS box set above; the
    // world's screen has to match the buffer.
    emscripten_set_canvas_element_size(kSelector, fit_.screenWidth(), fit_.screenHeight());
    if (world_.screen().width != fit_.screenWidth() || world_.screen().height != fit_.screenHeight())
        world_.setScreen(Screen{fit_.screenWidth(), fit_.screenHeight()});
    // Outside the size test, so that a density that changes alone still reaches the game.
    world_.input().setDpi(fit_.dpi());
}

}  // namespace host::web
