#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"

namespace host {

class GameObject;
class Transform;
class World;
class Task;
class TaskRef;
class Log;
class Time;
class Input;
class PreferencesStore;
class GlobalVariables;
class Resources;
class HookList;
class TaskScheduler;
namespace detail {
struct TaskState;
}

/// Hooks a component type overrides; the host only schedules these.
enum HookBits : std::uint8_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookOnGui = 1u << 2,
};

/// Behaviour attached to a scene object. Hooks are empty by default; a type overrides the ones it
/// uses and only those are scheduled.
class Component : public EngineObject {
public:
    Component() = default;
    ~Component() override;

    /// Once, when the object first comes to life active (inside the activating call).
    virtual void awake() {}
    /// Once, before the first frame or fixed step.
    virtual void start() {}
    /// Once per frame.
    virtual void update() {}
    /// Once per physics step.
    virtual void fixedUpdate() {}
    /// Once per GUI pass (several per frame).
    virtual void onGui() {}

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    /// Takes effect at once: the hooks of this frame that have not run yet see it.
    void setEnabled(bool enabled);
    /// Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Runs the task's first step at once; the task belongs to this component and is dropped
    /// with it.
    TaskRef startTask(Task task);

    // Services of the host, for brevity in components.
    Log& log() const;
    const Time& time() const;
    Input& input() const;
    PreferencesStore& prefs() const;
    GlobalVariables& globals() const;
    Resources& resources() const;

    /// Registered class name, or "" for a type that is not registered.
    std::string_view typeName() const;

private:
    friend class GameObject;
    friend class World;
    friend class HookList;
    friend class TaskScheduler;
    GameObject* object_ = nullptr;
    std::uint8_t hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool scheduled_ = false;
    std::uint64_t scheduleOrder_ = 0;          // hook lists keep this order
    std::int32_t hookSlot_[3] = {-1, -1, -1};  // index in each hook list, -1 when not in it
    std::int32_t pendingSlot_ = -1;            // index in the pending start list
    std::vector<detail::TaskState*> tasks_;    // tasks owned by or bound to this component
};

namespace detail {
template <class T, class M>
constexpr bool overrides(M T::*, M Component::*) {
    return true;
}
template <class M>
constexpr bool overrides(M Component::*, M Component::*) {
    return false;
}
}  // namespace detail

/// Which per-frame hooks T overrides (declared in T itself).
template <class T>
constexpr std::uint8_t hookMaskOf() {
    static_assert(std::is_base_of_v<Component, T>);
    std::uint8_t mask = 0;
    if (detail::overrides(&T::update, &Component::update)) mask |= kHookUpdate;
    if (detail::overrides(&T::fixedUpdate, &Component::fixedUpdate)) mask |= kHookFixedUpdate;
    if (detail::overrides(&T::onGui, &Component::onGui)) mask |= kHookOnGui;
    return mask;
}

}  // namespace host
