/*
 * Builds closed triangle meshes for simple solids such as boxes, slopes, cylinders, threads,
 * wheels, pierced blocks and clipped boxes. The public functions at the bottom limit their inputs,
 * fall back to a plainer shape or an empty mesh where the request makes no sense, and hand the
 * rest to one of a few builders above them: column solids between two height profiles, surfaces of
 * revolution, a section with holes, or a box cut by planes. Shapes with an axis are modelled about
 * +y at the origin and then turned and moved into place by one Append. Neighbouring faces work out
 * their common corners from the same breakpoints, angles or crossing points, so that edges meet
 * without gaps, and that agreement is what a change must keep. Nothing is stored between calls.
 */
#include "BrickMesh/MeshShapes.h"

#include "Base/Geometry/Vector2.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace VARO {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float SquareRootOfTwo = std::numbers::sqrt2_v<float>;

// Lifts counts too small to enclose anything: AtLeast(1, 3) gives 3, AtLeast(16, 3) stays 16. It
// also keeps 0 out of the later divisions and modulos by the count.
u32 AtLeast(u32 segments, u32 minimum)
{
    return std::max(segments, minimum);
}

// The rotation fills the matrix first and the translation is set into it afterwards, so model +y
// ends up along axis and the model's origin lands on origin.
Matrix3D PlaceAlongAxis(const Vector3& origin, const Vector3& axis)
{
    Matrix3D placement = MeshShapes::GetAxisRotation(axis);
    placement.SetTranslation(origin);
    return placement;
}

// One band of a surface of revolution about +y: from (r0, y0) to (r1, y1) in the
// radius-height plane, with the normals (in that plane) at both ends.
struct LatheSegment
{
    // Radii are distances from the axis. A radius of exactly 0 marks a pole, which LatheBuilder
    // closes with triangles instead of quads.
    float r0, y0, r1, y1;
    // Each end has its own normal. Equal ones make a flat band or cone; different ones shade the
    // band round, and a neighbour that carries the same normal at the common end shares its ring.
    float nr0, ny0, nr1, ny1;
};

// A straight band; its normal is the profile direction turned clockwise, so a profile
// that runs counter-clockwise around the solid's section faces outward.
LatheSegment MakeHardSegment(float r0, float y0, float r1, float y1)
{
    const float dr = r1 - r0;
    const float dy = y1 - y0;
    const float length = std::sqrt(dr * dr + dy * dy);
    // For a band going up, (1, 0) to (1, 2), dr is 0 and dy is 2, so the normal is (1, 0), away
    // from the axis; going down, it points at the axis. A band without length gets a zero normal
    // rather than a division by zero.
    const float nr = length > 0.0f ? dy / length : 0.0f;
    const float ny = length > 0.0f ? -dr / length : 0.0f;
    return LatheSegment{r0, y0, r1, y1, nr, ny, nr, ny};
}

// Sweeps bands of a profile round +y into a mesh. Each band is a strip between two rings of the
// same number of points, where index i means the same angle in both, so that strips can be joined
// index by index.
class LatheBuilder
{
public:
    LatheBuilder(BrickMesh& target, u32 sideCount) : mesh(target), sides(sideCount) {}

    // Walks the bands in order and keeps the last ring, so a band that carries on smoothly from
    // the one before reuses its vertices. The bands need not form one unbroken line: a jump in
    // position simply starts a fresh ring.
    void Add(const std::vector<LatheSegment>& segments)
    {
        std::vector<u32> previousRing;
        LatheSegment previous{};
        bool hasPrevious = false;
        for (const LatheSegment& segment : segments)
        {
            // A band without length would only add triangles of no area. It also leaves previous
            // untouched, so the bands on either side of it can still be joined.
            if (segment.r0 == segment.r1 && segment.y0 == segment.y1)
                continue;
            // The comparison is exact on purpose: callers compute a common end from the same
            // expression, so equal ends are equal to the bit. Where only the normals differ, a
            // second ring is made at the same place and the edge stays sharp, as between a
            // cylinder's cap and its side.
            const bool continues = hasPrevious && previous.r1 == segment.r0 && previous.y1 == segment.y0 &&
                                   previous.nr1 == segment.nr0 && previous.ny1 == segment.ny0;
            const std::vector<u32> start =
                continues ? previousRing : MakeRing(segment.r0, segment.y0, segment.nr0, segment.ny0);
            const std::vector<u32> end = MakeRing(segment.r1, segment.y1, segment.nr1, segment.ny1);
            // Poles are told by a radius of exactly 0, the same test MakeRing uses, so callers
            // have to pass a true 0 there and not a rounded cosine.
            Connect(start, segment.r0 == 0.0f, end, segment.r1 == 0.0f);
            previousRing = end;
            previous = segment;
            hasPrevious = true;
        }
    }

private:
    // Returns as many indices as there are sides, whatever the radius, so that Connect can index
    // rings and poles alike.
    std::vector<u32> MakeRing(float r, float y, float nr, float ny)
    {
        if (r == 0.0f)
        {
            // On the axis the radial part of the normal has no single direction, so only the part
            // along the axis is kept: a cone's tip points straight up or down.
            Vector3 normal(0.0f, ny, 0.0f);
            normal.Normalize();
            // One vertex stands for the whole ring, its index repeated for every side.
            return std::vector<u32>(sides, mesh.AddVertex(Vector3(0.0f, y, 0.0f), normal));
        }
        std::vector<u32> ring;
        ring.reserve(sides);
        for (u32 i = 0; i < sides; ++i)
        {
            const float angle = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(sides);
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            // The angle runs from +x towards +z, and the normal is turned by the same angle as the
            // position. The windings in Connect depend on this direction.
            ring.push_back(mesh.AddVertex(Vector3(r * c, y, r * s), Vector3(nr * c, ny, nr * s)));
        }
        return ring;
    }

    // Winds the triangles so that they face the way MakeHardSegment's normals do. For a band going
    // up at radius r, the corners start[i], end[i], end[next] turn counter-clockwise seen from
    // outside.
    void Connect(const std::vector<u32>& start, bool startIsPole, const std::vector<u32>& end, bool endIsPole)
    {
        // A band that runs along the axis itself has no surface.
        if (startIsPole && endIsPole)
            return;
        for (u32 i = 0; i < sides; ++i)
        {
            // The modulo joins the last side back to the first, so no doubled seam vertices are
            // needed.
            const u32 next = (i + 1) % sides;
            if (startIsPole)
                mesh.AddTriangle(start[i], end[i], end[next]);
            else if (endIsPole)
                mesh.AddTriangle(start[i], end[i], start[next]);
            else
                mesh.AddQuad(start[i], end[i], end[next], start[next]);
        }
    }

    BrickMesh& mesh;
    // Points in a ring; MakeLathe's callers raise it to at least 3.
    u32 sides;
};

// The profile is swept in a mesh of its own about the origin, then copied through the placement,
// so the builder itself never has to deal with a tilted axis.
BrickMesh MakeLathe(const std::vector<LatheSegment>& segments, u32 sides, const Vector3& origin,
                    const Vector3& axis)
{
    BrickMesh local;
    LatheBuilder(local, sides).Add(segments);
    BrickMesh placed;
    placed.Append(local, PlaceAlongAxis(origin, axis));
    return placed;
}

// A piecewise linear height over z, points in ascending z.
struct ProfilePoint
{
    float z;
    float y;
};
using Profile = std::vector<ProfilePoint>;

// Interpolates between the two points around z and holds the end heights outside their range. For
// the points (0, 0) and (1, 2), z = 0.25 gives 0.5 and z = 3 gives 2. The profile must have at
// least one point.
float EvaluateProfile(const Profile& profile, float z)
{
    if (z <= profile.front().z)
        return profile.front().y;
    for (size_t i = 1; i < profile.size(); ++i)
    {
        const ProfilePoint& a = profile[i - 1];
        const ProfilePoint& b = profile[i];
        // Where two points share a z, the earlier one's height is returned at that z, because the
        // stretch that ends there matches first. The test on b.z keeps a stretch without length
        // from dividing by zero.
        if (z <= b.z)
            return b.z > a.z ? a.y + (b.y - a.y) * (z - a.z) / (b.z - a.z) : b.y;
    }
    return profile.back().y;
}

// The z values where either profile bends, sorted and merged. Top, bottom and sides are all split
// at this one list, so every corner on one face has a partner on the next and no crack opens along
// an edge.
std::vector<float> MergeBreakpoints(const Profile& first, const Profile& second)
{
    std::vector<float> breakpoints;
    for (const ProfilePoint& point : first)
        breakpoints.push_back(point.z);
    for (const ProfilePoint& point : second)
        breakpoints.push_back(point.z);
    std::sort(breakpoints.begin(), breakpoints.end());
    // Nearly equal values would make slivers without width, so the smaller of such a pair is kept
    // and the other dropped.
    breakpoints.erase(std::unique(breakpoints.begin(), breakpoints.end(),
                                  [](float a, float b) { return std::fabs(a - b) < 1e-6f; }),
                      breakpoints.end());
    return breakpoints;
}

// The solid x0..x1 by z0..z1 between a bottom and a top profile (both spanning z0..z1).
// Inside out, it is a cavity's surface; without its bottom, it is open there.
struct ColumnSolid
{
    // The field order matters, since the solids are brace-initialised as x0, x1, bottom, top.
    float x0, x1;
    Profile bottom;
    Profile top;
    // Cleared for hollow parts, where AddBottomRim closes the gap between the two open bottoms
    // instead.
    bool withBottom = true;
    // Turns the facing of all the solid's surfaces round, so that a cavity is seen from within.
    bool insideOut = false;
};

// One quad per stretch between the breakpoints of both profiles, so that its edges meet
// the side faces' edges exactly.
void AddProfileSurface(BrickMesh& mesh, const ColumnSolid& solid, const Profile& profile, float side)
{
    // The list comes from both profiles although only one is drawn: a flat bottom is still split
    // where the top bends, because the side faces have a corner there.
    const std::vector<float> breakpoints = MergeBreakpoints(solid.bottom, solid.top);
    for (size_t i = 1; i < breakpoints.size(); ++i)
    {
        const float za = breakpoints[i - 1];
        const float zb = breakpoints[i];
        const float ya = EvaluateProfile(profile, za);
        const float yb = EvaluateProfile(profile, zb);
        mesh.AddOrientedQuad(Vector3(solid.x0, ya, za), Vector3(solid.x0, yb, zb), Vector3(solid.x1, yb, zb),
                             Vector3(solid.x1, ya, za), Vector3(0.0f, side, 0.0f));
    }
}

// The upright face at one z end. side is the sign of z it looks towards.
void AddEndFace(BrickMesh& mesh, const ColumnSolid& solid, float z, float side)
{
    const float bottom = EvaluateProfile(solid.bottom, z);
    const float top = EvaluateProfile(solid.top, z);
    // Where the top comes down to the bottom the solid ends in an edge, and a face there would
    // have no area. A slope with a low height of 0 does this at max.z.
    if (top - bottom <= 0.0f)
        return;
    mesh.AddOrientedQuad(Vector3(solid.x0, bottom, z), Vector3(solid.x1, bottom, z),
                         Vector3(solid.x1, top, z), Vector3(solid.x0, top, z), Vector3(0.0f, 0.0f, side));
}

