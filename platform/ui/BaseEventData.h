#pragma once

#include "platform/core/Ref.h"

namespace host {

class EventSystem;
class GameObject;

/// Data handed to UI event handlers, bound to the event system that sends it.
class BaseEventData {
public:
    explicit BaseEventData(EventSystem& system);
    virtual ~BaseEventData() = default;

    /// The system the data is bound to; nullptr once it is destroyed.
    EventSystem* currentEventSystem() const { return system_.get(); }
    /// The system's selection, or nullptr.
    GameObject* selectedObject() const;

    bool used() const { return used_; }
    void use() { used_ = true; }

private:
    Ref<EventSystem> system_;
    bool used_ = false;
};

}  // namespace host
