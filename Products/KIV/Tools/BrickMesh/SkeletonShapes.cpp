#include "BrickMesh/SkeletonShapes.h"

#include <vector>

namespace VARO {

namespace {

Vector3 AtDepthOfBand(const Vector2& point, float z)
{
    return Vector3(point.x, point.y, z);
}

// Twice the signed area of the closed outline: positive when it runs counter-clockwise.
float OutlineTurnOfBand(const std::vector<Vector2>& outline)
{
    float area = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const Vector2& a = outline[i];
        const Vector2& b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

} // namespace

BrickMesh SkeletonShapes::MakeBand(const BasicArray<Vector2>& sideA, const BasicArray<Vector2>& sideB, float z0,
                                   float z1)
{
    BrickMesh mesh;
    const u32 count = sideA.GetSize();
    if (count < 2 || sideB.GetSize() != count || !(z1 > z0))
        return mesh;

    // The outline runs along A and back along B; running it counter-clockwise keeps every
    // face outward, so a band given the other way round swaps its sides.
    std::vector<Vector2> first(sideA.begin(), sideA.end());
    std::vector<Vector2> second(sideB.begin(), sideB.end());
    std::vector<Vector2> outline(first);
    outline.insert(outline.end(), second.rbegin(), second.rend());
    const float turn = OutlineTurnOfBand(outline);
    if (turn == 0.0f)
        return mesh;
    if (turn < 0.0f)
    {
        std::swap(first, second);
        outline.assign(first.begin(), first.end());
        outline.insert(outline.end(), second.rbegin(), second.rend());
    }

    for (u32 i = 0; i + 1 < count; ++i)
    {
        mesh.AddFlatQuad(AtDepthOfBand(first[i], z1), AtDepthOfBand(first[i + 1], z1),
                         AtDepthOfBand(second[i + 1], z1), AtDepthOfBand(second[i], z1));
        mesh.AddFlatQuad(AtDepthOfBand(second[i], z0), AtDepthOfBand(second[i + 1], z0),
                         AtDepthOfBand(first[i + 1], z0), AtDepthOfBand(first[i], z0));
    }
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const Vector2& from = outline[i];
        const Vector2& to = outline[(i + 1) % outline.size()];
        mesh.AddFlatQuad(AtDepthOfBand(from, z0), AtDepthOfBand(to, z0), AtDepthOfBand(to, z1),
                         AtDepthOfBand(from, z1));
    }
    mesh.ShareEqualVertices();
    return mesh;
}

} // namespace VARO
