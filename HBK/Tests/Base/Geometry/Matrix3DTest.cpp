/*
 * Checks 4x4 matrix building, inversion, composition, decomposition, comparison and the linear
 * solver. The conventions it fixes matter to code that composes transforms: a point is written on
 * the left of the matrix, yet in a * b the right operand acts on it first, and the translation
 * sits in elements 12 to 14. Small builders return matrices by value so that the tests can compose
 * them in expressions. Some results are compared within a tolerance and others with a tolerance of
 * zero, where a failed or repeated call must leave the values unchanged.
 */
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/LinearSystem.h"
#include "Base/Geometry/Rect.h"
#include "GeometryPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VARO;

namespace {

constexpr float Pi = 3.14159265358979323846f;

Matrix3D Translation(float x, float y, float z)
{
    Matrix3D matrix;
    matrix.SetTranslationMatrix(Vector3(x, y, z));
    return matrix;
}

Matrix3D Scaling(float s)
{
    Matrix3D matrix;
    matrix.SetScaling(s, s, s);
    return matrix;
}

Matrix3D RotationAbout(const Vector3& axis, float angle)
{
    Matrix3D matrix;
    matrix.SetRotation(axis, angle);
    return matrix;
}

Matrix3D EulerRotation(float x, float y, float z)
{
    Matrix3D matrix;
    matrix.SetEulerRotation(x, y, z);
    return matrix;
}

void ExpectNearVector(const Vector3& expected, const Vector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Depth after the division by w that the renderer performs.
float ProjectedDepth(const Matrix3D& projection, const Vector3& point)
{
    // Elements are stored column by column, so the row that yields z is 2, 6, 10, 14 and the row
    // that yields w is 3, 7, 11, 15. The point must not give w = 0.
    const float* m = projection.m;
    const float z = m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14];
    const float w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
    return z / w;
}

} // namespace

TEST(Matrix3DTest, InvertCases)
{
    struct Case
    {
        const char* name;
        Matrix3D source;
        bool invertible;
    };
    Matrix3D projection;
    projection.SetPerspective(1.0f, 0.8f, 1.0f, 100.0f);
    Matrix3D general = EulerRotation(0.3f, -0.7f, 1.1f) * Scaling(2.0f);
    general.SetTranslation(Vector3(4.0f, -5.0f, 6.0f));
    // Zeroing the y scale flattens space onto a plane, which no matrix can undo.
    Matrix3D collapsed = Translation(1.0f, 2.0f, 3.0f);
    collapsed.m[5] = 0.0f;
    // Scaling by 0.001 has an inverse on paper, but its determinant is 1e-9 and Invert refuses it,
    // so callers must handle failure for very small scales too. In the last row the final four
    // elements are twice the first four, which makes the matrix singular.
    const Case cases[] = {
        {"identity", Matrix3D(), true},
        {"translation", Translation(1.0f, 2.0f, 3.0f), true},
        {"rotated, scaled and moved", general, true},
        {"perspective projection", projection, true},
        {"tiny scaling", Scaling(0.001f), false},
        {"collapsed axis", collapsed, false},
        {"projective and singular", Matrix3D(1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 2), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting from a translation instead of the identity lets the failure branch tell an
        // untouched target from one that was reset.
        Matrix3D inverse = Translation(9.0f, 9.0f, 9.0f);
        const Matrix3D before = inverse;
        ASSERT_EQ(c.invertible, inverse.Invert(c.source));
        if (c.invertible)
        {
            // The product is checked in both orders, since a true inverse cancels from either
            // side.
            EXPECT_TRUE((c.source * inverse).IsEqual(Matrix3D(), 1e-4f))
                << ::testing::PrintToString(c.source * inverse);
            EXPECT_TRUE((inverse * c.source).IsEqual(Matrix3D(), 1e-4f));
        }
        else
        {
            EXPECT_TRUE(inverse.IsIdentity() == before.IsIdentity() && inverse.IsEqual(before, 0.0f));
        }
    }

    Matrix3D inverse;
    ASSERT_TRUE(inverse.Invert(Translation(1.0f, 2.0f, 3.0f)));
    EXPECT_EQ(Translation(-1.0f, -2.0f, -3.0f), inverse);
    ASSERT_TRUE(inverse.Invert(Matrix3D()));
    EXPECT_TRUE(inverse.IsIdentity());
}

TEST(Matrix3DTest, CompositionAppliesTheRightOperandFirst)
{
    const Matrix3D a = Translation(1.0f, 0.0f, 0.0f);
    Matrix3D b;
    b.SetRotationZ(Pi / 2);
    // The quarter turn comes first and takes (1, 0, 0) to (0, 1, 0), then the move gives (1, 1,
    // 0). In the other order the point moves to (2, 0, 0) and turns to (0, 2, 0).
    ExpectNearVector(Vector3(1.0f, 1.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f) * (a * b));
    ExpectNearVector(Vector3(0.0f, 2.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f) * (b * a));

    Matrix3D inPlace = a;
    inPlace *= b;
    EXPECT_EQ(a * b, inPlace);
    Matrix3D out;
    Matrix3D::Multiply(out, b, a);
    EXPECT_EQ(b * a, out);

    Vector3 point(1.0f, 0.0f, 0.0f);
    point *= a * b;
    ExpectNearVector(Vector3(1.0f, 1.0f, 0.0f), point);
    // GetRotated uses only the rotation part, so the move by 1 along x is missing from the result.
    ExpectNearVector(Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f).GetRotated(a * b));
}

