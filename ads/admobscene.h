#pragma once

#include <cstdint>

#include "platform/core/Component.h"

/// The ad-break scene's router: after a little over 2.1 s of game time it loads the main menu
/// or the level that scene data recorded in "BANDERA" and "LEVEL".
class admobscene : public host::Component {
public:
    void start() override;
    void update() override;

    /// Game seconds accumulated since the start hook.
    float time = 0.0f;
    /// "BANDERA" as read at start; non-zero routes back to the main menu.
    std::int32_t tempbandera = 0;
    /// "LEVEL" as read at start: the level to go on to.
    std::int32_t tempscene = 1;
};
