#include "platform/core/HookList.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace host {

namespace {
/// Stands in for a removed entry: its hooks do nothing.
Component& inert() {
    static Component instance;
    return instance;
}
}  // namespace

HookList::HookList(int slot) : slot_(slot) {
    inert();  // made now, not in the first frame that removes an entry
    entries_.reserve(64);
}

void HookList::insert(Component& c) {
    const std::uint64_t order = c.scheduleOrder_;
    if (entries_.empty() || entries_.back().order < order) {
        c.hookSlot_[slot_] = static_cast<std::int32_t>(entries_.size());
        entries_.push_back({&c, order});
        return;
    }
    // A running pass must still reach an entry that belongs after its own: that one goes in
    // place. Anything else would not run before the next compaction anyway.
    const bool ahead = running_ > 0 && cursor_ < entries_.size() && entries_[cursor_].order < order;
    if (!ahead) {
        c.hookSlot_[slot_] = asideSlot(aside_.size());
        aside_.push_back({&c, order});
        return;
    }
    Component& stub = inert();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), order,
                               [](const Entry& e, std::uint64_t o) { return e.order < o; });
    const auto pos = static_cast<std::size_t>(it - entries_.begin());
    if (it != entries_.end() && it->order == order) {
        // Its own stand-in, left by a removal earlier in this frame.
        it->component = &c;
        c.hookSlot_[slot_] = static_cast<std::int32_t>(pos);
        --holes_;
        return;
    }
    entries_.insert(it, Entry{&c, order});
    for (std::size_t i = pos; i < entries_.size(); ++i) {
        if (entries_[i].component != &stub) entries_[i].component->hookSlot_[slot_] = static_cast<std::int32_t>(i);
    }
}

void HookList::remove(Component& c) {
    const std::int32_t i = c.hookSlot_[slot_];
    if (i == -1) return;
    if (i < -1) {
        aside_[static_cast<std::size_t>(-2 - i)].component = &inert();
        ++asideHoles_;
    } else {
        entries_[static_cast<std::size_t>(i)].component = &inert();
        ++holes_;
    }
    c.hookSlot_[slot_] = -1;
}

void HookList::compactNow() {
    Component* stub = &inert();
    const auto live = [stub](const Entry& e) { return e.component != stub; };
    const auto byOrder = [](const Entry& a, const Entry& b) { return a.order < b.order; };
    merged_.clear();
    const bool merging = !aside_.empty();
    if (merging) {
        std::erase_if(aside_, [&live](const Entry& e) { return !live(e); });
        std::sort(aside_.begin(), aside_.end(), byOrder);
        merged_.reserve(entries_.size() + aside_.size());
    }
    // One pass: stand-ins out, the entries aside in, every slot renumbered once. A stand-in
    // has its component's order, so an entry aside never meets its own live twin.
    std::size_t out = 0;
    std::size_t a = 0;
    const auto put = [this, &out, merging](const Entry& e) {
        if (merging) {
            merged_.push_back(e);
        } else {
            entries_[out] = e;
        }
        e.component->hookSlot_[slot_] = static_cast<std::int32_t>(out++);
    };
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry e = entries_[i];
        while (a < aside_.size() && aside_[a].order < e.order) put(aside_[a++]);
        if (live(e)) put(e);
    }
    while (a < aside_.size()) put(aside_[a++]);
    if (merging) {
        entries_.swap(merged_);
        merged_.clear();
    } else {
        entries_.resize(out);
    }
    aside_.clear();
    holes_ = 0;
    asideHoles_ = 0;
}

}  // namespace host
