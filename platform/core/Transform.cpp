#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace host {

Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = trs(localPosition_, localRotation_, localScale_);
    return parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
}

Vec3 Transform::position() const {
    return parent_ != nullptr ? transformPoint(parent_->localToWorldMatrix(), localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 worldPosition) {
    localPosition_ = parent_ != nullptr ? transformPoint(parent_->worldToLocalMatrix(), worldPosition) : worldPosition;
}

Quat Transform::rotation() const {
    return parent_ != nullptr ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::setRotation(Quat worldRotation) {
    worldRotation = glm::normalize(worldRotation);
    localRotation_ =
        parent_ != nullptr ? glm::normalize(glm::inverse(parent_->rotation()) * worldRotation) : worldRotation;
}

void Transform::rotate(Vec3 eulerDegrees) { localRotation_ = glm::normalize(localRotation_ * eulerToQuat(eulerDegrees)); }

void Transform::translate(Vec3 v) {
    // Only the step goes through the parent's space: a round trip of the whole position would
    // move a parented object by rounding even for a zero step.
    const Vec3 step = host::rotate(rotation(), v);
    localPosition_ += parent_ != nullptr ? transformDirection(parent_->worldToLocalMatrix(), step) : step;
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
    const Vec3 direction = worldTarget - position();
    if (glm::dot(direction, direction) < 1e-12f) return;
    setRotation(lookRotation(direction, worldUp));
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Refuse cycles: the new parent must not be this transform or one of its descendants.
    for (Transform* p = newParent; p != nullptr; p = p->parent_) {
        if (p == this) return;
    }
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    if (parent_ != nullptr) parent_->detachChild(this);
    parent_ = newParent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
}

void Transform::detachChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

Transform* Transform::find(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->gameObject().name() == name) return c;
    }
    for (Transform* c : children_) {
        if (Transform* t = c->find(name)) return t;
    }
    return nullptr;
}

}  // namespace host
