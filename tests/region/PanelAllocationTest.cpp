/*
 * Sets up a detector with a stored country code, a visible spinner and the country panel in one
 * world, then demands that settled frames request no memory. The same measurement runs for the
 * displayed result and, after a click has opened manual entry, for the typed text.
 */
#include <gtest/gtest.h>

#include "tests/support/CountingAllocator.h"

#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/prefs/PreferencesStore.h"
#include "region/CountryData.h"
#include "region/CountryDetection.h"
#include "region/DisplayCountry.h"
#include "region/LoadingIndicator.h"
#include "region/SingleGUIStyle.h"
#include "tests/region/PanelWorld.h"

namespace {

/// Frames of the panel in each of its steady states, with a tap on empty screen in every frame.
TEST(PanelAllocationTest, SteadyPanelFramesDoNotAllocate) {
    panels_test::PanelWorld w;
    host::World& world = w.world;
    world.prefs().setString("CountryCode", "CZ");  // "Czech Republic, Europe" is past the small-string size

    auto& detObj = world.createObject("CountryDetection");
    detObj.addComponent<CountryData>();
    auto& det = detObj.addComponent<CountryDetection>();
    det.saveCountryCode = true;
    det.GDPRPanel = &world.createObject("GDPRPanel", nullptr, false);

    auto& spinner = world.createObject("Spinner").addComponent<LoadingIndicator>();
    spinner.loadingIndicatorTex = panels_test::sceneTexture("loading", 32);
    spinner.Show(host::Vec2(300, 300));

    auto& ind = world.createObject("LoadingIndicator").addComponent<LoadingIndicator>();
    ind.loadingIndicatorTex = panels_test::sceneTexture("loading", 32);
    auto& label = world.createObject("LabelStyle").addComponent<SingleGUIStyle>();
    auto& field = world.createObject("InputFieldStyle").addComponent<SingleGUIStyle>();
    auto& panelObj = world.createObject("DisplayCountry", nullptr, false);
    auto& panel = panelObj.addComponent<DisplayCountry>();
    panel.countryDetection = &det;
    panel.loadingIndicator = &ind;
    panel.labelStyle = &label;
    panel.inputfieldStyle = &field;
    panel.vignette = world.resources().loadTexture("100percent/vignette");
    // The object was created inactive and is switched on only now, so the panel first becomes
    // active with its references set.
    panelObj.setActive(true);

    auto measure = [&](const char* state) {
        SCOPED_TRACE(state);
        // Sixty uncounted frames let buffers reach their working size, so that one-time
        // allocations on entering a state do not count against the steady frames.
        for (int i = 0; i < 60; ++i) {
            w.gui().queueClick({900, 600});
            w.frames(1);
        }
        testing_support::startCountingAllocations();
        for (int i = 0; i < 300; ++i) {
            w.gui().queueClick({900, 600});
            w.frames(1);
        }
        EXPECT_EQ(testing_support::stopCountingAllocations(), 0u);
    };

    measure("result");
    w.gui().queueClick({38, 31});
    w.frames(1);
    // Stops the test if the click missed: the next line needs the keyboard, and the second
    // measurement would merely repeat the first state.
    ASSERT_TRUE(panel.inputManually);
    panel.keyboard->type("cz");
    measure("manual entry");
}

}  // namespace
