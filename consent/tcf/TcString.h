#pragma once

#include <string>
#include <string_view>

#include "consent/tcf/TcModel.h"

namespace tcf {

/// The framework's version 2 consent string: a core segment and, after ".", the
/// disclosed-vendors segment, each base64url without padding.
class TcString {
public:
    static constexpr int kMaxVendorId = 65535;
    /// 36 bits of deciseconds.
    static constexpr std::int64_t kMaxDeciseconds = (std::int64_t{1} << 36) - 1;

    struct Encoded {
        std::string text;
        /// Empty on success; else what did not fit, and `text` is empty.
        std::string error;
    };
    struct Decoded {
        TcModel model;
        std::string error;
    };

    /// Vendor sections take the shorter of the bit field and the range form.
    static Encoded encode(const TcModel& model);
    /// Reads the core segment and a disclosed-vendors segment; other segment types are listed
    /// in `otherSegments` unread.
    static Decoded decode(std::string_view text);
};

}  // namespace tcf
