/*
 * Keeps the selected flag in step with the select and deselect events, whose data it ignores.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/BaseEventData.h"

namespace host {

void Selectable::onSelect(const BaseEventData&) { selected_ = true; }

void Selectable::onDeselect(const BaseEventData&) { selected_ = false; }

}  // namespace host