// The flat side at x, one quad per stretch between breakpoints, vertices shared.
void AddSideFace(BrickMesh& mesh, const ColumnSolid& solid, float x, float side)
{
    const std::vector<float> breakpoints = MergeBreakpoints(solid.bottom, solid.top);
    const Vector3 normal(side, 0.0f, 0.0f);
    std::vector<u32> lower;
    std::vector<u32> upper;
    for (float z : breakpoints)
    {
        // The face is flat, so neighbouring quads share these vertices and their one normal.
        lower.push_back(mesh.AddVertex(Vector3(x, EvaluateProfile(solid.bottom, z), z), normal));
        upper.push_back(mesh.AddVertex(Vector3(x, EvaluateProfile(solid.top, z), z), normal));
    }
    for (size_t i = 1; i < breakpoints.size(); ++i)
    {
        // The orders mirror each other: lower, upper, next upper, next lower turns
        // counter-clockwise seen from +x, and the reverse order does so from -x.
        if (side > 0.0f)
            mesh.AddQuad(lower[i - 1], upper[i - 1], upper[i], lower[i]);
        else
            mesh.AddQuad(lower[i], upper[i], upper[i - 1], lower[i - 1]);
    }
}

// Puts the six sides together. The ends are taken from the bottom profile's first and last z, so
// both profiles must span the same range or the end faces would not meet the top.
void AddColumnSolid(BrickMesh& mesh, const ColumnSolid& solid)
{
    // One sign turns every face: for a cavity the top looks down, as its ceiling, and the side at
    // x0 looks towards +x.
    const float out = solid.insideOut ? -1.0f : 1.0f;
    AddProfileSurface(mesh, solid, solid.top, out);
    if (solid.withBottom)
        AddProfileSurface(mesh, solid, solid.bottom, -out);
    AddEndFace(mesh, solid, solid.bottom.front().z, -out);
    AddEndFace(mesh, solid, solid.bottom.back().z, out);
    AddSideFace(mesh, solid, solid.x0, -out);
    AddSideFace(mesh, solid, solid.x1, out);
}

Profile FlatProfile(float z0, float z1, float y)
{
    return Profile{{z0, y}, {z1, y}};
}

// Triangles between two chains of points that both run the same way along z, so that the
// strip between them shares every corner of both.
void ZipChains(BrickMesh& mesh, const std::vector<Vector3>& outer, const std::vector<Vector3>& inner,
               const Vector3& outward)
{
    // Each step adds one triangle and moves on in the chain whose next point has the lower z, the
    // outer one on a tie. With outer z at 0, 4, 10 and inner z at 1, 9, it goes to outer 4, inner
    // 9 and outer 10, three triangles in all.
    size_t i = 0;
    size_t j = 0;
    while (i + 1 < outer.size() || j + 1 < inner.size())
    {
        // Once one chain is used up, the other is finished as a fan from its last point. The test
        // order also keeps the index i + 1 or j + 1 within its chain.
        const bool advanceOuter =
            j + 1 >= inner.size() || (i + 1 < outer.size() && outer[i + 1].z <= inner[j + 1].z);
        if (advanceOuter)
        {
            mesh.AddOrientedTriangle(outer[i], inner[j], outer[i + 1], outward);
            ++i;
        }
        else
        {
            mesh.AddOrientedTriangle(outer[i], inner[j], inner[j + 1], outward);
            ++j;
        }
    }
}

// Gives a rim edge its corners at constant x and y, at the z values the matching side face was
// split at.
std::vector<Vector3> ChainAlongZ(float x, float y, const std::vector<float>& zs)
{
    std::vector<Vector3> chain;
    for (float z : zs)
        chain.push_back(Vector3(x, y, z));
    return chain;
}

// The ring at the open bottom (height y) between an outer column solid's footprint and its
// cavity's, facing down; its side edges carry the same breakpoints as the side faces.
void AddBottomRim(BrickMesh& mesh, const ColumnSolid& outer, const ColumnSolid& cavity, float y)
{
    const Vector3 down(0.0f, -1.0f, 0.0f);
    const std::vector<float> outerZ = MergeBreakpoints(outer.bottom, outer.top);
    const std::vector<float> innerZ = MergeBreakpoints(cavity.bottom, cavity.top);
    const float z0 = outerZ.front();
    const float z1 = outerZ.back();
    const float iz0 = innerZ.front();
    const float iz1 = innerZ.back();
    // The long sides may be split differently outside and inside, so they are zipped. The two ends
    // have no breakpoints along x and need just one quad each.
    ZipChains(mesh, ChainAlongZ(outer.x0, y, outerZ), ChainAlongZ(cavity.x0, y, innerZ), down);
    ZipChains(mesh, ChainAlongZ(outer.x1, y, outerZ), ChainAlongZ(cavity.x1, y, innerZ), down);
    mesh.AddOrientedQuad(Vector3(outer.x0, y, z0), Vector3(outer.x1, y, z0), Vector3(cavity.x1, y, iz0),
                         Vector3(cavity.x0, y, iz0), down);
    mesh.AddOrientedQuad(Vector3(outer.x0, y, z1), Vector3(outer.x1, y, z1), Vector3(cavity.x1, y, iz1),
                         Vector3(cavity.x0, y, iz1), down);
}

// A hollow part: the outer solid open at the bottom, the cavity's surface inside out, and
// the rim that joins them.
void AddHollowColumnSolid(BrickMesh& mesh, ColumnSolid outer, ColumnSolid cavity, float bottomY)
{
    // The solids are taken by value, so these flags can be set whatever the caller left in them.
    // Both bottoms should be flat at bottomY, because the rim is drawn at that single height.
    outer.withBottom = false;
    outer.insideOut = false;
    cavity.withBottom = false;
    cavity.insideOut = true;
    AddColumnSolid(mesh, outer);
    AddColumnSolid(mesh, cavity);
    AddBottomRim(mesh, outer, cavity, bottomY);
}

// The + section's outline around the origin, counter-clockwise from +x towards +z.
std::vector<Vector2> CrossOutline(float width, float armThickness)
{
    // Half sizes: a reaches to an arm's tip, t is half an arm's thickness. A width of 2 and an arm
    // of 1 give (1, -0.5), (1, 0.5), (0.5, 0.5), (0.5, 1) and so on. The Vector2's y holds the
    // model's z.
    const float a = width * 0.5f;
    const float t = armThickness * 0.5f;
    return {{a, -t}, {a, t},   {t, t},   {t, a},   {-t, a}, {-t, t},
            {-a, t}, {-a, -t}, {-t, -t}, {-t, -a}, {t, -a}, {t, -t}};
}

// Where a ray from the origin in direction angle leaves the + section: the section is the
// union of two rectangles that both hold the origin, so the farther exit wins.
float CrossBoundaryDistance(float angle, float width, float armThickness)
{
    const float c = std::fabs(std::cos(angle));
    const float s = std::fabs(std::sin(angle));
    // A ray leaves a rectangle at whichever side it reaches first, hence the min. The huge
    // stand-by distance takes the place of a division by nearly zero when the ray runs along one
    // axis.
    const auto exitDistance = [&](float halfX, float halfZ) {
        const float alongX = c > 1e-7f ? halfX / c : 1e30f;
        const float alongZ = s > 1e-7f ? halfZ / s : 1e30f;
        return std::min(alongX, alongZ);
    };
    // With width 2 and arm 1, angle 0 gives the larger of 1 and 0.5, an arm's tip. At 45 degrees
    // both rectangles give 0.5 / 0.7071 = 0.7071, the inner corner at (0.5, 0.5).
    return std::max(exitDistance(width * 0.5f, armThickness * 0.5f),
                    exitDistance(armThickness * 0.5f, width * 0.5f));
}

} // namespace

namespace {

// A point of a pierced block's section (the xy plane), going round it counter-clockwise;
// the wall from it to the next point is smooth (a rounded end) when the flag is set.
struct SectionPoint
{
    Vector2 position;
    bool smoothToNext = false;
    Vector2 arcCenter;
};

// What the pierced block's helpers share. holeX is ascending and not empty, and cellBounds has one
// entry more, so hole k owns the faces from cellBounds[k] to cellBounds[k + 1]. The leading fields
// are filled by position in MakeBlockWithHoles, so their order is part of the contract.
struct PiercedSection
{
    float x0, y0, x1, y1;
    float holeY;
    float radius;
    std::vector<float> holeX;
    // Where one hole's part of the faces meets the next one's: x0, the midpoints, x1.
    std::vector<float> cellBounds;
    // A rounded end is a half circle about the outermost hole's centre, from bottom to top; the
    // flat bottom and top then stop at that hole's x.
    bool roundLeft = false;
    bool roundRight = false;
    u32 segments = 16;

