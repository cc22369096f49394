/*
 * Links a component to its object and, through it, to the world, whose services it passes on. That
 * link is set by GameObject::attach, so the services cannot be used in a constructor. The
 * destructor and setEnabled also work without an object.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace host {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

Component::~Component() {
    // A component released by the world has no tasks left; one that never was drops them here.
    if (!tasks_.empty() && object_ != nullptr) world().tasks().dropOwnedBy(*this);
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before attachment only the flag changes.
    if (object_ != nullptr) world().refreshHooks(*this);
}

// The flag is tested first, so a disabled component answers without touching object_.
bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy() && isAlive(); }

TaskRef Component::startTask(Task task) { return world().startTask(*this, std::move(task)); }

Log& Component::log() const { return world().log(); }
const Time& Component::time() const { return world().time(); }
Input& Component::input() const { return world().input(); }
PreferencesStore& Component::prefs() const { return world().prefs(); }
GlobalVariables& Component::globals() const { return world().globals(); }
Resources& Component::resources() const { return world().resources(); }

std::string_view Component::typeName() const {
    const TypeInfo* info = world().types().typeOf(*this);
    // The view does not own the name; it relies on the registry's entry staying in place.
    return info != nullptr ? std::string_view(info->name) : std::string_view();
}

}  // namespace host
