/*
 * Adds the two layout component types to the registry the caller passes in.
 */
#include "platform/ui/UiLayoutComponents.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

namespace host {

void registerUiLayout(TypeRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<UiRect>("UiRect");
}

}  // namespace host