    // The one source of angles for the hole's wall, its edge in the faces and the rounded ends, so
    // points meant to coincide are computed alike.
    float HoleAngle(u32 i) const { return 2.0f * Pi * static_cast<float>(i) / static_cast<float>(segments); }
};

// Arc points strictly between the two angles, at the hole's own angles.
void AddArc(std::vector<SectionPoint>& outline, const PiercedSection& section, const Vector2& center,
            float from, float to)
{
    const float arcRadius = 0.5f * (section.y1 - section.y0);
    // The last point already in the outline is the arc's start, placed there by the flat bottom or
    // top, so the outline must not be empty here. It is marked smooth because the wall leaving it
    // is the arc's first piece.
    outline.back().smoothToNext = true;
    outline.back().arcCenter = center;
    // The hole's angles over three turns, so that any arc from -2pi to 4pi finds its points.
    for (u32 i = 0; i < 3 * section.segments; ++i)
    {
        const float turn = static_cast<float>(i / section.segments) - 1.0f;
        const float angle = section.HoleAngle(i % section.segments) + 2.0f * Pi * turn;
        // The arc's ends belong to the flats and are left out. With 16 segments, an arc from -pi/2
        // to pi/2 takes angles 13 to 15 of the first turn and 0 to 3 of the second, seven points
        // in rising order.
        if (angle <= from + 1e-5f || angle >= to - 1e-5f)
            continue;
        outline.push_back(
            SectionPoint{center + Vector2(std::cos(angle), std::sin(angle)) * arcRadius, true, center});
    }
}

// Coordinates in order (ascending or descending), without near repeats.
std::vector<float> SortedUnique(std::vector<float> values, bool ascending)
{
    std::sort(values.begin(), values.end());
    values.erase(
        std::unique(values.begin(), values.end(), [](float a, float b) { return std::fabs(a - b) < 1e-5f; }),
        values.end());
    if (!ascending)
        std::reverse(values.begin(), values.end());
    return values;
}

// Where the hole's own angles, seen from its centre, meet the flat outer sides of its
// cell: points there keep each triangle of the face within its sector of the hole, which
// holes close to a side need. Sides shared with a neighbouring cell get none, so that both
// cells meet at the same corners.
struct SideProjections
{
    std::vector<float> bottom, top, left, right;
};

SideProjections ProjectHoleAngles(const PiercedSection& s, size_t k)
{
    SideProjections result;
    // Sends a ray from the hole's centre at each of the hole's angles and notes where it meets the
    // flat bottom, the top, or a flat end of the block.
    const float hx = s.holeX[k];
    const bool first = k == 0;
    const bool lastCell = k + 1 == s.holeX.size();
    // On a rounded side the flat part reaches only to the hole's own x; beyond it the arc already
    // has points at these same angles.
    const float from = first && s.roundLeft ? hx : s.cellBounds[k];
    const float to = lastCell && s.roundRight ? hx : s.cellBounds[k + 1];
    for (u32 i = 0; i < s.segments; ++i)
    {
        const float angle = s.HoleAngle(i);
        const float c = std::cos(angle);
        const float sine = std::sin(angle);
        if (std::fabs(sine) > 1e-6f)
        {
            // The distance along the ray to the top or bottom line. With the top 1 above the
            // centre, a ray at 45 degrees has t = 1.414 and meets it 1 to the right of the hole.
            const float t = ((sine > 0.0f ? s.y1 : s.y0) - s.holeY) / sine;
            const float x = hx + t * c;
            // A ray through a corner needs no point of its own.
            if (x > from + 1e-4f && x < to - 1e-4f)
            {
                (sine > 0.0f ? result.top : result.bottom).push_back(x);
                continue;
            }
        }
        // Only rays that missed the top and bottom come here, and the sign of c lets at most one
        // of the two flags be set. A ray that leaves through a bound shared with another cell adds
        // nothing.
        const bool rightEnd = lastCell && !s.roundRight && c > 1e-6f;
        const bool leftEnd = first && !s.roundLeft && c < -1e-6f;
        if (!rightEnd && !leftEnd)
            continue;
        // Follows the ray to the block's end face; the check below drops hits at or beyond the
        // end's corners.
        const float y = s.holeY + ((rightEnd ? s.x1 : s.x0) - hx) / c * sine;
        if (y > s.y0 + 1e-4f && y < s.y1 - 1e-4f)
            (rightEnd ? result.right : result.left).push_back(y);
    }
    return result;
}

// The section's outline: along the bottom, up the right end, back along the top, down
// the left end. The top and bottom carry a point above and below each hole and at each
// cell bound, so that each hole's face part meets the walls corner to corner; the ends
// carry a point level with the holes.
std::vector<SectionPoint> MakeSectionOutline(const PiercedSection& s)
{
    const size_t count = s.holeX.size();
    std::vector<float> bottom;
    std::vector<float> top;
    std::vector<float> right{s.y0, s.holeY, s.y1};
    std::vector<float> left{s.y0, s.holeY, s.y1};
    for (size_t k = 0; k < count; ++k)
    {
        // Bottom and top get the same basic points. The inner bounds are added once each, by the
        // cell to their right; the outer bounds are the block's ends and are handled below.
        for (std::vector<float>* side : {&bottom, &top})
        {
            side->push_back(s.holeX[k]);
            if (k > 0)
                side->push_back(s.cellBounds[k]);
        }
        const SideProjections projections = ProjectHoleAngles(s, k);
        bottom.insert(bottom.end(), projections.bottom.begin(), projections.bottom.end());
        top.insert(top.end(), projections.top.begin(), projections.top.end());
        right.insert(right.end(), projections.right.begin(), projections.right.end());
        left.insert(left.end(), projections.left.begin(), projections.left.end());
    }
    // A flat end needs its two corners. A rounded one has none, so its bottom and top start at the
    // outermost hole.
    if (!s.roundLeft)
    {
        bottom.push_back(s.x0);
        top.push_back(s.x0);
    }
    if (!s.roundRight)
    {
        bottom.push_back(s.x1);
        top.push_back(s.x1);
    }

    std::vector<SectionPoint> outline;
    const auto add = [&outline](float x, float y) {
        outline.push_back(SectionPoint{Vector2(x, y), false, Vector2()});
    };
    // Four runs make the loop, each starting where the one before stopped: bottom rising in x,
    // right end, top falling in x, left end. AddOuterWalls depends on this counter-clockwise order
    // to face the walls outwards.
    for (float x : SortedUnique(bottom, true))
        add(x, s.y0);
    if (s.roundRight)
    {
        // At this point the outline's last point is the bottom point below the last hole, which is
        // the arc's start at -pi/2.
        AddArc(outline, s, Vector2(s.holeX[count - 1], s.holeY), -0.5f * Pi, 0.5f * Pi);
    }
    else
    {
        const std::vector<float> ys = SortedUnique(right, true);
        // The first and last heights are corners that the bottom and top runs supply, so only the
        // points between them are added.
        for (size_t i = 1; i + 1 < ys.size(); ++i)
            add(s.x1, ys[i]);
    }
    for (float x : SortedUnique(top, false))
        add(x, s.y1);
    if (s.roundLeft)
    {
        // The arc's end is not added here: it is the outline's very first point, below the first
        // hole, and the walls wrap round to it.
        AddArc(outline, s, Vector2(s.holeX[0], s.holeY), 0.5f * Pi, 1.5f * Pi);
    }
    else
    {
        const std::vector<float> ys = SortedUnique(left, false);
        for (size_t i = 1; i + 1 < ys.size(); ++i)
            add(s.x0, ys[i]);
    }
    return outline;
}

// Moves atan2's range of -pi to pi onto the 0 to 2 pi that HoleAngle uses, so that both rings can
// be compared by angle. A point straight below the centre has -pi/2 and becomes 3 pi/2.
float AngleAround(const Vector2& center, const Vector2& point)
{
    float angle = std::atan2(point.y - center.y, point.x - center.x);
    if (angle < 0.0f)
        angle += 2.0f * Pi;
    return angle;
}

// Meant for faces at constant z. It takes the normal from the stored positions and swaps two
// corners if it points against side, so the zipping need not care which ring it moves along.
void AddTriangleFacing(BrickMesh& mesh, u32 a, u32 b, u32 c, float side)
{
    const auto& vertices = mesh.GetVertices();
    const Vector3 normal =
        (vertices[b].position - vertices[a].position).Cross(vertices[c].position - vertices[a].position);
    if (normal.z * side >= 0.0f)
        mesh.AddTriangle(a, b, c);
    else
        mesh.AddTriangle(a, c, b);
}

// One hole's part of a face at z: the ring between the cell's boundary and the hole,
// zipped by angle around the hole (both are convex about its centre).
void AddCellFace(BrickMesh& mesh, const PiercedSection& s, const std::vector<SectionPoint>& outline, size_t k,
                 float z, float side)
{
    const Vector2 center(s.holeX[k], s.holeY);
    const bool first = k == 0;
    const bool lastCell = k + 1 == s.holeX.size();
    const float from = s.cellBounds[k];
    const float to = s.cellBounds[k + 1];
    std::vector<std::pair<float, Vector2>> boundary;
    // Points on a shared bound go to both neighbouring cells. The first and last cells have no
    // limit on their outer side, so a rounding error at the block's end cannot lose a point.
    for (const SectionPoint& point : outline)
        if ((first || point.position.x >= from) && (lastCell || point.position.x <= to))
            boundary.push_back({AngleAround(center, point.position), point.position});
    // A shared side has no outline point level with the hole, so one is added at the bound. The
    // neighbour adds the same point from its side, which keeps the two faces joined there.
    if (!first)
        boundary.push_back({AngleAround(center, Vector2(from, s.holeY)), Vector2(from, s.holeY)});
    // This point lies exactly to the right of the centre, at angle 0. In the last cell the block's
    // end supplies the point at that angle, so the sorted boundary begins at 0 just like the
    // hole's ring.
    if (!lastCell)
        boundary.push_back({0.0f, Vector2(to, s.holeY)});
    std::sort(boundary.begin(), boundary.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    const Vector3 normal(0.0f, 0.0f, side);
    std::vector<u32> outer;
    std::vector<float> outerAngles;
    for (const auto& [angle, point] : boundary)
    {
        outer.push_back(mesh.AddVertex(Vector3(point.x, point.y, z), normal));
        outerAngles.push_back(angle);
    }
    // The first vertex is repeated at 2 pi to close the loop, so the zipping below can run
    // straight to the end without wrapping.
    outer.push_back(outer.front());
    outerAngles.push_back(2.0f * Pi);
    std::vector<u32> inner;
    std::vector<float> innerAngles;
    for (u32 i = 0; i <= s.segments; ++i)
    {
        const float angle = s.HoleAngle(i % s.segments);
        // The last round adds no vertex but closes the hole's ring in the same way, with angle 2
        // pi instead of 0 so that the angles keep rising.
        if (i < s.segments)
            inner.push_back(mesh.AddVertex(
                Vector3(center.x + s.radius * std::cos(angle), center.y + s.radius * std::sin(angle), z),
                normal));
        else
            inner.push_back(inner.front());
        innerAngles.push_back(i < s.segments ? angle : 2.0f * Pi);
    }

    size_t i = 0;
    size_t j = 0;
    // Same walk as ZipChains, by angle instead of z: one triangle for each boundary step and each
    // hole step, and each triangle stays in the narrow sector between neighbouring angles.
    while (i + 1 < outer.size() || j + 1 < inner.size())
    {
        const bool advanceOuter =
            j + 1 >= inner.size() || (i + 1 < outer.size() && outerAngles[i + 1] <= innerAngles[j + 1]);
        if (advanceOuter)
        {
            AddTriangleFacing(mesh, outer[i], inner[j], outer[i + 1], side);
            ++i;
        }
        else
        {
            AddTriangleFacing(mesh, outer[i], inner[j], inner[j + 1], side);
            ++j;
        }
    }
}

// Raises the outline from z0 to z1. The modulo closes the last wall onto the first point.
void AddOuterWalls(BrickMesh& mesh, const std::vector<SectionPoint>& outline, float z0, float z1)
{
    const size_t count = outline.size();
    for (size_t i = 0; i < count; ++i)
    {
        const SectionPoint& a = outline[i];
        const Vector2& b = outline[(i + 1) % count].position;
        const Vector2& p = a.position;
        if (!a.smoothToNext)
        {
            mesh.AddFlatQuad(Vector3(p.x, p.y, z0), Vector3(b.x, b.y, z0), Vector3(b.x, b.y, z1),
                             Vector3(p.x, p.y, z1));
            continue;
        }
        // The normals run from the arc's centre through each end of the piece. The next piece
        // computes the same normal at the common point, so the arc shades round although the
        // pieces do not share vertices.
        Vector3 na(p.x - a.arcCenter.x, p.y - a.arcCenter.y, 0.0f);
        Vector3 nb(b.x - a.arcCenter.x, b.y - a.arcCenter.y, 0.0f);
        na.Normalize();
        nb.Normalize();
        const u32 first = mesh.AddVertex(Vector3(p.x, p.y, z0), na);
        mesh.AddVertex(Vector3(b.x, b.y, z0), nb);
        mesh.AddVertex(Vector3(b.x, b.y, z1), nb);
        mesh.AddVertex(Vector3(p.x, p.y, z1), na);
        // The four vertices were added one after another, so their indices follow on from first.
        mesh.AddQuad(first, first + 1, first + 2, first + 3);
    }
}

// The hole's wall faces its axis.
void AddHoleWall(BrickMesh& mesh, const PiercedSection& s, float holeX, float z0, float z1)
{
    // Uses the same angles and radius as the hole's ring in AddCellFace, so the wall's two rims
    // fall on the edges of the faces.
    std::vector<u32> front;
    std::vector<u32> back;
    for (u32 i = 0; i < s.segments; ++i)
    {
        const float angle = s.HoleAngle(i);
        const Vector3 inward(-std::cos(angle), -std::sin(angle), 0.0f);
        const float x = holeX + s.radius * std::cos(angle);
        const float y = s.holeY + s.radius * std::sin(angle);
        back.push_back(mesh.AddVertex(Vector3(x, y, z0), inward));
        front.push_back(mesh.AddVertex(Vector3(x, y, z1), inward));
    }
    for (u32 i = 0; i < s.segments; ++i)
    {
        const u32 next = (i + 1) % s.segments;
        // Front, next front, next back, back turns counter-clockwise seen from the axis, matching
        // the inward normals.
        mesh.AddQuad(front[i], front[next], back[next], back[i]);
    }
}

// A convex polygon of a clipped solid, counter-clockwise seen from outside, and the
// direction it faces.
struct ClippedFace
{
    std::vector<Vector3> points;
    Vector3 normal;
};

// A point this close to a plane counts as lying on it. It is a distance in model units only
// because ClipBox first gives each plane a unit normal.
constexpr float ClipTolerance = 1e-5f;

// Positive on the side that is cut away, negative on the side that is kept, so a plane keeps the
// points where normal . p <= offset.
float DistanceFromPlane(const ClipPlane& plane, const Vector3& point)
{
    return plane.normal.Dot(point) - plane.offset;
}

// Where the edge a-b crosses the plane, worked out from the lower endpoint first, so that
// the two faces sharing the edge get the very same point.
Vector3 CrossingPoint(const ClipPlane& plane, Vector3 a, Vector3 b)
{
    // Two neighbouring faces run along their common edge in opposite directions. Sorting the ends
    // makes both do the same arithmetic, so rounding cannot pull the corner apart.
    if (b < a)
        std::swap(a, b);
    const float da = DistanceFromPlane(plane, a);
    const float db = DistanceFromPlane(plane, b);
    // With distances -1 at a and 3 at b, the factor is -1 / -4 = 0.25, a quarter of the way.
    // ClipFace calls this only with the ends clearly on opposite sides, so the divisor is not
    // zero.
    return a + (b - a) * (da / (da - db));
}

bool IsNear(const Vector3& a, const Vector3& b)
{
    return (a - b).GetSquaredLength() < ClipTolerance * ClipTolerance;
}

// Each cut corner turns up in more than one face, and the polygon that closes the cut must have it
// once.
void AddDistinctPoint(std::vector<Vector3>& points, const Vector3& point)
{
    for (const Vector3& known : points)
        if (IsNear(known, point))
            return;
    points.push_back(point);
}

// The part of the face on the plane's inner side; the points on the plane go to cut.
std::vector<Vector3> ClipFace(const std::vector<Vector3>& face, const ClipPlane& plane,
                              std::vector<Vector3>& cut)
{
    std::vector<Vector3> kept;
    for (size_t i = 0; i < face.size(); ++i)
    {
        const Vector3& a = face[i];
        const Vector3& b = face[(i + 1) % face.size()];
        const float da = DistanceFromPlane(plane, a);
        const float db = DistanceFromPlane(plane, b);
        // Corners inside or on the plane stay, in their old order, so the clipped face keeps its
        // winding. Those on the plane are corners of the cut as well.
        if (da <= ClipTolerance)
        {
            kept.push_back(a);
            if (da >= -ClipTolerance)
                AddDistinctPoint(cut, a);
        }
        // A crossing counts only when both ends are clear of the plane. An end on the plane was
        // already taken as a corner, and a crossing beside it would double that corner.
        if ((da < -ClipTolerance && db > ClipTolerance) || (da > ClipTolerance && db < -ClipTolerance))
        {
            const Vector3 crossing = CrossingPoint(plane, a, b);
            kept.push_back(crossing);
            AddDistinctPoint(cut, crossing);
        }
    }
    // Points that fell together where the plane passed through a corner.
    std::vector<Vector3> distinct;
    for (const Vector3& point : kept)
        if (distinct.empty() || !IsNear(distinct.back(), point))
            distinct.push_back(point);
    // The outline is a loop, so its last point may repeat its first as well. A face that is wholly
    // cut away comes back empty.
    while (distinct.size() > 1 && IsNear(distinct.front(), distinct.back()))
        distinct.pop_back();
    return distinct;
}

// The cut's points ordered counter-clockwise about the plane's normal.
std::vector<Vector3> OrderAround(std::vector<Vector3> points, const Vector3& normal)
{
    // The mean of the corners lies inside the convex cut, so sorting by angle about it gives the
    // order round the edge. The caller makes sure there are at least three points.
    Vector3 centre;
    for (const Vector3& point : points)
        centre += point;
    centre /= static_cast<float>(points.size());
    Vector3 u = points.front() - centre;
    u.Normalize();
    // With v = normal x u, rising angles turn counter-clockwise for a viewer towards whom the
    // normal points, which is the order ClippedFace asks for.
    const Vector3 v = normal.Cross(u);
    std::sort(points.begin(), points.end(), [&](const Vector3& a, const Vector3& b) {
        return std::atan2((a - centre).Dot(v), (a - centre).Dot(u)) <
               std::atan2((b - centre).Dot(v), (b - centre).Dot(u));
    });
    return points;
}

// Starts from the box's six faces and cuts them with one plane after another. Every step leaves a
// convex solid, so a single polygon is enough to close each cut. If the planes remove everything,
// the list comes back empty.
std::vector<ClippedFace> ClipBox(const Vector3& min, const Vector3& max, const BasicArray<ClipPlane>& planes)
{
    // Corners 0 to 3 go round the bottom and 4 to 7 stand above them in the same order. The face
    // lists below rely on this numbering for their winding.
    const Vector3 c[8] = {Vector3(min.x, min.y, min.z), Vector3(max.x, min.y, min.z),
                          Vector3(max.x, min.y, max.z), Vector3(min.x, min.y, max.z),
                          Vector3(min.x, max.y, min.z), Vector3(max.x, max.y, min.z),
                          Vector3(max.x, max.y, max.z), Vector3(min.x, max.y, max.z)};
    std::vector<ClippedFace> faces = {{{c[0], c[1], c[2], c[3]}, Vector3(0.0f, -1.0f, 0.0f)},
                                      {{c[4], c[7], c[6], c[5]}, Vector3(0.0f, 1.0f, 0.0f)},
                                      {{c[0], c[4], c[5], c[1]}, Vector3(0.0f, 0.0f, -1.0f)},
                                      {{c[3], c[2], c[6], c[7]}, Vector3(0.0f, 0.0f, 1.0f)},
                                      {{c[0], c[3], c[7], c[4]}, Vector3(-1.0f, 0.0f, 0.0f)},
                                      {{c[1], c[5], c[6], c[2]}, Vector3(1.0f, 0.0f, 0.0f)}};
    for (const ClipPlane& given : planes)
    {
        ClipPlane plane = given;
        const float length = plane.normal.GetLength();
        // A plane without a direction cannot divide space and is passed over.
        if (length <= 0.0f)
            continue;
        // The offset is scaled along with the normal so that the plane stays where it was: normal
        // (0, 2, 0) with offset 4 becomes (0, 1, 0) with offset 2, still y = 2.
        plane.normal /= length;
        plane.offset /= length;
        std::vector<ClippedFace> kept;
        std::vector<Vector3> cut;
        for (const ClippedFace& face : faces)
        {
            ClippedFace clipped{ClipFace(face.points, plane, cut), face.normal};
            // What is left of a face that only touches the kept side is a point or an edge, not a
            // surface.
            if (clipped.points.size() >= 3)
                kept.push_back(std::move(clipped));
        }
        // The cut opened the solid; this polygon closes it again, facing along the plane's normal.
        // Later planes clip it like any other face.
        if (cut.size() >= 3)
            kept.push_back(ClippedFace{OrderAround(cut, plane.normal), plane.normal});
        faces = std::move(kept);
    }
    return faces;
}

// Fans the face out from its first corner, which is right for a convex polygon. It needs at least
// three points, as ClipBox delivers them. The vertices are not shared with other faces, so edges
// stay sharp.
void AddClippedFace(BrickMesh& mesh, const std::vector<Vector3>& points, const Vector3& normal)
{
    const u32 first = mesh.AddVertex(points[0], normal);
    u32 previous = mesh.AddVertex(points[1], normal);
    for (size_t i = 2; i < points.size(); ++i)
    {
        const u32 next = mesh.AddVertex(points[i], normal);
        mesh.AddTriangle(first, previous, next);
        previous = next;
    }
}

bool IsBottomFace(const ClippedFace& face)
{
    // Allows for rounding in a plane's normal: anything within about 2.5 degrees of straight down
    // counts as the bottom.
    return face.normal.y < -0.999f;
}

// The flat ring at the bottom between an outer and an inner outline (both counter-clockwise
// seen from below, the inner one inside): each step takes the shorter diagonal.
void AddBottomRing(BrickMesh& mesh, const std::vector<Vector3>& outer, std::vector<Vector3> inner)
{
    // Starting the inner outline at the corner nearest to outer[0] keeps the first diagonal short,
    // so the triangles do not twist round the ring.
    size_t start = 0;
    for (size_t k = 1; k < inner.size(); ++k)
        if ((inner[k] - outer[0]).GetSquaredLength() < (inner[start] - outer[0]).GetSquaredLength())
            start = k;
    std::rotate(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(start), inner.end());
    const size_t n = outer.size();
    const size_t m = inner.size();
    size_t i = 0;
    size_t j = 0;
    // Goes once round both outlines, which takes n + m triangles; the modulos lead the last steps
    // back to the starting corners.
    while (i < n || j < m)
    {
        const Vector3& o = outer[i % n];
        const Vector3& p = inner[j % m];
        // When the inner outline is used up only the outer one can advance, and the other way
        // round. Otherwise the two possible new diagonals are compared.
        const bool advanceOuter = j == m || (i < n && (outer[(i + 1) % n] - p).GetSquaredLength() <
                                                          (inner[(j + 1) % m] - o).GetSquaredLength());
        if (advanceOuter)
        {
            // Both this order and the one below turn counter-clockwise seen from below, provided
            // both outlines do, so the ring faces down.
            mesh.AddFlatTriangle(o, outer[(i + 1) % n], p);
            ++i;
        }
        else
        {
            mesh.AddFlatTriangle(o, inner[(j + 1) % m], p);
            ++j;
        }
    }
}

} // namespace

// The smallest turn that takes +y onto axis, which need not have unit length. For axis +x it sends
// y to x and x to -y and leaves z alone.
Matrix3D MeshShapes::GetAxisRotation(const Vector3& axis)
{
    Vector3 to = axis;
    to.Normalize();
    const Vector3 from(0.0f, 1.0f, 0.0f);
    const float cosine = from.Dot(to);
    Vector3 k = from.Cross(to);
    const float sine = k.GetLength();
    Matrix3D rotation;
    rotation.SetIdentity();
    // Parallel to y there is no turning axis to divide out: either nothing has to be done, or a
    // half turn.
    if (sine < 1e-6f)
    {
        // Turning y and z both round is a half turn about x, not a mirror image, so the triangles
        // keep their winding.
        if (cosine < 0.0f)
            rotation.SetScaling(1.0f, -1.0f, -1.0f);
        return rotation;
    }
    k *= 1.0f / sine;
    // Rodrigues: each column is the image of one model axis.
    const Vector3 axes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (int column = 0; column < 3; ++column)
    {
        const Vector3& v = axes[column];
        const Vector3 image = v * cosine + k.Cross(v) * sine + k * (k.Dot(v) * (1.0f - cosine));
        // Elements lie column by column: m[4 * column + row].
        rotation.m[4 * column + 0] = image.x;
        rotation.m[4 * column + 1] = image.y;
        rotation.m[4 * column + 2] = image.z;
    }
    return rotation;
}

// A box is the column solid between two flat profiles.
BrickMesh MeshShapes::MakeBox(const Vector3& min, const Vector3& max)
{
    BrickMesh mesh;
    AddColumnSolid(
        mesh, ColumnSolid{min.x, max.x, FlatProfile(min.z, max.z, min.y), FlatProfile(min.z, max.z, max.y)});
    return mesh;
}

BrickMesh MeshShapes::MakeHollowBox(const Vector3& min, const Vector3& max, float wallThickness,
                                    float topThickness)
{
    // The wall is limited to half the shorter side of the footprint, so the cavity cannot turn
    // inside out. A footprint of 2 by 4 allows a wall of up to 1. max must not lie below min,
    // since std::clamp needs its limits in order.
    const float wall = std::clamp(wallThickness, 0.0f, 0.5f * std::min(max.x - min.x, max.z - min.z));
    const float top = std::clamp(topThickness, 0.0f, max.y - min.y);
    // With no wall, or a top as thick as the box is high, there is no cavity to make.
    if (wall <= 0.0f || top >= max.y - min.y)
        return MakeBox(min, max);

    // The cavity keeps min.y, so it is open at the bottom, and AddBottomRim closes the ring
    // between both outlines there.
    const Vector3 innerMin(min.x + wall, min.y, min.z + wall);
    const Vector3 innerMax(max.x - wall, max.y - top, max.z - wall);
    BrickMesh mesh;
    AddHollowColumnSolid(
        mesh, ColumnSolid{min.x, max.x, FlatProfile(min.z, max.z, min.y), FlatProfile(min.z, max.z, max.y)},
        ColumnSolid{innerMin.x, innerMax.x, FlatProfile(innerMin.z, innerMax.z, min.y),
                    FlatProfile(innerMin.z, innerMax.z, innerMax.y)},
        min.y);
    return mesh;
}

BrickMesh MeshShapes::MakeBevelledBox(const Vector3& min, const Vector3& max, float bevel,
                                      float wallThickness, float topThickness)
{
    const float halfX = 0.5f * (max.x - min.x);
    const float halfZ = 0.5f * (max.z - min.z);
    const float height = max.y - min.y;
    const float wall = std::clamp(wallThickness, 0.0f, std::min(halfX, halfZ));
    const bool hollow = wall > 0.0f && topThickness < height;
    // The bevel never reaches past the wall, nor across half a face.
    float b = std::min({bevel, 0.5f * halfX, 0.5f * halfZ, 0.5f * height});
    if (hollow)
        b = std::min(b, 0.5f * wall);
    // The plain versions get the thicknesses as they were passed and apply their own limits.
    if (b <= 0.0f)
        return hollow ? MakeHollowBox(min, max, wallThickness, topThickness) : MakeBox(min, max);

    // The outline seen from above, its corners cut: even sides lie on the box's faces, odd ones
    // across its corners.
    const Vector2 outline[8] = {{min.x + b, min.z}, {max.x - b, min.z}, {max.x, min.z + b},
                                {max.x, max.z - b}, {max.x - b, max.z}, {min.x + b, max.z},
                                {min.x, max.z - b}, {min.x, min.z + b}};
    // The flat top's corners. Corner n lies inside the n-th upright corner bevel's neighbour: even
    // side s runs from top[s / 2] to the one after, and odd side s ends in top[(s + 1) / 2 % 4],
    // so side 7 comes back to top[0].
    const Vector2 top[4] = {
        {min.x + b, min.z + b}, {max.x - b, min.z + b}, {max.x - b, max.z - b}, {min.x + b, max.z - b}};
    const Vector3 outwards[8] = {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f},
                                 {1.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 1.0f},  {-1.0f, 0.0f, 1.0f},
                                 {-1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, -1.0f}};
    const auto at = [](const Vector2& point, float y) { return Vector3(point.x, y, point.y); };
    const float shoulder = max.y - b;
    BrickMesh mesh;
    // For each of the eight sides, an upright quad up to the shoulder and a sloping piece above
    // it: a quad along a face, a triangle at a corner, where the two upper points fall together.
    for (u32 side = 0; side < 8; ++side)
    {
        const Vector2& from = outline[side];
        const Vector2& to = outline[(side + 1) % 8];
        const Vector3& outward = outwards[side];
        mesh.AddOrientedQuad(at(from, min.y), at(to, min.y), at(to, shoulder), at(from, shoulder), outward);
        const Vector3 upAndOut = outward + Vector3(0.0f, 1.0f, 0.0f);
        // Read between the upright quad and the sloping piece, so that it is the index of the
        // sloping piece's first vertex.
        const u32 bevelFrom = mesh.GetVertexCount();
        if (side % 2 == 0)
            mesh.AddOrientedQuad(at(from, shoulder), at(to, shoulder), at(top[(side / 2 + 1) % 4], max.y),
                                 at(top[side / 2], max.y), upAndOut);
        else
            mesh.AddOrientedTriangle(at(from, shoulder), at(to, shoulder), at(top[(side + 1) / 2 % 4], max.y),
                                     upAndOut);
        mesh.SetOpenness(bevelFrom, BevelOpenness);
        // The upright bevel across a corner lies in the crease as well.
        if (side % 2 == 1)
            mesh.SetOpenness(bevelFrom - 4, BevelOpenness);
    }
    mesh.AddOrientedQuad(at(top[0], max.y), at(top[1], max.y), at(top[2], max.y), at(top[3], max.y),
                         Vector3(0.0f, 1.0f, 0.0f));

