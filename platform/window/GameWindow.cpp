#include "platform/window/GameWindow.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/World.h"
#include "platform/gui/EditableText.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/GlFrames.h"
#include "platform/ui/KeyboardInput.h"
#include "platform/ui/PointerInput.h"
#include "platform/window/SdlGlContext.h"

namespace host::window {

GameWindow::~GameWindow() { close(); }

void GameWindow::close() {
    if (context_) {
        std::string error;
        if (context_->makeCurrent(error)) {
            glDeleteFramebuffers(1, &textureFramebuffer_);
            glDeleteTextures(1, &texture_);
        }
        texture_ = textureFramebuffer_ = 0;
        context_.reset();
    }
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // SDL's video stays up until the process ends: quitting it unloads the X libraries it
    // loaded, with what they keep for the process, and nothing else would use it again.
}

bool GameWindow::open(World& world, const char* title, std::string& error) {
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
    gameWidth_ = world.screen().width;
    gameHeight_ = world.screen().height;
    // A phone's screen can be taller than the desktop's: the window shows the game's picture
    // scaled down to fit the display (never up), and the game keeps the screen it was given.
    scale_ = 1.0f;
    if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        scale_ = std::min({1.0f, static_cast<float>(usable.w - kDecorationWidth) / static_cast<float>(gameWidth_),
                           static_cast<float>(usable.h - kDecorationHeight) / static_cast<float>(gameHeight_)});
        scale_ = std::max(scale_, 0.05f);
    }
    windowWidth_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(gameWidth_) * scale_)));
    windowHeight_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(gameHeight_) * scale_)));
    SdlGlContext::prepare();
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth_, windowHeight_,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
    if (window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context_ = SdlGlContext::open(window_, error);
    if (!context_) return false;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    bgraTextures_ = extensions != nullptr && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr;
    SDL_StartTextInput();
    syncMap(world);
    return true;
}

void GameWindow::setSideWidth(const World& world, int width) {
    // The panel takes a strip of the window, at most half of it; the game's picture is fitted
    // into the rest and the game keeps its screen.
    sideWidth_ = std::clamp(width, 0, windowWidth_ / 2);
    syncMap(world);
}

void GameWindow::syncMap(const World& world) {
    const int screenWidth = std::max(1, world.screen().width);
    const int screenHeight = std::max(1, world.screen().height);
    map_.setScreen(screenWidth, screenHeight);
    const int areaWidth = std::max(1, windowWidth_ - sideWidth_);
    const float fit = std::min(static_cast<float>(areaWidth) / static_cast<float>(screenWidth),
                               static_cast<float>(windowHeight_) / static_cast<float>(screenHeight));
    const int width = std::max(1, static_cast<int>(std::lround(static_cast<float>(screenWidth) * fit)));
    const int height = std::max(1, static_cast<int>(std::lround(static_cast<float>(screenHeight) * fit)));
    map_.setViewport(Viewport{(areaWidth - width) / 2, (windowHeight_ - height) / 2, width, height});
}

void GameWindow::resized(World& world, int width, int height) {
    windowWidth_ = std::max(1, width);
    windowHeight_ = std::max(1, height);
    sideWidth_ = std::min(sideWidth_, windowWidth_ / 2);
    // The player's resize is a new screen for the game, at the scale the window was opened
    // with; within the largest picture the renderer draws.
    constexpr int kMaxSide = render::FrameRenderer::kMaxSide;
    gameWidth_ =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(windowWidth_ - sideWidth_) / scale_)), 1, kMaxSide);
    gameHeight_ = std::clamp(static_cast<int>(std::lround(static_cast<float>(windowHeight_) / scale_)), 1, kMaxSide);
    if (world.screen().width != gameWidth_ || world.screen().height != gameHeight_)
        world.setScreen(Screen{gameWidth_, gameHeight_});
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
    axes_.update(world.input(), WindowInputMap::axesOf(SDL_GetKeyboardState(nullptr)));
}

bool GameWindow::upload(const render::FrameRenderer& picture, std::string& error) {
    // Cairo's ARGB32 is a native-endian 32-bit value per pixel: B, G, R, A bytes here.
    constexpr GLenum kBgra = 0x80E1;  // GL_BGRA_EXT
    const GLenum format = bgraTextures_ ? kBgra : GL_RGBA;
    if (texture_ == 0 || textureWidth_ != picture.width() || textureHeight_ != picture.height()) {
        glDeleteFramebuffers(1, &textureFramebuffer_);
        glDeleteTextures(1, &texture_);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, bgraTextures_ ? kBgra : GL_RGBA8, picture.width(), picture.height(), 0, format,
                     GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &textureFramebuffer_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, textureFramebuffer_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "cannot make the window's picture";
            return false;
        }
        textureWidth_ = picture.width();
        textureHeight_ = picture.height();
    }
    const unsigned char* pixels = picture.pixels();
    const std::size_t bytes = static_cast<std::size_t>(picture.stride()) * picture.height();
    if (!bgraTextures_) {
        swizzled_.assign(pixels, pixels + bytes);
        render::swapRedAndBlue(swizzled_.data(), bytes);
        pixels = swizzled_.data();
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, picture.stride() / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width(), picture.height(), format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

bool GameWindow::drawPicture(const render::FrameRenderer& picture, std::string& error) {
    if (picture.width() == 0) {
        error = "no picture to show";
        return false;
    }
    if (!context_->makeCurrent(error)) return false;
    int surfaceWidth = 0, surfaceHeight = 0;
    SDL_GL_GetDrawableSize(window_, &surfaceWidth, &surfaceHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, surfaceWidth, surfaceHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(24.0f / 255.0f, 24.0f / 255.0f, 28.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const Viewport& v = map_.viewport();
    if (picture.showOnSurface(v.x, v.y, v.width, v.height, surfaceHeight)) return true;
    // Drawn on the CPU: uploaded, then copied as a gl picture is.
    if (picture.pixels() == nullptr) {
        error = "no picture to show";
        return false;
    }
    if (!upload(picture, error)) return false;
    if (!render::showFrame(textureFramebuffer_, textureWidth_, textureHeight_, v.x, v.y, v.width, v.height,
                           surfaceHeight)) {
        error = "cannot show the picture in the window";
        return false;
    }
    return true;
}

bool GameWindow::present(std::string& error) { return context_->present(error); }

}  // namespace host::window
