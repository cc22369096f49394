/*
 * Turns a TcModel into consent text and back. Encoding runs the fields through the put helpers
 * into a BitWriter and hands the bits to Base64Url; decoding splits the text at dots, turns each
 * segment into bits and pulls the fields out through a Reader. The core carries no field
 * positions, so the order and widths in encode() and readCore() must stay in step: change one
 * alone and the fields after it shift. On both sides the first error is kept and tested once the
 * segment is done, which is why the long runs of fields carry few checks.
 */
#include "consent/tcf/TcString.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "consent/tcf/Base64Url.h"
#include "consent/tcf/BitReader.h"
#include "consent/tcf/BitWriter.h"

namespace tcf {

namespace {

constexpr unsigned kVendorIdBits = 16;
constexpr unsigned kNumEntriesBits = 12;
constexpr int kMaxEntries = (1 << kNumEntriesBits) - 1;
constexpr int kDisclosedVendorsSegment = 1;

void putInt(BitWriter& w, std::string_view field, std::int64_t value, unsigned width) {
    // Caught before the cast, which would turn -1 into a huge number and put that in the error
    // message.
    if (value < 0) {
        w.fail(std::string(field) + " " + std::to_string(value) + " is negative");
        return;
    }
    w.put(field, static_cast<std::uint64_t>(value), width);
}

void putLetters(BitWriter& w, std::string_view field, const std::string& letters) {
    if (letters.size() != 2 || letters[0] < 'A' || letters[0] > 'Z' || letters[1] < 'A' || letters[1] > 'Z') {
        w.fail(std::string(field) + " '" + letters + "' is not two upper-case letters");
        return;
    }
    // A is 0 and Z is 25, so "EN" is written as 4 and then 13.
    for (char c : letters) w.put(field, static_cast<std::uint64_t>(c - 'A'), 6);
}

/// Bit i-1 stands for id i.
void putBitField(BitWriter& w, std::string_view field, const std::set<int>& ids, unsigned width) {
    // Checked up front because the writing loop asks only for ids 1 to width and would silently
    // drop any other.
    for (int id : ids) {
        if (id < 1 || id > static_cast<int>(width)) {
            w.fail(std::string(field) + " id " + std::to_string(id) + " is outside 1 to " + std::to_string(width));
            return;
        }
    }
    for (unsigned i = 1; i <= width; ++i) w.putBool(ids.count(static_cast<int>(i)) != 0);
}

/// Runs of consecutive ids, first and last.
std::vector<std::pair<int, int>> runsOf(const std::set<int>& ids) {
    std::vector<std::pair<int, int>> runs;
    for (int id : ids) {
        // The set iterates in ascending order, so comparing with the last run is enough: {1, 2, 3,
        // 7} gives (1, 3) and (7, 7).
        if (!runs.empty() && runs.back().second + 1 == id) {
            runs.back().second = id;
        } else {
            runs.emplace_back(id, id);
        }
    }
    return runs;
}

// Has to run before ids are cast to unsigned or used as a length. On failure the writer holds the
// error and the caller skips the section.
bool checkVendorIds(BitWriter& w, std::string_view field, const std::set<int>& ids) {
    for (int id : ids) {
        if (id < 1 || id > TcString::kMaxVendorId) {
            w.fail(std::string(field) + " vendor id " + std::to_string(id) + " is outside 1 to " +
                   std::to_string(TcString::kMaxVendorId));
            return false;
        }
    }
    return true;
}

void putRanges(BitWriter& w, std::string_view field, const std::vector<std::pair<int, int>>& runs) {
    if (static_cast<int>(runs.size()) > kMaxEntries) {
        w.fail(std::string(field) + " needs " + std::to_string(runs.size()) + " ranges, more than " +
               std::to_string(kMaxEntries));
        return;
    }
    w.put(field, runs.size(), kNumEntriesBits);
    for (const auto& [first, last] : runs) {
        // The flag tells the reader whether a second id follows: a single vendor costs 17 bits, a
        // longer run 33.
        w.putBool(first != last);
        w.put(field, static_cast<std::uint64_t>(first), kVendorIdBits);
        if (first != last) w.put(field, static_cast<std::uint64_t>(last), kVendorIdBits);
    }
}

/// MaxVendorId, IsRangeEncoding, then the bit field or the ranges, whichever is shorter.
void putVendorSection(BitWriter& w, std::string_view field, const std::set<int>& ids) {
    if (!checkVendorIds(w, field, ids)) return;
    // The highest id is also the length of the bit field. An empty set gives 0 and, as 12 is not
    // below 0, an empty bit field: 17 bits in all.
    const int maxId = ids.empty() ? 0 : *ids.rbegin();
    const auto runs = runsOf(ids);
    std::size_t rangeBits = kNumEntriesBits;
    // Vendors 1 to 100 form one run: 12 + 33 = 45 bits against 100, so ranges win. Vendors 1, 3
    // and 5 need 12 + 51 = 63 bits against 5, so the bit field does. A tie goes to the bit field.
    for (const auto& [first, last] : runs) rangeBits += 1 + kVendorIdBits + (first != last ? kVendorIdBits : 0);
    const bool useRanges = rangeBits < static_cast<std::size_t>(maxId) && static_cast<int>(runs.size()) <= kMaxEntries;
    w.put(field, static_cast<std::uint64_t>(maxId), kVendorIdBits);
    w.putBool(useRanges);
    if (useRanges) {
        putRanges(w, field, runs);
    } else {
        for (int id = 1; id <= maxId; ++id) w.putBool(ids.count(id) != 0);
    }
}

// --- Reading --------------------------------------------------------------------------------

class Reader {
public:
    explicit Reader(std::vector<bool> bits) : bits_(std::move(bits)) {}

