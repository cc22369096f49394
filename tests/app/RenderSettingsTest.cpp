/*
 * Feeds a table of JSON texts to RenderSettings::parse and checks the verdict, the exact error
 * text and the glSamples value that each one leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/RenderSettings.h"

namespace {

TEST(RenderSettings, ReadsTheFileAndRefusesWhatItDoesNotKnow) {
    const struct {
        const char* text;
        bool ok;
        // Compared only in rows where ok is true; the refused rows carry a 0 that is not looked
        // at.
        int samples;
        const char* error;
    } cases[] = {
        {R"({"glSamples": 4})", true, 4, ""},
        {R"({"glSamples": 0})", true, 0, ""},
        {R"({"glSamples": 16})", true, 16, ""},
        {"{}", true, 0, ""},
        {R"({"glSamples": 17})", false, 0, "'glSamples' must be a whole number from 0 to 16"},
        {R"({"glSamples": -1})", false, 0, "'glSamples' must be a whole number from 0 to 16"},
        {R"({"glSamples": 2.5})", false, 0, "'glSamples' must be a whole number from 0 to 16"},
        {R"({"glSamples": "4"})", false, 0, "'glSamples' must be a whole number from 0 to 16"},
        {R"({"samples": 4})", false, 0, "unknown setting 'samples'"},
        {"[4]", false, 0, "expected a JSON object"},
        {"{", false, 0, "expected a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RenderSettings settings;
        // No row expects 8 after a successful parse, so a value left untouched shows: "{}" has to
        // turn the 8 into 0, while a refused 17 has to leave it.
        settings.glSamples = 8;
        std::string error;
        EXPECT_EQ(RenderSettings::parse(c.text, settings, error), c.ok);
        EXPECT_EQ(error, c.error);
        // A refused file leaves what the caller had.
        EXPECT_EQ(settings.glSamples, c.ok ? c.samples : 8);
    }
}

}  // namespace
