#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"
#include "platform/resources/Texture2D.h"
#include "region/ScreenCtrl.h"

/// A texture spinning with the game clock in the GUI pass while something is in progress, sized
/// and placed for the screen density.
class LoadingIndicator : public host::Component {
public:
    /// Drawn while true.
    bool on = false;
    /// The rotation of the last GUI pass.
    host::Quat quat = host::kIdentityQuat;
    /// The GUI matrix of the last GUI pass.
    host::Mat4 matrix{1.0f};
    /// Degrees per second.
    float speedFactor = 200.0f;
    /// Scene-set artwork: its name and size are taken at start, then it is replaced by the
    /// texture of the same name in the density folder (empty when there is none).
    std::shared_ptr<const host::Texture2D> loadingIndicatorTex;
    /// Unscaled drawing rectangle; start sets its size.
    host::Rect texRect{0.0f, 0.0f, 32.0f, 32.0f};
    /// Centre of the indicator in unscaled units from the top-left corner of the screen.
    host::Vec2 offset{0.0f, 0.0f};

    void start() override;
    void onGui() override;

    /// Shows the indicator on the top-left corner of the screen.
    void Show();
    /// Shows it centred on `pos`.
    void Show(host::Vec2 pos);
    void Hide();

    static void describe(host::TypeBuilder<LoadingIndicator>& t);

private:
    /// The screen service, cached; a failed lookup warns once and is retried quietly.

    ScreenCtrlLink screen_;
};
