#include "platform/web/BrowserInput.h"

#include <emscripten/html5.h>

#include <cstring>
#include <string_view>

#include "platform/core/World.h"
#include "platform/gui/EditableText.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/ui/KeyboardInput.h"
#include "platform/web/BrowserCanvas.h"

namespace host::web {

namespace {

BrowserInput& inputOf(void* user) { return *static_cast<BrowserInput*>(user); }

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    BrowserInput& input = inputOf(user);
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        input.fingersCancelled();
        return EM_TRUE;
    }
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged == 0) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            input.fingerDown(t.identifier, static_cast<float>(t.clientX), static_cast<float>(t.clientY));
        } else if (type == EMSCRIPTEN_EVENT_TOUCHEND) {
            input.fingerUp(t.identifier);
        }
    }
    // Taken: no scrolling, zooming or mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    if (e->button != 0) return EM_FALSE;
    const auto x = static_cast<float>(e->clientX);
    const auto y = static_cast<float>(e->clientY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        inputOf(user).mouseDown(x, y);
    } else {
        inputOf(user).mouseUp(x, y);
    }
    return EM_FALSE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    const bool modified = e->ctrlKey != 0 || e->metaKey != 0 || e->altKey != 0;
    return inputOf(user).key(e->code, e->key, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat != 0, modified) ? EM_TRUE
                                                                                                          : EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* user) {
    inputOf(user).focusLost();
    return EM_FALSE;
}

// One character of text, as a key that types it names itself ("a", "Ä", " "); named keys such
// as "Enter" or "Shift" are longer.
bool isOneCharacter(std::string_view text) {
    if (text.empty()) return false;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    return length == text.size() && lead >= 0x20 && lead != 0x7F;
}

void registerAll(void* self, em_touch_callback_func touch, em_mouse_callback_func mouse, em_key_callback_func key,
                 em_focus_callback_func blur) {
    const char* canvas = BrowserCanvas::kSelector;
    emscripten_set_touchstart_callback(canvas, self, EM_FALSE, touch);
    emscripten_set_touchend_callback(canvas, self, EM_FALSE, touch);
    emscripten_set_touchcancel_callback(canvas, self, EM_FALSE, touch);
    // Moves are taken too, so that a finger dragged over the page never scrolls it.
    emscripten_set_touchmove_callback(canvas, self, EM_FALSE, touch);
    emscripten_set_mousedown_callback(canvas, self, EM_FALSE, mouse);
    // A release anywhere ends a press that began on the canvas.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, blur);
}

}  // namespace

BrowserInput::BrowserInput(World& world, const BrowserCanvas& canvas)
    : world_(world), canvas_(canvas), presses_(world) {
    registerAll(this, onTouch, onMouse, onKey, onBlur);
}

BrowserInput::~BrowserInput() { registerAll(nullptr, nullptr, nullptr, nullptr, nullptr); }

void BrowserInput::fingerDown(long id, float x, float y) { presses_.fingerDown(id, canvas_.fit().gamePoint(x, y)); }

void BrowserInput::fingerUp(long id) { presses_.fingerUp(id); }

void BrowserInput::fingersCancelled() { presses_.fingersCancelled(); }

void BrowserInput::mouseDown(float x, float y) { presses_.mouseDown(canvas_.fit().gamePoint(x, y)); }

void BrowserInput::mouseUp(float x, float y) { presses_.mouseUp(canvas_.fit().clampedGamePoint(x, y)); }

bool BrowserInput::key(const char* code, const char* text, bool down, bool repeat, bool modified) {
    // The browser's own shortcuts (reload, copy, ...) stay the browser's.
    if (modified) return false;
    const bool axis = keys_.setHeld(code, down);
    if (axis) updateAxes();
    if (!down) return axis;
    const auto key = BrowserKeyMap::keyOf(code);
    const bool types = isOneCharacter(text);
    if (!key && !types) return axis;
    // Return on an open on-screen keyboard is its done key.
    if (TouchScreenKeyboard* keyboard = world_.gui().keyboard();
        key && *key == KeyCode::Return && keyboard != nullptr && keyboard->active()) {
        keyboard->finish();
        return true;
    }
    // Held editing keys repeat, as in any text field; the others go down once.
    if (key && (!repeat || EditableText::isEditingKey(*key))) keyDown(world_, *key, 0);
    if (types) typeText(world_, text);
    return true;
}

void BrowserInput::focusLost() {
    keys_.releaseAll();
    updateAxes();
    presses_.cancel();
}

void BrowserInput::updateAxes() { axes_.update(world_.input(), keys_.axes()); }

}  // namespace host::web
