// Snapping of planar grids: where a dragged grid would have to be to connect.

#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Plane.h"
#include "ConnectionFields/ConnectionFieldGeometry.h"
#include "ConnectionFields/ConnectionFieldMath.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"

#include <cmath>

namespace VARO {

using namespace ConnectionFieldMath;

namespace {

// cos 45°: normals farther apart than this never snap.
constexpr float MinimumNormalCosine = 0.70710677f;
// Compared with cosines, not angles, so its width depends on where it is used. Near a cosine of 1
// it allows about 0.26° (1 - cos 0.26° is roughly 0.00001), but near a cosine of 0 only about
// 0.0006°.
constexpr float ParallelTolerance = 0.00001f;

// The turn of otherAxisX in the plane of (axisX, axisZ), 0 to 2π.
float GetTurn(const Vector3& axisX, const Vector3& axisZ, const Vector3& otherAxisX)
{
    // The arccosine covers only 0 to π and gives the same angle for a turn to either side, so the
    // sign along axisZ decides which half of the circle is meant.
    const float angle = SafeAcos(Dot(otherAxisX, axisX));
    // For aligned axes the dot product with axisZ is 0, so the result is 2π rather than 0.
    // GetNearestQuarter takes both ends of the range as quarter 0.
    return Dot(otherAxisX, axisZ) > 0.0f ? angle : ConnectionFieldGeometry::TwoPi - angle;
}

u32 GetNearestQuarter(float turn)
{
    // Quarter 0 straddles the point where the angle wraps, so it needs two tests: below π/4 or
    // above 7π/4 (5.497787).
    if (turn < ConnectionFieldGeometry::Pi / 4.0f || turn > 5.497787f)
        return 0;
    if (turn < 3.0f * ConnectionFieldGeometry::Pi / 4.0f)
        return 1;
    if (turn < 5.0f * ConnectionFieldGeometry::Pi / 4.0f)
        return 2;
    return 3;
}

// Offset of point from the field's origin along its grid axes.
void GetGridOffset(const Matrix3D& transformation, const Vector3& point, float& dx, float& dz)
{
    // Any height of the point above the grid is ignored, as the offset is measured only along X
    // and Z.
    const Vector3 offset = point - GetOrigin(transformation);
    dx = Dot(GetAxisX(transformation), offset);
    dz = Dot(GetAxisZ(transformation), offset);
}

// Four corners in order round the outline. Edge i runs from corner i to corner (i + 1) % 4, so
// edge 3 closes the loop back to corner 0.
struct Quad
{
    Vector3 corners[4];
};

// The grid's outline projected from the eye onto the view plane, wound the same way
// for every field as seen from the eye.
bool ProjectOutline(const Matrix3D& transformation, const Vector3& widthVector, const Vector3& heightVector,
                    const Vector3& eyePoint, const Vector3& viewDirection, const Vector3& viewPlanePoint,
                    Quad& quad)
{
    const Plane viewPlane(viewDirection, viewPlanePoint);
    const Vector3 origin = GetOrigin(transformation);
    const Vector3 e1 = widthVector.GetRotated(transformation);
    const Vector3 e2 = heightVector.GetRotated(transformation);
    Vector3 corners[4] = {origin, origin + e1, origin + e1 + e2, origin + e2};
    for (Vector3& corner : corners)
    {
        // One corner that cannot be projected makes the whole outline unusable, so the caller
        // gives up on the snap.
        if (!LinePlaneIntersect(eyePoint, corner - eyePoint, viewPlane, corner))
            return false;
    }
    // A grid whose normal points along the view is seen from behind, where its corners run round
    // the other way. Reversing them keeps the inner side positive in GetEdgeSide; without it the
    // inside and outside tests would swap for such a grid.
    const bool facesAway = Dot(viewDirection, GetAxisY(transformation)) > 0.0f;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = corners[facesAway ? 3 - i : i];
    return true;
}

// Positive on the inner side of the plane through the eye and the quad's edge i.
float GetEdgeSide(const Quad& quad, int edge, const Vector3& eyePoint, const Vector3& point)
{
    const Vector3& from = quad.corners[edge];
    const Vector3& to = quad.corners[(edge + 1) % 4];
    // The normal is not scaled to unit length, so the result is no distance. Callers may use only
    // its sign.
    const Vector3 normal = Cross(from - eyePoint, to - eyePoint);
    return Dot(normal, point - eyePoint);
}

// True when every corner of other lies outside one edge plane of quad.
bool IsSeparated(const Quad& quad, const Quad& other, const Vector3& eyePoint)
{
    // Two convex outlines that do not overlap can be parted along an edge of one of them, but it
    // may be an edge of either. That is why the caller runs this test both ways round.
    for (int edge = 0; edge < 4; ++edge)
    {
        bool allOutside = true;
        for (const Vector3& corner : other.corners)
        {
            // A corner exactly on the edge plane counts as not outside, so outlines that merely
            // touch are not reported as separated.
            if (GetEdgeSide(quad, edge, eyePoint, corner) >= 0.0f)
            {
                allOutside = false;
                break;
            }
        }
        if (allOutside)
            return true;
    }
    return false;
}

// Points on the border count as inside, in step with IsSeparated.
bool IsInside(const Quad& quad, const Vector3& point, const Vector3& eyePoint)
{
    for (int edge = 0; edge < 4; ++edge)
    {
        if (GetEdgeSide(quad, edge, eyePoint, point) < 0.0f)
            return false;
    }
    return true;
}

// Sums the corners of quad inside other.
void AddCornersInside(const Quad& quad, const Quad& other, const Vector3& eyePoint, Vector3& sum, u32& count)
{
    for (const Vector3& corner : quad.corners)
    {
        // A corner common to both outlines is added once from each side. For two identical
        // outlines that makes eight points, whose mean is still the centre.
        if (IsInside(other, corner, eyePoint))
        {
            sum += corner;
            ++count;
        }
    }
}

// Sums the crossings of every pair of edges that cross as seen from the eye.
void AddEdgeCrossings(const Quad& a, const Quad& b, const Vector3& eyePoint, Vector3& sum, u32& count)
{
    for (int edgeA = 0; edgeA < 4; ++edgeA)
    {
        const Vector3& a0 = a.corners[edgeA];
        const Vector3& a1 = a.corners[(edgeA + 1) % 4];
        for (int edgeB = 0; edgeB < 4; ++edgeB)
        {
            const Vector3& b0 = b.corners[edgeB];
            const Vector3& b1 = b.corners[(edgeB + 1) % 4];
            // Each edge must have its ends on different sides of the other edge's plane. One test
            // alone would accept an edge that crosses only the extension of the other.
            const bool aSpansB =
                (GetEdgeSide(b, edgeB, eyePoint, a0) < 0.0f) != (GetEdgeSide(b, edgeB, eyePoint, a1) < 0.0f);
            const bool bSpansA =
                (GetEdgeSide(a, edgeA, eyePoint, b0) < 0.0f) != (GetEdgeSide(a, edgeA, eyePoint, b1) < 0.0f);
            if (!aSpansB || !bSpansA)
                continue;
            Vector3 onA;
            Vector3 onB;
            float s = 0.0f;
            float t = 0.0f;
            if (!ClosestPointsOnLines(a0, a1, b0, b1, onA, onB, s, t))
                continue;
            // Both edges lie in the view plane, so the two closest points differ only by rounding,
            // and their midpoint evens that out.
            sum += (onA + onB) * 0.5f;
            ++count;
        }
    }
}

} // namespace

// Rounds the other grid's turn to a quarter and its origin to a lattice point, asks
// MatchQuarterTurn whether the grids connect there, and builds the resulting transformation. The
// outputs can be written even when None is returned for distance, so callers must go by the
// result.
u32 ConnectionFieldPlanar::FindGridSnap(const Matrix3D& transformation, const ConnectionFieldPlanar& other,
                                        const Matrix3D& otherTransformation, float dx, float dz,
                                        float correctionX, float correctionZ, const Vector3& reference,
                                        float maxDistanceSquared, float& distanceSquared,
                                        Matrix3D& snappedTransformation) const
{
    const u32 quarter = GetNearestQuarter(
        GetTurn(GetAxisX(transformation), GetAxisZ(transformation), GetAxisX(otherTransformation)));
    // The correction is a point of the other grid: move its origin so that point lands on (dx, dz).
    switch (quarter)
    {
    // Each case subtracts the correction after turning it by the quarter. In quarter 1 the other
    // grid's X runs along this Z and its Z along this -X, so a correction of (2, 0.5) aimed at (5,
    // 5) puts the origin at (5.5, 3).
    case 0:
        dx -= correctionX;
        dz -= correctionZ;
        break;
    case 1:
        dx += correctionZ;
        dz -= correctionX;
        break;
    case 2:
        dx += correctionX;
        dz += correctionZ;
        break;
    default:
        dx -= correctionZ;
        dz += correctionX;
        break;
    }

    // Try the finer lattice first, then one twice as coarse.
    const bool bothCoarse = IsCoarse() && other.IsCoarse();
    // When both grids are coarse, odd positions are left out, yet ix and iz still count single
    // GridSteps, hence the factor. An offset of 2.7 steps gives 3 normally, but 2 *
    // RoundToInt(1.35) = 2 when both are coarse.
    const float firstStep = bothCoarse ? 2.0f * GridStep : GridStep;
    const s32 firstFactor = bothCoarse ? 2 : 1;
    s32 ix = firstFactor * RoundToInt(dx / firstStep);
    s32 iz = firstFactor * RoundToInt(dz / firstStep);
    u32 result = MatchQuarterTurn(other, quarter, ix, iz, nullptr);
    if (!ConnectionResult::IsConnected(result))
    {
        // The second try may move the grid farther from the aim, so it runs only when the nearer
        // position does not connect. The offset of 2.7 steps now gives 2 instead of 3.
        ix = 2 * firstFactor * RoundToInt(dx / (2.0f * firstStep));
        iz = 2 * firstFactor * RoundToInt(dz / (2.0f * firstStep));
        result = MatchQuarterTurn(other, quarter, ix, iz, nullptr);
    }

    if (ConnectionResult::IsConnected(result))
    {
        // The snapped pose is built from this grid's transformation, a whole number of steps and
        // an exact quarter turn. The zero height and the missing tilt bring a lifted or tilted
        // grid flush with this one.
        Matrix3D turn;
        turn.SetRotationY(-static_cast<float>(quarter) * ConnectionFieldGeometry::Pi / 2.0f);
        Matrix3D local;
        local.SetTranslationMatrix(Vector3(GridStep * ix, 0.0f, GridStep * iz));
        local.Multiply(turn);
        Matrix3D::Multiply(snappedTransformation, transformation, local);
        // The distance runs from the reference to the snapped origin, not to the aimed point: the
        // move needed for FindSnap, the distance from the eye for the view searches.
        distanceSquared = DistanceSquared(reference, GetOrigin(snappedTransformation));
    }
    // Without a connection distanceSquared still holds the caller's value, and both returns then
    // report no connection. The negated comparison also turns away a distance that is not a
    // number.
    if (!(distanceSquared < maxDistanceSquared))
        return ConnectionResult::None;
    return result;
}

u32 ConnectionFieldPlanar::FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                                    const Matrix3D& otherTransformation, float maxDistanceSquared,
                                    float& distanceSquared, Matrix3D& snappedTransformation) const
{
    const ConnectionFieldPlanar* otherGrid = As<ConnectionFieldPlanar>(other);
    if (!otherGrid || IsFull() || other->IsFull())
        return ConnectionResult::None;
    const auto& grid = *otherGrid;
    const Vector3 normal = GetAxisY(transformation);
    // A grid facing the opposite way has a negative cosine and is refused here too.
    if (Dot(normal, GetAxisY(otherTransformation)) < MinimumNormalCosine)
        return ConnectionResult::None;

    const Vector3 otherOrigin = GetOrigin(otherTransformation);
    // The snapped origin will lie in this grid's plane, so the other grid has to move at least by
    // the lift. A lift of 3 against a squared limit of 4 can be dropped at once, since 9 is
    // already too much.
    const float lift = Dot(normal, otherOrigin - GetOrigin(transformation));
    if (!(lift * lift < maxDistanceSquared))
        return ConnectionResult::None;
    const Vector3 projected = otherOrigin - normal * lift;
    float dx = 0.0f;
    float dz = 0.0f;
    GetGridOffset(transformation, projected, dx, dz);
    // The aimed point is the other grid's own origin, so no correction is needed.
    return FindGridSnap(transformation, grid, otherTransformation, dx, dz, 0.0f, 0.0f, otherOrigin,
                        maxDistanceSquared, distanceSquared, snappedTransformation);
}

