/*
 * Runs a one-layer state machine whose conditions read float parameters and triggers set by
 * callers. Scene data fills the states, transitions and initial state through describe() and the
 * transition codec; awake() then picks the first state, and update() either advances the running
 * transition or looks for one to start. States are matched by full name, but parameters are stored
 * by id, so an id must come from stringToHash() for conditionHolds() to find the value.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/text/Numbers.h"

namespace host {

namespace {
constexpr std::size_t kTriggerHistoryLimit = 256;
}  // namespace

bool AnimatorStateInfo::isName(std::string_view fullName) const {
    // Hash 0 stands for no state, so it is ruled out first; otherwise a name that happened to hash
    // to 0 would match a layer without a state.
    return fullPathHash != 0 && fullPathHash == Animator::stringToHash(fullName);
}

int Animator::stringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char ch : name) {
        // The cast keeps bytes above 127 from being sign-extended, which would flip the upper bits
        // and make the hash depend on whether char is signed.
        hash ^= static_cast<unsigned char>(ch);
        hash *= 16777619u;
    }
    // Hashes with the top bit set become negative ids; the empty name, for one, gives -2128831035.
    return static_cast<int>(hash);
}

Animator::Parameter* Animator::findParameter(int id) {
    for (Parameter& p : parameters_) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

const Animator::Parameter* Animator::findParameter(int id) const {
    for (const Parameter& p : parameters_) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

float Animator::getFloat(int id) const {
    const Parameter* p = findParameter(id);
    return p != nullptr ? p->value : 0.0f;
}

void Animator::setFloat(int id, float value) {
    if (Parameter* p = findParameter(id)) {
        p->value = value;
        return;
    }
    parameters_.push_back(Parameter{id, value});
}

void Animator::setFloat(int id, float target, float dampTime, float deltaTime) {
    // Written as a negated comparison so that a NaN damp time also sets the target at once.
    if (!(dampTime > 0.0f)) {
        setFloat(id, target);
        return;
    }
    const float current = getFloat(id);
    if (!(deltaTime > 0.0f)) {
        // With no time passed the value stays, but writing it back creates a parameter that was
        // never written, at 0.
        setFloat(id, current);
        return;
    }
    // 1 - exp(-x) through expm1 keeps the factor exact for very long damp times.
    const float factor = -std::expm1(-deltaTime / dampTime);
    // From 0 toward 10 with dampTime 0.5, a step of 0.5 s gives about 6.32 and a second one 8.65,
    // the same as a single step of 1 s.
    setFloat(id, current + (target - current) * factor);
}

void Animator::setTrigger(std::string_view name) {
    // A name is pending at most once, so firing it twice before it is consumed allows one
    // transition, while the history records both calls.
    if (!isTriggerSet(name)) pendingTriggers_.emplace_back(name);
    if (triggerHistory_.size() >= kTriggerHistoryLimit) triggerHistory_.erase(triggerHistory_.begin());
    triggerHistory_.emplace_back(name);
}

void Animator::resetTrigger(std::string_view name) {
    pendingTriggers_.erase(std::remove(pendingTriggers_.begin(), pendingTriggers_.end(), name), pendingTriggers_.end());
}

bool Animator::isTriggerSet(std::string_view name) const {
    return std::find(pendingTriggers_.begin(), pendingTriggers_.end(), name) != pendingTriggers_.end();
}

AnimatorStateInfo Animator::getCurrentAnimatorStateInfo(int layer) const {
    // Any other layer reports hash 0, for which isName() is false.
    if (layer != 0) return {};
    return AnimatorStateInfo{currentHash_};
}

bool Animator::isInTransition(int layer) const { return layer == 0 && (running_.active || forcedTransition_); }

void Animator::setStates(std::vector<std::string> fullNames) { states_ = std::move(fullNames); }

void Animator::addTransition(AnimatorTransition transition) { transitions_.push_back(std::move(transition)); }

void Animator::enter(const std::string& fullName) {
    // Name and hash change together here: update() compares the name, while
    // getCurrentAnimatorStateInfo() hands out the hash.
    currentName_ = fullName;
    currentHash_ = fullName.empty() ? 0 : stringToHash(fullName);
}

bool Animator::knownState(std::string_view fullName) const {
    return std::find(states_.begin(), states_.end(), fullName) != states_.end();
}

void Animator::forceState(std::string_view fullName) {
    enter(std::string(fullName));
    running_ = {};
}

void Animator::forceInTransition(bool inTransition) { forcedTransition_ = inTransition; }

void Animator::awake() {
    for (const AnimatorTransition& t : transitions_) {
        // A bad name is only reported and the transition stays in the list, because running_
        // refers to transitions by index.
        if (!knownState(t.from) || !knownState(t.to)) {
            log().warning("Animator: transition from \"" + t.from + "\" to \"" + t.to +
                          "\" names a state that is not in \"states\"; it is never taken");
        }
    }
    if (!currentName_.empty()) return;  // forced before waking
    if (!initialState_.empty()) {
        if (knownState(initialState_)) {
            enter(initialState_);
            return;
        }
        log().warning("Animator: initial state \"" + initialState_ + "\" is not in \"states\"");
    }
    // Reached when the initial state is missing or unknown. With no states either, the layer stays
    // without one and update() starts nothing.
    if (!states_.empty()) enter(states_.front());
}

bool Animator::conditionHolds(const AnimatorCondition& condition) const {
    switch (condition.kind) {
        case AnimatorCondition::Kind::Always: return true;
        case AnimatorCondition::Kind::Trigger: return isTriggerSet(condition.name);
        // Both comparisons are strict, and an unwritten parameter counts as 0: "less" 0.5 holds
        // from the start, "greater" 0 does not.
        case AnimatorCondition::Kind::Greater: return getFloat(stringToHash(condition.name)) > condition.threshold;
        case AnimatorCondition::Kind::Less: return getFloat(stringToHash(condition.name)) < condition.threshold;
    }
    return false;
}

void Animator::update() {
    // A forced transition freezes the machine: elapsed time stands still and nothing starts until
    // it is cleared.
    if (forcedTransition_) return;
    if (running_.active) {
        running_.elapsed += time().deltaTime();
        const AnimatorTransition& t = transitions_[running_.transition];
        // With a duration of 0.25 and steps of 0.1, elapsed reads 0.1, 0.2, then 0.3, so the
        // target is entered on the third update after the start. The surplus 0.05 is dropped.
        if (running_.elapsed >= t.duration) {
            running_ = {};
            enter(t.to);
        }
        return;
    }
    if (currentName_.empty()) return;
    for (std::size_t i = 0; i < transitions_.size(); ++i) {
        const AnimatorTransition& t = transitions_[i];
        // List order is priority: the first match wins, and at most one transition is taken per
        // update, so a chain of two instant ones needs two updates.
        if (t.from != currentName_ || !knownState(t.to) || !conditionHolds(t.condition)) continue;
        // Consumed at the start, not the end, so the same trigger fired again during the
        // transition stays pending for a later one.
        if (t.condition.kind == AnimatorCondition::Kind::Trigger) resetTrigger(t.condition.name);
        if (t.duration > 0.0f) {
            running_ = Running{true, i, 0.0f};
        } else {
            enter(t.to);
        }
        return;
    }
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("states", &Animator::states_)
        .field("initialState", &Animator::initialState_)
        .field("transitions", &Animator::transitions_);
    t.state([](const Animator& a, nlohmann::json& out) {
        out["state"] = a.currentName_;
        out["inTransition"] = a.isInTransition(0);
        // Parameters are kept by hash; the names the transitions use read back as names.
        nlohmann::json parameters = nlohmann::json::object();
        for (const Parameter& p : a.parameters_) {
            std::string name = "#";  // appended: GCC 12 warns falsely on "#" + ... at -O2
            name += std::to_string(p.id);
            for (const AnimatorTransition& tr : a.transitions_) {
                // An id that matches no condition name keeps its "#" form with the signed number.
                if (!tr.condition.name.empty() && stringToHash(tr.condition.name) == p.id) name = tr.condition.name;
            }
            parameters[name] = plainNumber(p.value);
        }
        out["parameters"] = std::move(parameters);
        out["pendingTriggers"] = a.pendingTriggers_;
    });
}

// Writes just the keys that read() accepts. An Always condition adds none, which read() turns back
// into Always.
void FieldCodec<AnimatorTransition>::write(const AnimatorTransition& t, const SaveContext&, nlohmann::json& out) {
    out = nlohmann::json{{"from", t.from}, {"to", t.to}, {"duration", plainNumber(t.duration)}};
    switch (t.condition.kind) {
        case AnimatorCondition::Kind::Always: break;
        case AnimatorCondition::Kind::Trigger: out["trigger"] = t.condition.name; break;
        case AnimatorCondition::Kind::Greater:
            out["parameter"] = t.condition.name;
            out["greater"] = plainNumber(t.condition.threshold);
            break;
        case AnimatorCondition::Kind::Less:
            out["parameter"] = t.condition.name;
            out["less"] = plainNumber(t.condition.threshold);
            break;
    }
}

bool FieldCodec<AnimatorTransition>::read(const nlohmann::json& j, AnimatorTransition& out, LoadContext&,
                                          std::string& error) {
    if (!j.is_object()) {
        error = "expected a transition object";
        return false;
    }
    AnimatorTransition t;
    // Every key is checked for name and type before any value is used, so the conversions further
    // down can rely on strings and on numbers that fit a float.
    for (const auto& [key, value] : j.items()) {
        if (key == "from" || key == "to" || key == "trigger" || key == "parameter") {
            if (!value.is_string()) {
                error = "expected a string under \"" + key + "\"";
                return false;
            }
        } else if (key == "duration" || key == "greater" || key == "less") {
            if (float v = 0.0f; !value.is_number() || !toFiniteFloat(value.get<double>(), v)) {
                error = "expected a finite number that fits a 32-bit float under \"" + key + "\"";
                return false;
            }
        } else {
            error = "unexpected key \"" + key + "\" in a transition";
            return false;
        }
    }
    if (!j.contains("from") || !j.contains("to")) {
        error = "a transition needs \"from\" and \"to\"";
        return false;
    }
    t.from = j["from"].get<std::string>();
    t.to = j["to"].get<std::string>();
    if (j.contains("duration")) t.duration = j["duration"].get<float>();
    if (t.duration < 0.0f) {
        error = "a transition duration must not be negative";
        return false;
    }
    const bool hasTrigger = j.contains("trigger");
    const bool hasParameter = j.contains("parameter");
    const int comparisons = (j.contains("greater") ? 1 : 0) + (j.contains("less") ? 1 : 0);
    if (hasTrigger && (hasParameter || comparisons > 0)) {
        error = "a transition takes a trigger or a parameter comparison, not both";
        return false;
    }
    // The first test rejects a parameter without a comparison and a lone comparison without a
    // parameter. "greater" and "less" together without a parameter would pass it (false equals
    // false), hence the second test.
    if (hasParameter != (comparisons == 1) || comparisons > 1) {
        error = "a parameter condition needs \"parameter\" with one of \"greater\" or \"less\"";
        return false;
    }
    if (hasTrigger) {
        t.condition.kind = AnimatorCondition::Kind::Trigger;
        t.condition.name = j["trigger"].get<std::string>();
    } else if (hasParameter) {
        t.condition.name = j["parameter"].get<std::string>();
        if (j.contains("greater")) {
            t.condition.kind = AnimatorCondition::Kind::Greater;
            t.condition.threshold = j["greater"].get<float>();
        } else {
            t.condition.kind = AnimatorCondition::Kind::Less;
            t.condition.threshold = j["less"].get<float>();
        }
    }
    // Assigned only after all checks, so a failed read leaves the caller's transition as it was.
    out = std::move(t);
    return true;
}

}  // namespace host
