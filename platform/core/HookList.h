#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class Component;

/// The components whose hook runs this frame, in the order they were scheduled. Removal leaves
/// an inert stand-in until the list is compacted, so a pass in progress never sees a hole.
/// Inserts that belong before the end (re-activation out of creation order) wait aside and join
/// in one merge at the next compaction, so that many of them cost one pass, not one each.
class HookList {
public:
    explicit HookList(int slot);
    HookList(const HookList&) = delete;
    HookList& operator=(const HookList&) = delete;

    void insert(Component& c);
    void remove(Component& c);
    /// Drops the stand-ins and merges the waiting inserts; does nothing while a pass is running.
    /// Inline: most frames find nothing to do, several times over.
    void compact() {
        if ((holes_ != 0 || !aside_.empty()) && running_ == 0) compactNow();
    }
    static bool listed(std::int32_t slot) { return slot != -1; }

    /// Calls `f` on every entry, including entries inserted after the current one during the pass.
    template <class F>
    void each(F f) {
        const std::size_t saved = cursor_;
        ++running_;
        for (cursor_ = 0; cursor_ < entries_.size(); ++cursor_) f(*entries_[cursor_].component);
        --running_;
        cursor_ = saved;
    }

    std::size_t size() const { return entries_.size() - holes_ + aside_.size() - asideHoles_; }

private:
    void compactNow();
    struct Entry {
        Component* component;
        std::uint64_t order;
    };
    /// Slots below -1 name an entry aside.
    static std::int32_t asideSlot(std::size_t i) { return -2 - static_cast<std::int32_t>(i); }
    std::vector<Entry> entries_;
    std::size_t holes_ = 0;
    std::vector<Entry> aside_;  // inserted out of order, to merge
    std::size_t asideHoles_ = 0;
    std::vector<Entry> merged_;  // scratch for the merge
    std::size_t cursor_ = 0;
    int running_ = 0;
    int slot_;
};

}  // namespace host