u32 ConnectionFieldPlanar::FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                                          const Matrix3D& otherTransformation, const Vector3& eyePoint,
                                          const Vector3& viewDirection, float maxDistanceSquared,
                                          float& distanceSquared, Matrix3D& snappedTransformation) const
{
    const ConnectionFieldPlanar* otherGrid = As<ConnectionFieldPlanar>(other);
    if (!otherGrid || IsFull() || other->IsFull())
        return ConnectionResult::None;
    const auto& grid = *otherGrid;
    const Vector3 normal = GetAxisY(transformation);
    const float normalCosine = Dot(normal, GetAxisY(otherTransformation));
    if (normalCosine < MinimumNormalCosine)
        return ConnectionResult::None;

    // The absolute value lets a half turn pass like no turn at all; a cosine near 0 stands for a
    // quarter turn to either side.
    const float axisCosine = std::fabs(Dot(GetAxisX(transformation), GetAxisX(otherTransformation)));
    const bool isParallel = std::fabs(normalCosine - 1.0f) < ParallelTolerance;
    const bool isQuarterTurn =
        axisCosine < ParallelTolerance || std::fabs(axisCosine - 1.0f) < ParallelTolerance;
    // Only grids that already lie square to each other can be placed by the origin alone. For the
    // rest, turning about the origin would shift the part the user sees overlapping, so the
    // outlines decide.
    if (!isParallel || !isQuarterTurn)
        return FindSnapAcrossView(transformation, grid, otherTransformation, eyePoint, viewDirection,
                                  maxDistanceSquared, distanceSquared, snappedTransformation);

    Vector3 hit;
    const Plane plane(normal, GetOrigin(transformation));
    // Follows the sight line through the other grid's origin to this grid's plane, so the snap
    // lands where that origin appears to be, whatever its depth.
    if (!RayPlaneIntersect(eyePoint, GetOrigin(otherTransformation) - eyePoint, plane, hit))
        return ConnectionResult::None;
    if (!(DistanceSquared(eyePoint, hit) < maxDistanceSquared))
        return ConnectionResult::None;
    float dx = 0.0f;
    float dz = 0.0f;
    GetGridOffset(transformation, hit, dx, dz);
    return FindGridSnap(transformation, grid, otherTransformation, dx, dz, 0.0f, 0.0f, eyePoint,
                        maxDistanceSquared, distanceSquared, snappedTransformation);
}

