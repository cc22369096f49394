/*
 * Tests how CalcularEdad turns the clock's date and a birth year and month into an age and an age
 * group. AgeWorld loads a scene with the component, and its run() sets the date and the two global
 * integers before sending the message that starts the calculation. The results are read from the
 * log, the preferences and the component's fields. A last test lets the accept button and the
 * calculation write the same AGEGROUP key in turn.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "consent/AcceptButton.h"
#include "consent/CalcularEdad.h"
#include "tests/consent/ConsentWorld.h"

namespace {

using consent_test::ConsentWorld;
using Lines = std::vector<std::string>;

/// A scene object with CalcularEdad, the date and the birth date in the global variables set.
class AgeWorld : public ConsentWorld {
public:
    // The scene gives playersyear and playersmonth values that no case uses as a birth date, so
    // the tests can tell that a calculation leaves them alone. A failed load is reported with
    // EXPECT because ASSERT cannot return from a constructor.
    AgeWorld() {
        const nlohmann::json scene = {
            {"objects",
             {{{"id", "age"},
               {"components",
                {{{"class", "CalcularEdad"}, {"fields", {{"playersyear", 1999}, {"playersmonth", 5}}}}}}}}}};
        const bool loaded = t.world.loadScene("Age", scene, "test");
        EXPECT_TRUE(loaded) << t.world.lastSceneError();
        t.frames(1);
    }
    void run(int year, int month, std::int32_t birthYear, std::int32_t birthMonth) {
        t.world.clock().setDate({year, month, 28});
        t.world.globals().setInt("Global_Year", birthYear);
        t.world.globals().setInt("Global_Months", birthMonth);
        // A failure here returns from run() only; the calling test goes on.
        ASSERT_TRUE(t.world.sendMessage(object("age"), "CalcularEdadHoy"));
    }
    CalcularEdad& component() { return *object("age").getComponent<CalcularEdad>(); }
};

// `years` and `months` are plain differences, and `age` is `years` less one when `months` is
// negative. Born 2014-04, seen in 2024-03: 10 years, -1 months, age 9. Groups: up to 9 is 1, 10 to
// 12 is 2, 13 to 16 is 3, from 17 it is 4.
struct AgeCase {
    const char* what;
    int year, month;
    std::int32_t birthYear, birthMonth;
    std::int32_t years, months, age, group;
};
void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.what; }

class CalcularEdadTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(CalcularEdadTest, LogsTheAgeAndStoresItsGroupWithoutSaving) {
    const AgeCase& c = GetParam();
    AgeWorld w;
    w.run(c.year, c.month, c.birthYear, c.birthMonth);
    EXPECT_EQ(w.t.lines(), (Lines{"EDAD ANNOS: " + std::to_string(c.years), "EDAD MESES: " + std::to_string(c.months),
                                  "EDAD FINAL: " + std::to_string(c.age), "Age group " + std::to_string(c.group)}));
    EXPECT_EQ(w.prefs().getInt("AGEGROUP"), c.group);
    EXPECT_EQ(w.component().thisyear, c.year);
    EXPECT_EQ(w.component().thismonth, c.month);
    EXPECT_EQ(w.component().playersyear, 1999);
    EXPECT_EQ(w.component().playersmonth, 5);
    // The group is set in the preferences, but writing them out is left to a later save.
    EXPECT_EQ(w.backend->saveCount(), 0);
}

// 2024 - kMin is 2^31 too large for its type and wraps to 2024 + kMin, that is -2147481624, which
// falls in group 1.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Dates, CalcularEdadTest,
    ::testing::Values(
        // Each age-group boundary, birthday month reached.
        AgeCase{"Age9", 2024, 3, 2015, 3, 9, 0, 9, 1}, AgeCase{"Age10", 2024, 3, 2014, 3, 10, 0, 10, 2},
        AgeCase{"Age12", 2024, 3, 2012, 3, 12, 0, 12, 2}, AgeCase{"Age13", 2024, 3, 2011, 3, 13, 0, 13, 3},
        AgeCase{"Age16", 2024, 3, 2008, 3, 16, 0, 16, 3}, AgeCase{"Age17", 2024, 3, 2007, 3, 17, 0, 17, 4},
        // A birth month later in the year takes a year off.
        AgeCase{"BirthMonthLater", 2024, 3, 2014, 4, 10, -1, 9, 1},
        AgeCase{"Turns16Later", 2024, 3, 2008, 4, 16, -1, 15, 3},
        AgeCase{"Turns13Later", 2024, 3, 2011, 12, 13, -9, 12, 2},
        AgeCase{"DecemberBornJanuary", 2024, 12, 2014, 1, 10, 11, 10, 2},
        AgeCase{"JanuaryBornDecember", 2024, 1, 2014, 12, 10, -11, 9, 1},
        // Values no real birth date gives.
        AgeCase{"BornInTheFuture", 2024, 3, 2030, 1, -6, 2, -6, 1},
        AgeCase{"BirthYearZero", 2024, 3, 0, 3, 2024, 0, 2024, 4}, AgeCase{"Month13", 2024, 12, 2014, 13, 10, -1, 9, 1},
        AgeCase{"Month0", 2024, 1, 2014, 0, 10, 1, 10, 2}, AgeCase{"Unset", 2024, 3, 0, 0, 2024, 3, 2024, 4},
        // Wraps like 32-bit arithmetic instead of overflowing.
        AgeCase{"ExtremeYear", 2024, 3, kMin, 3, 2024 + kMin, 0, 2024 + kMin, 1}),
    [](const ::testing::TestParamInfo<AgeCase>& p) { return std::string(p.param.what); });

TEST(CalcularEdadLastWriter, CalculationAndAcceptReplaceEachOther) {
    AgeWorld w;
    w.prefs().setInt("16AGEENABLED", 1);
    w.t.world.createObject("accept").addComponent<AcceptButton>().CallAcceptButton();
    ASSERT_EQ(w.prefs().getInt("AGEGROUP"), 4);
    w.run(2024, 3, 2008, 3);  // 16: the calculation says 3 where the panel said 4
    EXPECT_EQ(w.prefs().getInt("AGEGROUP"), 3);
    // The backend still holds the 4 that accept saved, since the calculation changed the value in
    // memory only.
    EXPECT_EQ(w.backend->lastSaved().at("AGEGROUP"), host::PreferencesBackend::Value(4));
    w.run(2024, 3, 2020, 3);
    EXPECT_EQ(w.prefs().getInt("AGEGROUP"), 1);
}

}  // namespace
