/*
 * Tracks nested calls by name and refuses new ones once 32 are running. A caller asks enter first,
 * runs the operation only on true, and matches that with one leave. The refusal at the limit sets
 * unwinding_, which turns away further calls until the stack is empty again. describeRefusal reads
 * the frames still on the stack, so it has to run before they are left.
 */
#include "platform/core/CallStack.h"

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace host {

namespace {

/// "Menu/Levels/Play Button.Click".
std::string callName(const Component& component, std::string_view op, const TypeRegistry& types) {
    // Deep hierarchies are cut short: the nearest ancestors name the object well enough.
    constexpr std::size_t kMaxLevels = 8;
    std::vector<const std::string*> names;
    // The walk goes from the object upwards, so the names are joined backwards below. With nine
    // levels `t` is still set after eight, which gives the ".../" prefix.
    const Transform* t = &component.gameObject().transform();
    for (; t != nullptr && names.size() < kMaxLevels; t = t->parent()) names.push_back(&t->gameObject().name());
    std::string path = t != nullptr ? ".../" : "";
    for (std::size_t i = names.size(); i-- > 0;) path += *names[i] + (i > 0 ? "/" : "");
    const TypeInfo* type = types.typeOf(component);
    return path + " " + (type != nullptr ? type->name : std::string("Component")) + "." + std::string(op);
}

}  // namespace

bool CallStack::enter(const Component& component, std::string_view op, bool& tripped) {
    tripped = false;
    // `tripped` stays false here, so one overflow is reported once.
    if (unwinding_) return false;
    if (frames_.size() >= kMaxDepth) {
        unwinding_ = true;
        tripped = true;
        return false;
    }
    // The frame keeps only a view of `op`: its characters must outlive the call.
    frames_.push_back(Frame{&component, op});
    return true;
}

void CallStack::leave() {
    if (!frames_.empty()) frames_.pop_back();
    if (frames_.empty()) unwinding_ = false;
}

std::string CallStack::describeRefusal(const Component& component, std::string_view op,
                                       const TypeRegistry& types) const {
    auto same = [](const Frame& f, const Component* c, std::string_view o) { return f.component == c && f.op == o; };
    // The cycle that the refused call closes, else the one that the innermost call closed.
    std::size_t from = frames_.size();
    while (from > 0 && !same(frames_[from - 1], &component, op)) --from;
    // `from` is one past the matching frame, so 0 means no match.
    bool withRefused = from > 0;
    if (!withRefused && !frames_.empty()) {
        // Starts below the innermost frame, which would otherwise match itself.
        from = frames_.size() - 1;
        while (from > 0 && !same(frames_[from - 1], frames_.back().component, frames_.back().op)) --from;
    }
    const bool cycle = from > 0;
    // Without a cycle, the last few calls say enough.
    const std::size_t first = cycle ? from - 1 : (frames_.size() > 3 ? frames_.size() - 3 : 0);
    std::string chain;
    for (std::size_t i = first; i < frames_.size(); ++i) {
        if (i > first) chain += " -> ";
        chain += callName(*frames_[i].component, frames_[i].op, types);
    }
    // With A, B on top and A refused, this adds the closing A: "A -> B -> A". A cycle closed by
    // the innermost call already ends in its repeat, so the refused call is left out.
    if (withRefused || !cycle) chain += (chain.empty() ? "" : " -> ") + callName(component, op, types);
    return "Calls by name nested deeper than " + std::to_string(kMaxDepth) +
           (cycle ? ", stopped the cycle " : ", stopped at ") + chain;
}

}  // namespace host