TEST(Matrix3DTest, SingleAxisRotationsAreRightHanded)
{
    Matrix3D rotation;
    rotation.SetRotationX(Pi / 2);
    // A positive quarter turn carries y to z about x, z to x about y, and x to y about z.
    ExpectNearVector(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f) * rotation);
    rotation.SetRotationY(Pi / 2);
    ExpectNearVector(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f) * rotation);
    rotation.SetRotationZ(Pi / 2);
    ExpectNearVector(Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f) * rotation);

    Matrix3D aboutZ;
    aboutZ.SetRotationZ(Pi / 2);
    // The axis has length 2, so this holds only if SetRotation normalises it.
    EXPECT_EQ(aboutZ, RotationAbout(Vector3(0.0f, 0.0f, 2.0f), Pi / 2));
}

TEST(Matrix3DTest, RotationAboutAPivotThenTranslation)
{
    Matrix3D matrix;
    // The third argument is the translation and the fourth the pivot. The pivot itself only moves
    // up by 5; (2, 1, 0) is 1 to its right, turns to 1 above it, and ends at (1, 2, 5).
    matrix.SetRotation(Vector3(0.0f, 0.0f, 1.0f), Pi / 2, Vector3(0.0f, 0.0f, 5.0f),
                       Vector3(1.0f, 1.0f, 0.0f));
    ExpectNearVector(Vector3(1.0f, 1.0f, 5.0f), Vector3(1.0f, 1.0f, 0.0f) * matrix);
    ExpectNearVector(Vector3(1.0f, 2.0f, 5.0f), Vector3(2.0f, 1.0f, 0.0f) * matrix);
}

