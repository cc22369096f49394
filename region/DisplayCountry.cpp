/*
 * Draws the located country and turns typed codes into new locates. Waking starts the first
 * locate; GUI passes then poll the detector's done flag, keeping the indicator on until it is set
 * and drawing the flag with its text afterwards. A tap on the flag switches to the code field, and
 * finishing the entry starts another locate, so the passes wait on the same flag again. Detector
 * and indicator are references that may be unset, hence the checks before they are used.
 */
#include "region/DisplayCountry.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/input/KeyCode.h"
#include "platform/locale/Localization.h"
#include "platform/log/Log.h"
#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"
#include "region/CountryDetection.h"
#include "region/LoadingIndicator.h"
#include "region/ScreenCtrl.h"
#include "region/SingleGUIStyle.h"

namespace {

// Stands in while no detector is set, so the indicator still has a flag size to centre on.
const host::Vec2 kDefaultFlagDimensions{56.0f, 42.0f};

// Turns a character count into a byte count, so a cut never splits a multi-byte character.
std::size_t prefixBytes(const std::string& s, std::size_t n) { return host::utf8::prefixBytes(s, n); }

std::size_t characterCount(const std::string& s) { return host::utf8::length(s); }

}  // namespace

void DisplayCountry::describe(host::TypeBuilder<DisplayCountry>& t) {
    t.field("countryDetection", &DisplayCountry::countryDetection)
        .field("labelStyle", &DisplayCountry::labelStyle)
        .field("inputfieldStyle", &DisplayCountry::inputfieldStyle)
        .field("loadingIndicator", &DisplayCountry::loadingIndicator)
        .field("vignette", &DisplayCountry::vignette)
        .field("offset", &DisplayCountry::offset)
        .operation("ProcessManualInput", &DisplayCountry::ProcessManualInput);
}

host::Vec2 DisplayCountry::flagDimensions() const {
    return countryDetection ? countryDetection->flagDimensions : kDefaultFlagDimensions;
}

// With the default offset (10, 10) and a 56 by 42 flag this is (38, 31).
host::Vec2 DisplayCountry::indicatorPosition() const { return offset + flagDimensions() * 0.5f; }

// Returns a reference into the style component or to fallback itself, so fallback must outlive the
// use of the result.
const host::GuiStyle& DisplayCountry::styleOf(const host::Ref<SingleGUIStyle>& style,
                                              const host::GuiStyle& fallback) const {
    return style ? style->style : fallback;
}

void DisplayCountry::awake() {
    // Shown before the locate starts, because a locate that needs no request finishes inside
    // startTask.
    if (LoadingIndicator* indicator = loadingIndicator.get()) indicator->Show(indicatorPosition());
    if (CountryDetection* detector = countryDetection.get()) {
        startTask(detector->Locate());
    } else {
        log().warning("DisplayCountry: countryDetection is not set; no country is shown");
        warnedNoDetector_ = true;
    }
}

// Finds the counterpart by the name of the style's game object, appended to ResourcePath() with no
// separator added. An unset style stays unset, and styleOf then falls back to the skin.
host::Ref<SingleGUIStyle> DisplayCountry::densityVersion(const ScreenCtrl& sc, const host::Ref<SingleGUIStyle>& style) {
    if (!style) return {};
    return SingleGUIStyle::load(world(), sc.ResourcePath() + style->gameObject().name());
}

void DisplayCountry::start() {
    ScreenCtrl* sc = screen_.get(world());
    if (sc == nullptr) return;  // no density folder: the scene's own styles stay
    labelStyle = densityVersion(*sc, labelStyle);
    inputfieldStyle = densityVersion(*sc, inputfieldStyle);
}

