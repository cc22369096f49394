/*
 * Adds the toggle, label and button component types to the registry the caller passes in.
 */
#include "platform/ui/UiControls.h"

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace host {

void registerUiControls(TypeRegistry& registry) {
    registry.add<Toggle>("Toggle");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
}

}  // namespace host
