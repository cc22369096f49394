/*
 * Shows a run in a desktop window, with two calls around each frame: beforeFrame passes SDL events
 * to the panel and the world, and afterFrame renders, presents and times the result. open() must
 * succeed first, since the panel, and the renderer with the gl backend, draw in the window's
 * context. The panel is drawn before the current frame's times are stored, so it shows those of
 * the frame before.
 */
#include "app/WindowPlay.h"

#include <cstdio>

#include "platform/core/FrameDriver.h"
#include "platform/core/World.h"
#include "platform/render/FrameRenderer.h"
#include "platform/statepanel/StatePanel.h"
#include "platform/window/GameWindow.h"
#include "platform/window/SdlGlContext.h"

namespace {
constexpr auto kTitleEvery = std::chrono::milliseconds(500);

double millisecondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
}  // namespace

WindowPlay::WindowPlay(host::World& world, host::render::Backend backend, int glSamples)
    : world_(world),
      gl_(backend == host::render::Backend::Gl),
      window_(std::make_unique<host::window::GameWindow>()),
      panel_(std::make_unique<host::statepanel::StatePanel>(world)),
      renderer_(std::make_unique<host::render::FrameRenderer>(world, backend)) {
    renderer_->setGlSamples(glSamples);
}

WindowPlay::~WindowPlay() {
    // The state panel and the renderer draw in the window's context: they go first, with it
    // current.
    std::string error;
    // There may be no context if open() was never called or did not succeed.
    if (window_->glContext()) window_->glContext()->makeCurrent(error);
    panel_.reset();
    renderer_.reset();
    window_->close();
}

bool WindowPlay::open(std::string& error) {
    // The gl renderer draws in the window's context, so its pictures are copied into the
    // window on the GPU.
    if (!window_->open(world_, "sceneplay", error)) return false;
    if (gl_) renderer_->setGlContext(window_->glContext());
    if (!panel_->open(window_->sdlWindow(), window_->glContext()->sdlContext(), error)) return false;
    // Starts the rate's interval here, so time spent on opening does not lower the first figure.
    rateSince_ = Clock::now();
    return true;
}

bool WindowPlay::beforeFrame() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event) != 0) {
        // The panel gets the event first, so that the wantsKeyboard() passed on below can already
        // take it into account.
        panel_->processEvent(event);
        switch (window_->handle(event, world_, panel_->wantsKeyboard())) {
            // Only noted: the loop goes on until the queue is empty.
            case host::window::GameWindow::Request::Quit: open = false; break;
            case host::window::GameWindow::Request::ToggleSidePanel:
                panel_->setVisible(!panel_->visible());
                window_->setSideWidth(world_, panel_->visible() ? host::statepanel::StatePanel::kWidth : 0);
                break;
            case host::window::GameWindow::Request::None: break;
        }
    }
    // Once per frame, after all events are in, and not while the panel has the keyboard.
    if (!panel_->wantsKeyboard()) window_->updateAxes(world_);
    return open;
}

bool WindowPlay::afterFrame(const host::FrameDriver& driver, std::string& error) {
    const Clock::time_point stepped = Clock::now();
    if (!renderer_->render(error)) return false;
    const Clock::time_point drawn = Clock::now();
    if (!window_->drawPicture(*renderer_, error)) return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_->sdlWindow(), &width, &height);
    // The panel takes the right edge: a window 1600 wide with a side of 320 puts it at 1280.
    const int left = width - window_->sideWidth();
    panel_->draw(left, window_->sideWidth(), height,
                 host::statepanel::FrameStats{stepMilliseconds_, drawMilliseconds_, framesPerSecond_});
    if (!window_->present(error)) return false;
    // Step time runs from the start of the driver's frame to the entry of this method; draw time
    // covers render() alone, without the copy to the window or present().
    stepMilliseconds_ = millisecondsBetween(driver.lastFrameBegun(), stepped);
    drawMilliseconds_ = millisecondsBetween(stepped, drawn);
    ++rateFrames_;
    updateTitle(Clock::now());
    return true;
}

void WindowPlay::noteEvent(const nlohmann::json& event) { panel_->noteEvent(event); }

void WindowPlay::updateTitle(Clock::time_point now) {
    if (now - rateSince_ < kTitleEvery) return;
    // 30 frames in 500 ms give 30 * 1000 / 500 = 60. The return above keeps the divisor at 500 or
    // more.
    framesPerSecond_ = static_cast<double>(rateFrames_) * 1000.0 / millisecondsBetween(rateSince_, now);
    rateSince_ = now;
    rateFrames_ = 0;
    char title[160];
    // A long scene name is cut to fit the buffer, with the end of the title lost.
    std::snprintf(title, sizeof title, "sceneplay - %s - %.1f s - %.0f fps - %dx%d", world_.activeSceneName().c_str(),
                  world_.time().timeAsDouble(), framesPerSecond_, world_.screen().width, world_.screen().height);
    SDL_SetWindowTitle(window_->sdlWindow(), title);
}
