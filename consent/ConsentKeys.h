#pragma once

/// The store keys of the player's consent choices: written by the consent panel, read by the
/// routing and the ad requests. Header only, so that any game folder may read them.
struct ConsentKeys {
    /// 1 refuses personalised ads; 0 allows them.
    static constexpr const char* kNpa = "NPA";
    /// 1 when the player answered 13 or older.
    static constexpr const char* kAge13 = "13AGEENABLED";
    /// 1 when the player answered 16 or older.
    static constexpr const char* kAge16 = "16AGEENABLED";
    /// The age group the ad requests are tagged with.
    static constexpr const char* kAgeGroup = "AGEGROUP";
};
