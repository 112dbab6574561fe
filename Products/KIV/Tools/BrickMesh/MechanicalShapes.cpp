#include "BrickMesh/MechanicalShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace VARO {

namespace {

// Where the ray from centre along direction leaves the convex outline.
Vector2 LeaveSlabOutline(const BasicArray<Vector2>& outline, const Vector2& centre, const Vector2& direction)
{
    float nearest = std::numeric_limits<float>::max();
    const u32 count = outline.GetSize();
    for (u32 i = 0; i < count; ++i)
    {
        const Vector2& p = outline[i];
        const Vector2& q = outline[(i + 1) % count];
        const Vector2 edge(q.x - p.x, q.y - p.y);
        const float denominator = direction.x * edge.y - direction.y * edge.x;
        if (std::fabs(denominator) < 1e-9f)
            continue;
        const Vector2 toStart(p.x - centre.x, p.y - centre.y);
        const float along = (toStart.x * edge.y - toStart.y * edge.x) / denominator;
        const float onEdge = (toStart.x * direction.y - toStart.y * direction.x) / denominator;
        if (along > 0.0f && onEdge >= -1e-5f && onEdge <= 1.0f + 1e-5f)
            nearest = std::min(nearest, along);
    }
    return Vector2(centre.x + direction.x * nearest, centre.y + direction.y * nearest);
}

// The hole's steps round the centre and the outline's corners, so that every side of the
// outline is met in whole pieces.
std::vector<float> SlabRingAngles(const BasicArray<Vector2>& outline, const Vector2& centre, u32 segments)
{
    const float turn = 2.0f * std::numbers::pi_v<float>;
    std::vector<float> angles;
    for (u32 k = 0; k < segments; ++k)
        angles.push_back(turn * static_cast<float>(k) / static_cast<float>(segments));
    for (const Vector2& corner : outline)
    {
        float angle = std::atan2(corner.y - centre.y, corner.x - centre.x);
        if (angle < 0.0f)
            angle += turn;
        angles.push_back(angle);
    }
    std::sort(angles.begin(), angles.end());
    std::vector<float> distinct;
    for (const float angle : angles)
        if (distinct.empty() || angle - distinct.back() > 1e-4f)
            distinct.push_back(angle);
    if (distinct.size() > 1 && turn - distinct.back() + distinct.front() < 1e-4f)
        distinct.pop_back();
    return distinct;
}

Vector3 OnSlab(float x, const Vector2& p)
{
    return Vector3(x, p.x, p.y);
}

} // namespace

BrickMesh MechanicalShapes::MakePiercedSlab(float x0, float x1, const BasicArray<Vector2>& outline,
                                            const Vector2& centre, float radius, u32 segments)
{
    BrickMesh mesh;
    const std::vector<float> angles = SlabRingAngles(outline, centre, std::max(segments, 3u));
    std::vector<Vector2> inner;
    std::vector<Vector2> outer;
    for (const float angle : angles)
    {
        const Vector2 direction(std::cos(angle), std::sin(angle));
        inner.emplace_back(centre.x + radius * direction.x, centre.y + radius * direction.y);
        outer.push_back(LeaveSlabOutline(outline, centre, direction));
    }
    const Vector3 front(1.0f, 0.0f, 0.0f);
    const size_t count = angles.size();
    for (size_t i = 0; i < count; ++i)
    {
        const size_t j = (i + 1) % count;
        mesh.AddOrientedQuad(OnSlab(x1, inner[i]), OnSlab(x1, outer[i]), OnSlab(x1, outer[j]),
                             OnSlab(x1, inner[j]), front);
        mesh.AddOrientedQuad(OnSlab(x0, inner[i]), OnSlab(x0, outer[i]), OnSlab(x0, outer[j]),
                             OnSlab(x0, inner[j]), Vector3() - front);
        const Vector2 middle((outer[i].x + outer[j].x) * 0.5f - centre.x,
                             (outer[i].y + outer[j].y) * 0.5f - centre.y);
        mesh.AddOrientedQuad(OnSlab(x0, outer[i]), OnSlab(x0, outer[j]), OnSlab(x1, outer[j]),
                             OnSlab(x1, outer[i]), Vector3(0.0f, middle.x, middle.y));
        const Vector2 inward(centre.x - (inner[i].x + inner[j].x) * 0.5f,
                             centre.y - (inner[i].y + inner[j].y) * 0.5f);
        mesh.AddOrientedQuad(OnSlab(x0, inner[i]), OnSlab(x0, inner[j]), OnSlab(x1, inner[j]),
                             OnSlab(x1, inner[i]), Vector3(0.0f, inward.x, inward.y));
    }
    return mesh;
}

BrickMesh MechanicalShapes::MakeSlab(float x0, float x1, const BasicArray<Vector2>& outline)
{
    BrickMesh mesh;
    const u32 count = outline.GetSize();
    if (count < 3)
        return mesh;
    Vector2 centre;
    for (const Vector2& corner : outline)
    {
        centre.x += corner.x / static_cast<float>(count);
        centre.y += corner.y / static_cast<float>(count);
    }
    for (u32 i = 0; i < count; ++i)
    {
        const Vector2& p = outline[i];
        const Vector2& q = outline[(i + 1) % count];
        // Each face a fan from the middle.
        mesh.AddOrientedTriangle(OnSlab(x1, centre), OnSlab(x1, p), OnSlab(x1, q), Vector3(1.0f, 0.0f, 0.0f));
        mesh.AddOrientedTriangle(OnSlab(x0, centre), OnSlab(x0, p), OnSlab(x0, q),
                                 Vector3(-1.0f, 0.0f, 0.0f));
        const Vector2 middle((p.x + q.x) * 0.5f - centre.x, (p.y + q.y) * 0.5f - centre.y);
        mesh.AddOrientedQuad(OnSlab(x0, p), OnSlab(x0, q), OnSlab(x1, q), OnSlab(x1, p),
                             Vector3(0.0f, middle.x, middle.y));
    }
    return mesh;
}

} // namespace VARO
