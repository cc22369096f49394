#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tcf {

/// Appends unsigned values most significant bit first. A value that does not fit its width is
/// an error, never a wrapped value: the first one is kept in error() and later writes are ignored.
class BitWriter {
public:
    /// `field` names the value in the error message.
    void put(std::string_view field, std::uint64_t value, unsigned width);
    void putBool(bool value) { bits_.push_back(value); }
    /// Records an error found by the caller (the first one wins).
    void fail(std::string message);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::vector<bool>& bits() const { return bits_; }
    std::size_t size() const { return bits_.size(); }

private:
    std::vector<bool> bits_;
    std::string error_;
};

}  // namespace tcf
