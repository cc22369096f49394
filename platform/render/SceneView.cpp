/*
 * Draws the 3D view with cairo, which has no depth buffer, so faces are sorted and painted from
 * far to near. draw() paints sky and floor, then addShape() breaks each shape into polygons, and
 * addPolygon() culls, clips, projects and lights them before storing them in faces_. After
 * sorting, fillFaces() runs twice with drawGrid() between, so that the grid covers ground-level
 * faces but is hidden by what stands above. The face list is shared by all these steps and
 * refilled for each frame.
 */
#include "platform/render/SceneView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/render/CameraView.h"
#include "platform/render/FrameDrawData.h"
#include "platform/render/SceneLighting.h"

namespace host::render {

namespace {

using L = SceneLighting;
constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = L::kSegments;
constexpr int kRings = L::kRings;

}  // namespace

SceneView::SceneView() { faces_.reserve(4096); }

// Takes three or four corners in local space. Their winding does not matter, because `outward`
// decides which side is the front.
void SceneView::addPolygon(const CameraView& view, const Mat4& model, const Vec3* local, int n, Vec3 outward,
                           Vec4 color) {
    // Newell's normal copes with the collapsed corners of the quads at a sphere's poles.
    Vec3 world[4];
    Vec3 centre(0.0f);
    for (int i = 0; i < n; ++i) {
        world[i] = transformPoint(model, local[i]);
        centre += world[i];
    }
    centre /= static_cast<float>(n);
    Vec3 normal(0.0f);
    for (int i = 0; i < n; ++i) {
        const Vec3& a = world[i];
        const Vec3& b = world[(i + 1) % n];
        normal += Vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    const Vec3 out = transformDirection(model, outward);
    // A polygon with almost no area has no usable normal of its own and borrows the outward
    // direction; if that is zero too, the face is dropped.
    if (glm::dot(normal, normal) < 1e-12f) normal = out;
    if (glm::dot(normal, out) < 0.0f) normal = -normal;
    if (glm::dot(normal, normal) < 1e-12f) return;
    normal = glm::normalize(normal);
    // Measured from the face's centre to the camera, so a face seen exactly edge-on is dropped as
    // well.
    if (glm::dot(normal, view.position - centre) <= 0.0f) return;  // back face

    // Clip against the near plane in camera space.
    Vec3 cam[4];
    for (int i = 0; i < n; ++i) cam[i] = view.toCamera(world[i]);
    Face face;
    // Walks the edges, keeping corners in front of the plane and adding a point wherever an edge
    // crosses it. A quad with one corner behind becomes five points, so Face::points needs room
    // for that many.
    for (int i = 0; i < n; ++i) {
        const Vec3& a = cam[i];
        const Vec3& b = cam[(i + 1) % n];
        const bool aIn = a.z >= view.nearPlane;
        const bool bIn = b.z >= view.nearPlane;
        if (aIn) face.points[face.count++] = view.project(a);
        if (aIn != bIn) {
            // The two ends lie on different sides, so the divisor is not zero. With the plane at
            // 0.1, a.z = -0.9 and b.z = 1.1, t is 1.0 / 2.0 = 0.5.
            const float t = (view.nearPlane - a.z) / (b.z - a.z);
            face.points[face.count++] = view.project(a + (b - a) * t);
        }
    }
    if (face.count < 3) return;
    const Vec3 centreCam = view.toCamera(centre);
    // Only the centre is tested, so a face beyond the far plane disappears whole and is not cut.
    if (centreCam.z > view.farPlane) return;
    const float light = L::light(normal);
    face.color = Vec4(Vec3(color) * light, color.a);
    // Distance from the camera to the unclipped centre, not the z value; this is the key for the
    // far-to-near sort.
    face.depth = glm::length(centreCam);
    float top = world[0].y;
    for (int i = 1; i < n; ++i) top = std::max(top, world[i].y);
    // True when even the highest corner is at ground level, give or take a millimetre-sized
    // margin. A slab whose top is at y = 0 therefore has all its faces drawn beneath the grid.
    face.underGround = top <= 0.001f;
    face.order = static_cast<int>(faces_.size());
    faces_.push_back(face);
}

void SceneView::addLatLong(const CameraView& view, const Mat4& model, float radius, float halfCylinder, Vec4 color) {
    // Rings from the south pole up; the capsule's equator is doubled into a cylinder band.
    const auto point = [&](int ring, int seg, bool upper) {
        // Ring 0 is -90 degrees, ring 6 the equator and ring 12 +90, so rings and segments are
        // both 15 degrees apart.
        const float lat = -0.5f * kPi + kPi * static_cast<float>(ring) / kRings;
        const float lng = 2.0f * kPi * static_cast<float>(seg) / kSegments;
        const float y = radius * std::sin(lat) + (upper ? halfCylinder : -halfCylinder);
        return Vec3(radius * std::cos(lat) * std::cos(lng), y, radius * std::cos(lat) * std::sin(lng));
    };
    for (int ring = 0; ring < kRings; ++ring) {
        // Rings 0 to 5 shift down and 6 to 11 shift up. Both edges of a quad use the same flag,
        // otherwise the quads at the equator would stretch across the cylinder.
        const bool upper = ring >= kRings / 2;
        for (int seg = 0; seg < kSegments; ++seg) {
            const Vec3 quad[4] = {point(ring, seg, upper), point(ring, seg + 1, upper), point(ring + 1, seg + 1, upper),
                                  point(ring + 1, seg, upper)};
            const Vec3 centre = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25f;
            // Outward is measured from the centre of the quad's own hemisphere, so the cylinder
            // offset is taken off again.
            addPolygon(view, model, quad, 4,
                       Vec3(centre.x, centre.y - (upper ? halfCylinder : -halfCylinder), centre.z), color);
        }
    }
    // Fills the gap between the shifted hemispheres; with no cylinder part they already meet.
    if (halfCylinder > 0.0f) {
        const int eq = kRings / 2;
        for (int seg = 0; seg < kSegments; ++seg) {
            const Vec3 quad[4] = {point(eq, seg, false), point(eq, seg + 1, false), point(eq, seg + 1, true),
                                  point(eq, seg, true)};
            const Vec3 centre = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25f;
            addPolygon(view, model, quad, 4, Vec3(centre.x, 0.0f, centre.z), color);
        }
    }
}

void SceneView::addShape(const CameraView& view, const ShapeDraw& shape) {
    const Mat4& model = shape.model;
    const Vec4 color = shape.color;
    switch (shape.kind) {
        case ShapeKind::Box: {
            const Vec3 h = shape.size * 0.5f;
            static const Vec3 kAxes[3] = {kRight, kUp, kForward};
            for (int axis = 0; axis < 3; ++axis) {
                for (float sign : {-1.0f, 1.0f}) {
                    const Vec3 n = kAxes[axis] * sign;
                    // The other two axes span the face. A box of size (2, 4, 6) has h = (1, 2, 3),
                    // so its +x face has corners (1, ±2, ±3).
                    const Vec3 u = kAxes[(axis + 1) % 3];
                    const Vec3 v = kAxes[(axis + 2) % 3];
                    const Vec3 c = n * h;
                    const Vec3 du = u * h;
                    const Vec3 dv = v * h;
                    const Vec3 quad[4] = {c - du - dv, c + du - dv, c + du + dv, c - du + dv};
                    addPolygon(view, model, quad, 4, n, color);
                }
            }
            return;
        }
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: addLatLong(view, model, shape.radius, shape.halfCylinder, color); return;
        case ShapeKind::Quad: {
            const Vec2 h = Vec2(shape.size) * 0.5f;
            const Vec3 quad[4] = {{-h.x, -h.y, 0.0f}, {h.x, -h.y, 0.0f}, {h.x, h.y, 0.0f}, {-h.x, h.y, 0.0f}};
            // A single face, so the back-face test leaves it visible only from the side its
            // forward axis points to.
            addPolygon(view, model, quad, 4, kForward, color);
            return;
        }
    }
}

void SceneView::drawGrid(cairo_t* cr, const CameraView& view) {
    constexpr float kGridStep = L::kGridStep;
    constexpr float kGridReach = L::kGridReach;
    // The grid follows the camera in whole steps, so its lines stay put in the world: with a step
    // of 2, x = 7.3 gives a centre of 8.
    const float cx = std::round(view.position.x / kGridStep) * kGridStep;
    const float cz = std::round(view.position.z / kGridStep) * kGridStep;
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.16);
    const auto segment = [&](Vec3 a, Vec3 b) {
        Vec3 ca = view.toCamera(a);
        Vec3 cb = view.toCamera(b);
        if (ca.z < view.nearPlane && cb.z < view.nearPlane) return;
        // Lines wholly behind the near plane have already returned, so at most one end is moved
        // here, onto the plane, before projecting.
        if (ca.z < view.nearPlane) ca = ca + (cb - ca) * ((view.nearPlane - ca.z) / (cb.z - ca.z));
        if (cb.z < view.nearPlane) cb = cb + (ca - cb) * ((view.nearPlane - cb.z) / (ca.z - cb.z));
        const Vec2 pa = view.project(ca);
        const Vec2 pb = view.project(cb);
        cairo_move_to(cr, pa.x, pa.y);
        cairo_line_to(cr, pb.x, pb.y);
    };
    for (float d = -kGridReach; d <= kGridReach; d += kGridStep) {
        segment({cx + d, 0.0f, cz - kGridReach}, {cx + d, 0.0f, cz + kGridReach});
        segment({cx - kGridReach, 0.0f, cz + d}, {cx + kGridReach, 0.0f, cz + d});
    }
    // One stroke for all the lines keeps the translucent white from adding up where they cross.
    cairo_stroke(cr);
}

void SceneView::fillFaces(cairo_t* cr, bool underGround) {
    // Each face grows by a hair from its centre: that closes the seams antialiasing opens
    // between neighbouring faces, for a fraction of what a stroke around each face costs.
    constexpr float kGrow = 0.45f;
    for (const Face& f : faces_) {
        if (f.underGround != underGround) continue;
        Vec2 centre(0.0f);
        for (int i = 0; i < f.count; ++i) centre += f.points[i];
        centre /= static_cast<float>(f.count);
        for (int i = 0; i < f.count; ++i) {
            const Vec2 out = f.points[i] - centre;
            const float length = glm::length(out);
            // A corner 10 pixels from the centre moves to 10.45. One lying on the centre has no
            // direction to grow in and would divide by zero.
            const Vec2 p = length > 1e-3f ? f.points[i] + out * (kGrow / length) : f.points[i];
            if (i == 0)
                cairo_move_to(cr, p.x, p.y);
            else
                cairo_line_to(cr, p.x, p.y);
        }
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, f.color.r, f.color.g, f.color.b, f.color.a);
        cairo_fill(cr);
    }
}

