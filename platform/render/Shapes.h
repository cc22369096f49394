#pragma once

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"
#include "platform/ui/UiFieldCodecs.h"

namespace host {

enum class ShapeKind { Box, Sphere, Capsule, Quad };

/// What the 3D view draws for an object: a simple solid in the object's own axes, centred on
/// its position and scaled by its transform, in one flat colour.
class Shape : public Component {
public:
    virtual ShapeKind kind() const = 0;
    Color color{0.8f, 0.8f, 0.8f, 1.0f};

protected:
    template <class T>
    static void describeShape(TypeBuilder<T>& t) {
        t.field("color", static_cast<Color T::*>(&Shape::color));
    }
};

/// A box of `size` (width, height, depth).
class BoxShape : public Shape {
public:
    ShapeKind kind() const override { return ShapeKind::Box; }
    Vec3 size{1.0f, 1.0f, 1.0f};
    static void describe(TypeBuilder<BoxShape>& t) {
        describeShape(t);
        t.field("size", &BoxShape::size);
    }
};

class SphereShape : public Shape {
public:
    ShapeKind kind() const override { return ShapeKind::Sphere; }
    float radius = 0.5f;
    static void describe(TypeBuilder<SphereShape>& t) {
        describeShape(t);
        t.field("radius", &SphereShape::radius);
    }
};

/// Upright along the object's y axis; `height` includes both rounded ends.
class CapsuleShape : public Shape {
public:
    ShapeKind kind() const override { return ShapeKind::Capsule; }
    float radius = 0.5f;
    float height = 2.0f;
    static void describe(TypeBuilder<CapsuleShape>& t) {
        describeShape(t);
        t.field("radius", &CapsuleShape::radius).field("height", &CapsuleShape::height);
    }
};

/// A flat rectangle of `size` (width, height) in the object's x-y plane, seen from its front
/// (the side its forward axis points to); its back is not drawn.
class QuadShape : public Shape {
public:
    ShapeKind kind() const override { return ShapeKind::Quad; }
    Vec2 size{1.0f, 1.0f};
    static void describe(TypeBuilder<QuadShape>& t) {
        describeShape(t);
        t.field("size", &QuadShape::size);
    }
};

/// Registers "BoxShape", "SphereShape", "CapsuleShape" and "QuadShape" by class name.
void registerShapeComponents(TypeRegistry& registry);

}  // namespace host
