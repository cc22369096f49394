#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/BaseEventData.h"

namespace host {

class Selectable;

/// Keeps the retained UI's selection. The start hook selects the first-selected object when
/// nothing is selected yet. A submit key (none unless the scene sets them) activates the selected
/// control as a tap would.
class EventSystem : public Component {
public:
    /// The event system in charge: the first enabled one on an active object, or nullptr.
    static EventSystem* current(World& world);

    /// nullptr when nothing is selected or the selection was destroyed.
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    GameObject* firstSelectedGameObject() const { return firstSelected_.get(); }

    /// Deselects the old selection and selects `object` (nullptr clears), telling the selectable
    /// controls of both objects. Selecting the current selection again does nothing; a selection
    /// made from inside a select or deselect handler is refused with a warning.
    void setSelectedGameObject(GameObject* object, const BaseEventData& data);

    void start() override;
    void update() override;

    /// The keys that activate the selected control (scene field "submitKeys").
    std::vector<KeyCode> submitKeys;

    static void describe(TypeBuilder<EventSystem>& t) {
        t.field("firstSelectedGameObject", &EventSystem::firstSelected_).field("submitKeys", &EventSystem::submitKeys);
    }

private:
    Ref<GameObject> firstSelected_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
    std::vector<Selectable*> scratch_;
};

}  // namespace host
