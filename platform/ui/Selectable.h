#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace host {

class BaseEventData;

/// A retained-UI control that can hold the selection, with an explicit neighbour below.
class Selectable : public Component {
public:
    /// The neighbour below set in the scene, or nullptr (also once it is destroyed).
    Selectable* findSelectableOnDown() const { return selectOnDown.get(); }

    /// Called by the event system when this control's object gains or loses the selection.
    virtual void onSelect(const BaseEventData& data);
    virtual void onDeselect(const BaseEventData& data);

    /// What a tap (pointer down and up on it) and a scripted click do: a button's calls, a
    /// toggle's flip, an input field's activation. False for a control that takes no activation.
    virtual bool activate() { return false; }

    /// Between its select and deselect.
    bool isSelected() const { return selected_; }

    /// Held down by the pointer: taken by a press, let go by the release.
    bool isPressed() const { return pressed_; }
    void setPressed(bool pressed) { pressed_ = pressed; }

    /// The neighbour below (scene field "selectOnDown").
    Ref<Selectable> selectOnDown;

    static void describe(TypeBuilder<Selectable>& t) { describeSelectable(t); }
    /// Adds the fields of this class to the description of a derived control.
    template <class T>
    static void describeSelectable(TypeBuilder<T>& t) {
        t.field("selectOnDown", static_cast<Ref<Selectable> T::*>(&Selectable::selectOnDown));
    }

private:
    bool selected_ = false;
    bool pressed_ = false;
};

}  // namespace host
