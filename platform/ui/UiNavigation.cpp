/*
 * Adds the event system, the plain selectable, the input field and the image to the registry the
 * caller passes in.
 */
#include "platform/ui/UiNavigation.h"

#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace host {

void registerUiNavigation(TypeRegistry& registry) {
    registry.add<EventSystem>("EventSystem");
    registry.add<Selectable>("Selectable");
    registry.add<InputField>("InputField");
    registry.add<Image>("Image");
}

}  // namespace host
