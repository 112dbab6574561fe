/*
 * Builds two closed solids straight from their corner points: a band swept along an axis and a box
 * hollowed from below. The band joins its two sides into one loop, settles the direction of that
 * loop by its signed area, and from then on relies on the order of points for every winding and
 * normal. The box takes the other way: each quad is given a rough outward direction and turned
 * round when its corners disagree. Input that does not fit gives an empty mesh for the band and a
 * plain box for the hollow one.
 */
#include "BrickMesh/FigureShapes.h"

#include "BrickMesh/MeshShapes.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace VARO {

namespace {

// A flat quad facing outward: its corners turned round when their winding faces the other way.
void AddQuadFacing(BrickMesh& mesh, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                   const Vector3& outward)
{
    // Three corners settle the side, so the quad has to be flat. Listing the corners backwards
    // flips the normal and keeps the same four edges.
    const Vector3 normal = (b - a).Cross(c - a);
    if (normal.Dot(outward) >= 0.0f)
        mesh.AddFlatQuad(a, b, c, d);
    else
        mesh.AddFlatQuad(d, c, b, a);
}

// Twice the signed area of the closed section outline, counter-clockwise positive.
float SweptOutlineArea(const std::vector<SweptPoint>& outline)
{
    // The shoelace sum: each edge adds the cross product of its ends. The unit square (0,0),
    // (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, and the same corners backwards give -2.
    float twice = 0.0f;
    for (size_t k = 0; k < outline.size(); ++k)
    {
        const Vector2& a = outline[k].section;
        const Vector2& b = outline[(k + 1) % outline.size()].section;
        twice += a.x * b.y - b.x * a.y;
    }
    return twice;
}

// The outward normal in the section of a counter-clockwise outline's edge from a to b.
Vector2 SweptEdgeNormal(const Vector2& a, const Vector2& b)
{
    // The edge turned a quarter clockwise: the bottom edge of a counter-clockwise outline runs
    // along (1, 0) and gets (0, -1). Where a band's two sides meet in one point the edge has no
    // length; its zero normal then never counts as a round neighbour.
    const Vector2 along = b - a;
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    return length > 0.0f ? Vector2(along.y / length, -along.x / length) : Vector2();
}

} // namespace

BrickMesh FigureShapes::MakeSweptBand(const Vector3& origin, const Vector3& axis, const Vector3& across,
                                      const BasicArray<SweptPoint>& inner,
                                      const BasicArray<SweptPoint>& outer)
{
    const u32 count = inner.GetSize();
    if (count < 2 || outer.GetSize() != count)
        return BrickMesh();
    // Counter-clockwise seen from the end the axis points to: inner forwards, outer back.
    std::vector<SweptPoint> sideA(inner.begin(), inner.end());
    std::vector<SweptPoint> sideB(outer.begin(), outer.end());
    std::vector<SweptPoint> outline(sideA);
    outline.insert(outline.end(), sideB.rbegin(), sideB.rend());
    const float area = SweptOutlineArea(outline);
    // Written as a negated comparison so that an area that is not a number is turned away together
    // with a zero one.
    if (!(std::fabs(area) > 0.0f))
        return BrickMesh();
    if (area < 0.0f)
    {
        // Exchanging the sides walks the same loop backwards, which makes its area positive. The
        // sides themselves are swapped, not just the outline, because the end faces below take
        // their winding from sideA and sideB.
        std::swap(sideA, sideB);
        outline.assign(sideA.begin(), sideA.end());
        outline.insert(outline.end(), sideB.rbegin(), sideB.rend());
    }
    // Across, back and axis form a right-handed frame, so a loop that is counter-clockwise in the
    // section stays so when seen from the axis's far end.
    const Vector3 back = axis.Cross(across);
    const auto at = [&](const Vector2& section, float along) {
        return origin + across * section.x + back * section.y + axis * along;
    };
    const auto inSpace = [&](const Vector2& normal) { return across * normal.x + back * normal.y; };
    // Neighbouring sides that turn by less than this share their normal: a round face.
    const float roundTurn = std::cos(40.0f * std::numbers::pi_v<float> / 180.0f);
    BrickMesh mesh;
    const size_t corners = outline.size();
    for (size_t k = 0; k < corners; ++k)
    {
        const SweptPoint& p = outline[k];
        const SweptPoint& q = outline[(k + 1) % corners];
        // Adding corners - 1 instead of subtracting 1 keeps the unsigned index from wrapping below
        // zero at the first corner.
        const Vector2 previous = SweptEdgeNormal(outline[(k + corners - 1) % corners].section, p.section);
        const Vector2 own = SweptEdgeNormal(p.section, q.section);
        const Vector2 next = SweptEdgeNormal(q.section, outline[(k + 2) % corners].section);
        // The sum of two unit normals points halfway between them. A turn of 30 degrees has cosine
        // 0.87, above the limit of 0.77, so both sides use the same normal 15 degrees off their
        // own; a square corner has cosine 0 and stays hard.
        const auto shared = [&](const Vector2& other) {
            const float turn = own.x * other.x + own.y * other.y;
            Vector3 normal = inSpace(turn > roundTurn ? own + other : own);
            return normal.Normalize();
        };
        const Vector3 atP = shared(previous);
        const Vector3 atQ = shared(next);
        const u32 pStart = mesh.AddVertex(at(p.section, p.start), atP);
        const u32 qStart = mesh.AddVertex(at(q.section, q.start), atQ);
        const u32 qEnd = mesh.AddVertex(at(q.section, q.end), atQ);
        const u32 pEnd = mesh.AddVertex(at(p.section, p.end), atP);
        mesh.AddQuad(pStart, qStart, qEnd, pEnd);
    }
    // The ends, a strip of two triangles between each pair of neighbouring points.
    for (u32 k = 0; k + 1 < count; ++k)
    {
        // Both sides run from one tip to the other, so a-b-c-d is counter-clockwise at the far
        // end, and the near end lists the points backwards to look the other way. The two tip
        // edges need no strip: the loop above has already walled them.
        const SweptPoint& a = sideA[k];
        const SweptPoint& b = sideA[k + 1];
        const SweptPoint& c = sideB[k + 1];
        const SweptPoint& d = sideB[k];
        mesh.AddFlatTriangle(at(a.section, a.end), at(b.section, b.end), at(c.section, c.end));
        mesh.AddFlatTriangle(at(a.section, a.end), at(c.section, c.end), at(d.section, d.end));
        mesh.AddFlatTriangle(at(d.section, d.start), at(c.section, c.start), at(b.section, b.start));
        mesh.AddFlatTriangle(at(d.section, d.start), at(b.section, b.start), at(a.section, a.start));
    }
    return mesh;
}

