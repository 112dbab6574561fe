#include "BrickMesh/SkeletonShapes.h"

#include "BrickMesh/MeshShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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

// Where the ray from center at angle (from +x towards +z) leaves the rectangle from minX to
// maxX that is open towards low z and closed at maxZ.
Vector2 OnRimOfSlot(const Vector2& center, float angle, float minX, float maxX, float maxZ)
{
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    float reach = 1e9f;
    if (cosine > 1e-6f)
        reach = std::min(reach, (maxX - center.x) / cosine);
    if (cosine < -1e-6f)
        reach = std::min(reach, (minX - center.x) / cosine);
    if (sine > 1e-6f)
        reach = std::min(reach, (maxZ - center.y) / sine);
    return Vector2(center.x + reach * cosine, center.y + reach * sine);
}

// Angles round the slot's end from +x to -x, through the rim's corners so that the wall
// between the slot and the rim keeps its corners square.
std::vector<float> AnglesRoundSlot(const Vector2& center, float minX, float maxX, float maxZ)
{
    constexpr u32 Steps = 12;
    std::vector<float> angles;
    for (u32 k = 0; k <= Steps; ++k)
        angles.push_back(std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(Steps));
    angles.push_back(std::atan2(maxZ - center.y, maxX - center.x));
    angles.push_back(std::atan2(maxZ - center.y, minX - center.x));
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end(), [](float a, float b) { return b - a < 1e-3f; }),
                 angles.end());
    return angles;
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

BrickMesh SkeletonShapes::MakeUpwardClip(const Vector3& center, float halfLength, float innerRadius,
                                         float outerRadius, float prongHeight)
{
    const Vector3 alongX(1.0f, 0.0f, 0.0f);
    const float quarter = 0.5f * std::numbers::pi_v<float>;
    // Along x the sector's angles run from straight down towards +z.
    BrickMesh mesh = MeshShapes::MakeTubeSector(center - alongX * halfLength, alongX, outerRadius, innerRadius,
                                                2.0f * halfLength, -quarter, quarter);
    for (const float side : {-1.0f, 1.0f})
    {
        const float near = side * innerRadius;
        const float far = side * outerRadius;
        mesh.Append(MeshShapes::MakeBox(
            Vector3(center.x - halfLength, center.y - MeshShapes::PieceOverlap, center.z + std::min(near, far)),
            Vector3(center.x + halfLength, center.y + prongHeight, center.z + std::max(near, far))));
    }
    return mesh;
}

BrickMesh SkeletonShapes::MakeFork(const Vector3& center, float radius, float gap, float halfWidth, float floorTop)
{
    const float halfGap = 0.5f * gap;
    const float bottom = center.y - radius;
    const BasicArray<Vector2> outer{Vector2(center.x - halfWidth, center.y), Vector2(center.x - halfWidth, bottom),
                                    Vector2(center.x + halfWidth, bottom), Vector2(center.x + halfWidth, center.y)};
    const BasicArray<Vector2> inner{Vector2(center.x - halfGap, center.y), Vector2(center.x - halfGap, floorTop),
                                    Vector2(center.x + halfGap, floorTop), Vector2(center.x + halfGap, center.y)};
    // A hair narrower than the cheeks, so that no edge of the band runs along a cheek's.
    const float halfDepth = radius - MeshShapes::PieceOverlap;
    BrickMesh mesh = MakeBand(outer, inner, center.z - halfDepth, center.z + halfDepth);
    for (const float side : {-1.0f, 1.0f})
        mesh.Append(MeshShapes::MakeCylinder(center + Vector3(side * halfGap, 0.0f, 0.0f), Vector3(side, 0.0f, 0.0f),
                                             radius, halfWidth - halfGap));
    return mesh;
}

BrickMesh SkeletonShapes::MakeBlockWithSlotBelow(const Vector3& min, const Vector3& max, float slotCenterX,
                                                 float slotCenterZ, float radius, float slotHeight)
{
    BrickMesh mesh = MeshShapes::MakeBox(Vector3(min.x, min.y + slotHeight, min.z), max);
    // The walls round the slot as a band drawn in x and z, stood up along y: the band's
    // (x, y, depth) become (x, depth, -y), a turn that keeps its faces outward.
    const Vector2 center(slotCenterX, slotCenterZ);
    const auto inBand = [](const Vector2& point) { return Vector2(point.x, -point.y); };
    BasicArray<Vector2> slot;
    BasicArray<Vector2> rim;
    slot.Append(inBand(Vector2(slotCenterX + radius, min.z)));
    rim.Append(inBand(Vector2(max.x, min.z)));
    for (const float angle : AnglesRoundSlot(center, min.x, max.x, max.z))
    {
        slot.Append(inBand(center + Vector2(std::cos(angle), std::sin(angle)) * radius));
        rim.Append(inBand(OnRimOfSlot(center, angle, min.x, max.x, max.z)));
    }
    slot.Append(inBand(Vector2(slotCenterX - radius, min.z)));
    rim.Append(inBand(Vector2(min.x, min.z)));
    const BrickMesh walls = MakeBand(slot, rim, min.y, min.y + slotHeight + MeshShapes::PieceOverlap);
    Matrix3D standUp;
    standUp.SetIdentity();
    standUp.m[4 * 1 + 1] = 0.0f;
    standUp.m[4 * 1 + 2] = -1.0f;
    standUp.m[4 * 2 + 1] = 1.0f;
    standUp.m[4 * 2 + 2] = 0.0f;
    mesh.Append(walls, standUp);
    return mesh;
}

} // namespace VARO
