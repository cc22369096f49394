/*
 * Runs a table of JSON texts through DebugSettings::parse and compares the return value, the error
 * text and the resulting flag, then checks that onOff turns "on" and "off" into booleans and gives
 * no value for "yes".
 */
#include <gtest/gtest.h>

#include <string>

#include "app/DebugSettings.h"

namespace {

TEST(DebugSettings, ReadsTheFileAndRefusesWhatItDoesNotKnow) {
    const struct {
        const char* text;
        bool ok;
        bool developerLabels;
        const char* error;
    } cases[] = {
        {R"({"developerLabels": true})", true, true, ""},
        {R"({"developerLabels": false})", true, false, ""},
        {"{}", true, false, ""},
        {R"({"developerLabels": 1})", false, false, "'developerLabels' must be true or false"},
        {R"({"developerLabel": true})", false, false, "unknown setting 'developerLabel'"},
        {"[true]", false, false, "expected a JSON object"},
        {"{", false, false, "expected a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DebugSettings settings;
        // Starts as true so that the two outcomes differ: an accepted "{}" sets the flag to false,
        // while a refused text must leave it true.
        settings.developerLabels = true;
        std::string error;
        EXPECT_EQ(DebugSettings::parse(c.text, settings, error), c.ok);
        EXPECT_EQ(error, c.error);
        // A refused file leaves what the caller had.
        EXPECT_EQ(settings.developerLabels, c.ok ? c.developerLabels : true);
    }
    EXPECT_EQ(DebugSettings::onOff("on"), true);
    EXPECT_EQ(DebugSettings::onOff("off"), false);
    EXPECT_EQ(DebugSettings::onOff("yes"), std::nullopt);
}

}  // namespace
