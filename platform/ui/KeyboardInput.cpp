#include "platform/ui/KeyboardInput.h"

#include <string>

#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/ui/InputField.h"

namespace host {

void keyDown(World& world, KeyCode key, char32_t character) {
    world.input().pressKey(key);
    world.gui().queueKey(key, character);
}

char32_t characterOf(KeyCode key) {
    const int code = static_cast<int>(key);
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') || code == ' ') return static_cast<char32_t>(code);
    return 0;
}

bool typeText(World& world, std::string_view utf8) {
    Gui& gui = world.gui();
    if (TouchScreenKeyboard* keyboard = gui.keyboard(); keyboard != nullptr && keyboard->active()) {
        keyboard->type(utf8);
        return true;
    }
    InputField* field = nullptr;
    for (GameObject* o : world.objects()) {
        auto* f = o->getComponent<InputField>();
        if (f != nullptr && f->isFocused() && o->activeInHierarchy()) {
            field = f;
            break;
        }
    }
    if (gui.textFieldFocused() && (field == nullptr || gui.textFieldClaim() > field->typingClaim())) {
        gui.queueText(utf8);
        return true;
    }
    if (field == nullptr) return false;
    field->setText(field->text() + std::string(utf8));
    return true;
}

}  // namespace host
