#pragma once

#include "platform/math/Math.h"
#include "platform/ui/BaseEventData.h"

namespace host {

/// A pointer (touch or mouse) event; every value but the system has its default.
class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left, Right, Middle };

    explicit PointerEventData(EventSystem& system) : BaseEventData(system) {}

    InputButton button = InputButton::Left;
    /// Screen position in pixels.
    Vec2 position{0.0f, 0.0f};
    int clickCount = 0;
};

}  // namespace host
