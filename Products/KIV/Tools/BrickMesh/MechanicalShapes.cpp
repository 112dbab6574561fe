/*
 * Builds closed solids for mechanical parts: slabs extruded along x from a convex outline, with or
 * without a round hole, and half of a slotted dome. The slabs work sector by sector round a
 * centre, and both end faces and the walls use the same points, so neighbouring faces meet edge to
 * edge. For the pierced slab the angles come first, then one hole point and one outline point for
 * each angle, then four quads between each pair of neighbouring angles. Flat faces get an outward
 * hint in place of a fixed corner order, while the round dome surface relies on the order of its
 * grid.
 */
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
    // Each side is solved for centre + along * direction = p + onEdge * edge by cross products.
    // From (0, 0) along (1, 0), the side from (2, -1) to (2, 1) gives a denominator of 2, along =
    // 4 / 2 = 2 and onEdge = 1 / 2, so the ray leaves at (2, 0). The centre has to lie inside,
    // otherwise there may be no side ahead to stop the ray.
    float nearest = std::numeric_limits<float>::max();
    const u32 count = outline.GetSize();
    for (u32 i = 0; i < count; ++i)
    {
        const Vector2& p = outline[i];
        const Vector2& q = outline[(i + 1) % count];
        const Vector2 edge(q.x - p.x, q.y - p.y);
        const float denominator = direction.x * edge.y - direction.y * edge.x;
        // A side parallel to the ray has no single crossing; its neighbours supply the point.
        if (std::fabs(denominator) < 1e-9f)
            continue;
        const Vector2 toStart(p.x - centre.x, p.y - centre.y);
        const float along = (toStart.x * edge.y - toStart.y * edge.x) / denominator;
        const float onEdge = (toStart.x * direction.y - toStart.y * direction.x) / denominator;
        // The small margin at both ends keeps a ray aimed at a corner from slipping between the
        // two sides that meet there.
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
        // atan2 answers from minus half a turn to half a turn; negative angles move up by a full
        // turn so that they sort among the hole's steps.
        float angle = std::atan2(corner.y - centre.y, corner.x - centre.x);
        if (angle < 0.0f)
            angle += turn;
        angles.push_back(angle);
    }
    std::sort(angles.begin(), angles.end());
    // Angles closer than 1e-4 would make sliver quads, so they merge. With 16 segments, a square's
    // corners about its middle fall on the steps at 45, 135, 225 and 315 degrees, and 16 angles
    // remain instead of 20.
    std::vector<float> distinct;
    for (const float angle : angles)
        if (distinct.empty() || angle - distinct.back() > 1e-4f)
            distinct.push_back(angle);
    // The same test across the seam: an angle just short of a full turn repeats the first one near
    // zero.
    if (distinct.size() > 1 && turn - distinct.back() + distinct.front() < 1e-4f)
        distinct.pop_back();
    return distinct;
}

// The outline's x and y are the model's y and z, so a slab is always extruded along the model's x.
Vector3 OnSlab(float x, const Vector2& p)
{
    return Vector3(x, p.x, p.y);
}

} // namespace

