#pragma once

#include <string_view>
#include <vector>

#include "platform/core/SlabPool.h"
#include "platform/math/Math.h"

namespace host {

class GameObject;

/// Position, rotation and scale of a scene object, relative to an optional parent.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) { localRotation_ = glm::normalize(q); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    /// Euler angles relative to the parent, each in [0, 360).
    Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { localRotation_ = eulerToQuat(degrees); }

    Vec3 position() const;
    void setPosition(Vec3 worldPosition);
    Quat rotation() const;
    void setRotation(Quat worldRotation);
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }

    Vec3 forward() const { return host::rotate(rotation(), kForward); }
    Vec3 right() const { return host::rotate(rotation(), kRight); }
    Vec3 up() const { return host::rotate(rotation(), kUp); }

    /// Rotates by Euler angles in the object's own axes: local = local * Euler(angles).
    void rotate(Vec3 eulerDegrees);
    /// Moves by v taken in the object's own axes: world position += world rotation * v.
    void translate(Vec3 v);
    /// Turns the forward axis toward `worldTarget`, up as close to `worldUp` as it allows.
    /// A target at the object's own position leaves the rotation unchanged.
    void lookAt(Vec3 worldTarget, Vec3 worldUp = kUp);
    void lookAt(const Transform& target, Vec3 worldUp = kUp) { lookAt(target.position(), worldUp); }

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return affineInverse(localToWorldMatrix()); }

    Transform* parent() const { return parent_; }
    /// Re-parents; with `worldPositionStays` the world position and rotation are kept.
    void setParent(Transform* newParent, bool worldPositionStays = true);
    using ChildList = std::vector<Transform*, ArenaAllocator<Transform*>>;
    const ChildList& children() const { return children_; }
    /// Descendant by object name: direct children first, then their descendants.
    Transform* find(std::string_view name) const;
    /// True when making `newParent` the parent would close a cycle (it is this transform or one of
    /// its descendants).
    bool wouldCycle(const Transform* newParent) const;

private:
    friend class World;
    void detachChild(Transform* child);
    /// The chain from the root down to this transform's parent, for walks without recursion.
    template <class F>
    void eachAncestorFromRoot(F f) const;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    ChildList children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
};

}  // namespace host