    const Vector3 down(0.0f, -1.0f, 0.0f);
    if (!hollow)
    {
        // Without a cavity the bottom is a fan over the convex eight-sided outline, six triangles.
        for (u32 corner = 1; corner + 1 < 8; ++corner)
            mesh.AddOrientedTriangle(at(outline[0], min.y), at(outline[corner], min.y),
                                     at(outline[corner + 1], min.y), down);
        return mesh;
    }
    // The rim round the cavity, the cavity's walls looking inwards and its ceiling.
    const float ceiling = max.y - std::max(topThickness, 0.0f);
    const Vector2 inner[4] = {{min.x + wall, min.z + wall},
                              {max.x - wall, min.z + wall},
                              {max.x - wall, max.z - wall},
                              {min.x + wall, max.z - wall}};
    for (u32 side = 0; side < 8; ++side)
    {
        const Vector3 from = at(outline[side], min.y);
        const Vector3 to = at(outline[(side + 1) % 8], min.y);
        // The rim pairs the eight outer corners with the four inner ones in the same way as the
        // bevel does with the top: quads along the faces, triangles at the corners.
        if (side % 2 == 0)
            mesh.AddOrientedQuad(from, to, at(inner[(side / 2 + 1) % 4], min.y), at(inner[side / 2], min.y),
                                 down);
        else
            mesh.AddOrientedTriangle(from, to, at(inner[(side + 1) / 2 % 4], min.y), down);
    }
    // In the order of the inner sides: low z, high x, high z, low x, each looking to the middle.
    const Vector3 intoCavity[4] = {
        {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}};
    for (u32 side = 0; side < 4; ++side)
    {
        const Vector2& from = inner[side];
        const Vector2& to = inner[(side + 1) % 4];
        mesh.AddOrientedQuad(at(from, min.y), at(to, min.y), at(to, ceiling), at(from, ceiling),
                             intoCavity[side]);
    }
    mesh.AddOrientedQuad(at(inner[0], ceiling), at(inner[1], ceiling), at(inner[2], ceiling),
                         at(inner[3], ceiling), down);
    return mesh;
}

