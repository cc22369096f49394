#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tcf {

/// Reads unsigned values most significant bit first; reading past the end fails and leaves the
/// reader failed.
class BitReader {
public:
    explicit BitReader(std::vector<bool> bits) : bits_(std::move(bits)) {}

    /// False (and `out` = 0) when fewer than `width` bits are left.
    bool take(unsigned width, std::uint64_t& out);
    bool takeBool(bool& out);

    bool ok() const { return ok_; }
    std::size_t remaining() const { return bits_.size() - pos_; }

private:
    std::vector<bool> bits_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace tcf
