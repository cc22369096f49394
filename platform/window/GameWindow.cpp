#include "platform/window/GameWindow.h"

#include <algorithm>
#include <cstring>

#include "platform/core/World.h"
#include "platform/gui/EditableText.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/render/FrameRenderer.h"
#include "platform/ui/KeyboardInput.h"
#include "platform/ui/PointerInput.h"

namespace host::window {

GameWindow::~GameWindow() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    // SDL's video stays up until the process ends: quitting it unloads the X libraries it
    // loaded, with what they keep for the process, and nothing else would use it again.
}

bool GameWindow::open(World& world, const char* title, bool software, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // With no display SDL falls back to drivers that show nothing: a window no one could see or
    // close. Only when asked for by name are they meant.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || std::strcmp(asked, driver) != 0)) {
        error = "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY names one)";
        return false;
    }
    // A GL context of SDL's own (even one behind its window surface) would take the thread's
    // current context from the gl renderer's.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    gameWidth_ = world.screen().width;
    gameHeight_ = world.screen().height;
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, gameWidth_, gameHeight_,
                               SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // The frame driver paces the frames; waiting for the display as well would halve the rate.
    renderer_ = software ? nullptr : SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_StartTextInput();
    syncMap(world);
    return true;
}

void GameWindow::setSideWidth(int width) {
    sideWidth_ = std::max(0, width);
    if (window_ != nullptr) SDL_SetWindowSize(window_, gameWidth_ + sideWidth_, gameHeight_);
}

void GameWindow::syncMap(const World& world) {
    map_.setScreen(world.screen().width, world.screen().height);
    map_.setViewport(Viewport{0, 0, gameWidth_, gameHeight_});
}

void GameWindow::resized(World& world, int width, int height) {
    // Within the largest picture the renderer draws.
    constexpr int kMaxSide = render::FrameRenderer::kMaxSide;
    gameWidth_ = std::clamp(width - sideWidth_, 1, kMaxSide);
    gameHeight_ = std::clamp(height, 1, kMaxSide);
    if (world.screen().width != gameWidth_ || world.screen().height != gameHeight_) {
        world.screen() = Screen{gameWidth_, gameHeight_};
        world.gui().setScreenSize({static_cast<float>(gameWidth_), static_cast<float>(gameHeight_)});
    }
    syncMap(world);
}

GameWindow::Request GameWindow::handle(const SDL_Event& event, World& world, bool keyboardTaken) {
    switch (event.type) {
        case SDL_QUIT: return Request::Quit;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Request::Quit;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                resized(world, event.window.data1, event.window.data2);
            return Request::None;
        case SDL_MOUSEBUTTONDOWN: {
            if (event.button.button != SDL_BUTTON_LEFT) return Request::None;
            const auto point = map_.gamePoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            if (!point) return Request::None;
            pressed_ = true;
            pointerDown(world, *point);
            return Request::None;
        }
        case SDL_MOUSEBUTTONUP:
            // Only a press that began on the game ends there, wherever the release is.
            if (event.button.button != SDL_BUTTON_LEFT || !pressed_) return Request::None;
            pressed_ = false;
            pointerUp(world,
                      map_.clampedGamePoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            return Request::None;
        case SDL_KEYDOWN: {
            if (event.key.keysym.sym == SDLK_F1 && event.key.repeat == 0) return Request::ToggleSidePanel;
            if (keyboardTaken) return Request::None;
            const auto key = WindowInputMap::keyOf(event.key.keysym.sym);
            // Held editing keys repeat, as in any text field.
            if (!key || (event.key.repeat != 0 && !EditableText::isEditingKey(*key))) return Request::None;
            // Return on an open on-screen keyboard is its done key.
            if (TouchScreenKeyboard* keyboard = world.gui().keyboard();
                keyboard != nullptr && keyboard->active() && *key == KeyCode::Return) {
                keyboard->finish();
                return Request::None;
            }
            // The character comes as text input, which goes where typing goes.
            keyDown(world, *key, 0);
            return Request::None;
        }
        case SDL_TEXTINPUT:
            if (!keyboardTaken) typeText(world, event.text.text);
            return Request::None;
        default: return Request::None;
    }
}

void GameWindow::updateAxes(World& world) {
    const Vec2 now = WindowInputMap::axesOf(SDL_GetKeyboardState(nullptr));
    if (now.x != axes_.x) world.input().setAxis("Horizontal", now.x);
    if (now.y != axes_.y) world.input().setAxis("Vertical", now.y);
    axes_ = now;
}

bool GameWindow::drawPicture(const render::FrameRenderer& picture, std::string& error) {
    if (picture.pixels() == nullptr) {
        error = "no picture to show";
        return false;
    }
    if (texture_ == nullptr || textureWidth_ != picture.width() || textureHeight_ != picture.height()) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        // Cairo's ARGB32 is a native-endian 32-bit value per pixel, as SDL's ARGB8888 is.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, picture.width(),
                                     picture.height());
        if (texture_ == nullptr) {
            error = std::string("cannot make the window's picture: ") + SDL_GetError();
            return false;
        }
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureWidth_ = picture.width();
        textureHeight_ = picture.height();
    }
    if (SDL_UpdateTexture(texture_, nullptr, picture.pixels(), picture.stride()) != 0) {
        error = std::string("cannot update the window's picture: ") + SDL_GetError();
        return false;
    }
    SDL_SetRenderDrawColor(renderer_, 24, 24, 28, 255);
    SDL_RenderClear(renderer_);
    const Viewport& v = map_.viewport();
    const SDL_Rect target{v.x, v.y, v.width, v.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    return true;
}

void GameWindow::present() { SDL_RenderPresent(renderer_); }

}  // namespace host::window
