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
    Component& stub = inert();
    const std::uint64_t order = c.scheduleOrder_;
    if (entries_.empty() || entries_.back().order < order) {
        c.hookSlot_[slot_] = static_cast<std::int32_t>(entries_.size());
        entries_.push_back({&c, order});
        return;
    }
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
    // Keep a running pass on the entry it was at.
    if (running_ > 0 && pos <= cursor_) ++cursor_;
}

void HookList::remove(Component& c) {
    const std::int32_t i = c.hookSlot_[slot_];
    if (i < 0) return;
    entries_[static_cast<std::size_t>(i)].component = &inert();
    c.hookSlot_[slot_] = -1;
    ++holes_;
}

void HookList::compact() {
    if (holes_ == 0 || running_ > 0) return;
    Component* stub = &inert();
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].component == stub) continue;
        entries_[out] = entries_[i];
        entries_[out].component->hookSlot_[slot_] = static_cast<std::int32_t>(out);
        ++out;
    }
    entries_.resize(out);
    holes_ = 0;
}

}  // namespace host
