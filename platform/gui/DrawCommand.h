#pragma once

#include <memory>
#include <string>

#include "platform/gui/GuiStyle.h"
#include "platform/math/Math.h"
#include "platform/resources/Texture2D.h"

namespace host {

enum class DrawKind { Label, Texture, Box, Button, Toggle, TextField };

/// One thing a repaint pass drew; a renderer can draw the list without calling any component.
struct DrawCommand {
    DrawKind kind = DrawKind::Label;
    /// In GUI units before `matrix` is applied.
    Rect rect;
    /// The GUI matrix in force when the control was drawn.
    Mat4 matrix{1.0f};
    /// Texture commands only; shared so the list stays drawable after the component is gone.
    std::shared_ptr<const Texture2D> texture;
    std::string text;
    GuiStyle style;
    /// Toggle: its state; text field: whether it has the keyboard focus.
    bool on = false;
};

}  // namespace host
