/*
 * Drives the country panel in a small scene and checks what it draws, what it logs and how typed
 * codes reach the detector. PanelScene::build() sets up the preferences and the scripted network
 * answer first, then the detector, the loading indicator and the styles, and wakes the panel last,
 * because waking it starts the locate. Tests then queue clicks, keys or keyboard text, run a frame
 * so that the panel handles them, and read the recorded drawing and the log. The fixture derives
 * from PanelScene for single scenes, while the table tests build a new one for each case.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/http/HttpClient.h"
#include "platform/input/KeyCode.h"
#include "platform/prefs/PreferencesStore.h"
#include "region/CountryData.h"
#include "region/CountryDetection.h"
#include "region/DisplayCountry.h"
#include "region/LoadingIndicator.h"
#include "region/SingleGUIStyle.h"
#include "tests/region/PanelWorld.h"

namespace {

using host::DrawKind;
using host::KeyCode;
using host::Rect;
using host::Vec2;

constexpr const char* kGeoUrl = "http://127.0.0.1:1/";
// The scripted failure carries this text and a test expects it in the log, so both use one
// constant.
constexpr const char* kRequestError = "Failed to connect to 127.0.0.1 port 1";

/// Presses the on-screen keyboard's done key in the pass of a Return key event, before the
/// panel's hook runs in that pass.
class FinishKeyboardOnReturn : public host::Component {
public:
    // There is no keyboard in passes before manual entry or after it has ended, hence the null
    // check. build() adds this component before the panel, and the double-processing test depends
    // on it acting first.
    void onGui() override {
        host::Gui& gui = world().gui();
        if (gui.keyCode() == KeyCode::Return && gui.keyboard() != nullptr) gui.keyboard()->finish();
    }
};

struct Setup {
    // An empty code leaves the preference unset, so the locate has to ask the network.
    std::string storedCode = "FR";
    bool touchKeyboard = true;
    bool finishKeyboardOnReturn = false;
    bool answerRequest = true;  // false: the request stays pending
};

/// The start-up scene's panel with its detector, indicator and styles.
struct PanelScene {
    panels_test::PanelWorld w;
    CountryDetection* det = nullptr;
    LoadingIndicator* ind = nullptr;
    DisplayCountry* panel = nullptr;
    host::GameObject* consentPanel = nullptr;

    void build(const Setup& s = {}) {
        host::World& world = w.world;
        world.gui().setTouchScreenKeyboardSupported(s.touchKeyboard);
        if (s.finishKeyboardOnReturn) world.createObject("Finisher").addComponent<FinishKeyboardOnReturn>();
        if (!s.storedCode.empty()) world.prefs().setString("CountryCode", s.storedCode);
        world.http().script(kGeoUrl,
                            s.answerRequest ? host::HttpScript::failure(kRequestError) : host::HttpScript::silence());

        consentPanel = &world.createObject("GDPRPanel", nullptr, false);
        auto& detObj = world.createObject("CountryDetection");
        detObj.addComponent<CountryData>();
        det = &detObj.addComponent<CountryDetection>();
        det->saveCountryCode = true;
        det->geoLocationUrl = kGeoUrl;
        det->GDPRPanel = consentPanel;

        ind = &world.createObject("LoadingIndicator").addComponent<LoadingIndicator>();
        ind->loadingIndicatorTex = panels_test::sceneTexture("loading", 32);

        // Scene-set styles; the panel swaps them for the density's files at start.
        auto& label = world.createObject("LabelStyle").addComponent<SingleGUIStyle>();
        auto& field = world.createObject("InputFieldStyle").addComponent<SingleGUIStyle>();
        label.style.fontSize = 99;
        field.style.fontSize = 99;

        // Created inactive, so the awake hook does not run until the detector, indicator and
        // styles below are set.
        auto& panelObj = world.createObject("DisplayCountry", nullptr, false);
        panel = &panelObj.addComponent<DisplayCountry>();
        panel->countryDetection = det;
        panel->loadingIndicator = ind;
        panel->labelStyle = &label;
        panel->inputfieldStyle = &field;
        panel->vignette = world.resources().loadTexture("100percent/vignette");
        panelObj.setActive(true);  // wakes with its fields set, as a scene load does
    }

    // At density level 0 with the matrix centre on the screen centre.
    static constexpr Rect kFlag{10 - 640, 10 - 360, 56, 42};
    // The line starts 5 units right of the 56 wide flag: 10 + 56 + 5 - 640 = -569. Subtracting 640
    // and 360, half of 1280 by 720, turns screen positions into positions around the centre.
    static constexpr Rect kLine{10 + 56 + 5 - 640, 10 - 360, 400, 42};
    // The middle of the flag in screen coordinates: 10 + 56 / 2 = 38 and 10 + 42 / 2 = 31.
    static inline const Vec2 kFlagOnScreen{38, 31};

    // A queued click waits for a frame to handle it, so one runs here and manual entry is already
    // open when this returns.
    void tapFlag() {
        w.gui().queueClick(kFlagOnScreen);
        w.frames(1);
    }
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const auto& c : w.drawn(DrawKind::Label)) out.push_back(c.text);
        return out;
    }
};

class DisplayCountryTest : public ::testing::Test, public PanelScene {};

TEST_F(DisplayCountryTest, StoredCodeIsShownInTheFirstPass) {
    build({.storedCode = "DE"});
    // The locate finished inside the panel's awake hook, routing included.
    EXPECT_TRUE(det->done);
    EXPECT_TRUE(consentPanel->activeSelf());
    EXPECT_TRUE(ind->on);
    EXPECT_EQ(ind->offset, Vec2(10 + 28, 10 + 21));

    w.frames(1);
    // The indicator is still on after waking, although the locate is done; the first frame turns
    // it off before it is drawn.
    EXPECT_FALSE(ind->on);
    EXPECT_TRUE(w.textures("loading").empty());

    const auto vignette = w.textures("vignette");
    ASSERT_EQ(vignette.size(), 1u);
    EXPECT_EQ(vignette[0].rect, (Rect{-640, -360, 1280, 720}));
    EXPECT_EQ(vignette[0].matrix, w.screenCtrl->matrix);

    const auto flag = w.textures("DE");
    ASSERT_EQ(flag.size(), 1u);
    EXPECT_EQ(flag[0].rect, kFlag);
    const auto label = w.drawn(DrawKind::Label);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].text, "Germany, Europe");
    EXPECT_EQ(label[0].rect, kLine);
    EXPECT_EQ(label[0].style.fontSize, 16);  // 100percent/LabelStyle, not the scene's 99
    EXPECT_EQ(label[0].matrix, w.screenCtrl->matrix);
}

TEST_F(DisplayCountryTest, WhileLocatingOnlyTheIndicatorShows) {
    build({.storedCode = "", .answerRequest = false});
    w.frames(2);
    EXPECT_FALSE(det->done);
    EXPECT_EQ(w.textures("loading").size(), 1u);
    EXPECT_EQ(w.textures("vignette").size(), 1u);
    EXPECT_TRUE(labels().empty());

    // An indicator hidden meanwhile comes back 20 units above the top-left corner.
    ind->Hide();
    w.frames(1);
    EXPECT_TRUE(ind->on);
    EXPECT_EQ(ind->offset, Vec2(0, -20));
}

TEST_F(DisplayCountryTest, WithoutANameTheStatusMessageIsShown) {
    build({.storedCode = "DE"});
    // The located result is overwritten after the locate is done, so the panel has to choose by
    // the empty name and not by whether the locate succeeded.
    det->countryName = "";
    det->statusMessage = "Could not determine Location";
    w.frames(1);
    EXPECT_EQ(labels(), std::vector<std::string>{"Could not determine Location"});
}

TEST_F(DisplayCountryTest, TappingTheFlagOpensManualEntry) {
    build();
    w.frames(1);
    tapFlag();
    EXPECT_TRUE(panel->inputManually);
    ASSERT_TRUE(panel->keyboard);
    EXPECT_EQ(w.gui().keyboard(), panel->keyboard.get());
    const auto& options = panel->keyboard->options();
    EXPECT_EQ(options.type, host::TouchScreenKeyboardType::Default);
    EXPECT_FALSE(options.autocorrection || options.multiline || options.secure);

    const auto fields = w.drawn(DrawKind::TextField);
    ASSERT_EQ(fields.size(), 1u);
    // The input field takes the place of the flag, which is why no FR texture is expected below.
    EXPECT_EQ(fields[0].rect, kFlag);
    EXPECT_EQ(fields[0].text, "");
    EXPECT_EQ(fields[0].style.fontSize, 24);  // 100percent/InputFieldStyle
    EXPECT_EQ(labels(), std::vector<std::string>{"Enter Country Code"});
    EXPECT_TRUE(w.textures("FR").empty());
    EXPECT_EQ(w.gui().focusedControlName(), "CCField");
}

enum class Route { Keys, OnScreenKeyboard };

struct TypingCase {
    const char* name;
    Route route;
    const char* typed;
    bool pressReturn;
    const char* locatedCode;  // nullptr: nothing processed
    const char* inputCC;
    /// The field is drawn before the cut; the keyboard's text comes back into it in every pass.
    const char* drawnText;
};

TEST(DisplayCountryTyping, TypedCodes) {
    // One character with Return is still processed and ends as XX, while abc without Return stays
    // in manual entry, cut to ab.
    const TypingCase cases[] = {
        {"keys de, Return", Route::Keys, "de", true, "DE", nullptr, nullptr},
        {"keyboard de, Return", Route::OnScreenKeyboard, "de", true, "DE", nullptr, nullptr},
        {"keys abc", Route::Keys, "abc", false, nullptr, "ab", "ab"},
        {"keyboard abc", Route::OnScreenKeyboard, "abc", false, nullptr, "ab", "abc"},
        {"keys one character, Return", Route::Keys, "n", true, "XX", nullptr, nullptr},
        {"keyboard one character, Return", Route::OnScreenKeyboard, "n", true, "XX", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelScene t;
        // The keys route turns the on-screen keyboard off, so the text must come through the field
        // itself; the other route types into the keyboard object that the panel holds.
        t.build({.touchKeyboard = c.route == Route::OnScreenKeyboard});
        t.w.frames(1);
        t.tapFlag();
        ASSERT_TRUE(t.panel->inputManually);
        // Drops the lines of the first locate, so the counts below cover just the typed input.
        t.w.log->clear();

        if (c.route == Route::Keys) {
            t.w.gui().queueText(c.typed);
        } else {
            t.panel->keyboard->type(c.typed);
        }
        if (c.pressReturn) t.w.gui().queueKey(KeyCode::Return);
        t.w.frames(1);

        if (c.locatedCode == nullptr) {
            EXPECT_EQ(t.panel->inputCC, c.inputCC);
            const auto fields = t.w.drawn(DrawKind::TextField);
            ASSERT_EQ(fields.size(), 1u);
            EXPECT_EQ(fields[0].text, c.drawnText);
            EXPECT_EQ(t.w.count("ProcessManualInput"), 0);
            continue;
        }
        EXPECT_EQ(t.w.count("ProcessManualInput"), 1);
        EXPECT_FALSE(t.panel->inputManually);
        // The line names the code held before the new one is applied: FR, from the default Setup.
        EXPECT_EQ(t.w.count("Locate: FR, ignoring saved data"), 1);
        if (std::string(c.locatedCode) == "DE") {
            EXPECT_EQ(t.w.count("CountryDetection.Locate: Located! - DE, Germany, Europe"), 1);
            t.w.frames(1);
            EXPECT_EQ(t.w.textures("DE").size(), 1u);
            EXPECT_EQ(t.labels(), std::vector<std::string>{"Germany, Europe"});
        } else {
            // "XX" asks the geolocation service again; here it cannot be reached.
            EXPECT_FALSE(t.det->done);
            t.w.frames(1);
            EXPECT_EQ(t.w.textures("loading").size(), 1u);
            // The scripted failure is not taken in the frame that sends the request, so game time
            // has to pass before the error and the result are logged.
            t.w.runFor(1.0f);
            EXPECT_EQ(t.w.count(kRequestError), 1);
            EXPECT_EQ(t.w.count("CountryDetection.Locate: Could not locate. - XX, Unknown, Unknown"), 1);
        }
    }
}

TEST_F(DisplayCountryTest, KeyboardDoneInAReturnPassProcessesTwice) {
    build({.finishKeyboardOnReturn = true});
    w.frames(1);
    tapFlag();
    panel->keyboard->type("de");
    w.gui().queueKey(KeyCode::Return);
    w.log->clear();
    w.frames(1);
    // Return and the finished keyboard each trigger the processing in the same pass. The first
    // locate logs FR as the old code and switches to DE; the second then starts from DE, hence a
    // single line with DE.
    EXPECT_EQ(w.count("ProcessManualInput"), 2);
    EXPECT_EQ(w.count("CountryDetection.Locate: Located! - DE, Germany, Europe"), 2);
    EXPECT_EQ(w.count("Locate: DE, ignoring saved data"), 1);  // the second locate follows the first
    EXPECT_FALSE(panel->keyboard);
}

TEST(DisplayCountryKeyboard, ManualEntryThatEndsLeavesNoKeyboardOpen) {
    const struct {
        const char* how;
        void (*end)(PanelScene&);
    } cases[] = {
        {"Return", [](PanelScene& t) { t.w.gui().queueKey(KeyCode::Return); }},
        {"the panel is destroyed", [](PanelScene& t) { t.w.world.destroy(t.panel->gameObject()); }},
        {"the scene changes", [](PanelScene& t) { t.w.world.requestSceneLoad("Elsewhere"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        PanelScene t;
        t.build();
        t.w.world.scenes().add("Elsewhere", nlohmann::json{{"objects", nlohmann::json::array()}});
        t.w.frames(1);
        t.tapFlag();
        // A weak pointer does not keep the keyboard alive, so the test accepts both outcomes: the
        // object is gone, or something still holds it but it is inactive.
        std::weak_ptr<host::TouchScreenKeyboard> kb = t.panel->keyboard;
        ASSERT_NE(t.w.gui().keyboard(), nullptr);
        t.w.gui().keyboard()->type("de");
        c.end(t);
        // A requested scene load happens when a frame ends, so the second frame runs after the
        // change.
        t.w.frames(2);
        EXPECT_EQ(t.w.gui().keyboard(), nullptr);
        if (auto still = kb.lock()) { EXPECT_FALSE(still->active()); }
    }
}

TEST_F(DisplayCountryTest, KeyboardDoneAloneProcessesOnce) {
    build();
    w.frames(1);
    tapFlag();
    panel->keyboard->type("it");
    // No Return is queued: the finished keyboard alone has to submit the text, and without a
    // Return in the same pass it does so once.
    panel->keyboard->finish();
    w.log->clear();
    w.frames(1);
    EXPECT_EQ(w.count("ProcessManualInput"), 1);
    EXPECT_EQ(w.count("CountryDetection.Locate: Located! - IT, Italy, Europe"), 1);
    EXPECT_FALSE(panel->keyboard);
}

}  // namespace