void DisplayCountry::onGui() {
    ScreenCtrl* sc = screen_.get(world());
    if (sc == nullptr) return;
    host::Gui& gui = world().gui();

    gui.setMatrix(sc->matrix);
    gui.drawTexture(sc->FullScreenRect(), vignette);

    CountryDetection* detector = countryDetection.get();
    if (detector == nullptr) {
        if (!warnedNoDetector_) log().warning("DisplayCountry: countryDetection is not set; no country is shown");
        warnedNoDetector_ = true;
        return;
    }
    LoadingIndicator* indicator = loadingIndicator.get();
    if (!detector->done) {
        // An indicator that is already on keeps the position given by awake or ProcessManualInput;
        // the fixed position applies only to one found off during a locate.
        if (indicator != nullptr && !indicator->on) indicator->Show(host::Vec2(0.0f, -20.0f));
        return;
    }
    if (indicator != nullptr && indicator->on) indicator->Hide();

    const host::Vec2 dims = detector->flagDimensions;
    const host::Rect F = sc->ScaledRectTopLeft(offset.x, offset.y, dims.x, dims.y);
    // The text starts 5 units right of the flag: x = 10 + 56 + 5 = 71 with the defaults.
    const host::Rect L = sc->ScaledRectTopLeft(offset.x + dims.x + 5.0f, offset.y, 400.0f, dims.y);
    const host::GuiStyle& labelLook = styleOf(labelStyle, gui.skin().label());

    if (inputManually) {
        if (keyboard && keyboard->closed()) keyboard.reset();  // typing went elsewhere
        if (keyboard) {
            // Copied in every pass, so the field below mirrors what the keyboard holds so far.
            inputCC = keyboard->text();
            if (keyboard->done()) {
                inputCC = keyboard->text();
                keyboard.reset();
                ProcessManualInput();
            }
        }
        // Also after the keyboard's done above: both paths process the input in that pass.
        if (gui.keyCode() == host::KeyCode::Return) {
            ProcessManualInput();
            return;
        }
        // The name applies to the next control, so it must be set right before the field for
        // focusControl to find it.
        gui.setNextControlName("CCField");
        inputCC = gui.textField(F, inputCC, styleOf(inputfieldStyle, gui.skin().textField()));
        // Keeps the first two characters: "DEU" becomes "DE".
        if (characterCount(inputCC) >= 3) inputCC.resize(prefixBytes(inputCC, 2));
        gui.focusControl("CCField");
        gui.label(L, world().localization().text("Enter Country Code"), labelLook);
        return;
    }

    if (detector->flagTexture) gui.drawTexture(F, detector->flagTexture);
    const host::Localization& language = world().localization();
    if (!detector->countryName.empty()) {
        // The line is rebuilt only when the code or the localization version changes, or when none
        // has been built yet; other passes reuse the stored text.
        if (lineCode_ != detector->countryCode || lineVersion_ != language.version() || line_.empty()) {
            line_ = host::Localization::fill(
                language.text("{country}, {continent}"),
                {{"country", language.countryName(detector->countryCode, detector->countryName)},
                 {"continent", language.continentName(detector->continentName)}});
            lineCode_ = detector->countryCode;
            lineVersion_ = language.version();
        }
        gui.label(L, line_, labelLook);
    } else {
        gui.label(L, language.text(detector->statusMessage), labelLook);
    }
    // Covers the same rectangle as the flag and is there even when no flag texture was found, so a
    // code can still be entered after a failed locate.
    if (gui.button(F)) {
        inputManually = true;
        inputCC.clear();
        keyboard = host::TouchScreenKeyboard::open(gui, "", host::TouchScreenKeyboard::Options{});
    }
}

void DisplayCountry::ProcessManualInput() {
    log().info("ProcessManualInput");
    // Manual entry ends here, on Return too: a keyboard left open would take all later typing.
    if (keyboard) {
        keyboard->close();
        keyboard.reset();
    }
    if (LoadingIndicator* indicator = loadingIndicator.get()) indicator->Show(indicatorPosition());
    // Upper case because the table lookup is case-sensitive: "de" becomes "DE", while "d" becomes
    // "XX".
    const std::string code =
        characterCount(inputCC) >= 2 ? host::toAsciiUpper(inputCC.substr(0, prefixBytes(inputCC, 2))) : "XX";
    // The overload taking a code runs without the stored one, so the typed code is not replaced by
    // it.
    if (CountryDetection* detector = countryDetection.get()) startTask(detector->Locate(code));
    inputManually = false;
}