BrickMesh MeshShapes::MakeCylinder(const Vector3& baseCenter, const Vector3& axis, float radius, float length,
                                   u32 segments)
{
    // Bottom outwards, up the side, top back to the axis. This goes counter-clockwise round the
    // half section, so every band faces out, and the caps end in poles.
    return MakeLathe({MakeHardSegment(0.0f, 0.0f, radius, 0.0f),
                      MakeHardSegment(radius, 0.0f, radius, length),
                      MakeHardSegment(radius, length, 0.0f, length)},
                     AtLeast(segments, 3), baseCenter, axis);
}

BrickMesh MeshShapes::MakeTube(const Vector3& baseCenter, const Vector3& axis, float outerRadius,
                               float innerRadius, float length, u32 segments)
{
    // An inner radius that leaves no hole, or no wall, gives a solid cylinder instead.
    if (innerRadius <= 0.0f || innerRadius >= outerRadius)
        return MakeCylinder(baseCenter, axis, outerRadius, length, segments);
    // A closed loop that misses the axis. The last band runs downwards, which turns its normal
    // towards the axis.
    return MakeLathe({MakeHardSegment(innerRadius, 0.0f, outerRadius, 0.0f),
                      MakeHardSegment(outerRadius, 0.0f, outerRadius, length),
                      MakeHardSegment(outerRadius, length, innerRadius, length),
                      MakeHardSegment(innerRadius, length, innerRadius, 0.0f)},
                     AtLeast(segments, 3), baseCenter, axis);
}

BrickMesh MeshShapes::MakeHollowCylinder(const Vector3& baseCenter, const Vector3& axis, float outerRadius,
                                         float innerRadius, float length, float topThickness, u32 segments)
{
    const float top = std::clamp(topThickness, 0.0f, length);
    if (innerRadius <= 0.0f || innerRadius >= outerRadius || top >= length)
        return MakeCylinder(baseCenter, axis, outerRadius, length, segments);
    const float ceiling = length - top;
    // Two separate runs: the outside ends on the axis at the top, and the cavity starts again on
    // the axis at the ceiling. The jump between them draws nothing. The ceiling runs outwards like
    // the bottom does, so it faces down.
    return MakeLathe({MakeHardSegment(innerRadius, 0.0f, outerRadius, 0.0f),
                      MakeHardSegment(outerRadius, 0.0f, outerRadius, length),
                      MakeHardSegment(outerRadius, length, 0.0f, length),
                      MakeHardSegment(0.0f, ceiling, innerRadius, ceiling),
                      MakeHardSegment(innerRadius, ceiling, innerRadius, 0.0f)},
                     AtLeast(segments, 3), baseCenter, axis);
}

// Profile points are (radius, height), running counter-clockwise round the section so that the
// surface faces out. Fewer than two points give an empty mesh.
BrickMesh MeshShapes::MakeRevolved(const Vector3& baseCenter, const Vector3& axis,
                                   const BasicArray<Vector2>& profile, u32 segments)
{
    std::vector<LatheSegment> bands;
    for (u32 i = 0; i + 1 < profile.GetSize(); ++i)
        bands.push_back(MakeHardSegment(profile[i].x, profile[i].y, profile[i + 1].x, profile[i + 1].y));
    // Gentle corners share one normal, so a curved outline is shaded round rather than in bands.
    const float smoothCosine = std::cos(40.0f * Pi / 180.0f);
    for (size_t i = 0; i + 1 < bands.size(); ++i)
    {
        LatheSegment& before = bands[i];
        LatheSegment& after = bands[i + 1];
        // The cosine of the angle between the bands' directions at the corner. Outlines that turn
        // by 30 degrees at each point are smoothed, those that turn by 45 stay sharp.
        const float cosine = before.nr1 * after.nr0 + before.ny1 * after.ny0;
        // A corner on the axis is left alone because MakeRing gives a pole its own normal. A band
        // without length has a zero normal and so never passes the cosine test.
        if (cosine < smoothCosine || before.r1 == 0.0f)
            continue;
        float nr = before.nr1 + after.nr0;
        float ny = before.ny1 + after.ny0;
        const float length = std::sqrt(nr * nr + ny * ny);
        nr /= length;
        ny /= length;
        // Both ends now hold the very same numbers, which is what lets LatheBuilder share the
        // ring. Only the normals at this corner change, so the next corner still sees the band's
        // own straight normal at its far end.
        before.nr1 = after.nr0 = nr;
        before.ny1 = after.ny0 = ny;
    }
    return MakeLathe(bands, AtLeast(segments, 3), baseCenter, axis);
}

BrickMesh MeshShapes::MakeTubeSector(const Vector3& baseCenter, const Vector3& axis, float outerRadius,
                                     float innerRadius, float length, float fromAngle, float toAngle,
                                     u32 segments)
{
    // A sector is a skirt whose lower edge stays at height 0.
    return MakeSkirt(
        baseCenter, axis, outerRadius, innerRadius, length, fromAngle, toAngle, [](float) { return 0.0f; },
        segments);
}

