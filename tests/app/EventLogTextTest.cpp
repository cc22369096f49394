// The events file stays one valid JSON object a line whatever text the game handles.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/EventLog.h"
#include "platform/prefs/PreferencesStore.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

TEST(EventLogText, AnyStoredTextGivesOneValidJsonLine) {
    // mkdtemp rewrites the X's in place, so pattern itself holds the new folder's name from here
    // on.
    std::string pattern = (fs::temp_directory_path() / "event-log-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / "events.jsonl";
    using namespace std::string_literals;
    // The s suffix keeps the text after the NUL. Entries 2 and 3 are not valid UTF-8 (the last
    // \xC3 lacks its second byte), while \xC3\x96 is a whole character.
    const std::vector<std::string> texts = {"DE\nFAKE", "nul\0and\x1b"s, "\xff\xfe", "cut \xC3", "\xC3\x96sterreich"};
    {
        testing_support::TestWorld t;
        EventLog events;
        std::string error;
        ASSERT_TRUE(events.open(file.string(), error)) << error;
        events.attach(t.world);
        for (std::size_t i = 0; i < texts.size(); ++i) t.world.prefs().setString("K" + std::to_string(i), texts[i]);
        EXPECT_TRUE(events.close());
    }
    std::ifstream in(file);
    std::string line;
    std::vector<nlohmann::json> records;
    while (std::getline(in, line)) records.push_back(nlohmann::json::parse(line));
    // A raw line break from the first text would split its record in two, and parse would already
    // have thrown on the half line.
    ASSERT_EQ(records.size(), texts.size());
    // Records 2 and 3 only have to parse, because their bytes have no exact form in JSON.
    EXPECT_EQ(records[0]["value"], "DE\nFAKE");
    EXPECT_EQ(records[1]["value"], "nul\0and\x1b"s);
    EXPECT_EQ(records[4]["value"], "\xC3\x96sterreich");
    fs::remove_all(pattern);
}

}  // namespace
