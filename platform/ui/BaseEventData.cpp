/*
 * Binds event data to an event system and reads the selection from it at each query.
 */
#include "platform/ui/BaseEventData.h"

#include "platform/ui/EventSystem.h"

namespace host {

BaseEventData::BaseEventData(EventSystem& system) : system_(&system) {}

GameObject* BaseEventData::selectedObject() const {
    EventSystem* system = system_.get();
    return system != nullptr ? system->currentSelectedGameObject() : nullptr;
}

}  // namespace host
