/*
 * Checks the geometry that CoarseBrickBoxes::WriteBox writes for one box under three placements.
 * For each placement the test fills positions, normals and indices, checks the triangles for
 * winding and for facing away from the box's centre, then compares the written points with corners
 * it works out itself. Centre and corners go through the same placement matrix as the box, so both
 * sides are compared in placed space.
 */
#include "KIVLib/BuildingView/CoarseBrickBoxes.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <tuple>

namespace VARO {
namespace {

Vector3 CrossOf(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float DotOf(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The renderer culls the faces it sees wound clockwise: a box wound the other way round
// would show its far side through its near one, or nothing where it is seen whole.
TEST(CoarseBrickBoxesTest, EveryTriangleFacesOutOfThePlacedBoxAlongItsNormals)
{
    CoarseBrickBoxes::Box box;
    box.bounds = BoundingBox(-0.8f, 0.0f, -1.6f, 0.8f, 1.13f, 1.6f);
    struct Case
    {
        const char* name;
        Vector3 axis;
        float angle;
        Vector3 offset;
    };
    const Case cases[] = {
        {"unturned", Vector3(0.0f, 1.0f, 0.0f), 0.0f, Vector3()},
        {"turned about y and moved", Vector3(0.0f, 1.0f, 0.0f), 1.2f, Vector3(5.0f, 0.96f, -3.2f)},
        {"on its side", Vector3(1.0f, 0.0f, 0.0f), 1.5707964f, Vector3(0.0f, 2.0f, 0.0f)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        box.placement = Matrix3D();
        box.placement.SetRotation(test.axis, test.angle);
        box.placement.SetTranslation(test.offset);
        std::array<float, CoarseBrickBoxes::kVerticesPerBox * 3> positions{};
        std::array<float, CoarseBrickBoxes::kVerticesPerBox * 3> normals{};
        std::array<u32, CoarseBrickBoxes::kIndicesPerBox> indices{};
        // A first vertex other than zero shows whether the indices are offset by it; the test
        // takes it off again before reading the arrays.
        constexpr u32 kFirst = 48;
        CoarseBrickBoxes::WriteBox(box, kFirst, positions.data(), normals.data(), indices.data());

        const Vector3 centre = box.bounds.GetCenter() * box.placement;
        const auto vertex = [&](const std::array<float, CoarseBrickBoxes::kVerticesPerBox * 3>& values,
                                u32 index) {
            return Vector3(values[index * 3], values[index * 3 + 1], values[index * 3 + 2]);
        };
        for (u32 t = 0; t < CoarseBrickBoxes::kIndicesPerBox; t += 3)
        {
            // The subtraction is unsigned, so one comparison covers both ends: an index of 47
            // would wrap to 4294967295 and fail too.
            for (u32 k = 0; k < 3; ++k)
                ASSERT_LT(indices[t + k] - kFirst, CoarseBrickBoxes::kVerticesPerBox);
            const Vector3 a = vertex(positions, indices[t] - kFirst);
            const Vector3 b = vertex(positions, indices[t + 1] - kFirst);
            const Vector3 c = vertex(positions, indices[t + 2] - kFirst);
            const Vector3 normal = vertex(normals, indices[t] - kFirst);
            // Only the sign of this product against the normal matters, so it is not brought to
            // unit length.
            const Vector3 wound = CrossOf(b - a, c - a);
            EXPECT_NEAR(normal.GetLength(), 1.0f, 1e-4f) << "triangle " << t / 3;
            EXPECT_GT(DotOf(wound, normal), 0.0f) << "triangle " << t / 3;
            // From the centre of a box, a point on a face lies on the outward side of that face:
            // for the top one the product is half the height, 0.565.
            EXPECT_GT(DotOf((a + b + c) * (1.0f / 3.0f) - centre, normal), 0.0f) << "triangle " << t / 3;
        }
        // The eight corners of the placed box, and no other point.
        std::set<std::tuple<long, long, long>> written;
        for (u32 v = 0; v < CoarseBrickBoxes::kVerticesPerBox; ++v)
        {
            const Vector3 p = vertex(positions, v);
            // Rounding to thousandths lets points reached by different arithmetic compare equal,
            // and the set folds vertices that share a corner.
            written.emplace(std::lround(p.x * 1000.0f), std::lround(p.y * 1000.0f),
                            std::lround(p.z * 1000.0f));
        }
        std::set<std::tuple<long, long, long>> corners;
        // The three low bits pick max or min per axis: corner 5 is max.x, min.y, max.z.
        for (u32 corner = 0; corner < 8; ++corner)
        {
            const Vector3 local((corner & 1) ? box.bounds.max.x : box.bounds.min.x,
                                (corner & 2) ? box.bounds.max.y : box.bounds.min.y,
                                (corner & 4) ? box.bounds.max.z : box.bounds.min.z);
            const Vector3 p = local * box.placement;
            corners.emplace(std::lround(p.x * 1000.0f), std::lround(p.y * 1000.0f),
                            std::lround(p.z * 1000.0f));
        }
        EXPECT_EQ(written, corners);
    }
}

} // namespace
} // namespace VARO
