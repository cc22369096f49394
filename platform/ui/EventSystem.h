#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/BaseEventData.h"

namespace host {

class Selectable;

/// Keeps the retained UI's selection. The start hook selects the first-selected object when
/// nothing is selected yet.
class EventSystem : public Component {
public:
    /// The event system in charge: the first enabled one on an active object, or nullptr.
    static EventSystem* current(World& world);

    /// nullptr when nothing is selected or the selection was destroyed.
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    GameObject* firstSelectedGameObject() const { return firstSelected_.get(); }
    void setFirstSelectedGameObject(GameObject* object) { firstSelected_ = object; }

    /// Deselects the old selection and selects `object` (nullptr clears), telling the selectable
    /// controls of both objects. Selecting the current selection again does nothing; a selection
    /// made from inside a select or deselect handler is refused with a warning.
    void setSelectedGameObject(GameObject* object, const BaseEventData& data);

    void start() override;

    static void describe(TypeBuilder<EventSystem>& t) {
        t.field("firstSelectedGameObject", &EventSystem::firstSelected_);
    }

private:
    Ref<GameObject> firstSelected_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
    std::vector<Selectable*> scratch_;
};

}  // namespace host