TEST(Matrix3DTest, RotateKeepsTheTranslation)
{
    Matrix3D matrix = Translation(1.0f, 2.0f, 3.0f);
    // Multiplying the whole matrix by the turn would swing the translation round to (3, 2, -1).
    // RotateY changes only the rotation part.
    matrix.RotateY(Pi / 2);
    Matrix3D expected;
    expected.SetRotationY(Pi / 2);
    expected.SetTranslation(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(expected, matrix);

    Matrix3D turned = EulerRotation(0.2f, 0.4f, 0.6f);
    turned.RotateX(0.5f);
    Matrix3D aboutX;
    aboutX.SetRotationX(0.5f);
    // The added turn acts after the rotation already in the matrix, hence its place on the left.
    EXPECT_EQ(aboutX * EulerRotation(0.2f, 0.4f, 0.6f), turned);
}

TEST(Matrix3DTest, EulerAnglesRoundTrip)
{
    // The x angles stay within a quarter turn either way, 1.5 against 1.5708. x is the middle
    // rotation, so a larger one has an equal triple with a smaller x and could not be expected
    // back unchanged.
    const Vector3 cases[] = {
        {0.3f, -0.7f, 1.1f}, {0.0f, 0.0f, 0.0f},   {-1.2f, 2.5f, -3.0f},
        {1.5f, 0.1f, 0.2f},  {0.0f, Pi / 2, 0.0f},
    };
    for (const Vector3& angles : cases)
    {
        const Matrix3D built = EulerRotation(angles.x, angles.y, angles.z);
        // z first, then x, then y.
        Matrix3D rx, ry, rz;
        rx.SetRotationX(angles.x);
        ry.SetRotationY(angles.y);
        rz.SetRotationZ(angles.z);
        EXPECT_EQ(ry * rx * rz, built);

        Vector3 read;
        built.GetEulerAngles(read.x, read.y, read.z);
        ExpectNearVector(angles, read, 1e-5f);
    }
}

TEST(Matrix3DTest, AxisAngleCases)
{
    struct Case
    {
        const char* name;
        Matrix3D matrix;
        Vector3 axis;
        float angle;
    };
    const Vector3 diagonal = Vector3(1.0f, 1.0f, 1.0f).Normalize();
    // Angles close to 0 or to a half turn snap to them. 3.14 is 0.0016 short of Pi, more than the
    // 1e-3 allowed below, so that row passes only because of the snap. With no turn the axis is
    // reported as y, whatever axis the matrix was built from.
    const Case cases[] = {
        {"identity", Matrix3D(), {0.0f, 1.0f, 0.0f}, 0.0f},
        {"x by pi", RotationAbout({1.0f, 0.0f, 0.0f}, Pi), {1.0f, 0.0f, 0.0f}, Pi},
        {"y by pi", RotationAbout({0.0f, 1.0f, 0.0f}, Pi), {0.0f, 1.0f, 0.0f}, Pi},
        {"z by pi", RotationAbout({0.0f, 0.0f, 1.0f}, Pi), {0.0f, 0.0f, 1.0f}, Pi},
        {"diagonal by pi", RotationAbout(diagonal, Pi), diagonal, Pi},
        {"y by 0.5", RotationAbout({0.0f, 1.0f, 0.0f}, 0.5f), {0.0f, 1.0f, 0.0f}, 0.5f},
        {"diagonal by 2", RotationAbout(diagonal, 2.0f), diagonal, 2.0f},
        {"x by 3.1", RotationAbout({1.0f, 0.0f, 0.0f}, 3.1f), {1.0f, 0.0f, 0.0f}, 3.1f},
        {"x by 3.14 reads as a half turn", RotationAbout({1.0f, 0.0f, 0.0f}, 3.14f), {1.0f, 0.0f, 0.0f}, Pi},
        {"z by 0.004 reads as no turn", RotationAbout({0.0f, 0.0f, 1.0f}, 0.004f), {0.0f, 1.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3 axis;
        float angle = -1.0f;
        c.matrix.GetAxisAngle(axis, angle);
        EXPECT_NEAR(c.angle, angle, 1e-3f);
        // Near a half turn the axis may come out reversed, which is the same rotation.
        const Vector3 expected = axis.Dot(c.axis) < 0.0f && c.angle > 3.0f ? -c.axis : c.axis;
        ExpectNearVector(expected, axis, 1e-3f);
        EXPECT_NEAR(1.0f, axis.GetLength(), 1e-5f);
    }
}

TEST(Matrix3DTest, PerspectiveMapsNearAndFarToDepthZeroAndOne)
{
    Matrix3D projection;
    projection.SetPerspective(Pi / 2, Pi / 3, 1.0f, 101.0f);
    // The camera looks down -z, so points in front of it have negative z.
    EXPECT_NEAR(0.0f, ProjectedDepth(projection, Vector3(0.0f, 0.0f, -1.0f)), 1e-6f);
    EXPECT_NEAR(1.0f, ProjectedDepth(projection, Vector3(0.0f, 0.0f, -101.0f)), 1e-6f);
    // The first angle is the horizontal one: 1 / tan(Pi / 4) = 1 scales x, while the second, Pi /
    // 3, scales y.
    EXPECT_NEAR(1.0f, projection.m[0], 1e-6f);
    EXPECT_NEAR(1.0f / std::tan(Pi / 6), projection.m[5], 1e-5f);

    Matrix3D fov;
    fov.SetPerspectiveFov(Pi / 3, 0.5f, 0.9f, 2500.0f);
    // The second argument acts as height over width: 0.5 halves the x scale relative to y, for a
    // view twice as wide as it is high.
    EXPECT_NEAR(0.5f * fov.m[5], fov.m[0], 1e-6f);
    EXPECT_NEAR(0.0f, ProjectedDepth(fov, Vector3(0.0f, 0.0f, -0.9f)), 1e-5f);
    EXPECT_NEAR(1.0f, ProjectedDepth(fov, Vector3(0.0f, 0.0f, -2500.0f)), 1e-5f);
}

TEST(Matrix3DTest, OrthographicMapsTheTopEdgeUp)
{
    Matrix3D projection;
    projection.SetOrthographic(Rect(0.0f, 0.0f, 200.0f, 100.0f), 1.0f, 3.0f);
    // The rectangle's top edge is y = 0 and maps to +1, so y is flipped. Depth runs from -1 to 1
    // here, not from 0 to 1 as in the perspective projections.
    ExpectNearVector(Vector3(-1.0f, 1.0f, -1.0f), Vector3(0.0f, 0.0f, -1.0f) * projection);
    ExpectNearVector(Vector3(1.0f, -1.0f, 1.0f), Vector3(200.0f, 100.0f, -3.0f) * projection);
}

TEST(Matrix3DTest, LookAtPutsTheTargetAheadOfTheEye)
{
    Matrix3D view;
    view.SetLookAt(Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    // In view space the eye is the origin and looks down -z, so a target 10 away lands at z = -10.
    ExpectNearVector(Vector3(0.0f, 0.0f, -10.0f), Vector3(0.0f, 0.0f, 0.0f) * view);
    ExpectNearVector(Vector3(0.0f, 1.0f, -10.0f), Vector3(0.0f, 1.0f, 0.0f) * view);
    ExpectNearVector(Vector3(1.0f, 0.0f, -10.0f), Vector3(1.0f, 0.0f, 0.0f) * view);

    // An up vector that is not at right angles to the view is straightened.
    view.SetLookAt(Vector3(5.0f, 5.0f, 5.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    ExpectNearVector(Vector3(0.0f, 0.0f, -std::sqrt(75.0f)), Vector3(0.0f, 0.0f, 0.0f) * view, 1e-4f);
}

TEST(Matrix3DTest, IdentityIsBitwiseWhileEqualityIsTolerant)
{
    Matrix3D matrix;
    // Negative zero equals zero as a number but has a different sign bit, which is enough to fail
    // the bitwise check.
    matrix.m[12] = -0.0f;
    EXPECT_FALSE(matrix.IsIdentity());
    EXPECT_TRUE(matrix == Matrix3D::GetIdentity());
    EXPECT_TRUE(Matrix3D().IsIdentity());

    Matrix3D nudged;
    // Equality still accepts a difference of 0.00001 in an element and rejects 0.00002.
    nudged.m[14] = 0.00001f;
    EXPECT_EQ(Matrix3D(), nudged);
    nudged.m[14] = 0.00002f;
    EXPECT_NE(Matrix3D(), nudged);
    // The nudge is in the translation, which the rotation comparison ignores even with zero
    // tolerance.
    EXPECT_TRUE(nudged.IsRotationEqual(Matrix3D(), 0.0f));
}

TEST(Matrix3DTest, IsLessSkipsElementsWithinTheTolerance)
{
    Matrix3D a, b;
    // The first element differs by 0.000008, within the tolerance, and is passed over; 0.5 against
    // 1 then decides. Without the skip the first element would make b the greater.
    b.m[0] = 1.000008f;
    b.m[5] = 0.5f;
    EXPECT_TRUE(b.IsLess(a, GeometryTolerance));
    EXPECT_FALSE(a.IsLess(b, GeometryTolerance));
    EXPECT_FALSE(a.IsLess(Matrix3D(), GeometryTolerance));
}

TEST(Matrix3DTest, TranslationAccess)
{
    Matrix3D matrix;
    matrix.SetTranslation(Vector3(1.0f, 2.0f, 3.0f));
    matrix.Translate(Vector3(1.0f, 1.0f, 1.0f));
    // GetTranslation returns a reference into the matrix, so this writes element 14 directly.
    matrix.GetTranslation().z = 7.0f;
    EXPECT_EQ(Vector3(2.0f, 3.0f, 7.0f), matrix.GetTranslation());
    EXPECT_FLOAT_EQ(4.0f + 9.0f + 49.0f, TranslationDistanceSquared(matrix, Matrix3D()));
    const float* elements = matrix;
    EXPECT_EQ(7.0f, elements[14]);
}

TEST(Matrix3DTest, NormalizeAxes)
{
    Matrix3D matrix = EulerRotation(0.3f, 0.2f, 0.1f) * Scaling(3.0f);
    matrix.SetTranslation(Vector3(4.0f, 5.0f, 6.0f));
    ASSERT_TRUE(matrix.NormalizeAxes());
    Matrix3D expected = EulerRotation(0.3f, 0.2f, 0.1f);
    expected.SetTranslation(Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(expected, matrix);

    Matrix3D flat = Scaling(2.0f);
    // An axis of zero length cannot be normalised. The call must then change nothing, not even the
    // other two axes, which still have length 2.
    flat.m[4] = flat.m[5] = flat.m[6] = 0.0f;
    const Matrix3D before = flat;
    EXPECT_FALSE(flat.NormalizeAxes());
    EXPECT_TRUE(flat.IsEqual(before, 0.0f));
}

// Models are normalised on every load, so a second normalisation must change nothing, and
// an axis that is of unit length within float rounding must keep its bits.
TEST(Matrix3DTest, NormalizeAxesKeepsUnitAxesAndIsStable)
{
    Matrix3D turned;
    // The squares of these two values add up to 1 within float rounding, and the same holds for
    // the other pair. Dividing by a computed length could still alter the last bits.
    turned.m[0] = 0.96592581272125244140625f;
    turned.m[2] = -0.258819043636322021484375f;
    turned.m[8] = 0.258819043636322021484375f;
    turned.m[10] = 0.96592581272125244140625f;
    const Matrix3D unit = turned;
    ASSERT_TRUE(turned.NormalizeAxes());
    EXPECT_TRUE(turned.IsEqual(unit, 0.0f));

    for (float angle : {0.1f, 0.7f, 1.3f, 2.9f})
    {
        Matrix3D once = EulerRotation(angle, 2.0f * angle, 0.5f * angle) * Scaling(1.0f + angle);
        ASSERT_TRUE(once.NormalizeAxes());
        Matrix3D twice = once;
        ASSERT_TRUE(twice.NormalizeAxes());
        EXPECT_TRUE(twice.IsEqual(once, 0.0f)) << angle;
    }
}

TEST(Matrix3DTest, SolveLinearSystemExpressesOneTransformRelativeToAnother)
{
    Matrix3D a = Translation(1.0f, 0.0f, 0.0f);
    Matrix3D b = Translation(3.0f, 0.0f, 0.0f);
    // Solves a * x = b and leaves x in b: what must follow a move by 1 to make a move by 3 is a
    // move by 2.
    ASSERT_TRUE(SolveLinearSystem4x4(a, b));
    EXPECT_EQ(Translation(2.0f, 0.0f, 0.0f), b);

    Matrix3D group = EulerRotation(0.4f, -1.0f, 2.0f);
    group.SetTranslation(Vector3(5.0f, 6.0f, -7.0f));
    Matrix3D local = EulerRotation(1.0f, 0.5f, -0.3f);
    local.SetTranslation(Vector3(-1.0f, 2.0f, 3.0f));
    Matrix3D world = group * local;
    Matrix3D factors = group;
    // The world transform is group * local, so solving against the group gives back the local
    // transform in place of world.
    ASSERT_TRUE(SolveLinearSystem4x4(factors, world));
    EXPECT_TRUE(local.IsEqual(world, 1e-4f));

    Matrix3D singular = Scaling(1.0f);
    // With the z scale at zero the system has no unique solution, and the solver must report that.
    singular.m[10] = 0.0f;
    Matrix3D target;
    EXPECT_FALSE(SolveLinearSystem4x4(singular, target));
}
