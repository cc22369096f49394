#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Component;
class TypeRegistry;

/// The operations invoked by name that are running now, innermost last. On-click lists and
/// scene actions can call each other in a cycle; the depth limit turns that into a warning
/// instead of a stack overflow.
class CallStack {
public:
    /// Deeper than any real chain of button and scene actions, far from the stack's end.
    static constexpr std::size_t kMaxDepth = 32;

    CallStack() { frames_.reserve(kMaxDepth); }

    /// Before a call: false when it would go deeper than kMaxDepth. After that every call is
    /// refused until the outermost one has returned, so a list that calls itself twice ends in
    /// a bounded number of steps. `tripped` is set for the one refusal that should be reported.
    bool enter(const Component& component, std::string_view op, bool& tripped);
    /// After a call that `enter` let through.
    void leave();
    /// Leaves when it goes out of scope, also when the call throws.
    class Scope {
    public:
        explicit Scope(CallStack& stack) : stack_(stack) {}
        ~Scope() { stack_.leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CallStack& stack_;
    };
    std::size_t depth() const { return frames_.size(); }

    /// The warning for a refused call: the cycle it closes ("A Button.Click -> B Button.Click ->
    /// A Button.Click"), or the innermost calls when there is no cycle.
    std::string describeRefusal(const Component& component, std::string_view op, const TypeRegistry& types) const;

private:
    struct Frame {
        // Raw: a component destroyed during its call is released only when the frame ends.
        const Component* component;
        std::string_view op;
    };
    std::vector<Frame> frames_;
    bool unwinding_ = false;
};

}  // namespace host