BrickMesh MechanicalShapes::MakePiercedSlab(float x0, float x1, const BasicArray<Vector2>& outline,
                                            const Vector2& centre, float radius, u32 segments)
{
    BrickMesh mesh;
    // Fewer than three steps could not enclose a hole, so three is the least used.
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
        // The last sector closes on the first angle. Its four quads are the two end faces, the
        // outer wall and the hole's wall.
        const size_t j = (i + 1) % count;
        mesh.AddOrientedQuad(OnSlab(x1, inner[i]), OnSlab(x1, outer[i]), OnSlab(x1, outer[j]),
                             OnSlab(x1, inner[j]), front);
        mesh.AddOrientedQuad(OnSlab(x0, inner[i]), OnSlab(x0, outer[i]), OnSlab(x0, outer[j]),
                             OnSlab(x0, inner[j]), Vector3() - front);
        // Points from the centre to the middle of this stretch of wall. With a convex outline and
        // the centre inside, that agrees with the wall's outward side.
        const Vector2 middle((outer[i].x + outer[j].x) * 0.5f - centre.x,
                             (outer[i].y + outer[j].y) * 0.5f - centre.y);
        mesh.AddOrientedQuad(OnSlab(x0, outer[i]), OnSlab(x0, outer[j]), OnSlab(x1, outer[j]),
                             OnSlab(x1, outer[i]), Vector3(0.0f, middle.x, middle.y));
        // The hole's wall belongs to the solid round it, so its front looks towards the hole's
        // axis.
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
    // The mean of the corners lies inside a convex outline, which both the fans and the hints for
    // the walls depend on. An outline with a dent could put it outside.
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

BrickMesh MechanicalShapes::MakeDomeHalf(const Vector3& center, float radius, float slotHalfWidth,
                                         float floorY, u32 steps)
{
    BrickMesh mesh;
    // The floor cuts the ball in a circle: with radius 1 and a floor 0.6 above the centre, its
    // radius is the root of 1 - 0.36, or 0.8. Nothing is left once the slot's half width reaches
    // that. At least two steps are needed because the first floor strip runs from column 0 to
    // column 1.
    const float rise = floorY - center.y;
    const float footRadius2 = radius * radius - rise * rise;
    if (rise < 0.0f || steps < 2 || footRadius2 <= slotHalfWidth * slotHalfWidth)
        return mesh;
    const float footRadius = std::sqrt(footRadius2);
    // Columns across the slot's direction, closer together towards the rim where the dome
    // falls steeply; the last column is the one point where the rim meets the floor.
    const u32 columns = steps;
    const u32 rows = 2 * steps;
    const auto columnX = [&](u32 i) {
        // A quarter sine wave spreads the columns: with 8 of them the first step covers 0.195 of
        // the width and the last, up to the tip, only 0.019.
        const float share = std::sin(0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / columns);
        return slotHalfWidth + (footRadius - slotHalfWidth) * share;
    };
    const auto domePoint = [&](float x, float z) {
        // At the ends of a column the root gives back the floor's height above the centre; the
        // clamp catches a rounding error that would make it negative.
        const float height2 = std::max(0.0f, radius * radius - x * x - z * z);
        return Vector3(center.x + x, center.y + std::sqrt(height2), center.z + z);
    };
    const auto rimHalfWidth = [&](float x) { return std::sqrt(std::max(0.0f, footRadius2 - x * x)); };
    const auto outward = [&](const Vector3& point) {
        Vector3 normal = point - center;
        return normal.Normalize();
    };

    // The dome's surface, shaded round.
    std::vector<std::vector<u32>> grid(columns);
    for (u32 i = 0; i < columns; ++i)
    {
        const float x = columnX(i);
        const float half = rimHalfWidth(x);
        for (u32 j = 0; j <= rows; ++j)
        {
            const float z = -half + 2.0f * half * static_cast<float>(j) / rows;
            const Vector3 point = domePoint(x, z);
            grid[i].push_back(mesh.AddVertex(point, outward(point)));
        }
    }
    const Vector3 tipPoint(center.x + footRadius, floorY, center.z);
    const u32 tip = mesh.AddVertex(tipPoint, outward(tipPoint));
    // Rows run towards +z and columns towards +x, so this corner order faces up and away from the
    // ball's centre. Swapping the loops' directions would turn the dome inside out.
    for (u32 i = 0; i + 1 < columns; ++i)
        for (u32 j = 0; j < rows; ++j)
            mesh.AddQuad(grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j]);
    for (u32 j = 0; j < rows; ++j)
        mesh.AddTriangle(grid[columns - 1][j], grid[columns - 1][j + 1], tip);

    // The flat floor under it and the flat face along the slot.
    const Vector3 down(0.0f, -1.0f, 0.0f);
    const auto floorPoint = [&](u32 i, float side) {
        const float x = columnX(i);
        return Vector3(center.x + x, floorY, center.z + side * rimHalfWidth(x));
    };
    // The first strip meets the slot's face at the foot of its fan as well as at its ends.
    const Vector3 slotFoot(center.x + slotHalfWidth, floorY, center.z);
    // The slot's face is a fan with a corner at slotFoot, which splits its bottom edge in two. The
    // floor splits there as well, or the edges would not match.
    mesh.AddOrientedTriangle(floorPoint(0, -1.0f), slotFoot, floorPoint(1, -1.0f), down);
    mesh.AddOrientedTriangle(slotFoot, floorPoint(0, 1.0f), floorPoint(1, 1.0f), down);
    mesh.AddOrientedTriangle(slotFoot, floorPoint(1, 1.0f), floorPoint(1, -1.0f), down);
    for (u32 i = 1; i + 1 < columns; ++i)
        mesh.AddOrientedQuad(floorPoint(i, -1.0f), floorPoint(i, 1.0f), floorPoint(i + 1, 1.0f),
                             floorPoint(i + 1, -1.0f), down);
    mesh.AddOrientedTriangle(floorPoint(columns - 1, -1.0f), floorPoint(columns - 1, 1.0f), tipPoint, down);
    const Vector3 intoSlot(-1.0f, 0.0f, 0.0f);
    const BasicArray<BrickMeshVertex>& vertices = mesh.GetVertices();
    std::vector<Vector3> slotEdge;
    // The positions are copied out first because the loop below adds vertices to the very array
    // they are read from. Using the dome's own points makes the slot face meet its edge exactly.
    for (u32 j = 0; j <= rows; ++j)
        slotEdge.push_back(vertices[grid[0][j]].position);
    for (u32 j = 0; j < rows; ++j)
        mesh.AddOrientedTriangle(slotFoot, slotEdge[j], slotEdge[j + 1], intoSlot);
    // Merges the repeated corners within the flat faces. The edges between dome, floor and slot
    // stay hard, since the normals differ there.
    mesh.ShareEqualVertices();
    return mesh;
}

} // namespace VARO
