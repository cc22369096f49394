/*
 * Changes an object's tag, active flag and components, and tells the world each time so that its
 * lookups and schedules follow. Components of a live object are scheduled and, if it is active,
 * woken at once; otherwise they are only stored.
 */
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace host {

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
    tag_ = std::move(tag);
    world_.componentsChanged();  // tag lookups are kept under the structure version
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active || !isAlive()) return;
    activeSelf_ = active;
    // Must come before the wake: the check below reads the refreshed activeInHierarchy, so an
    // object under an inactive parent is not woken.
    world_.refreshActivity(*this, false);
    if (live_) {
        world_.traceObject(active ? "activated" : "deactivated", *this);
        if (active && activeInHierarchy()) world_.wake(*this);
    }
}

Component& GameObject::attach(std::unique_ptr<Component> component, std::uint8_t hooks) {
    component->object_ = this;
    component->hooks_ = hooks;
    // Taken before the move empties the pointer.
    Component& ref = *component;
    components_.push_back(std::move(component));
    world_.componentsChanged();
    if (live_) {
        world_.scheduleComponent(ref);
        if (activeInHierarchy()) world_.wakeComponent(ref);
    }
    return ref;
}

}  // namespace host
