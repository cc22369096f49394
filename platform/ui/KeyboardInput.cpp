#include "platform/ui/KeyboardInput.h"

#include "platform/core/World.h"
#include "platform/gui/EditableText.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/ui/InputField.h"

namespace host {

namespace {

TouchScreenKeyboard* openKeyboard(World& world) {
    TouchScreenKeyboard* keyboard = world.gui().keyboard();
    return keyboard != nullptr && keyboard->active() ? keyboard : nullptr;
}

/// The active input field, unless a GUI text field took the typing after it (then nullptr and
/// `toGui` set; `toGui` is also set when only a GUI text field has the typing).
InputField* typingField(World& world, bool& toGui) {
    InputField* field = nullptr;
    for (GameObject* o : world.objects()) {
        auto* f = o->getComponent<InputField>();
        if (f != nullptr && f->isFocused() && o->activeInHierarchy()) {
            field = f;
            break;
        }
    }
    const Gui& gui = world.gui();
    toGui = gui.textFieldFocused() && (field == nullptr || gui.textFieldClaim() > field->typingClaim());
    return toGui ? nullptr : field;
}

}  // namespace

void keyDown(World& world, KeyCode key, char32_t character) {
    world.input().pressKey(key);
    if (EditableText::isEditingKey(key)) {
        // The editing keys edit what has the typing; a GUI text field gets them as key events.
        if (TouchScreenKeyboard* keyboard = openKeyboard(world)) {
            keyboard->edit(key);
            return;
        }
        bool toGui = false;
        if (InputField* field = typingField(world, toGui)) {
            field->edit(key);
            return;
        }
    }
    world.gui().queueKey(key, character);
}

char32_t characterOf(KeyCode key) {
    const int code = static_cast<int>(key);
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') || code == ' ') return static_cast<char32_t>(code);
    return 0;
}

bool typeText(World& world, std::string_view utf8) {
    if (TouchScreenKeyboard* keyboard = openKeyboard(world)) {
        keyboard->type(utf8);
        return true;
    }
    bool toGui = false;
    InputField* field = typingField(world, toGui);
    if (toGui) {
        world.gui().queueText(utf8);
        return true;
    }
    if (field == nullptr) return false;
    field->type(utf8);
    return true;
}

}  // namespace host