    std::int64_t num(std::string_view field, unsigned width) {
        std::uint64_t v = 0;
        // A failed take() leaves v at 0 and the BitReader failed, so callers may read on and get
        // zeros until they test ok().
        if (!bits_.take(width, v)) fail(std::string(field) + ": the string ends early");
        return static_cast<std::int64_t>(v);
    }
    bool flag(std::string_view field) { return num(field, 1) != 0; }

    std::string letters(std::string_view field) {
        std::string out;
        for (int i = 0; i < 2; ++i) {
            const std::int64_t v = num(field, 6);
            if (v > 25) fail(std::string(field) + ": letter value " + std::to_string(v) + " is not A to Z");
            // A bad value still adds 'A', so the result is two letters even when the error is set.
            out.push_back(static_cast<char>('A' + (v > 25 ? 0 : v)));
        }
        return out;
    }

    std::set<int> bitField(std::string_view field, unsigned width) {
        std::set<int> ids;
        for (unsigned i = 1; i <= width; ++i) {
            // Past the end of the bits flag() returns false, so a truncated field adds no ids
            // beyond those present.
            if (flag(field)) ids.insert(static_cast<int>(i));
        }
        return ids;
    }

    /// NumEntries then entries; ids from 1 up to `maxId`.
    std::set<int> ranges(std::string_view field, std::int64_t maxId) {
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        const std::int64_t entries = num(field, kNumEntriesBits);
        for (std::int64_t e = 0; e < entries && ok(); ++e) {
            const bool isRange = flag(field);
            const std::int64_t first = num(field, kVendorIdBits);
            const std::int64_t last = isRange ? num(field, kVendorIdBits) : first;
            if (!ok()) break;
            // Also rejects reversed ranges. For a vendor section maxId is the one written in the
            // string, so an entry above the announced maximum fails.
            if (first < 1 || last < first || last > maxId) {
                fail(std::string(field) + ": range " + std::to_string(first) + " to " + std::to_string(last) +
                     " is not within 1 to " + std::to_string(maxId));
                break;
            }
            spans.emplace_back(first, last);
        }
        // Overlapping entries merged first, and a bound on the whole: a short hostile string
        // could otherwise name every vendor thousands of times.
        std::sort(spans.begin(), spans.end());
        std::set<int> ids;
        std::int64_t covered = 0;
        for (const auto& [first, last] : spans) {
            // Starts after what is already in the set: with (1, 5) and (3, 8) the second span adds
            // only 6 to 8. A span lying wholly inside an earlier one, such as (2, 5) after (1,
            // 10), starts past its own end and is skipped, so covered never moves back.
            const std::int64_t from = std::max(first, covered + 1);
            if (from > last || !ok()) continue;
            decodedIds_ += last - from + 1;
            if (decodedIds_ > kMaxDecodedIds) {
                fail(std::string(field) + ": more vendor ids than the decoder takes");
                break;
            }
            // Ids arrive in ascending order, so the hint at the end spares a search for each
            // insertion.
            for (std::int64_t id = from; id <= last; ++id) ids.insert(ids.end(), static_cast<int>(id));
            covered = last;
        }
        return ids;
    }