void SceneView::draw(cairo_t* cr, const FrameDrawData& frame) {
    const auto w = static_cast<float>(frame.width);
    const auto h = static_cast<float>(frame.height);
    if (!frame.hasCamera) {
        cairo_set_source_rgba(cr, L::kEmpty.r, L::kEmpty.g, L::kEmpty.b, 1.0);
        cairo_paint(cr);
        return;
    }
    const CameraView& view = frame.camera;

    // Sky down to the horizon, the floor colour below it.
    const float horizon = view.horizon();
    // The length is at least one pixel, since a horizon at the very top would make both ends of
    // the gradient coincide.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0.0, 0.0, 0.0, std::max(1.0f, horizon));
    cairo_pattern_add_color_stop_rgb(sky, 0.0, L::kSkyTop.r, L::kSkyTop.g, L::kSkyTop.b);
    cairo_pattern_add_color_stop_rgb(sky, 1.0, L::kSkyHorizon.r, L::kSkyHorizon.g, L::kSkyHorizon.b);
    cairo_set_source(cr, sky);
    cairo_rectangle(cr, 0.0, 0.0, w, horizon);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    cairo_set_source_rgb(cr, L::kFloor.r, L::kFloor.g, L::kFloor.b);
    cairo_rectangle(cr, 0.0, horizon, w, h - horizon);
    cairo_fill(cr);

    faces_.clear();
    for (const ShapeDraw& shape : frame.shapes) addShape(view, shape);
    // std::sort does not keep equal elements in order, so faces at the same depth fall back to the
    // order they were added, which keeps the picture stable between frames.
    std::sort(faces_.begin(), faces_.end(), [](const Face& a, const Face& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.order < b.order;
    });
    cairo_save(cr);
    fillFaces(cr, true);
    drawGrid(cr, view);
    fillFaces(cr, false);
    cairo_restore(cr);
}

}  // namespace host::render
