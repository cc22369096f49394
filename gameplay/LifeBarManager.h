#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Image.h"

/// Sizes the health bar's foreground image from the global "Health" in every physics step:
/// the width at start is the width shown at health 100.
class LifeBarManager : public host::Component {
public:
    /// The bar's foreground image, whose size delta is changed.
    host::Ref<host::Image> ForeGroundBarImage;
    /// "Health" as read in the last physics step.
    float LocalLife = 0.0f;
    /// The image's width at start.
    float FullSize = 0.0f;

    void start() override;
    void fixedUpdate() override;

    static void describe(host::TypeBuilder<LifeBarManager>& t) {
        t.field("ForeGroundBarImage", &LifeBarManager::ForeGroundBarImage);
    }

private:
    void ResizeBar();
    /// The image if it is there; otherwise warns once.
    host::Image* barImage();

    bool warnedNoImage_ = false;
};
