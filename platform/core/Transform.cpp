#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/WalkStack.h"
#include "platform/core/World.h"

namespace host {

template <class F>
void Transform::eachAncestorFromRoot(F f) const {
    detail::WalkStack<const Transform*> chain;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) chain.push(p);
    while (!chain.empty()) f(*chain.pop());
}

// World values are composed from the root down in a loop, in the same order as the nested
// definition (world = parent world * local), so deep chains need no call stack.
Mat4 Transform::localToWorldMatrix() const {
    if (parent_ == nullptr) return trs(localPosition_, localRotation_, localScale_);
    bool first = true;
    Mat4 m(1.0f);
    eachAncestorFromRoot([&](const Transform& t) {
        const Mat4 local = trs(t.localPosition_, t.localRotation_, t.localScale_);
        m = first ? local : m * local;
        first = false;
    });
    return m * trs(localPosition_, localRotation_, localScale_);
}

Vec3 Transform::position() const {
    return parent_ != nullptr ? transformPoint(parent_->localToWorldMatrix(), localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 worldPosition) {
    localPosition_ = parent_ != nullptr ? transformPoint(parent_->worldToLocalMatrix(), worldPosition) : worldPosition;
}

Quat Transform::rotation() const {
    if (parent_ == nullptr) return localRotation_;
    bool first = true;
    Quat q(1.0f, 0.0f, 0.0f, 0.0f);
    eachAncestorFromRoot([&](const Transform& t) {
        q = first ? t.localRotation_ : glm::normalize(q * t.localRotation_);
        first = false;
    });
    return glm::normalize(q * localRotation_);
}

void Transform::setRotation(Quat worldRotation) {
    worldRotation = glm::normalize(worldRotation);
    localRotation_ =
        parent_ != nullptr ? glm::normalize(glm::inverse(parent_->rotation()) * worldRotation) : worldRotation;
}

void Transform::rotate(Vec3 eulerDegrees) {
    localRotation_ = glm::normalize(localRotation_ * eulerToQuat(eulerDegrees));
}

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
    if (wouldCycle(newParent)) return;
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    if (parent_ != nullptr) parent_->detachChild(this);
    parent_ = newParent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    owner_.world().refreshActivity(owner_, false);
}

bool Transform::wouldCycle(const Transform* newParent) const {
    // A transform without children has no descendants: building a chain parent by parent stays
    // linear instead of walking the whole chain for each link.
    if (newParent == this) return true;
    if (newParent == nullptr || children_.empty()) return false;
    for (const Transform* p = newParent; p != nullptr; p = p->parent_) {
        if (p == this) return true;
    }
    return false;
}

void Transform::detachChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

Transform* Transform::find(std::string_view name) const {
    // Each level's direct children first, then each child's subtree in order; no recursion.
    detail::WalkStack<const Transform*> stack;
    stack.push(this);
    while (!stack.empty()) {
        const Transform* t = stack.pop();
        for (Transform* c : t->children_) {
            if (c->gameObject().name() == name) return c;
        }
        for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push(*it);
    }
    return nullptr;
}

}  // namespace host
