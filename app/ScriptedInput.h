#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/TypeRegistry.h"
#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace host {
class World;
class SceneRegistry;
}  // namespace host

/// The player's input as a script: one action a line, "at SECONDS ACTION", in game time and in
/// time order; "#" starts a comment outside double quotes.
class ScriptedInput {
public:
    /// Larger scripts are refused unread: a long scripted session is a few hundred KiB.
    static constexpr std::uintmax_t kMaxBytes = 4u << 20;

    struct Action {
        enum class Kind { Click, Tap, Key, Type, KeyboardDone, Axis, Call, Global, Pref, Load, State, Snapshot };
        Kind kind = Kind::Click;
        /// Game time in seconds at which the action applies.
        double at = 0.0;
        int line = 0;
        /// Click, Call: object path. Axis, Global, Pref: the name. Call: the class.
        /// Type: the text. Load: the scene. State: the file. Snapshot: the picture's file.
        std::string path;
        std::string name;
        std::string operation;
        /// Call: the operation's argument. Global: an integer or a float. Pref: an integer or a
        /// string.
        host::OpArg value;
        host::Vec2 point{0.0f};
        host::KeyCode key = host::KeyCode::None;
        float axis = 0.0f;
    };

    /// Parses a whole script; class and operation names of "call" and scene names of "load" are
    /// checked against the registries. False with "line N: reason" in `error`.
    static bool parse(std::string_view text, const host::TypeRegistry& types, const host::SceneRegistry& scenes,
                      std::vector<Action>& out, std::string& error);

    explicit ScriptedInput(std::vector<Action> actions) : actions_(std::move(actions)) {}

    /// Applies, in order, every action due by the world's game time. What cannot be applied (no
    /// object at a path, nothing to click there) is reported on `diag` and skipped; returns how
    /// many were.
    std::size_t applyDue(host::World& world, std::ostream& diag);
    /// Receives the file of each "state" action when it applies (a snapshot at the end of the
    /// coming frame); without one the action cannot be applied.
    void setStateHandler(std::function<void(const std::string&)> handler) { stateHandler_ = std::move(handler); }
    bool finished() const { return next_ >= actions_.size(); }
    /// Files of the "snapshot" actions applied since the last call, for the pictures of the
    /// coming frame.
    std::vector<std::string> takeSnapshots() { return std::exchange(snapshots_, {}); }
    const std::vector<Action>& actions() const { return actions_; }

private:
    bool apply(host::World& world, const Action& action, std::ostream& diag);

    std::vector<Action> actions_;
    std::function<void(const std::string&)> stateHandler_;
    std::size_t next_ = 0;
    std::vector<std::string> snapshots_;
};
