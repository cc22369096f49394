/*
 * Pins down the conventions that callers of the math helpers depend on: degrees, +x right, +y up,
 * +z forward, and quaternions that act on a vector through rotate. Tables of inputs and expected
 * results cover ordinary values next to degenerate ones such as zero, parallel, opposite, tiny and
 * huge vectors, for which a defined result is still required. Rotations are compared either as
 * quaternions, where q and -q count as equal, or by where they send chosen vectors. The tests
 * share no state, only the comparison helpers at the top.
 */
#include "platform/math/Math.h"

#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace host {
namespace {

// Default tolerance for results of about unit size; checks on larger coordinates or longer chains
// of operations pass a looser one.
constexpr float kEps = 1e-5f;

std::string str(Vec3 v) {
    std::ostringstream os;
    os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return os.str();
}

::testing::AssertionResult vecNear(Vec3 actual, Vec3 expected, float eps = kEps) {
    // Returning an AssertionResult lets EXPECT_TRUE print both values on failure, where a plain
    // bool would only say false.
    if (approxEqual(actual, expected, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << str(actual) << " expected " << str(expected);
}

::testing::AssertionResult quatNear(Quat actual, Quat expected, float eps = kEps) {
    // This overload of approxEqual accepts q and -q alike, so a helper may return either sign.
    if (approxEqual(actual, expected, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(w " << actual.w << ", " << actual.x << ", " << actual.y << ", "
                                         << actual.z << ") expected (w " << expected.w << ", " << expected.x << ", "
                                         << expected.y << ", " << expected.z << ")";
}

// Angles compared on the circle, so 359.99999 matches 0.
float angleGap(float a, float b) {
    // fmod drops whole turns, then the shorter way round is taken: 359.99 against 0 leaves 359.99,
    // and 360 minus that gives 0.01.
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

TEST(Rotation, AxisTurnsFollowTheEngineConvention) {
    struct Case {
        float degrees;
        Vec3 axis;
        Vec3 input;
        Vec3 expected;
    };
    // Each row turns a basis vector by a quarter or half turn, so a flipped sign or a swapped axis
    // shows as a wrong basis vector and not as a small error.
    const Case cases[] = {
        {90.0f, kUp, kForward, kRight},        {90.0f, kRight, kForward, Vec3(0, -1, 0)},
        {90.0f, kForward, kRight, kUp},        {-90.0f, kUp, kForward, Vec3(-1, 0, 0)},
        {180.0f, kUp, kRight, Vec3(-1, 0, 0)}, {90.0f, Vec3(0, 5, 0), kForward, kRight},  // axis length does not matter
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(vecNear(rotate(angleAxis(c.degrees, c.axis), c.input), c.expected))
            << c.degrees << " about " << str(c.axis);
    }
}

TEST(Rotation, EulerAppliesZThenXThenY) {
    // z first turns right into up, x then keeps up in the y-z plane: up goes to forward
    // (+90 about x turns up into forward), y then turns forward into right.
    const Quat q = eulerToQuat(Vec3(90, 90, 90));
    EXPECT_TRUE(vecNear(rotate(q, kRight), kRight));
    // In a quaternion product the rightmost factor acts first, so z stands last.
    EXPECT_TRUE(quatNear(q, angleAxis(90, kUp) * angleAxis(90, kRight) * angleAxis(90, kForward)));
    EXPECT_TRUE(quatNear(eulerToQuat(Vec3(0, 90, 0)), angleAxis(90, kUp)));
}

TEST(Rotation, QuatToEulerReadsBackCanonicalAngles) {
    struct Case {
        Vec3 input;
        Vec3 expected;
    };
    // Angles are read back in the range from 0 up to but excluding 360: -51 becomes 309, -190
    // becomes 170 and 725 becomes 5. At the poles the turns about y and z merge: (90, 50, 20)
    // reads as y = 50 - 20 = 30, and (270, 10, 20) as y = 10 + 20 = 30.
    const Case cases[] = {
        {Vec3(0, 0, 0), Vec3(0, 0, 0)},
        {Vec3(30, 45, 60), Vec3(30, 45, 60)},
        {Vec3(-51, -9, 0), Vec3(309, 351, 0)},
        {Vec3(0, 360, 0), Vec3(0, 0, 0)},
        {Vec3(10, -190, 725), Vec3(10, 170, 5)},
        {Vec3(89, 20, 30), Vec3(89, 20, 30)},
        {Vec3(271, 200, 10), Vec3(271, 200, 10)},
        // At the poles only y - z (x = 90) or y + z (x = 270) is defined; z is read as 0.
        {Vec3(90, 30, 0), Vec3(90, 30, 0)},
        {Vec3(90, 50, 20), Vec3(90, 30, 0)},
        {Vec3(270, 30, 0), Vec3(270, 30, 0)},
        {Vec3(270, 10, 20), Vec3(270, 30, 0)},
        {Vec3(-90, 0, 0), Vec3(270, 0, 0)},
        // x beyond 90 is read back as the equivalent triple with x in [-90, 90].
        {Vec3(180, 0, 0), Vec3(0, 180, 180)},
    };
    for (const Case& c : cases) {
        const Vec3 e = quatToEuler(eulerToQuat(c.input));
        for (int i = 0; i < 3; ++i) {
            // The range is checked apart from the value, because angleGap would let -0.0001 or 360
            // pass for 0.
            EXPECT_GE(e[i], 0.0f) << str(c.input);
            EXPECT_LT(e[i], 360.0f) << str(c.input);
            EXPECT_LT(angleGap(e[i], c.expected[i]), 2e-3f)
                << "axis " << i << " of " << str(c.input) << " read " << str(e);
        }
    }
}

TEST(Rotation, QuatToEulerRoundTripsAnyRotation) {
    // A grid of rotations, including near-pole x values, both signs of the quaternion.
    const float xs[] = {-90.0f, -89.99f, -45.0f, 0.0f, 12.5f, 89.9f, 89.999f, 90.0f, 135.0f, 270.0f};
    const float ys[] = {0.0f, 33.0f, -120.0f, 179.0f};
    const float zs[] = {0.0f, -75.0f, 200.0f};
    // The ten x, four y and three z values make 120 rotations.
    for (float x : xs) {
        for (float y : ys) {
            for (float z : zs) {
                const Quat q = eulerToQuat(Vec3(x, y, z));
                const Vec3 e = quatToEuler(q);
                // Rotations are compared here, not angles, since several triples describe one
                // rotation: an x of 135 comes back as a different triple.
                EXPECT_TRUE(quatNear(eulerToQuat(e), q, 1e-4f)) << str(Vec3(x, y, z)) << " read " << str(e);
                // Negating all four components leaves the rotation unchanged, so the angles must
                // not change either.
                EXPECT_TRUE(vecNear(quatToEuler(-q), e, 1e-3f)) << str(Vec3(x, y, z));
            }
        }
    }
}

TEST(Rotation, QuatToEulerOfUnnormalisedOrZeroQuat) {
    const Quat q = eulerToQuat(Vec3(20, 40, 60));
    // Scaling all four components by 3 keeps the rotation they stand for; a formula that takes
    // unit length for granted would give other angles.
    EXPECT_TRUE(vecNear(quatToEuler(Quat(q.w * 3, q.x * 3, q.y * 3, q.z * 3)), Vec3(20, 40, 60), 1e-3f));
    // A zero quaternion stands for no rotation at all and has to read as zero angles, not NaN.
    EXPECT_TRUE(vecNear(quatToEuler(Quat(0, 0, 0, 0)), Vec3(0, 0, 0)));
}

TEST(LookRotation, BuildsLeftHandedBasis) {
    struct Case {
        Vec3 forward;
        Vec3 up;
        Quat expected;
    };
    // The first argument fixes where +z points and the second only settles the roll about it. In
    // the last row +z stays put, and a turn of -90 about it carries +y to +x.
    const Case cases[] = {
        {kForward, kUp, kIdentityQuat},
        {kRight, kUp, angleAxis(90, kUp)},
        {Vec3(3, 0, 0), Vec3(0, 2, 0), angleAxis(90, kUp)},  // lengths do not matter
        {Vec3(0, 0, -1), kUp, angleAxis(180, kUp)},
        {kForward, kRight, angleAxis(-90, kForward)},  // up axis lands on world right
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(quatNear(lookRotation(c.forward, c.up), c.expected)) << str(c.forward) << " up " << str(c.up);
    }
}

TEST(LookRotation, TheUpsLengthDoesNotMatter) {
    struct Case {
        Vec3 forward;
        Vec3 up;
    };
    const Case cases[] = {
        {kForward, kUp}, {kRight, kUp}, {kForward, kRight}, {Vec3(1, 2, 3), Vec3(0, 1, 0.2f)}, {Vec3(0, -1, 1), kUp},
    };
    for (const Case& c : cases) {
        const Quat unit = lookRotation(c.forward, c.up);
        // Squaring these lengths leaves the normal float range: 1e-20 squared is 1e-40, below the
        // smallest normal float, and 1e20 squared is 1e40, which overflows to infinity. A plain
        // squared-length test or normalisation would therefore fail on them.
        for (float length : {1e-5f, 1e-20f, 1e20f}) {
            EXPECT_TRUE(quatNear(lookRotation(c.forward, c.up * length), unit))
                << str(c.forward) << " up " << str(c.up) << " x " << length;
        }
    }
}

TEST(LookRotation, ObjectFacingCameraOnItsRightWithForwardAsUp) {
    const Vec3 object(0, 0, 0);
    const Vec3 camera(7, 0, 0);
    // The direction to the camera is (7, 0, 0) and the up given is perpendicular to it, so both
    // requests can be met exactly.
    const Quat q = lookRotation(camera - object, kForward);
    EXPECT_TRUE(vecNear(rotate(q, kForward), kRight));
    EXPECT_TRUE(vecNear(rotate(q, kUp), kForward));
}

TEST(LookRotation, DegenerateInputsStayFinite) {
    // Without a forward direction there is nothing to face, and identity is the agreed answer.
    EXPECT_TRUE(quatNear(lookRotation(Vec3(0, 0, 0), kUp), kIdentityQuat));

    // Paired by index: up parallel to forward, up opposite to forward, and a zero up. None of them
    // settles the roll, so only finiteness, unit length and the facing are checked.
    const Vec3 forwards[] = {kUp, Vec3(0, -4, 0), kForward};
    const Vec3 ups[] = {kUp, kUp, Vec3(0, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        const Quat q = lookRotation(forwards[i], ups[i]);
        EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
        EXPECT_NEAR(glm::length(q), 1.0f, kEps);
        EXPECT_TRUE(vecNear(rotate(q, kForward), glm::normalize(forwards[i]))) << str(forwards[i]);
    }
}

TEST(FromToRotation, MinimalArcAndDegenerateCases) {
    struct Case {
        Vec3 from;
        Vec3 to;
        Vec3 probe;
        Vec3 expected;
    };
    // Sending from onto to leaves a spin about the target open; the probe vector shows which
    // rotation was chosen.
    const Case cases[] = {
        {kForward, kRight, kForward, kRight},
        {kForward, kRight, kUp, kUp},  // minimal arc: the axis is up, so up stays
        {kForward, Vec3(2, 0, 0), kForward, kRight},
        {Vec3(0, 0, 5), Vec3(0, 0, 1), kRight, kRight},
        // Opposite, perpendicular to up: a half turn about up (right maps to left).
        {kForward, Vec3(0, 0, -1), kRight, Vec3(-1, 0, 0)},
        {kForward, Vec3(0, 0, -1), kUp, kUp},
        {kRight, Vec3(-1, 0, 0), kForward, Vec3(0, 0, -1)},
        // Opposite along up: some perpendicular axis, still mapping from onto to.
        {kUp, Vec3(0, -1, 0), kUp, Vec3(0, -1, 0)},
        // Zero vectors give identity.
        {Vec3(0, 0, 0), kRight, kForward, kForward},
        {kForward, Vec3(0, 0, 0), kForward, kForward},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(vecNear(rotate(fromToRotation(c.from, c.to), c.probe), c.expected))
            << str(c.from) << " -> " << str(c.to) << " probe " << str(c.probe);
    }
    EXPECT_TRUE(quatNear(fromToRotation(kForward, kRight), angleAxis(90, kUp)));
}

TEST(FromToRotation, TinyArcsAreNotRoundedToIdentity) {
    // A camera a few hundredths of a degree off world forward still turns the stick with it.
    const float degrees[] = {0.01f, 0.05f, 0.08f, 0.5f};
    // At 0.01 degrees the cosine is about 1 - 1.5e-8, which rounds to exactly 1 in a float. A
    // shortcut that returns identity when the dot product is close to 1 would lose this turn,
    // although the sine is still 1.7e-4.
    for (float deg : degrees) {
        const float r = glm::radians(deg);
        const Vec3 to(std::sin(r), 0.0f, std::cos(r));
        // The target is made three times as long to show that its length does not affect small
        // arcs either.
        const Quat q = fromToRotation(kForward, to * 3.0f);
        // The tolerance is tighter than the default because the turn itself is so small.
        EXPECT_TRUE(vecNear(rotate(q, kForward), to, 1e-7f)) << deg;
        EXPECT_TRUE(vecNear(rotate(q, kRight), Vec3(std::cos(r), 0.0f, -std::sin(r)), 1e-7f)) << deg;
    }
}

TEST(FromToRotation, OppositeTiltedVectorsMapOntoEachOther) {
    const Vec3 a = glm::normalize(Vec3(1, 2, 3));
    // Any axis perpendicular to a gives a valid half turn, so the test checks the mapping and the
    // unit length and not one particular quaternion.
    const Quat q = fromToRotation(a, -a);
    EXPECT_TRUE(vecNear(rotate(q, a), -a));
    EXPECT_NEAR(glm::length(q), 1.0f, kEps);
}

TEST(AngleBetween, Cases) {
    struct Case {
        Vec3 a;
        Vec3 b;
        float expected;
    };
    // A zero vector has no direction; the angle is then defined as 0.
    const Case cases[] = {
        {kForward, kRight, 90.0f},       {kForward, Vec3(0, 0, -1), 180.0f},
        {kForward, Vec3(0, 0, 3), 0.0f}, {Vec3(1, 1, 0), Vec3(2, 0, 0), 45.0f},
        {Vec3(0, 0, 0), kRight, 0.0f},   {Vec3(1e-9f, 0, 0), kRight, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(angleBetween(c.a, c.b), c.expected, 1e-3f) << str(c.a) << " vs " << str(c.b);
    }
    // Opposite vectors have a zero cross product, so it cannot serve as the axis of a half turn
    // between them.
    EXPECT_TRUE(vecNear(cross(kForward, Vec3(0, 0, -1)), Vec3(0, 0, 0)));
    EXPECT_TRUE(vecNear(cross(kRight, kUp), kForward));
}

TEST(Matrix, TrsInverseAndTransforms) {
    // Forward (0, 0, 1) scales to (0, 0, 2), turns to (2, 0, 0) and moves by (1, 2, 3) to (3, 2,
    // 3).
    const Mat4 m = trs(Vec3(1, 2, 3), angleAxis(90, kUp), Vec3(2, 2, 2));
    // Scale first, then rotate, then translate.
    EXPECT_TRUE(vecNear(transformPoint(m, kForward), Vec3(3, 2, 3)));
    // A direction skips the translation but keeps the scale, hence length 2.
    EXPECT_TRUE(vecNear(transformDirection(m, kForward), Vec3(2, 0, 0)));
    const Mat4 inv = affineInverse(m);
    EXPECT_TRUE(vecNear(transformPoint(inv, Vec3(3, 2, 3)), kForward));
    EXPECT_TRUE(vecNear(transformPoint(inv * m, Vec3(4, -5, 6)), Vec3(4, -5, 6), 1e-4f));
}

TEST(Matrix, ChildWithZeroLocalEulerTakesParentRotation) {
    const Quat parentRot = angleAxis(90, kUp);
    const Mat4 parent = trs(Vec3(5, 1, -2), parentRot, Vec3(2, 2, 2));
    const Vec3 worldPos(10, 3, 4);

    // The offset from the parent is (5, 2, 6); turning it back gives (-6, 2, 5), and halving for
    // the scale gives a local position of (-3, 1, 2.5).
    const Vec3 localPos = transformPoint(affineInverse(parent), worldPos);
    const Mat4 world = parent * trs(localPos, eulerToQuat(Vec3(0, 0, 0)), Vec3(1, 1, 1));

    EXPECT_TRUE(vecNear(transformPoint(world, Vec3(0, 0, 0)), worldPos, 1e-4f));
    // The columns carry the parent's scale of 2 and must be brought to unit length first, because
    // quat_cast expects a pure rotation.
    const glm::mat3 basis(glm::normalize(Vec3(world[0])), glm::normalize(Vec3(world[1])),
                          glm::normalize(Vec3(world[2])));
    EXPECT_TRUE(quatNear(glm::quat_cast(basis), parentRot));
    EXPECT_TRUE(vecNear(glm::normalize(transformDirection(world, kForward)), kRight));
}

TEST(Scalar, RoundHalfEven) {
    struct Case {
        float in;
        float expected;
    };
    // Ties go to the even neighbour: 540.5 falls to 540 while 541.5 rises to 542. 16777216 is
    // 2^24, where floats have no fractional part left, so it has to pass unchanged.
    const Case cases[] = {
        {540.5f, 540.0f}, {541.5f, 542.0f}, {-0.5f, 0.0f}, {0.5f, 0.0f},   {2.5f, 2.0f}, {-1.5f, -2.0f},
        {-2.5f, -2.0f},   {1.4999f, 1.0f},  {2.6f, 3.0f},  {-2.6f, -3.0f}, {7.0f, 7.0f}, {16777216.0f, 16777216.0f},
    };
    for (const Case& c : cases) {
        const float r = roundHalfEven(c.in);
        EXPECT_EQ(r, c.expected) << c.in;
        // EXPECT_EQ takes -0 and 0 as equal, so the sign bit is tested separately; -0.5 must give
        // plain 0.
        EXPECT_FALSE(std::signbit(r) && r == 0.0f) << c.in << " gave -0";
    }
}

TEST(Scalar, LerpClampsFactor) {
    struct Case {
        float a, b, t, expected;
    };
    // A factor below 0 gives a and one above 1 gives b, and a may be larger than b.
    const Case cases[] = {
        {0, 10, 0.25f, 2.5f}, {0, 10, -1, 0}, {0, 10, 2, 10}, {10, 0, 0.5f, 5}, {3, 3, 0.7f, 3},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(lerpClamped(c.a, c.b, c.t), c.expected) << c.t;
}

TEST(ApproxEqual, QuatSignAndTolerance) {
    const Quat q = angleAxis(40, Vec3(1, 2, 3));
    EXPECT_TRUE(approxEqual(q, -q));
    // Together with the next line this places the default tolerance between 5e-6 and 1e-3.
    EXPECT_TRUE(approxEqual(q, Quat(q.w + 5e-6f, q.x, q.y, q.z)));
    EXPECT_FALSE(approxEqual(q, Quat(q.w + 1e-3f, q.x, q.y, q.z)));
    // Mixed signs are a different rotation, not -q.
    EXPECT_FALSE(approxEqual(q, Quat(-q.w, q.x, q.y, q.z)));
    EXPECT_FALSE(approxEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.001f)));
    EXPECT_TRUE(approxEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.001f), 1e-2f));
}

}  // namespace
}  // namespace host