    std::set<int> vendorSection(std::string_view field) {
        const std::int64_t maxId = num(field, kVendorIdBits);
        const bool isRange = flag(field);
        // Without this stop, a string that ends right after a large maximum would still run the
        // bit field loop up to that maximum.
        if (!ok()) return {};
        std::set<int> ids = isRange ? ranges(field, maxId) : bitField(field, static_cast<unsigned>(maxId));
        return ids;
    }

    void fail(std::string message) {
        // Later fields fail too once the bits run out; keeping the first message preserves the
        // cause.
        if (error_.empty()) error_ = std::move(message);
    }
    bool ok() const { return error_.empty(); }
    std::string error() const { return error_; }

private:
    static constexpr std::int64_t kMaxDecodedIds = std::int64_t{1} << 20;

    BitReader bits_;
    std::string error_;
    // Runs on across all ranges() calls of one Reader, not per call. One call merges to at most
    // 65535 ids, but a core can announce 4095 restrictions; the limit of 1048576 admits sixteen
    // full lists (1048560 ids) and fails on the seventeenth. Bit fields are not counted, as each
    // of their ids costs a bit of text.
    std::int64_t decodedIds_ = 0;
};

void readCore(Reader& r, TcModel& m) {
    m.version = static_cast<int>(r.num("Version", 6));
    // The layout below belongs to version 2, so nothing more is read under another number.
    if (r.ok() && m.version != 2) {
        r.fail("Version " + std::to_string(m.version) + " is not 2");
        return;
    }
    m.created = r.num("Created", 36);
    m.lastUpdated = r.num("LastUpdated", 36);
    m.cmpId = static_cast<int>(r.num("CmpId", 12));
    m.cmpVersion = static_cast<int>(r.num("CmpVersion", 12));
    m.consentScreen = static_cast<int>(r.num("ConsentScreen", 6));
    m.consentLanguage = r.letters("ConsentLanguage");
    m.vendorListVersion = static_cast<int>(r.num("VendorListVersion", 12));
    m.policyVersion = static_cast<int>(r.num("TcfPolicyVersion", 6));
    m.isServiceSpecific = r.flag("IsServiceSpecific");
    m.useNonStandardTexts = r.flag("UseNonStandardTexts");
    m.specialFeatureOptIns = r.bitField("SpecialFeatureOptIns", 12);
    m.purposeConsents = r.bitField("PurposesConsent", 24);
    m.purposeLegitimateInterests = r.bitField("PurposesLITransparency", 24);
    m.purposeOneTreatment = r.flag("PurposeOneTreatment");
    m.publisherCC = r.letters("PublisherCC");
    m.vendorConsents = r.vendorSection("VendorConsents");
    m.vendorLegitimateInterests = r.vendorSection("VendorLegitimateInterests");
    const std::int64_t restrictions = r.num("NumPubRestrictions", 12);
    // The test of ok() matters here: a truncated string could otherwise append thousands of empty
    // restrictions, since failed reads return zeros.
    for (std::int64_t i = 0; i < restrictions && r.ok(); ++i) {
        PublisherRestriction p;
        p.purposeId = static_cast<int>(r.num("PubRestrictions", 6));
        p.restrictionType = static_cast<int>(r.num("PubRestrictions", 2));
        p.vendors = r.ranges("PubRestrictions", TcString::kMaxVendorId);
        m.publisherRestrictions.push_back(std::move(p));
    }
}

}  // namespace

TcString::Encoded TcString::encode(const TcModel& m) {
    BitWriter core;
    putInt(core, "Version", m.version, 6);
    putInt(core, "Created", m.created, 36);
    putInt(core, "LastUpdated", m.lastUpdated, 36);
    putInt(core, "CmpId", m.cmpId, 12);
    putInt(core, "CmpVersion", m.cmpVersion, 12);
    putInt(core, "ConsentScreen", m.consentScreen, 6);
    putLetters(core, "ConsentLanguage", m.consentLanguage);
    putInt(core, "VendorListVersion", m.vendorListVersion, 12);
    putInt(core, "TcfPolicyVersion", m.policyVersion, 6);
    core.putBool(m.isServiceSpecific);
    core.putBool(m.useNonStandardTexts);
    putBitField(core, "SpecialFeatureOptIns", m.specialFeatureOptIns, 12);
    putBitField(core, "PurposesConsent", m.purposeConsents, 24);
    putBitField(core, "PurposesLITransparency", m.purposeLegitimateInterests, 24);
    core.putBool(m.purposeOneTreatment);
    putLetters(core, "PublisherCC", m.publisherCC);
    putVendorSection(core, "VendorConsents", m.vendorConsents);
    putVendorSection(core, "VendorLegitimateInterests", m.vendorLegitimateInterests);
    // The 12-bit width also caps the list: more than 4095 restrictions become an error in put().
    putInt(core, "NumPubRestrictions", static_cast<std::int64_t>(m.publisherRestrictions.size()), 12);
    for (const PublisherRestriction& p : m.publisherRestrictions) {
        putInt(core, "PubRestrictions purpose", p.purposeId, 6);
        putInt(core, "PubRestrictions type", p.restrictionType, 2);
        // Restrictions have range form only, with no maximum id or form flag before it, which is
        // why readCore() calls ranges() directly.
        if (checkVendorIds(core, "PubRestrictions", p.vendors)) putRanges(core, "PubRestrictions", runsOf(p.vendors));
    }
    if (!core.ok()) return {{}, core.error()};
    std::string text = Base64Url::encode(core.bits());

    if (m.hasDisclosedVendors) {
        // A separate writer, because each segment is padded and encoded by itself; its type takes
        // the first 3 bits.
        BitWriter disclosed;
        disclosed.put("SegmentType", kDisclosedVendorsSegment, 3);
        putVendorSection(disclosed, "DisclosedVendors", m.disclosedVendors);
        if (!disclosed.ok()) return {{}, disclosed.error()};
        text += '.';
        text += Base64Url::encode(disclosed.bits());
    }
    return {std::move(text), {}};
}

TcString::Decoded TcString::decode(std::string_view text) {
    Decoded out;
    TcModel& m = out.model;
    // The model defaults to true; here only a segment actually found may set it.
    m.hasDisclosedVendors = false;
    std::size_t start = 0;
    for (int index = 0;; ++index) {
        const std::size_t dot = text.find('.', start);
        const std::string_view segment =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // A trailing dot leaves an empty last segment and an empty text an empty first one; both
        // end here with an error.
        auto bits = Base64Url::decode(segment);
        if (!bits) {
            out.error = segment.empty() ? "segment " + std::to_string(index + 1) + " is empty"
                                        : "segment " + std::to_string(index + 1) + " is not base64url";
            return out;
        }
        // Bits left after the last field are not examined; the encoder's zero padding ends up
        // there.
        Reader r(std::move(*bits));
        if (index == 0) {
            readCore(r, m);
        } else {
            const auto type = static_cast<int>(r.num("SegmentType", 3));
            // A repeated disclosed-vendors segment replaces the earlier list. Types 2 and 3 are
            // only noted, while 0 and 4 to 7 are errors.
            if (r.ok() && type == kDisclosedVendorsSegment) {
                m.hasDisclosedVendors = true;
                m.disclosedVendors = r.vendorSection("DisclosedVendors");
            } else if (r.ok() && (type == 0 || type > 3)) {
                r.fail("segment " + std::to_string(index + 1) + " has the unknown type " + std::to_string(type));
            } else if (r.ok()) {
                m.otherSegments.push_back(type);
            }
        }
        if (!r.ok()) {
            // The model keeps whatever was read before the failure, so callers must look at error
            // before using it.
            out.error = r.error();
            return out;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

}  // namespace tcf