// A curved wall between two radii and two angles, from the height startAt(angle) up to length.
// startAt is asked several times for the same angle and must answer alike each time, or the faces
// would not meet along the lower edge.
BrickMesh MeshShapes::MakeSkirt(const Vector3& baseCenter, const Vector3& axis, float outerRadius,
                                float innerRadius, float length, float fromAngle, float toAngle,
                                const std::function<float(float angle)>& startAt, u32 segments)
{
    BrickMesh local;
    const u32 steps = AtLeast(segments, 1);
    const auto pointAt = [&](float radius, float angle, float y) {
        return Vector3(radius * std::cos(angle), y, radius * std::sin(angle));
    };
    std::vector<float> angles;
    for (u32 k = 0; k <= steps; ++k)
        angles.push_back(fromAngle +
                         (toAngle - fromAngle) * static_cast<float>(k) / static_cast<float>(steps));
    // The range may run backwards. This sign then turns the curved walls' winding and the end
    // faces' directions so that they still look out.
    const float turn = toAngle >= fromAngle ? 1.0f : -1.0f;
    // The outer wall looks away from the axis and the inner wall towards it. Reversing either the
    // facing or the direction of travel reverses the winding, and reversing both leaves it.
    for (const auto& [radius, facing] : {std::pair{outerRadius, 1.0f}, std::pair{innerRadius, -1.0f}})
    {
        std::vector<u32> bottom;
        std::vector<u32> top;
        for (const float angle : angles)
        {
            const Vector3 normal(facing * std::cos(angle), 0.0f, facing * std::sin(angle));
            bottom.push_back(local.AddVertex(pointAt(radius, angle, startAt(angle)), normal));
            top.push_back(local.AddVertex(pointAt(radius, angle, length), normal));
        }
        for (u32 k = 0; k < steps; ++k)
        {
            if (facing * turn > 0.0f)
                local.AddQuad(bottom[k], top[k], top[k + 1], bottom[k + 1]);
            else
                local.AddQuad(bottom[k + 1], top[k + 1], top[k], bottom[k]);
        }
    }
    for (u32 k = 0; k < steps; ++k)
    {
        const float start = startAt(angles[k]);
        const float nextStart = startAt(angles[k + 1]);
        // The lower and upper faces between the two walls, one quad per step, at the same angles
        // as the walls.
        local.AddOrientedQuad(pointAt(innerRadius, angles[k], start), pointAt(outerRadius, angles[k], start),
                              pointAt(outerRadius, angles[k + 1], nextStart),
                              pointAt(innerRadius, angles[k + 1], nextStart), Vector3(0.0f, -1.0f, 0.0f));
        local.AddOrientedQuad(pointAt(innerRadius, angles[k], length),
                              pointAt(outerRadius, angles[k], length),
                              pointAt(outerRadius, angles[k + 1], length),
                              pointAt(innerRadius, angles[k + 1], length), Vector3(0.0f, 1.0f, 0.0f));
    }
    // The two flat ends. (-sin, cos) is the direction of rising angle; away points it out of the
    // material at either end.
    for (const auto& [angle, away] : {std::pair{fromAngle, -turn}, std::pair{toAngle, turn}})
        local.AddOrientedQuad(pointAt(innerRadius, angle, startAt(angle)),
                              pointAt(outerRadius, angle, startAt(angle)),
                              pointAt(outerRadius, angle, length), pointAt(innerRadius, angle, length),
                              Vector3(-std::sin(angle) * away, 0.0f, std::cos(angle) * away));
    BrickMesh placed;
    placed.Append(local, PlaceAlongAxis(baseCenter, axis));
    return placed;
}

// Winds a ridge of four-sided section in a helix, as a solid of its own that includes the side
// against the core. pitch is the rise per turn and must be positive, since it is divided by.
BrickMesh MeshShapes::MakeThread(const Vector3& baseCenter, const Vector3& axis, float innerRadius,
                                 float outerRadius, float halfBase, float halfCrest, float pitch,
                                 float length, u32 segments, bool rightHanded)
{
    BrickMesh local;
    // Along the axis (local y) a right-handed thread turns from x towards -z.
    const float turn = rightHanded ? -1.0f : 1.0f;
    const u32 perTurn = AtLeast(segments, 3);
    // The section's centre starts and stops halfBase short of either end, so the ridge's base
    // stays within 0 to length.
    const float travel = std::max(length - 2.0f * halfBase, 0.0f);
    const u32 steps =
        std::max(1u, static_cast<u32>(std::lround(travel / pitch * static_cast<float>(perTurn))));
    // The section in the plane through the axis: (radius, offset along the axis), running
    // round counter-clockwise seen with the radius to the right and the axis up.
    const float section[4][2] = {{innerRadius, -halfBase},
                                 {outerRadius, -halfCrest},
                                 {outerRadius, halfCrest},
                                 {innerRadius, halfBase}};
    const auto pointAt = [&](u32 step, u32 corner) {
        const float along = halfBase + travel * static_cast<float>(step) / static_cast<float>(steps);
        // The angle follows from the height alone, so threads of equal pitch and hand lie in phase
        // whatever their length.
        const float angle = 2.0f * Pi * along / pitch;
        const float radius = section[corner][0];
        return Vector3(radius * std::cos(angle), along + section[corner][1], turn * radius * std::sin(angle));
    };
    for (u32 step = 0; step < steps; ++step)
        for (u32 corner = 0; corner < 4; ++corner)
        {
            const u32 next = (corner + 1) % 4;
            // The thread advances with the angle, so the faces look out of the section's sides.
            const Vector3 a = pointAt(step, corner);
            const Vector3 b = pointAt(step, next);
            const Vector3 c = pointAt(step + 1, next);
            const Vector3 d = pointAt(step + 1, corner);
            const Vector3 middle = (a + b + c + d) * 0.25f;
            // The middle of this step's piece, from its eight corners. The direction from here to
            // a side's middle points out of the ridge, which saves working out a normal for each
            // slanted side.
            const Vector3 centre =
                (pointAt(step, 0) + pointAt(step, 1) + pointAt(step, 2) + pointAt(step, 3) +
                 pointAt(step + 1, 0) + pointAt(step + 1, 1) + pointAt(step + 1, 2) + pointAt(step + 1, 3)) *
                0.125f;
            local.AddOrientedQuad(a, b, c, d, middle - centre);
        }
    for (const auto& [step, away] : {std::pair{0u, -1.0f}, std::pair{steps, 1.0f}})
    {
        const float along = halfBase + travel * static_cast<float>(step) / static_cast<float>(steps);
        const float angle = 2.0f * Pi * along / pitch;
        // The end faces look back and forward along the thread's path.
        const Vector3 tangent(-std::sin(angle) * away, 0.0f, turn * std::cos(angle) * away);
        local.AddOrientedQuad(pointAt(step, 0), pointAt(step, 1), pointAt(step, 2), pointAt(step, 3),
                              tangent);
    }
    BrickMesh placed;
    placed.Append(local, PlaceAlongAxis(baseCenter, axis));
    return placed;
}

BrickMesh MeshShapes::MakeCrossAxle(const Vector3& baseCenter, const Vector3& axis, float length, float width,
                                    float armThickness)
{
    // An arm cannot be thicker than the whole section; at that limit the cross becomes a square
    // bar.
    const std::vector<Vector2> outline = CrossOutline(width, std::min(armThickness, width));
    BrickMesh local;
    const size_t count = outline.size();
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2& a = outline[i];
        const Vector2& b = outline[(i + 1) % count];
        // The middle of the edge as seen from the axis. In this section it points to the outer
        // side of every edge, including those in the notches.
        const Vector3 outward((a.x + b.x) * 0.5f, 0.0f, (a.y + b.y) * 0.5f);
        local.AddOrientedQuad(Vector3(a.x, 0.0f, a.y), Vector3(b.x, 0.0f, b.y), Vector3(b.x, length, b.y),
                              Vector3(a.x, length, a.y), outward);
    }
    // The section is star-shaped about its centre, so each cap is a fan.
    for (float y : {0.0f, length})
    {
        // The upper cap is told by its height, so length has to be positive.
        const bool top = y > 0.0f;
        const Vector3 normal(0.0f, top ? 1.0f : -1.0f, 0.0f);
        const u32 center = local.AddVertex(Vector3(0.0f, y, 0.0f), normal);
        for (const Vector2& point : outline)
            local.AddVertex(Vector3(point.x, y, point.y), normal);
        for (u32 i = 0; i < count; ++i)
        {
            // The outline's vertices directly follow the centre's, so corner i is center + 1 + i.
            const u32 a = center + 1 + i;
            const u32 b = center + 1 + static_cast<u32>((i + 1) % count);
            // The outline turns from +x towards +z, which is counter-clockwise seen from below, so
            // the top has to take its corners in reverse.
            if (top)
                local.AddTriangle(center, b, a);
            else
                local.AddTriangle(center, a, b);
        }
    }
    BrickMesh placed;
    placed.Append(local, PlaceAlongAxis(baseCenter, axis));
    return placed;
}

BrickMesh MeshShapes::MakeSphere(const Vector3& center, float radius, u32 segments, u32 rings)
{
    rings = AtLeast(rings, 2);
    std::vector<LatheSegment> arc;
    for (u32 i = 0; i < rings; ++i)
    {
        // Elevation from the lower pole at -pi/2 to the upper one at pi/2. Four rings give steps
        // at -90, -45, 0, 45 and 90 degrees.
        const float a0 = -0.5f * Pi + Pi * static_cast<float>(i) / static_cast<float>(rings);
        const float a1 = -0.5f * Pi + Pi * static_cast<float>(i + 1) / static_cast<float>(rings);
        // The cosine of a rounded pi/2 is not exactly 0. Setting it makes LatheBuilder recognise
        // the pole and close it with triangles.
        const float c0 = i == 0 ? 0.0f : std::cos(a0);
        const float c1 = i + 1 == rings ? 0.0f : std::cos(a1);
        // On a unit circle the position is also the normal, so c and sin serve for both.
        // Neighbouring bands agree at their common end and share a ring, which shades the sphere
        // smoothly.
        arc.push_back(LatheSegment{radius * c0, radius * std::sin(a0), radius * c1, radius * std::sin(a1), c0,
                                   std::sin(a0), c1, std::sin(a1)});
    }
    return MakeLathe(arc, AtLeast(segments, 3), center, Vector3(0.0f, 1.0f, 0.0f));
}

BrickMesh MeshShapes::MakeSocket(const Vector3& center, const Vector3& openingDirection, float outerRadius,
                                 float innerRadius, float openingHalfAngle, u32 segments, u32 rings)
{
    rings = AtLeast(rings, 2);
    // Keeps the opening from closing up entirely or swallowing the whole ball.
    const float halfAngle = std::clamp(openingHalfAngle, 0.01f, Pi - 0.01f);
    if (innerRadius <= 0.0f || innerRadius >= outerRadius)
        innerRadius = outerRadius * 0.8f;
    // Elevation angles from the far pole (-pi/2) up to the rim.
    const float rimAngle = 0.5f * Pi - halfAngle;
    const auto angleAt = [&](u32 i) {
        return -0.5f * Pi + (rimAngle + 0.5f * Pi) * static_cast<float>(i) / static_cast<float>(rings);
    };

    std::vector<LatheSegment> profile;
    // The profile goes up the outside from the far pole, across the rim, and back down the inside,
    // keeping the material on its left so that the rim's normal looks out of the opening.
    for (u32 i = 0; i < rings; ++i)
    {
        const float a0 = angleAt(i);
        const float a1 = angleAt(i + 1);
        const float c0 = i == 0 ? 0.0f : std::cos(a0);
        profile.push_back(LatheSegment{outerRadius * c0, outerRadius * std::sin(a0),
                                       outerRadius * std::cos(a1), outerRadius * std::sin(a1), c0,
                                       std::sin(a0), std::cos(a1), std::sin(a1)});
    }
    profile.push_back(MakeHardSegment(outerRadius * std::cos(rimAngle), outerRadius * std::sin(rimAngle),
                                      innerRadius * std::cos(rimAngle), innerRadius * std::sin(rimAngle)));
    // Counts down with i > 0 because an unsigned index would wrap below 0. The normals are
    // negated, as the inner surface looks at the centre.
    for (u32 i = rings; i > 0; --i)
    {
        const float a0 = angleAt(i);
        const float a1 = angleAt(i - 1);
        const float c1 = i - 1 == 0 ? 0.0f : std::cos(a1);
        profile.push_back(LatheSegment{innerRadius * std::cos(a0), innerRadius * std::sin(a0),
                                       innerRadius * c1, innerRadius * std::sin(a1), -std::cos(a0),
                                       -std::sin(a0), -c1, -std::sin(a1)});
    }
    return MakeLathe(profile, AtLeast(segments, 3), center, openingDirection);
}

