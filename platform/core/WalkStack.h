#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace host::detail {

/// A stack for walking hierarchies without recursion: a few levels live inline, so ordinary
/// walks do not allocate, and deep ones spill to the heap instead of exhausting the call stack.
template <class T, std::size_t Inline = 32>
class WalkStack {
public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    void push(T value) {
        if (size_ < Inline) {
            inline_[size_] = value;
        } else {
            spill_.push_back(value);
        }
        ++size_;
    }
    T pop() {
        --size_;
        if (size_ < Inline) return inline_[size_];
        T value = spill_.back();
        spill_.pop_back();
        return value;
    }
    /// Entry i from the bottom.
    T operator[](std::size_t i) const { return i < Inline ? inline_[i] : spill_[i - Inline]; }

private:
    std::array<T, Inline> inline_{};
    std::vector<T> spill_;
    std::size_t size_ = 0;
};

}  // namespace host::detail
