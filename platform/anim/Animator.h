#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace host {

/// The current state of an animator layer.
struct AnimatorStateInfo {
    /// Hash of the full state name ("Layer.State"); 0 when the layer has no state.
    int fullPathHash = 0;
    /// True when the state bears this full name, e.g. "Locomotion.Idle".
    bool isName(std::string_view fullName) const;
};

/// When a transition may be taken.
struct AnimatorCondition {
    enum class Kind { Always, Trigger, Greater, Less };
    Kind kind = Kind::Always;
    /// Trigger name or float parameter name.
    std::string name;
    float threshold = 0.0f;
};

/// A timed transition between two states of layer 0, set by scene data or tests.
struct AnimatorTransition {
    std::string from;
    std::string to;
    /// Seconds of game time during which the layer counts as in transition.
    float duration = 0.0f;
    AnimatorCondition condition;
};

/// Reads {"from", "to", "duration", and "trigger": name, or "parameter": name with "greater" or
/// "less": number}. Without a condition the transition is taken as soon as its state is current.
template <>
struct FieldCodec<AnimatorTransition> {
    static bool read(const nlohmann::json& j, AnimatorTransition& out, LoadContext&, std::string& error);
    static void write(const AnimatorTransition& t, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "transition";
};

/// Float parameters, triggers and a small state machine on layer 0.
///
/// Damped writes use frame-rate independent exponential smoothing:
///   value += (target - value) * (1 - exp(-deltaTime / dampTime))
/// so the same time in any number of steps toward a fixed target gives the same value. A damp
/// time of 0 (or less) sets the target at once; a very long one holds the value practically still.
///
/// A transition starts when its source state is current, no transition is running and its
/// condition holds (a trigger condition consumes the trigger). While it runs the current state
/// stays the source state and isInTransition(0) is true; after `duration` the target becomes
/// current. Only layer 0 exists.
class Animator : public Component {
public:
    /// Stable 32-bit hash of a parameter or state name (FNV-1a).
    static int stringToHash(std::string_view name);

    /// 0 for a parameter never written.
    float getFloat(int id) const;
    float getFloat(std::string_view name) const { return getFloat(stringToHash(name)); }
    void setFloat(int id, float value);
    /// Moves the parameter toward `target` by the damping law above.
    void setFloat(int id, float target, float dampTime, float deltaTime);

    /// Sets the trigger until a transition consumes it; every call is also kept in the history.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    /// Set and not yet consumed.
    bool isTriggerSet(std::string_view name) const;
    /// Every trigger fired, oldest first (the oldest are dropped beyond a few hundred).
    const std::vector<std::string>& triggerHistory() const { return triggerHistory_; }

    AnimatorStateInfo getCurrentAnimatorStateInfo(int layer) const;
    bool isInTransition(int layer) const;
    /// Full name of the current state of layer 0, "" when there is none.
    const std::string& currentStateName() const { return currentName_; }

    // Set-up, by scene data or tests.
    void setStates(std::vector<std::string> fullNames);
    void addTransition(AnimatorTransition transition);
    const std::vector<std::string>& states() const { return states_; }

    // Forcing, for tests: the state may be any name; a forced transition lasts until cleared.
    /// Makes the state current at once and ends any running transition.
    void forceState(std::string_view fullName);
    void forceInTransition(bool inTransition);

    void awake() override;
    /// Advances a running transition, or starts the first one whose condition holds.
    void update() override;

    static void describe(TypeBuilder<Animator>& t);

private:
    struct Parameter {
        int id;
        float value;
    };
    struct Running {
        bool active = false;
        std::size_t transition = 0;
        float elapsed = 0.0f;
    };

    Parameter* findParameter(int id);
    const Parameter* findParameter(int id) const;
    bool conditionHolds(const AnimatorCondition& condition) const;
    void enter(const std::string& fullName);
    bool knownState(std::string_view fullName) const;

    std::vector<Parameter> parameters_;
    std::vector<std::string> pendingTriggers_;
    std::vector<std::string> triggerHistory_;
    std::vector<std::string> states_;
    std::string initialState_;
    std::vector<AnimatorTransition> transitions_;

    std::string currentName_;
    int currentHash_ = 0;
    Running running_;
    bool forcedTransition_ = false;
};

}  // namespace host
