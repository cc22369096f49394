#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/gui/GuiStyle.h"
#include "platform/math/Math.h"
#include "platform/resources/Texture2D.h"
#include "region/ScreenCtrl.h"

namespace host {
class TouchScreenKeyboard;
}
class CountryDetection;
class LoadingIndicator;
class SingleGUIStyle;

/// Shows the detector's work: the loading indicator while a locate runs, then the flag with the
/// country's name and continent. A tap on the flag lets the player type a code, which starts a
/// new locate for it.
class DisplayCountry : public host::Component {
public:
    host::Ref<CountryDetection> countryDetection;
    /// Style of the country line and the caption; replaced by the density's version at start.
    host::Ref<SingleGUIStyle> labelStyle;
    /// Style of the code field; replaced by the density's version at start.
    host::Ref<SingleGUIStyle> inputfieldStyle;
    host::Ref<LoadingIndicator> loadingIndicator;
    /// Drawn over the whole screen in every pass.
    std::shared_ptr<const host::Texture2D> vignette;
    /// True while the code field is shown.
    bool inputManually = false;
    /// The code typed so far.
    std::string inputCC;
    /// Top-left corner of the flag in unscaled units from the top-left corner of the screen.
    host::Vec2 offset{10.0f, 10.0f};
    /// The keyboard opened for manual entry, until manual entry ends.
    std::shared_ptr<host::TouchScreenKeyboard> keyboard;

    /// Shows the indicator and starts a locate that may use the stored code.
    void awake() override;
    /// Replaces both styles by the ones in the density folder.
    void start() override;
    void onGui() override;

    /// Starts a locate for the code typed ("XX" for fewer than two characters).
    void ProcessManualInput();

    static void describe(host::TypeBuilder<DisplayCountry>& t);

private:
    /// Centre of the flag in unscaled units.
    host::Vec2 indicatorPosition() const;
    host::Vec2 flagDimensions() const;
    const host::GuiStyle& styleOf(const host::Ref<SingleGUIStyle>& style, const host::GuiStyle& fallback) const;
    host::Ref<SingleGUIStyle> densityVersion(const ScreenCtrl& screen, const host::Ref<SingleGUIStyle>& style);

    ScreenCtrlLink screen_;
    bool warnedNoDetector_ = false;
    std::string line_;  // the country line in the player's language, made again only when it changes
    std::string lineCode_;
    std::uint64_t lineVersion_ = 0;
};