// Tilted or turned grids: aim at the middle of where the two outlines overlap as seen
// from the eye, and snap the other grid's point there onto this grid's lattice.
u32 ConnectionFieldPlanar::FindSnapAcrossView(const Matrix3D& transformation,
                                              const ConnectionFieldPlanar& other,
                                              const Matrix3D& otherTransformation, const Vector3& eyePoint,
                                              const Vector3& viewDirection, float maxDistanceSquared,
                                              float& distanceSquared, Matrix3D& snappedTransformation) const
{
    const Vector3 viewPlanePoint = GetOrigin(transformation);
    Quad quad;
    Quad otherQuad;
    if (!ProjectOutline(transformation, GetWidthVector(), GetHeightVector(), eyePoint, viewDirection, viewPlanePoint,
                        quad) ||
        !ProjectOutline(otherTransformation, other.GetWidthVector(), other.GetHeightVector(), eyePoint, viewDirection,
                        viewPlanePoint, otherQuad))
        return ConnectionResult::None;
    // Ends early for outlines that do not overlap on screen, before any overlap points are
    // gathered.
    if (IsSeparated(quad, otherQuad, eyePoint) || IsSeparated(otherQuad, quad, eyePoint))
        return ConnectionResult::None;

    Vector3 sum;
    u32 count = 0;
    AddCornersInside(quad, otherQuad, eyePoint, sum, count);
    AddCornersInside(otherQuad, quad, eyePoint, sum, count);
    AddEdgeCrossings(quad, otherQuad, eyePoint, sum, count);
    // Guards the division below when no corner or crossing was found.
    if (count == 0)
        return ConnectionResult::None;
    // The collected points all belong to the overlap, which is convex, so their mean falls within
    // it.
    const Vector3 aim = sum / static_cast<float>(count);

    Vector3 onThis;
    Vector3 onOther;
    const Plane plane(GetAxisY(transformation), GetOrigin(transformation));
    const Plane otherPlane(GetAxisY(otherTransformation), GetOrigin(otherTransformation));
    // The same sight line is cut with both grid planes, giving the two points that cover each
    // other as seen from the eye. The snap brings them together as closely as the lattice allows.
    if (!LinePlaneIntersect(eyePoint, aim - eyePoint, plane, onThis) ||
        !LinePlaneIntersect(eyePoint, aim - eyePoint, otherPlane, onOther))
        return ConnectionResult::None;
    float dx = 0.0f;
    float dz = 0.0f;
    GetGridOffset(transformation, onThis, dx, dz);
    float correctionX = 0.0f;
    float correctionZ = 0.0f;
    // Measured in the other grid's own axes, as FindGridSnap expects; it turns the correction by
    // the quarter itself.
    GetGridOffset(otherTransformation, onOther, correctionX, correctionZ);
    return FindGridSnap(transformation, other, otherTransformation, dx, dz, correctionX, correctionZ,
                        eyePoint, maxDistanceSquared, distanceSquared, snappedTransformation);
}

} // namespace VARO
