#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SlabPool.h"
#include "platform/core/Transform.h"
#include "platform/core/WalkStack.h"

namespace host {

class World;

/// A scene object: name, tag, active flag, transform and components.
class GameObject final : public EngineObject {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// The object's id in the scene file it was built from; "" for objects made in code.
    const std::string& sceneId() const { return sceneId_; }
    void setSceneId(std::string id) { sceneId_ = std::move(id); }

    bool activeSelf() const { return activeSelf_; }
    /// Kept up to date by setActive and re-parenting; false once destroyed.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating wakes the components that have not woken yet, inside this call.
    void setActive(bool active);

    /// Kept when another scene is loaded.
    bool survivesSceneLoad() const { return survives_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component), hookMaskOf<T>());
        return ref;
    }
    /// Adds a component built elsewhere (by name from a scene file); wakes it when the object
    /// is live and active.
    Component& attach(std::unique_ptr<Component> component, std::uint8_t hooks);

    /// First component of type T on this object, or nullptr.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (c->isAlive()) {
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
            }
        }
        return nullptr;
    }
    /// All components of type T on this object, in order, into `out` (cleared first).
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        out.clear();
        for (const auto& c : components_) {
            if (c->isAlive()) {
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            }
        }
    }
    /// First component of type T on this object or its descendants (depth first).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        // Without recursion: a deep hierarchy must not exhaust the call stack.
        detail::WalkStack<const GameObject*> stack;
        stack.push(this);
        while (!stack.empty()) {
            const GameObject* o = stack.pop();
            if (auto* t = o->getComponent<T>()) return t;
            const auto& children = o->transform_.children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                const GameObject& child = (*it)->gameObject();
                if (includeInactive || child.activeInHierarchy()) stack.push(&child);
            }
        }
        return nullptr;
    }

    /// From slabs, like the object: a scene's lists lie with it and an unload skips the general heap.
    using ComponentList = std::vector<std::unique_ptr<Component>, ArenaAllocator<std::unique_ptr<Component>>>;
    const ComponentList& components() const { return components_; }

private:
    friend class World;
    friend class SceneBuilder;

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string sceneId_;
    bool activeSelf_ = true;
    bool survives_ = false;
    bool live_ = false;  // registered with the world (not staged by a scene loader), not destroyed
    bool activeInHierarchy_ = true;
    std::size_t ownedSlot_ = 0;  // index in the world's owning list
    Transform transform_;
    ComponentList components_;
};

}  // namespace host
