#include "app/WindowPlay.h"

#include <cstdio>

#include "platform/core/FrameDriver.h"
#include "platform/core/World.h"
#include "platform/inspector/Inspector.h"
#include "platform/render/FrameRenderer.h"
#include "platform/window/GameWindow.h"

namespace {
constexpr auto kTitleEvery = std::chrono::milliseconds(500);

double millisecondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
}  // namespace

WindowPlay::WindowPlay(host::World& world)
    : world_(world),
      window_(std::make_unique<host::window::GameWindow>()),
      inspector_(std::make_unique<host::inspector::Inspector>(world)),
      renderer_(std::make_unique<host::render::FrameRenderer>(world)) {}

WindowPlay::~WindowPlay() {
    // The inspector draws with the window's renderer: it goes first.
    inspector_.reset();
    window_.reset();
}

bool WindowPlay::open(std::string& error) {
    if (!window_->open(world_, "sceneplay", error)) return false;
    if (!inspector_->open(window_->sdlWindow(), window_->sdlRenderer(), error)) return false;
    rateSince_ = Clock::now();
    return true;
}

bool WindowPlay::beforeFrame() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event) != 0) {
        inspector_->processEvent(event);
        switch (window_->handle(event, world_, inspector_->wantsKeyboard())) {
            case host::window::GameWindow::Request::Quit: open = false; break;
            case host::window::GameWindow::Request::ToggleSidePanel:
                inspector_->setVisible(!inspector_->visible());
                window_->setSideWidth(inspector_->visible() ? host::inspector::Inspector::kWidth : 0);
                break;
            case host::window::GameWindow::Request::None: break;
        }
    }
    if (!inspector_->wantsKeyboard()) window_->updateAxes(world_);
    return open;
}

bool WindowPlay::afterFrame(const host::FrameDriver& driver, std::string& error) {
    const Clock::time_point stepped = Clock::now();
    if (!renderer_->render(error)) return false;
    const Clock::time_point drawn = Clock::now();
    if (!window_->drawPicture(*renderer_, error)) return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_->sdlWindow(), &width, &height);
    const int left = width - window_->sideWidth();
    inspector_->draw(left, window_->sideWidth(), height,
                     host::inspector::FrameStats{stepMilliseconds_, drawMilliseconds_, framesPerSecond_});
    window_->present();
    stepMilliseconds_ = millisecondsBetween(driver.lastFrameBegun(), stepped);
    drawMilliseconds_ = millisecondsBetween(stepped, drawn);
    ++rateFrames_;
    updateTitle(Clock::now());
    return true;
}

void WindowPlay::noteEvent(const nlohmann::json& event) { inspector_->noteEvent(event); }

void WindowPlay::updateTitle(Clock::time_point now) {
    if (now - rateSince_ < kTitleEvery) return;
    framesPerSecond_ = static_cast<double>(rateFrames_) * 1000.0 / millisecondsBetween(rateSince_, now);
    rateSince_ = now;
    rateFrames_ = 0;
    char title[160];
    std::snprintf(title, sizeof title, "sceneplay - %s - %.1f s - %.0f fps - %dx%d", world_.activeSceneName().c_str(),
                  world_.time().timeAsDouble(), framesPerSecond_, world_.screen().width, world_.screen().height);
    SDL_SetWindowTitle(window_->sdlWindow(), title);
}