// A block whose top falls at 45 degrees towards max.z, ending lowHeight above the bottom. It is
// hollow from below if there is a wall.
BrickMesh MeshShapes::MakeSlope(const Vector3& min, const Vector3& max, float lowHeight, float wallThickness)
{
    const float low = std::clamp(lowHeight, 0.0f, max.y - min.y);
    const float frontTop = min.y + low;
    // Height of the 45-degree top at z; it is capped by max.y where the flat part begins.
    const auto slopeTop = [&](float z) { return frontTop + (max.z - z); };
    // Where the slope reaches max.y. With y from 0 to 3, z from 0 to 4 and a low height of 1, it
    // is 4 - 2 = 2, and the top runs (0, 3), (2, 3), (4, 1).
    const float slopeStart = std::max(min.z, max.z - (max.y - frontTop));
    // A block too short for the slope to reach max.y has no flat part and starts at the slope's
    // own height: with z from 0 to 1 in the same case, that is 2.
    Profile top{{min.z, std::min(max.y, slopeTop(min.z))}};
    if (slopeStart > min.z)
        top.push_back({slopeStart, max.y});
    top.push_back({max.z, frontTop});

    const float wall = std::clamp(wallThickness, 0.0f, 0.5f * std::min(max.x - min.x, max.z - min.z));
    BrickMesh mesh;
    if (wall <= 0.0f)
    {
        AddColumnSolid(mesh, ColumnSolid{min.x, max.x, FlatProfile(min.z, max.z, min.y), top});
        return mesh;
    }

    // The inner top lies wall below the flat part and wall (measured square to it) below
    // the slope; it never sinks to the open bottom.
    const float floorClearance = 0.01f;
    const auto innerTop = [&](float z) {
        // Straight down, a 45-degree layer of thickness wall measures wall times the square root
        // of 2. The min picks the flat or the sloping ceiling, and the outer max keeps it off the
        // open bottom.
        return std::max(min.y + floorClearance, std::min(max.y - wall, slopeTop(z) - wall * SquareRootOfTwo));
    };
    const float innerZ0 = min.z + wall;
    const float innerZ1 = max.z - wall;
    // The z values where innerTop can bend: both ends, where the flat ceiling meets the slope, and
    // where the slope meets the floor clearance. The last two come from setting the heights equal
    // and solving for z.
    std::vector<float> innerBreaks{innerZ0, innerZ1,
                                   max.z - (max.y - wall + wall * SquareRootOfTwo - frontTop),
                                   max.z - (min.y + floorClearance + wall * SquareRootOfTwo - frontTop)};
    std::sort(innerBreaks.begin(), innerBreaks.end());
    Profile inner;
    for (float z : innerBreaks)
        if (z >= innerZ0 && z <= innerZ1 && (inner.empty() || z - inner.back().z > 1e-6f))
            inner.push_back({z, innerTop(z)});

    AddHollowColumnSolid(mesh, ColumnSolid{min.x, max.x, FlatProfile(min.z, max.z, min.y), top},
                         ColumnSolid{min.x + wall, max.x - wall, FlatProfile(innerZ0, innerZ1, min.y), inner},
                         min.y);
    return mesh;
}

// The mirror case of MakeSlope: a flat top over a bottom that climbs at 45 degrees to
// highThickness below the top at max.z.
BrickMesh MeshShapes::MakeInvertedSlope(const Vector3& min, const Vector3& max, float highThickness)
{
    const float thickness = std::clamp(highThickness, 0.0f, max.y - min.y);
    const float frontBottom = max.y - thickness;
    // Where the bottom starts to climb. With y from 0 to 3, z from 0 to 4 and a thickness of 1,
    // the bottom runs (0, 0), (2, 0), (4, 2). In a block too short for that, it climbs from min.z
    // on, starting above min.y.
    const float slopeStart = std::max(min.z, max.z - (frontBottom - min.y));
    Profile bottom{{min.z, std::max(min.y, frontBottom - (max.z - min.z))}};
    if (slopeStart > min.z)
        bottom.push_back({slopeStart, min.y});
    bottom.push_back({max.z, frontBottom});
    BrickMesh mesh;
    AddColumnSolid(mesh, ColumnSolid{min.x, max.x, bottom, FlatProfile(min.z, max.z, max.y)});
    return mesh;
}

// Each point's x is a z position and its y a height. Both outlines must rise in z and span the
// same range, as AddColumnSolid expects.
BrickMesh MeshShapes::MakeProfileBlock(float x0, float x1, const BasicArray<Vector2>& bottom,
                                       const BasicArray<Vector2>& top)
{
    ColumnSolid solid{x0, x1, {}, {}};
    for (const Vector2& point : bottom)
        solid.bottom.push_back({point.x, point.y});
    for (const Vector2& point : top)
        solid.top.push_back({point.x, point.y});
    BrickMesh mesh;
    // With fewer than two points in an outline, or no width, the mesh stays empty.
    if (solid.bottom.size() >= 2 && solid.top.size() >= 2 && x1 > x0)
        AddColumnSolid(mesh, solid);
    return mesh;
}

namespace {

// The cavity keeps this much above the open bottom where the top outline comes down low.
constexpr float CavityFloorClearance = 0.01f;

Profile ProfileOf(const BasicArray<Vector2>& points)
{
    Profile profile;
    for (const Vector2& point : points)
        profile.push_back({point.x, point.y});
    return profile;
}

} // namespace

float MeshShapes::GetCavityCeiling(float bottomY, const BasicArray<Vector2>& top, float topThickness, float z)
{
    // With the bottom at 0 and a top thickness of 0.5, an outline height of 3 gives 2.5, while a
    // height of 0.3 would give -0.2 and is raised to the clearance. The outline must have at least
    // one point.
    return std::max(bottomY + CavityFloorClearance, EvaluateProfile(ProfileOf(top), z) - topThickness);
}

BrickMesh MeshShapes::MakeHollowProfileBlock(float x0, float x1, float bottomY,
                                             const BasicArray<Vector2>& top, float wallThickness,
                                             float topThickness, float ceilingLimit)
{
    BrickMesh mesh;
    if (top.GetSize() < 2 || x1 <= x0)
        return mesh;
    const Profile outerTop = ProfileOf(top);
    const float z0 = outerTop.front().z;
    const float z1 = outerTop.back().z;
    // The extra 0.01 keeps a cavity at least 0.02 across when the wall is cut back to the block's
    // size.
    const float wall = std::clamp(wallThickness, 0.0f, 0.5f * std::min(x1 - x0, z1 - z0) - 0.01f);
    const ColumnSolid outer{x0, x1, FlatProfile(z0, z1, bottomY), outerTop};
    if (wall <= 0.0f)
    {
        AddColumnSolid(mesh, outer);
        return mesh;
    }
    // The ceiling sampled at the outline's corners and finely between them, so that it
    // follows curves and the bend where it meets the floor clearance.
    const float iz0 = z0 + wall;
    const float iz1 = z1 - wall;
    std::vector<float> zs{iz0, iz1};
    for (const ProfilePoint& point : outerTop)
        if (point.z > iz0 && point.z < iz1)
            zs.push_back(point.z);
    const u32 samples = 16;
    // Fifteen inner samples split the cavity into 16 equal stretches; the outline's own corners
    // are added to them so that sharp bends are met exactly.
    for (u32 i = 1; i < samples; ++i)
        zs.push_back(iz0 + (iz1 - iz0) * static_cast<float>(i) / samples);
    std::sort(zs.begin(), zs.end());
    Profile ceiling;
    for (float z : zs)
        if (ceiling.empty() || z - ceiling.back().z > 1e-4f)
            ceiling.push_back(
                {z, std::max(bottomY + CavityFloorClearance,
                             std::min(ceilingLimit, GetCavityCeiling(bottomY, top, topThickness, z)))});
    AddHollowColumnSolid(mesh, outer,
                         ColumnSolid{x0 + wall, x1 - wall, FlatProfile(iz0, iz1, bottomY), ceiling}, bottomY);
    return mesh;
}

// surfacePoint is the middle of the stud's foot, and the stud rises from it along +y.
BrickMesh MeshShapes::MakeStud(const Vector3& surfacePoint, u32 segments)
{
    // Flat caps fanned from one rim vertex: a closed stud in 4 x segments - 4 triangles,
    // which keeps parts with hundreds of studs light.
    segments = AtLeast(segments, 3);
    BrickMesh mesh;
    std::vector<u32> bottomRim;
    std::vector<u32> topRim;
    std::vector<u32> sideBottom;
    std::vector<u32> sideTop;
    for (u32 i = 0; i < segments; ++i)
    {
        const float angle = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(segments);
        const Vector3 outward(std::cos(angle), 0.0f, std::sin(angle));
        const Vector3 bottom = surfacePoint + outward * StudRadius;
        const Vector3 top = bottom + Vector3(0.0f, StudHeight, 0.0f);
        // Four vertices at every angle: the caps and the side need different normals along the
        // same edge, which keeps the rims sharp and the side round.
        bottomRim.push_back(mesh.AddVertex(bottom, Vector3(0.0f, -1.0f, 0.0f)));
        topRim.push_back(mesh.AddVertex(top, Vector3(0.0f, 1.0f, 0.0f)));
        sideBottom.push_back(mesh.AddVertex(bottom, outward));
        sideTop.push_back(mesh.AddVertex(top, outward));
    }
    for (u32 i = 0; i < segments; ++i)
    {
        const u32 next = (i + 1) % segments;
        mesh.AddQuad(sideBottom[i], sideTop[i], sideTop[next], sideBottom[next]);
    }
    // Fans from rim vertex 0. Two triangles per side segment and segments - 2 per cap add up to
    // the count above: 60 for 16 segments. The top takes its corners in reverse so that it looks
    // up.
    for (u32 i = 1; i + 1 < segments; ++i)
    {
        mesh.AddTriangle(topRim[0], topRim[i + 1], topRim[i]);
        mesh.AddTriangle(bottomRim[0], bottomRim[i], bottomRim[i + 1]);
    }
    return mesh;
}

