/*
 * Checks lookups in the country table by code and by row index, and how a scene's JSON replaces
 * that table. The first fixture adds the component directly and tests its default rows. The second
 * registers the region components and loads a one-object scene with rows from the test, which must
 * either replace the whole table or be refused with an error.
 */
#include "region/CountryData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "region/RegionComponents.h"
#include "tests/support/TestWorld.h"

namespace {

class CountryDataTest : public ::testing::Test {
protected:
    testing_support::TestWorld t;
    // Declared after t because it refers to a component inside t.world, and members are
    // initialised in order of declaration.
    CountryData& data = t.world.createObject("table").addComponent<CountryData>();
};

TEST_F(CountryDataTest, LooksUpByCodeAndIndex) {
    EXPECT_EQ(data.countryInfo.size(), 252u);
    EXPECT_EQ(data.GetCountryID("DE"), 57);
    // Codes match by exact case, and -1 stands for not found.
    EXPECT_EQ(data.GetCountryID("de"), -1);
    EXPECT_EQ(data.GetCountryName(57), "Germany");
    EXPECT_EQ(data.GetContinentName(57), "Europe");
    EXPECT_EQ(data.GetCountryName("GB"), "United Kingdom");
    EXPECT_EQ(data.GetContinentName("GL"), "North America");
    EXPECT_EQ(data.GetCountryName("ST"), "S\u00e3o Tom\u00e9 and Pr\u00edncipe");
}

TEST_F(CountryDataTest, OutsideTheTableIsUnknown) {
    // The 252 rows have indexes 0 to 251, so 252 is the first one past the end. -1 is what a
    // failed GetCountryID returns, so passing that straight on gives "Unknown" as well.
    for (const std::int32_t id : {-1, 252, 1 << 30}) {
        EXPECT_EQ(data.GetCountryName(id), "Unknown") << id;
        EXPECT_EQ(data.GetContinentName(id), "Unknown") << id;
    }
    EXPECT_EQ(data.GetCountryName("UK"), "Unknown");
    EXPECT_EQ(data.GetContinentName(""), "Unknown");
    // The XX row names itself the same way.
    EXPECT_EQ(data.GetCountryName("XX"), "Unknown");
}

class CountryDataSceneTest : public ::testing::Test {
protected:
    // The scene names its component by class, so the types have to be registered before load()
    // runs.
    void SetUp() override { registerRegionComponents(t.world.types()); }

    bool load(const nlohmann::json& rows) {
        const nlohmann::json scene = {
            {"objects",
             {{{"id", "table"},
               {"name", "Table"},
               {"components", {{{"class", "CountryData"}, {"fields", {{"countryInfo", rows}}}}}}}}}};
        return t.world.loadScene("Start", scene, "test");
    }
    CountryData* table() const { return t.world.findObjectOfType<CountryData>(); }

    testing_support::TestWorld t;
};

TEST_F(CountryDataSceneTest, SceneRowsReplaceTheDefaultTable) {
    ASSERT_TRUE(load(nlohmann::json::array({{{"countryCode", "QQ"},
                                             {"countryName", "Qland"},
                                             {"continentName", "Europe"},
                                             {"lng", 1.5},
                                             {"lat", -2},
                                             {"languages", {"qq", "en-QQ"}}},
                                            {{"countryCode", "XX"}}})));
    CountryData* data = table();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->countryInfo.size(), 2u);
    const CountryInfo& q = data->countryInfo[0];
    // The row gives lat as the integer -2, so whole numbers are accepted for float members.
    EXPECT_EQ(q.countryName, "Qland");
    EXPECT_FLOAT_EQ(q.lng, 1.5f);
    EXPECT_FLOAT_EQ(q.lat, -2.0f);
    EXPECT_EQ(q.languages, (std::vector<std::string>{"qq", "en-QQ"}));
    EXPECT_EQ(data->GetCountryID("XX"), 1);
    EXPECT_EQ(data->GetCountryName("XX"), "") << "a member left out keeps its initial value";
    // DE is in the default table, so -1 here shows that the rows were replaced and not merged.
    EXPECT_EQ(data->GetCountryID("DE"), -1);
}

TEST_F(CountryDataSceneTest, MalformedRowsAreRefused) {
    // In order: a row that is no object, a number for a string, a string for a number, a string
    // for a list, an unknown member, and a table that is no array.
    const nlohmann::json bad[] = {
        nlohmann::json::array({"DE"}),
        nlohmann::json::array({{{"countryCode", 7}}}),
        nlohmann::json::array({{{"countryCode", "DE"}, {"lng", "9"}}}),
        nlohmann::json::array({{{"countryCode", "DE"}, {"languages", "de"}}}),
        nlohmann::json::array({{{"countryCode", "DE"}, {"population", 83}}}),
        nlohmann::json::object(),
    };
    for (const nlohmann::json& rows : bad) {
        SCOPED_TRACE(rows.dump());
        EXPECT_FALSE(load(rows));
        // A refused load has to leave a reason as well as return false.
        EXPECT_NE(t.world.lastSceneError(), "");
    }
}

}  // namespace