BrickMesh FigureShapes::MakeBoxWithCavity(const Vector3& min, const Vector3& max, const Vector3& cavityMin,
                                          const Vector3& cavityMax)
{
    // The strict comparisons leave some thickness in every wall and in the top. cavityMin.y is not
    // read, since the hollow is open at min.y.
    const bool fits = cavityMin.x > min.x && cavityMax.x < max.x && cavityMin.z > min.z && cavityMax.z < max.z &&
                      cavityMax.x > cavityMin.x && cavityMax.z > cavityMin.z && cavityMax.y > min.y &&
                      cavityMax.y < max.y;
    if (!fits)
        return MeshShapes::MakeBox(min, max);
    const float bottom = min.y;
    const float top = max.y;
    const float ceiling = cavityMax.y;
    // The outer corners and the cavity's, round the bottom counter-clockwise seen from above.
    const Vector3 outer[4] = {Vector3(min.x, bottom, min.z), Vector3(min.x, bottom, max.z), Vector3(max.x, bottom, max.z),
                              Vector3(max.x, bottom, min.z)};
    const Vector3 inner[4] = {Vector3(cavityMin.x, bottom, cavityMin.z), Vector3(cavityMin.x, bottom, cavityMax.z),
                              Vector3(cavityMax.x, bottom, cavityMax.z), Vector3(cavityMax.x, bottom, cavityMin.z)};
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const Vector3 toTop(0.0f, top - bottom, 0.0f);
    const Vector3 toCeiling(0.0f, ceiling - bottom, 0.0f);
    const Vector3 outerMiddle((min.x + max.x) * 0.5f, bottom, (min.z + max.z) * 0.5f);
    const Vector3 innerMiddle((cavityMin.x + cavityMax.x) * 0.5f, bottom, (cavityMin.z + cavityMax.z) * 0.5f);
    BrickMesh mesh;
    AddQuadFacing(mesh, outer[0] + toTop, outer[1] + toTop, outer[2] + toTop, outer[3] + toTop, up);
    AddQuadFacing(mesh, inner[0] + toCeiling, inner[1] + toCeiling, inner[2] + toCeiling, inner[3] + toCeiling, -up);
    for (u32 k = 0; k < 4; ++k)
    {
        const u32 next = (k + 1) % 4;
        // From the middle of the bottom to the middle of this edge: for a box from 0 to 2 in x and
        // z the first edge gives (0, 0, 1) - (1, 0, 1) = (-1, 0, 0). The cavity's walls look into
        // the hollow, so their hint runs from the edge to the middle.
        const Vector3 away = (outer[k] + outer[next]) * 0.5f - outerMiddle;
        const Vector3 inward = innerMiddle - (inner[k] + inner[next]) * 0.5f;
        AddQuadFacing(mesh, outer[k], outer[next], outer[next] + toTop, outer[k] + toTop, away);
        AddQuadFacing(mesh, inner[k], inner[next], inner[next] + toCeiling, inner[k] + toCeiling, inward);
        // The ring round the opening, one trapezoid a side, so that every edge meets one edge.
        AddQuadFacing(mesh, outer[k], outer[next], inner[next], inner[k], -up);
    }
    return mesh;
}

} // namespace VARO
