/*
 * Checks the consent-string encoder and decoder against each other and against hand-built bits,
 * then the base64url layer and the preference keys. The model cases start from gameModel and
 * change chosen fields through `with`, so each shows the effect of its own change. Round trips
 * must return an equal model, while bad fields and bad texts must give an exact error message. Bit
 * patterns that need full control are put together with BitWriter and Base64Url and given straight
 * to the decoder.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "consent/tcf/Base64Url.h"
#include "consent/tcf/BitWriter.h"
#include "consent/tcf/TcString.h"
#include "consent/tcf/TcfKeys.h"
#include "platform/log/Log.h"
#include "platform/prefs/MemoryPreferencesBackend.h"
#include "platform/prefs/PreferencesStore.h"

namespace {

using tcf::TcModel;
using tcf::TcString;

/// A model as the game writes it: 2024-05-01 in deciseconds, vendor 755.
TcModel gameModel() {
    // Fields not set here keep TcModel's defaults, among them the policy version, which the key
    // test expects to be 4.
    TcModel m;
    m.created = 17145216000;
    m.lastUpdated = 17145216000;
    m.cmpId = 4095;
    m.cmpVersion = 1;
    m.consentScreen = 1;
    m.vendorListVersion = 1;
    m.publisherCC = "AA";
    m.purposeConsents = {1, 2, 3, 4, 7, 9, 10};
    m.vendorConsents = {755};
    m.disclosedVendors = {755};
    return m;
}

struct ModelCase {
    const char* what;
    TcModel model;
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.what; }

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. Each call
// changes its own copy of the model, and no case affects another.
TcModel with(void (*change)(TcModel&)) {
    TcModel m = gameModel();
    change(m);
    return m;
}

class RoundTrip : public ::testing::TestWithParam<ModelCase> {};

// The error checks are assertions, so a failed step ends the case there and a model comparison
// does not bury the cause.
TEST_P(RoundTrip, DecodingTheEncodedStringGivesTheModelBack) {
    const auto encoded = TcString::encode(GetParam().model);
    ASSERT_EQ(encoded.error, "");
    EXPECT_EQ(encoded.text.find('='), std::string::npos);
    const auto decoded = TcString::decode(encoded.text);
    ASSERT_EQ(decoded.error, "") << encoded.text;
    EXPECT_EQ(decoded.model, GetParam().model) << encoded.text;
}

INSTANTIATE_TEST_SUITE_P(
    Models, RoundTrip,
    ::testing::Values(ModelCase{"as the game writes it", gameModel()},
                      ModelCase{"nothing granted", with([](TcModel& m) {
                                    // Empty sets must come back empty. A section without vendors
                                    // still takes 17 bits: a 16-bit highest id of 0 and the flag
                                    // for the bit field.
                                    m.purposeConsents.clear();
                                    m.vendorConsents.clear();
                                    m.disclosedVendors.clear();
                                })},
                      // Low ids and a dense set take the bit field; sparse high ids take ranges.
                      ModelCase{"dense vendors", with([](TcModel& m) { m.vendorConsents = {1, 2, 3, 5, 8, 13, 21}; })},
                      ModelCase{"runs of vendors",
                                with([](TcModel& m) { m.vendorConsents = {10, 11, 12, 900, 3000, 3001, 65535}; })},
                      ModelCase{"every field at its largest", with([](TcModel& m) {
                                    // The largest number 36 bits hold, 68719476735. One more is
                                    // the "time past 36 bits" case of EncodeError.
                                    m.created = TcString::kMaxDeciseconds;
                                    m.lastUpdated = TcString::kMaxDeciseconds;
                                    // 4095 fills a 12-bit field, as 63 below fills a 6-bit one.
                                    m.cmpId = m.cmpVersion = m.vendorListVersion = 4095;
                                    m.consentScreen = 63;
                                    m.policyVersion = 63;
                                    m.consentLanguage = "ZZ";
                                    m.publisherCC = "ZZ";
                                    m.isServiceSpecific = false;
                                    m.useNonStandardTexts = m.purposeOneTreatment = true;
                                    // 12 and, for the purposes below, 24 are the last ids of their
                                    // bit fields, so a loop that stops one short would lose them.
                                    m.specialFeatureOptIns = {1, 12};
                                    m.purposeConsents = {1, 24};
                                    m.purposeLegitimateInterests = {2, 7, 24};
                                    m.vendorLegitimateInterests = {1, 65535};
                                })},
                      ModelCase{"publisher restrictions", with([](TcModel& m) {
                                    // Each entry is a purpose, a restriction type and its vendors:
                                    // a single id, then a run of 1 to 3 with 10 beside it, then no
                                    // vendor at all, which must also survive the trip.
                                    m.publisherRestrictions = {{2, 0, {755}}, {7, 1, {1, 2, 3, 10}}, {10, 2, {}}};
                                })},
                      ModelCase{"no disclosed-vendors segment", with([](TcModel& m) {
                                    // The set is cleared along with the flag because a string
                                    // without the segment cannot carry vendors back, and the
                                    // models would differ.
                                    m.hasDisclosedVendors = false;
                                    m.disclosedVendors.clear();
                                })}));

struct EncodeErrorCase {
    const char* what;
    TcModel model;
    const char* error;
};
void PrintTo(const EncodeErrorCase& c, std::ostream* os) { *os << c.what; }

class EncodeError : public ::testing::TestWithParam<EncodeErrorCase> {};

// A refused model must give no text, so a caller cannot end up storing a string with cut-down
// values.
TEST_P(EncodeError, AValueOutsideItsFieldIsRefusedNotWrapped) {
    const auto encoded = TcString::encode(GetParam().model);
    EXPECT_EQ(encoded.error, GetParam().error);
    EXPECT_EQ(encoded.text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EncodeError,
    ::testing::Values(
        EncodeErrorCase{"vendor id above 16 bits", with([](TcModel& m) {
                            // 65536 needs a 17th bit and would read as 0 if cut to 16. The valid
                            // 755 beside it shows that one bad id refuses the whole model.
                            m.vendorConsents = {755, 65536};
                        }),
                        "VendorConsents vendor id 65536 is outside 1 to 65535"},
        EncodeErrorCase{"vendor id 0", with([](TcModel& m) { m.disclosedVendors = {0}; }),
                        "DisclosedVendors vendor id 0 is outside 1 to 65535"},
        EncodeErrorCase{"time past 36 bits", with([](TcModel& m) { m.lastUpdated = TcString::kMaxDeciseconds + 1; }),
                        "LastUpdated 68719476736 does not fit in 36 bits"},
        EncodeErrorCase{"time before the epoch", with([](TcModel& m) { m.created = -1; }), "Created -1 is negative"},
        EncodeErrorCase{"CMP id past 12 bits", with([](TcModel& m) { m.cmpId = 4096; }),
                        "CmpId 4096 does not fit in 12 bits"},
        EncodeErrorCase{"lower-case language", with([](TcModel& m) { m.consentLanguage = "en"; }),
                        "ConsentLanguage 'en' is not two upper-case letters"},
        EncodeErrorCase{"purpose 25", with([](TcModel& m) {
                            // The purposes have 24 bits, so 25 is the first id without a place.
                            m.purposeConsents = {1, 25};
                        }),
                        "PurposesConsent id 25 is outside 1 to 24"},
        EncodeErrorCase{"restriction vendor past 16 bits", with([](TcModel& m) {
                            // Cut to 16 bits, 70000 would come out as vendor 4464, a different
                            // vendor altogether.
                            m.publisherRestrictions = {{1, 0, {70000}}};
                        }),
                        "PubRestrictions vendor id 70000 is outside 1 to 65535"}));

// The text before the first dot. Without a dot, find gives npos and substr returns the whole
// string.
std::string coreOf(const std::string& s) { return s.substr(0, s.find('.')); }

// The bits are padded to whole bytes and then cut into characters of six bits. So 288 bits are 36
// bytes and exactly 48 characters, while 266 bits become 34 bytes, or 272 bits, which take 46
// characters.
TEST(TcStringEncode, VendorsAreWrittenInTheShorterForm) {
    // 213 bits before the vendors, 17 for no vendors on legitimate interest, 12 for no
    // restrictions. Vendor 755 alone: one range entry (46 bits in all) beats a 755-bit field,
    // 288 bits, 48 characters.
    EXPECT_EQ(coreOf(TcString::encode(gameModel()).text).size(), 48u);
    // 1, 3, 5 and 7: a 7-bit field (24 in all) beats four entries; 266 bits make 34 bytes.
    TcModel dense = gameModel();
    // The highest id sets the length of the field: 17 bits of header and 7 of field make the 24.
    // As ranges, 29 bits of header and 17 for each of the four ids would make 97.
    dense.vendorConsents = {1, 3, 5, 7};
    EXPECT_EQ(coreOf(TcString::encode(dense).text).size(), 46u);
}

struct DecodeErrorCase {
    const char* what;
    std::string text;
    const char* error;
};
void PrintTo(const DecodeErrorCase& c, std::ostream* os) { *os << c.what; }

class DecodeError : public ::testing::TestWithParam<DecodeErrorCase> {};

TEST_P(DecodeError, IsReportedWithoutAModel) { EXPECT_EQ(TcString::decode(GetParam().text).error, GetParam().error); }

// Holds the core and the disclosed-vendors segment, so cases that build on the core alone pass it
// through coreOf.
std::string gameString() { return TcString::encode(gameModel()).text; }

/// Disclosed vendors with the highest id 1 and one range entry, 2 to 2.
std::string rangePastTheHighestId() {
    // Each put names a value and gives its width in bits. The segment comes to 49 bits, padded to
    // 56 on encoding, so zero bits follow the entry.
    tcf::BitWriter w;
    w.put("type", 1, 3);
    w.put("max", 1, 16);
    // True chooses the range form over a bit field. The false below marks the entry as a single
    // id, so one number follows and not two.
    w.putBool(true);
    w.put("entries", 1, 12);
    w.putBool(false);
    w.put("id", 2, 16);
    return tcf::Base64Url::encode(w.bits());
}

// Segment numbers in the messages count from 1, the core being the first. Standard base64 has '+'
// and '/' where base64url has '-' and '_', which is why "CP+/" is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeError,
    ::testing::Values(DecodeErrorCase{"empty", "", "segment 1 is empty"},
                      DecodeErrorCase{"padding", coreOf(gameString()) + "==", "segment 1 is not base64url"},
                      DecodeErrorCase{"standard base64 letters", "CP+/", "segment 1 is not base64url"},
                      DecodeErrorCase{"empty second segment", coreOf(gameString()) + ".", "segment 2 is empty"},
                      // 120 bits end just before the vendor list version.
                      DecodeErrorCase{"cut short", coreOf(gameString()).substr(0, 20),
                                      "VendorListVersion: the string ends early"},
                      // "B" is 000001: version 1.
                      DecodeErrorCase{"version 1", "BAAAAAAAAAAAAAAAAAAA", "Version 1 is not 2"},
                      // Segment type 0 (the core) cannot come second.
                      DecodeErrorCase{"core type in second place", coreOf(gameString()) + ".AAAA",
                                      "segment 2 has the unknown type 0"},
                      // Type 1, MaxVendorId 1, ranges, one entry: 2 to 2.
                      DecodeErrorCase{"range past the highest id", coreOf(gameString()) + "." + rangePastTheHighestId(),
                                      "DisclosedVendors: range 2 to 2 is not within 1 to 1"}));

/// Publisher restrictions, each naming every vendor: 27 KB that would otherwise make 268 million ids.
std::string everyVendorRestrictedOverAndOver() {
    // A restriction takes 53 bits, so 4095 of them come to 217035 bits, about 27 KB, while 4095
    // times 65535 gives 268365825 ids.
    tcf::BitWriter w;
    w.put("", 2, 6);
    // The 6 version bits and these 207 make up the 213 that come before the vendors.
    for (int i = 0; i < 207; ++i) w.putBool(false);  // the rest of the fields before the vendors
    // Vendor consents and vendor legitimate interests, each with a highest id of 0 and so a bit
    // field with no bits in it.
    for (int section = 0; section < 2; ++section) {
        w.put("", 0, 16);
        w.putBool(false);
    }
    // The largest restriction count that 12 bits hold.
    w.put("", 4095, 12);
    for (int r = 0; r < 4095; ++r) {
        // Purpose 1, restriction type 0 and one entry, a range from 1 to 65535.
        w.put("", 1, 6);
        w.put("", 0, 2);
        w.put("", 1, 12);
        w.putBool(true);
        w.put("", 1, 16);
        w.put("", 65535, 16);
    }
    return tcf::Base64Url::encode(w.bits());
}

TEST(TcStringDecode, OverlappingRangesAreMergedAndTheWholeIsBounded) {
    // Entries 1-5, 3-8 and 2-2: vendors 1 to 8 once.
    tcf::BitWriter w;
    // Segment type 1, highest id 8, the range form and three entries.
    w.put("", 1, 3);
    w.put("", 8, 16);
    w.putBool(true);
    w.put("", 3, 12);
    for (auto [first, last] : {std::pair{1, 5}, std::pair{3, 8}, std::pair{2, 2}}) {
        // True announces a first and a last id. The pair 2 and 2 goes out as a single id instead,
        // false and one number.
        w.putBool(first != last);
        w.put("", static_cast<std::uint64_t>(first), 16);
        if (first != last) w.put("", static_cast<std::uint64_t>(last), 16);
    }
    const auto decoded = TcString::decode(coreOf(gameString()) + "." + tcf::Base64Url::encode(w.bits()));
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.model.disclosedVendors, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Each range is valid on its own, so the refusal has to come from how many ids the
    // restrictions hold together.
    EXPECT_EQ(TcString::decode(everyVendorRestrictedOverAndOver()).error,
              "PubRestrictions: more vendor ids than the decoder takes");
}

// "Y" has the value 24, or 011000, and its first three bits give the type 3. Only the type number
// is listed, and the vendor segment before it must still be read.
TEST(TcStringDecode, OtherSegmentTypesAreListedUnread) {
    // Type 3 (publisher purposes) after the disclosed vendors.
    const auto decoded = TcString::decode(gameString() + ".YAAA");
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.model.otherSegments, std::vector<int>{3});
    EXPECT_EQ(decoded.model.disclosedVendors, std::set<int>{755});
}

TEST(Base64Url, PadsToWholeBytesAndUsesTheUrlAlphabet) {
    EXPECT_EQ(tcf::Base64Url::encode({}), "");
    EXPECT_EQ(tcf::Base64Url::encode({true}), "gA");  // 10000000
    // Four groups of 111111, each the value 63, which is '_' in this alphabet.
    const std::vector<bool> ones(24, true);
    EXPECT_EQ(tcf::Base64Url::encode(ones), "____");
    // Twice 111110, the value 62 or '-'. The 12 bits are padded to 16, so the last four zeros need
    // a third character, "A".
    const std::vector<bool> dash = {true, true, true, true, true, false, true, true, true, true, true, false};
    EXPECT_EQ(tcf::Base64Url::encode(dash), "--A");
    // Decoding gives six bits a character and keeps them all: 12 here, although that is not a
    // whole number of bytes.
    EXPECT_EQ(tcf::Base64Url::decode("-_"),
              (std::vector<bool>{true, true, true, true, true, false, true, true, true, true, true, true}));
}

// TcfKeys stores the text as given, here not a decodable string, and takes the other values from
// the model.
TEST(TcfKeys, WritesTheStringAndItsBitStrings) {
    host::Log log;
    host::PreferencesStore store(std::make_unique<host::MemoryPreferencesBackend>(), log);
    TcModel m = gameModel();
    m.purposeConsents = {1, 2, 7, 9, 10};
    m.specialFeatureOptIns = {2};
    tcf::TcfKeys::write(store, m, "STRING");
    EXPECT_EQ(store.getString("IABTCF_TCString"), "STRING");
    EXPECT_EQ(store.getInt("IABTCF_gdprApplies"), 1);
    EXPECT_EQ(store.getInt("IABTCF_CmpSdkID"), 4095);
    EXPECT_EQ(store.getInt("IABTCF_CmpSdkVersion"), 1);
    EXPECT_EQ(store.getInt("IABTCF_PolicyVersion"), 4);
    EXPECT_EQ(store.getString("IABTCF_PublisherCC"), "AA");
    EXPECT_EQ(store.getInt("IABTCF_PurposeOneTreatment"), 0);
    EXPECT_EQ(store.getInt("IABTCF_UseNonStandardTexts"), 0);
    // Character n stands for id n. Purposes fill 11 characters and special features 2, even where
    // the last ids are not granted.
    EXPECT_EQ(store.getString("IABTCF_PurposeConsents"), "11000010110");
    EXPECT_EQ(store.getString("IABTCF_PurposeLegitimateInterests"), "00000000000");
    EXPECT_EQ(store.getString("IABTCF_SpecialFeaturesOptIns"), "01");
    // Vendor strings have no fixed length but run to the highest id: 754 zeros and then a one for
    // vendor 755.
    const std::string vendors = store.getString("IABTCF_VendorConsents");
    EXPECT_EQ(vendors, std::string(754, '0') + "1");
    EXPECT_EQ(store.getString("IABTCF_VendorLegitimateInterests"), "");
    // With no vendor the value is empty but the key is still written, which the comparison with an
    // empty string alone does not show.
    EXPECT_TRUE(store.hasKey("IABTCF_VendorLegitimateInterests"));

    // Clearing removes the string and its bit strings but leaves gdprApplies, so the store still
    // says that consent rules apply.
    tcf::TcfKeys::clear(store);
    EXPECT_FALSE(store.hasKey("IABTCF_TCString"));
    EXPECT_FALSE(store.hasKey("IABTCF_VendorConsents"));
    EXPECT_FALSE(store.hasKey("IABTCF_PurposeConsents"));
    EXPECT_EQ(store.getInt("IABTCF_gdprApplies"), 1);
}

}  // namespace