// A disc with a cross-shaped hole, centred on center and reaching half the width to either side.
// The hole's size is fixed, so outerRadius must be larger than the hole's reach for the end faces
// to come out right.
BrickMesh MeshShapes::MakeWheel(const Vector3& center, const Vector3& axis, float outerRadius, float width,
                                u32 segments)
{
    segments = AtLeast(segments, 3);
    const float holeWidth = AxleWidth;
    const float holeArm = AxleArmThickness;
    const std::vector<Vector2> hole = CrossOutline(holeWidth, holeArm);

    // The end faces join the rim to the hole at every angle where either has a corner.
    std::vector<float> angles;
    for (u32 i = 0; i < segments; ++i)
        angles.push_back(2.0f * Pi * static_cast<float>(i) / static_cast<float>(segments));
    // The cross's twelve corners are put among the rim's angles, brought into 0 to 2 pi. Without
    // them the straight edges between samples would cut the cross's corners off.
    for (const Vector2& corner : hole)
    {
        float angle = std::atan2(corner.y, corner.x);
        if (angle < 0.0f)
            angle += 2.0f * Pi;
        angles.push_back(angle);
    }
    std::sort(angles.begin(), angles.end());
    // Corners that fall on a rim angle are merged. With 16 segments that happens to the four inner
    // corners, at 45, 135, 225 and 315 degrees.
    angles.erase(
        std::unique(angles.begin(), angles.end(), [](float a, float b) { return std::fabs(a - b) < 1e-5f; }),
        angles.end());

    const float y0 = -0.5f * width;
    const float y1 = 0.5f * width;
    const size_t count = angles.size();
    BrickMesh local;

    // The tread: smooth, one ring per end.
    std::vector<u32> lowerRim;
    std::vector<u32> upperRim;
    for (float angle : angles)
    {
        const Vector3 radial(std::cos(angle), 0.0f, std::sin(angle));
        lowerRim.push_back(
            local.AddVertex(Vector3(radial.x * outerRadius, y0, radial.z * outerRadius), radial));
        upperRim.push_back(
            local.AddVertex(Vector3(radial.x * outerRadius, y1, radial.z * outerRadius), radial));
    }
    // From here on tread, hole and end faces all use the same list of angles, so point i of one
    // lies opposite point i of the others.
    for (size_t i = 0; i < count; ++i)
    {
        const size_t next = (i + 1) % count;
        local.AddQuad(lowerRim[i], upperRim[i], upperRim[next], lowerRim[next]);
    }

    // The hole's flat walls face the axis, split where the end faces have corners.
    std::vector<Vector3> holePoints;
    for (float angle : angles)
    {
        // How far out the hole's edge lies at this angle; at a corner's angle that is the corner
        // itself.
        const float r = CrossBoundaryDistance(angle, holeWidth, holeArm);
        holePoints.push_back(Vector3(std::cos(angle) * r, 0.0f, std::sin(angle) * r));
    }
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3& a = holePoints[i];
        const Vector3& b = holePoints[(i + 1) % count];
        // -(a + b) points from the middle of the wall back to the axis, the side on which the hole
        // is open.
        local.AddOrientedQuad(Vector3(a.x, y0, a.z), Vector3(b.x, y0, b.z), Vector3(b.x, y1, b.z),
                              Vector3(a.x, y1, a.z), -(a + b));
    }

    // The end faces get vertices of their own because their normals run along the axis. The upper
    // one is told by y > 0, so width has to be positive.
    for (float y : {y0, y1})
    {
        const bool top = y > 0.0f;
        const Vector3 normal(0.0f, top ? 1.0f : -1.0f, 0.0f);
        std::vector<u32> outer;
        std::vector<u32> inner;
        for (size_t i = 0; i < count; ++i)
        {
            const float angle = angles[i];
            outer.push_back(local.AddVertex(
                Vector3(std::cos(angle) * outerRadius, y, std::sin(angle) * outerRadius), normal));
            inner.push_back(local.AddVertex(Vector3(holePoints[i].x, y, holePoints[i].z), normal));
        }
        for (size_t i = 0; i < count; ++i)
        {
            const size_t next = (i + 1) % count;
            if (top)
                local.AddQuad(inner[i], inner[next], outer[next], outer[i]);
            else
                local.AddQuad(inner[i], outer[i], outer[next], inner[next]);
        }
    }

    BrickMesh placed;
    placed.Append(local, PlaceAlongAxis(center, axis));
    return placed;
}

BrickMesh MeshShapes::MakeBlockWithHoles(const Vector3& min, const Vector3& max, float holeY,
                                         const BasicArray<float>& holeX, bool roundedEnds, float holeRadius,
                                         u32 segments)
{
    // Fills the section by position, with both lists still empty.
    PiercedSection section{min.x, min.y, max.x, max.y, holeY, holeRadius, {}, {}};
    section.segments = AtLeast(segments, 4);
    const float clearance = std::min(holeY - min.y, max.y - holeY);
    // A hole that touches or passes an end of the block is left out, and the others stay.
    for (float x : holeX)
        if (x - holeRadius > min.x && x + holeRadius < max.x)
            section.holeX.push_back(x);
    std::sort(section.holeX.begin(), section.holeX.end());
    for (size_t k = 1; k < section.holeX.size(); ++k)
        if (section.holeX[k] - section.holeX[k - 1] <= 2.0f * holeRadius)
            section.holeX.clear();
    // A hole also needs material above and below it, so its radius must be smaller than its
    // distance to the nearer of bottom and top.
    if (section.holeX.empty() || holeRadius <= 0.0f || clearance <= holeRadius || min.z >= max.z)
        return MakeBox(min, max);

    section.cellBounds.push_back(min.x);
    // The bounds lie halfway between neighbours: a block from 0 to 4 with holes at 1 and 3 gets 0,
    // 2, 4.
    for (size_t k = 1; k < section.holeX.size(); ++k)
        section.cellBounds.push_back(0.5f * (section.holeX[k - 1] + section.holeX[k]));
    section.cellBounds.push_back(max.x);
    // An end is rounded only where the half cylinder fits the block exactly.
    const float arcRadius = 0.5f * (max.y - min.y);
    const bool centred = std::fabs(holeY - 0.5f * (min.y + max.y)) < 1e-4f;
    // A block 2 high can have a round left end only if its first hole is level with the middle and
    // 1 from min.x, because AddArc centres the arc on the hole. Otherwise the end stays flat.
    section.roundLeft =
        roundedEnds && centred && std::fabs(section.holeX.front() - min.x - arcRadius) < 1e-4f;
    section.roundRight =
        roundedEnds && centred && std::fabs(max.x - section.holeX.back() - arcRadius) < 1e-4f;

    const std::vector<SectionPoint> outline = MakeSectionOutline(section);
    BrickMesh mesh;
    AddOuterWalls(mesh, outline, min.z, max.z);
    // Each hole brings its share of both faces and its wall; together with the outer walls this
    // closes the block.
    for (size_t k = 0; k < section.holeX.size(); ++k)
    {
        AddCellFace(mesh, section, outline, k, max.z, 1.0f);
        AddCellFace(mesh, section, outline, k, min.z, -1.0f);
        AddHoleWall(mesh, section, section.holeX[k], min.z, max.z);
    }
    return mesh;
}

// Keeps the part of the box on the inner side of every plane. If nothing is left, the mesh is
// empty.
BrickMesh MeshShapes::MakeClippedBox(const Vector3& min, const Vector3& max,
                                     const BasicArray<ClipPlane>& planes)
{
    BrickMesh mesh;
    for (const ClippedFace& face : ClipBox(min, max, planes))
        AddClippedFace(mesh, face.points, face.normal);
    return mesh;
}

BrickMesh MeshShapes::MakeHollowClippedBox(const Vector3& min, const Vector3& max,
                                           const BasicArray<ClipPlane>& planes, float wallThickness,
                                           float topThickness)
{
    const std::vector<ClippedFace> outer = ClipBox(min, max, planes);
    // The cavity: every face of the solid moved inwards, the side walls by the wall, the
    // faces that look upwards by the top.
    BasicArray<ClipPlane> inward;
    for (const ClipPlane& plane : planes)
    {
        Vector3 normal = plane.normal;
        const float length = normal.GetLength();
        if (length <= 0.0f)
            continue;
        normal /= length;
        // The limit just above 0 leaves upright walls, whose normal's y may be off by rounding,
        // with the wall's thickness. Faces that look down get it too.
        const float thickness = normal.y > 0.01f ? topThickness : wallThickness;
        // Normalised first, so that the thickness is a true distance: normal (0, 2, 0) with offset
        // 4 and a top of 0.5 becomes offset 1.5.
        inward.Append(ClipPlane{normal, plane.offset / length - thickness});
    }
    // The cavity's box keeps min.y, so its bottom lies level with the solid's and the ring between
    // them is flat.
    const std::vector<ClippedFace> cavity =
        ClipBox(Vector3(min.x + wallThickness, min.y, min.z + wallThickness),
                Vector3(max.x - wallThickness, max.y - topThickness, max.z - wallThickness), inward);
    const auto bottomOf = [](const std::vector<ClippedFace>& faces) -> const ClippedFace* {
        for (const ClippedFace& face : faces)
            if (IsBottomFace(face))
                return &face;
        return nullptr;
    };
    const ClippedFace* outerBottom = bottomOf(outer);
    const ClippedFace* cavityBottom = bottomOf(cavity);
    // The ring needs a bottom in both. If the planes cut one of them away, or the walls leave no
    // cavity there, the part is made solid.
    if (outerBottom == nullptr || cavityBottom == nullptr)
        return MakeClippedBox(min, max, planes);
    BrickMesh mesh;
    for (const ClippedFace& face : outer)
        if (!IsBottomFace(face))
            AddClippedFace(mesh, face.points, face.normal);
    for (const ClippedFace& face : cavity)
        if (!IsBottomFace(face))
            AddClippedFace(mesh, std::vector<Vector3>(face.points.rbegin(), face.points.rend()),
                           -face.normal);
    // Both bottoms are passed in ClipBox's own order, counter-clockwise from below, as
    // AddBottomRing needs.
    AddBottomRing(mesh, outerBottom->points, cavityBottom->points);
    return mesh;
}

// Each level holds a height in x and the half sizes along x and z in y and z. Levels must rise in
// height, since the side's winding and the end caps take level 0 for the lowest.
BrickMesh MeshShapes::MakeRoundedLoft(const BasicArray<Vector3>& levels, float squareness, u32 segments)
{
    BrickMesh mesh;
    const u32 count = levels.GetSize();
    // Written as a negation so that a squareness that is not a number is turned away too.
    if (count < 2 || segments < 3 || !(squareness > 0.0f))
        return mesh;
    // Each level's ring, from +x towards +z; the power keeps the corners' points spread.
    const auto ringPoint = [&](const Vector3& level, u32 k) {
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / segments;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // The ring is a superellipse: a squareness of 2 gives exponent 1 and a plain ellipse,
        // larger values a boxier outline. With 4, the point at 45 degrees lies at 0.84 of each
        // half size instead of 0.71. copysign puts back the sign that fabs removed.
        const float exponent = 2.0f / squareness;
        const float x = std::copysign(std::pow(std::fabs(c), exponent), c) * level.y;
        const float z = std::copysign(std::pow(std::fabs(s), exponent), s) * level.z;
        return Vector3(x, level.x, z);
    };
    std::vector<std::vector<Vector3>> rings(count);
    for (u32 i = 0; i < count; ++i)
        for (u32 k = 0; k < segments; ++k)
            rings[i].push_back(ringPoint(levels[i], k));
    // Smooth sides: each corner's normal is the sum of the faces' around it.
    std::vector<std::vector<Vector3>> normals(count, std::vector<Vector3>(segments, Vector3()));
    for (u32 i = 0; i + 1 < count; ++i)
        for (u32 k = 0; k < segments; ++k)
        {
            const u32 next = (k + 1) % segments;
            Vector3 face;
            face.SetTriangleNormal(rings[i][k], rings[i + 1][k], rings[i][next]);
            // Each side face adds its normal to its four corners, so a corner between two levels
            // collects from four faces and one on an end ring from two.
            for (const auto& [level, index] :
                 {std::pair{i, k}, std::pair{i, next}, std::pair{i + 1, k}, std::pair{i + 1, next}})
                normals[level][index] += face;
        }
    std::vector<std::vector<u32>> indices(count);
    for (u32 i = 0; i < count; ++i)
        for (u32 k = 0; k < segments; ++k)
            indices[i].push_back(mesh.AddVertex(rings[i][k], normals[i][k].Normalize()));
    for (u32 i = 0; i + 1 < count; ++i)
        for (u32 k = 0; k < segments; ++k)
        {
            const u32 next = (k + 1) % segments;
            mesh.AddQuad(indices[i][k], indices[i + 1][k], indices[i + 1][next], indices[i][next]);
        }
    // Flat ends, fanned from their middles.
    for (const auto& [level, outward] : {std::pair{0u, -1.0f}, std::pair{count - 1, 1.0f}})
    {
        const Vector3 middle(0.0f, levels[level].x, 0.0f);
        for (u32 k = 0; k < segments; ++k)
            mesh.AddOrientedTriangle(middle, rings[level][k], rings[level][(k + 1) % segments],
                                     Vector3(0.0f, outward, 0.0f));
    }
    mesh.ShareEqualVertices();
    return mesh;
}

} // namespace VARO
