/*
 * Decides whether two flat grids of points fit together, and keeps the books once they do.
 * TestConnection measures how one grid lies on the other, walks the coinciding points and returns
 * index pairs without changing either grid. Connect then takes capacity from those pairs and links
 * counted points by raw mate pointers; Disconnect needs the same pairs to undo it. Free capacity,
 * mates, the free count and the partner lists must change together, as picking, visibility and
 * resizing all read them.
 */
#include "ConnectionFields/ConnectionFieldPlanar.h"

#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Plane.h"
#include "Base/Geometry/Sphere.h"
#include "ConnectionFields/ConnectionFieldContext.h"
#include "ConnectionFields/ConnectionFieldGeometry.h"
#include "ConnectionFields/ConnectionFieldMath.h"
#include "ConnectionFields/PlanarCompatibilityTable.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace VARO {

using namespace ConnectionFieldMath;

namespace {

// Normals this close per component face the same way.
constexpr float NormalTolerance = 0.0176f;
// Planes this close along the normal coincide.
constexpr float PlaneTolerance = 0.04f;
// Tight on purpose of the two paths in TestConnection: an axis farther off than this in any
// component is matched point by point at its angle, not as a quarter turn.
constexpr float QuarterTurnTolerance = 0.000001f;
// A quarter-turned grid may sit this far off the lattice and still snap onto it.
constexpr float LatticeSlack = 0.08f;
// At other angles, points this far (or farther) from a lattice point are passed over.
constexpr float AngleSkipLow = 0.1f;
constexpr float AngleSkipHigh = 0.3f;
// PickRay starts from this squared distance; only strictly nearer points win.
constexpr float PickRayStartDistanceSquared = 0.64f;

bool IsNearLattice(float offset)
{
    const float remainder = std::fmod(std::fabs(offset), ConnectionFieldPlanar::GridStep);
    return remainder <= LatticeSlack || remainder >= ConnectionFieldPlanar::GridStep - LatticeSlack;
}

bool IsBetweenLatticePoints(float offset)
{
    const float remainder = std::fmod(std::fabs(offset), ConnectionFieldPlanar::GridStep);
    return remainder > AngleSkipLow && remainder < AngleSkipHigh;
}

s32 RoundToLattice(float offset, float step)
{
    return RoundToInt(offset / step);
}

// The other grid's point that lies at this grid's (x, z) when the other grid is turned by
// quarter quarter turns and its origin sits at (ix, iz).
void ToOtherGrid(u32 quarter, s32 ix, s32 iz, s32 x, s32 z, s32& otherX, s32& otherZ)
{
    // Inverts the placement of the other grid. At quarter 1 its x axis runs along our z and its z
    // axis along our negative x, so our (3, 4) with the origin at (5, 2) is its point (2, 2).
    // GetOverlapRect uses the same convention; change both together, or the indices leave the
    // other grid.
    switch (quarter)
    {
    case 0:
        otherX = x - ix;
        otherZ = z - iz;
        break;
    case 1:
        otherX = z - iz;
        otherZ = ix - x;
        break;
    case 2:
        otherX = ix - x;
        otherZ = iz - z;
        break;
    default:
        otherX = iz - z;
        otherZ = x - ix;
        break;
    }
}

} // namespace

void ConnectionFieldPlanar::InitializeCompatibilityTable()
{
    PlanarCompatibilityTable::Initialize();
}

ConnectionFieldPlanar::ConnectionFieldPlanar(u32 type, const Matrix3D& transformation)
    : ConnectionField(ConnectionFieldKind::Planar, type, transformation)
{
}

ConnectionFieldPlanar::ConnectionFieldPlanar(const ConnectionFieldPlanar& other)
    : Object(other), ConnectionField(other), width(other.width), height(other.height),
      // Every placed brick clones its grids: a copy takes exactly the room it needs.
      points(other.points), freeCount(other.freeCount), coarse(other.coarse)
{
    // The copied mates still point into these grids, so the copy must be listed with each of them.
    // GetMateOwner finds an owner only through this list, and a partner that is destroyed removes
    // itself only from the grids in its own list.
    for (ConnectionFieldPlanar* grid : other.partners)
        NotePartner(grid);
}

// NotePartner never lists a grid with itself, so the loop does not alter the vector it walks.
ConnectionFieldPlanar::~ConnectionFieldPlanar()
{
    // No partner may keep naming a grid that is gone.
    for (ConnectionFieldPlanar* grid : partners)
        std::erase(grid->partners, this);
}

// A point does not name its grid, so the owner is found by testing in whose point array the mate's
// address lies: first our own, then each partner's.
const ConnectionFieldPlanar* ConnectionFieldPlanar::GetMateOwner(u32 index) const
{
    const ConnectionPoint* mate = index < points.GetSize() ? points[index].mate : nullptr;
    if (!mate)
        return nullptr;
    if (HoldsPoint(mate))
        return this;
    for (ConnectionFieldPlanar* grid : partners)
    {
        if (grid->HoldsPoint(mate))
            return grid;
    }
    return nullptr;
}

bool ConnectionFieldPlanar::HoldsPoint(const ConnectionPoint* point) const
{
    // Points of different arrays are ordered only through std::less.
    const std::less<const ConnectionPoint*> before;
    // The range is half open, so an empty grid, whose begin equals its end, holds nothing.
    return !before(point, points.begin()) && before(point, points.end());
}

void ConnectionFieldPlanar::NotePartner(ConnectionFieldPlanar* grid)
{
    // A grid linked to itself needs no entry, since GetMateOwner looks at its own points before
    // the partners.
    if (grid == this)
        return;
    // Both lists are searched before adding, so repeated connections leave one entry on each side
    // and a single erase is enough to remove it.
    if (std::find(partners.begin(), partners.end(), grid) == partners.end())
        partners.push_back(grid);
    if (std::find(grid->partners.begin(), grid->partners.end(), this) == grid->partners.end())
        grid->partners.push_back(this);
}

bool ConnectionFieldPlanar::HasMateIn(const ConnectionFieldPlanar* grid) const
{
    for (const ConnectionPoint& point : points)
    {
        if (point.mate && grid->HoldsPoint(point.mate))
            return true;
    }
    return false;
}

// Two grids can be joined by more than one match, so undoing one need not end the partnership.
// Both directions are checked because links can be one-sided: a copied grid has mates in a partner
// whose own mates still name the original.
void ConnectionFieldPlanar::ForgetPartnerWhenUnlinked(ConnectionFieldPlanar* grid)
{
    if (grid == this || HasMateIn(grid) || grid->HasMateIn(this))
        return;
    std::erase(partners, grid);
    std::erase(grid->partners, this);
}

bool ConnectionFieldPlanar::HasPointsInUse() const
{
    for (const ConnectionPoint& point : points)
    {
        // The mate alone is not enough: Connect takes capacity from uncounted pairs too, but gives
        // them no mate.
        if (point.mate || point.free != point.capacity)
            return true;
    }
    return false;
}

// Used by an opaque partner that is drawn: a transparent point (its own or its mate's)
// shows what lies behind it, and a hidden partner hides nothing.
bool ConnectionFieldPlanar::IsCoveredFromView(const ConnectionPoint& point)
{
    // The masks differ on purpose: MarkBFlag matters on the mate only, so a point that carries it
    // itself can still be covered.
    constexpr u32 seeThrough = ConnectionPoint::MarkAFlag;
    constexpr u32 mateShowsIt = ConnectionPoint::MarkAFlag | ConnectionPoint::MarkBFlag;
    return point.free < point.capacity && point.mate != nullptr && !(point.flags & seeThrough) &&
           !(point.mate->flags & mateShowsIt);
}

// Returns 0 when every listed point is covered, 1 when some are and 2 when none is or the list is
// empty. With simple set there is no middle answer: the first uncovered point gives 2. Three
// covered points out of four thus give 1, or 2 when simple.
int ConnectionFieldPlanar::GetPatchVisibility(bool simple, u32 pointCount, const void* pointList) const
{
    const u8* bytes = static_cast<const u8*>(pointList);
    u32 covered = 0;
    for (u32 i = 0; i < pointCount; ++i)
    {
        const u8* word = bytes + 4 * static_cast<size_t>(i);
        // Put together byte by byte, so the list needs no alignment and reads the same on a host
        // of either byte order.
        const u32 index = u32(word[0]) | u32(word[1]) << 8 | u32(word[2]) << 16 | u32(word[3]) << 24;
        const bool isCovered = index < points.GetSize() && IsCoveredFromView(points[index]);
        if (isCovered)
            ++covered;
        else if (simple)
            return 2;
    }
    if (pointCount == 0 || covered == 0)
        return 2;
    return covered == pointCount ? 0 : 1;
}

bool ConnectionFieldPlanar::SetSize(u32 newWidth, u32 newHeight)
{
    // Checked before anything is changed, so a refusal leaves the grid as it was. The limit also
    // keeps the point count small: 1025 x 1025 is 1050625, well within 32 bits.
    if (newWidth > MaxGridSteps || newHeight > MaxGridSteps || HasPointsInUse())
        return false;
    width = newWidth;
    height = newHeight;
    freeCount = 0;

    // One block of the final size, filled once; the layout then writes its points over it.
    const u32 pointCount = (width + 1) * (height + 1);
    points.Clear();
    points.Reserve(pointCount);
    points.Resize(pointCount, GetFillPoint());
    LayOutPoints();

    // The count waits for the layout, which decides the final point types; the fill point's type
    // says nothing about them.
    for (const ConnectionPoint& point : points)
        freeCount += PlanarCompatibilityTable::IsCounted(point.type) ? 1 : 0;
    return true;
}

// Undoes GetPointIndex. With a width of 2 a row has 3 points, so index 7 is column 1 of row 2 and
// lies at (0.4, 0, 0.8).
Vector3 ConnectionFieldPlanar::GetPointPosition(u32 index) const
{
    const u32 rowLength = width + 1;
    return Vector3(GridStep * static_cast<float>(index % rowLength), 0.0f,
                   GridStep * static_cast<float>(index / rowLength));
}

bool ConnectionFieldPlanar::CanConnectType(const ConnectionField* other) const
{
    // One type must be even and the other odd: 2 and 5 can connect, 2 and 4 cannot.
    return IsSameKind(other) && ((GetType() ^ other->GetType()) & 1) != 0;
}

bool ConnectionFieldPlanar::CanConnectAt(u32 index, const ConnectionField* other, u32 otherIndex) const
{
    const ConnectionFieldPlanar* otherGrid = As<ConnectionFieldPlanar>(other);
    if (!otherGrid)
        return false;
    const auto& grid = *otherGrid;
    if (index >= points.GetSize() || otherIndex >= grid.points.GetSize())
        return false;
    const ConnectionPoint& point = points[index];
    const ConnectionPoint& otherPoint = grid.points[otherIndex];
    // Compatible types are not enough; both points must also have room left, as tested below.
    if (!ConnectionResult::IsConnected(PlanarCompatibilityTable::Get(point.type, otherPoint.type)))
        return false;
    return !point.IsFull() && !otherPoint.IsFull();
}

bool ConnectionFieldPlanar::IsValidPair(const ConnectionFieldPlanar& other, const ConnectionIndex& pair) const
{
    return pair.first < points.GetSize() && pair.second < other.points.GetSize();
}

// Applies a match that TestConnection found. The types are not judged again here; pairs whose
// indices lie outside either grid are skipped, and a field of another kind changes nothing and
// notifies nobody.
void ConnectionFieldPlanar::Connect(ConnectionField* other, const ConnectionIndices& match,
                                    Attributes& attributes)
{
    ConnectionFieldPlanar* otherGrid = As<ConnectionFieldPlanar>(other);
    if (!otherGrid)
        return;
    auto& grid = *otherGrid;
    bool linked = false;
    for (const ConnectionIndex& pair : match)
    {
        if (!IsValidPair(grid, pair))
            continue;
        ConnectionPoint& point = points[pair.first];
        ConnectionPoint& otherPoint = grid.points[pair.second];
        // The smaller capacity is what the pair uses up on both sides. With capacities 4 and 1,
        // both unused, the free values go from 4 to 3 and from 1 to 0. Disconnect works out the
        // same amount again, so the capacities must not change in between.
        const u8 used = std::min(point.capacity, otherPoint.capacity);
        const bool pointCounted = PlanarCompatibilityTable::IsCounted(point.type);
        const bool otherCounted = PlanarCompatibilityTable::IsCounted(otherPoint.type);
        // Mates are kept for pairs of counted points only; other pairs use capacity but stay
        // unlinked.
        if (pointCounted && otherCounted)
        {
            point.mate = &otherPoint;
            otherPoint.mate = &point;
            linked = true;
        }
        point.free = static_cast<u8>(point.free - used);
        otherPoint.free = static_cast<u8>(otherPoint.free - used);
        // Tested after the capacity is taken, so the free count drops once, when the last room
        // goes. Uncounted points never enter it.
        if (pointCounted && point.IsFull())
            ChangeFreeCount(-1);
        if (otherCounted && otherPoint.IsFull())
            grid.ChangeFreeCount(-1);
    }
    // One note covers the whole match, however many pairs were linked.
    if (linked)
        NotePartner(&grid);
    // Sent last, so that a listener finds the points, free counts and partner lists of both grids
    // up to date. It is sent even when every pair was skipped.
    NotifyConnect(this, other, match, attributes);
}

void ConnectionFieldPlanar::Disconnect(ConnectionField* other, const ConnectionIndices& match)
{
    ConnectionFieldPlanar* otherGrid = As<ConnectionFieldPlanar>(other);
    if (!otherGrid)
        return;
    auto& grid = *otherGrid;
    for (const ConnectionIndex& pair : match)
    {
        if (!IsValidPair(grid, pair))
            continue;
        ConnectionPoint& point = points[pair.first];
        ConnectionPoint& otherPoint = grid.points[pair.second];
        // Must come before the capacity is returned: only a point that is full now becomes free
        // again and raises the count. Testing afterwards would miss it.
        if (PlanarCompatibilityTable::IsCounted(point.type) && point.IsFull())
            ChangeFreeCount(+1);
        if (PlanarCompatibilityTable::IsCounted(otherPoint.type) && otherPoint.IsFull())
            grid.ChangeFreeCount(+1);
        const u8 used = std::min(point.capacity, otherPoint.capacity);
        point.mate = nullptr;
        otherPoint.mate = nullptr;
        point.free = static_cast<u8>(point.free + used);
        otherPoint.free = static_cast<u8>(otherPoint.free + used);
    }
    // The mates above have to be cleared first, as this scans for links that remain from other
    // matches.
    ForgetPartnerWhenUnlinked(&grid);
    NotifyDisconnect(this, other, match);
}

// Intersects the ray with the grid's plane and takes the nearest pickable point with room around
// the hit. The squared distance reported runs from the ray's origin to the plane, not to the
// point, and is written even when a later test returns 0. The point index and frame are written
// only on success.
u32 ConnectionFieldPlanar::PickRay(const Matrix3D& transformation, const Vector3& rayOrigin,
                                   const Vector3& rayDirection, float maxDistanceSquared,
                                   float& distanceSquared, u32& pointIndex, Matrix3D& localFrame) const
{
    const Vector3 origin = GetOrigin(transformation);
    Vector3 hit;
    if (!RayPlaneIntersect(rayOrigin, rayDirection, Plane(GetAxisY(transformation), origin), hit))
        return 0;
    distanceSquared = DistanceSquared(rayOrigin, hit);
    if (distanceSquared > maxDistanceSquared)
        return 0;
    // The hit in field coordinates, which takes the axes of the transformation to be of unit
    // length.
    const float u = Dot(GetAxisX(transformation), hit - origin);
    const float v = Dot(GetAxisZ(transformation), hit - origin);
    if (u < 0.0f || v < 0.0f || u >= GridStep * width || v >= GridStep * height)
        return 0;

    // Only the lattice point closest to the hit and its eight neighbours are tried. A hit at u
    // 0.5, v 0.9 centers on column 1, row 2, which lies at (0.4, 0.8) with a squared distance of
    // 0.02; if that point is full, a neighbour at 0.10 can win.
    const s32 centerColumn = RoundToInt(u / GridStep);
    const s32 centerRow = RoundToInt(v / GridStep);
    float nearest = PickRayStartDistanceSquared;
    u32 found = BasicArray<ConnectionPoint>::npos;
    for (s32 row = centerRow - 1; row <= centerRow + 1; ++row)
    {
        // Unlike PickNearPoint, this search ends one short of the last row and column of points.
        if (row < 0 || row >= static_cast<s32>(height))
            continue;
        for (s32 column = centerColumn - 1; column <= centerColumn + 1; ++column)
        {
            if (column < 0 || column >= static_cast<s32>(width))
                continue;
            const u32 index = GetPointIndex(static_cast<u32>(column), static_cast<u32>(row));
            const ConnectionPoint& point = points[index];
            if (point.IsFull() || !PlanarCompatibilityTable::IsPickable(point.type))
                continue;
            const float du = GridStep * static_cast<float>(column) - u;
            const float dv = GridStep * static_cast<float>(row) - v;
            const float squared = du * du + dv * dv;
            if (squared < nearest)
            {
                nearest = squared;
                found = index;
            }
        }
    }
    // The corner point of index 0 counts as no hit.
    if (found == BasicArray<ConnectionPoint>::npos || found == 0)
        return 0;
    pointIndex = found;
    localFrame.SetTranslationMatrix(GetPointPosition(found));
    return 1;
}

void ConnectionFieldPlanar::PickNearPoint(const Matrix3D& transformation, const Vector3& point,
                                          float maxDistanceSquared, PickerAccumulator& accumulator) const
{
    // Every point lies in the plane, so none can be nearer than the plane itself. With a limit of
    // 0.25, a plane 0.6 away (0.36 squared) is dismissed without looking at a point.
    const float planeDistance = Dot(GetAxisY(transformation), point - GetOrigin(transformation));
    if (planeDistance * planeDistance > maxDistanceSquared)
        return;
    for (u32 index = 0; index < points.GetSize(); ++index)
    {
        const ConnectionPoint& gridPoint = points[index];
        if (gridPoint.IsFull() || !PlanarCompatibilityTable::IsPickable(gridPoint.type))
            continue;
        const Vector3 position = GetPointPosition(index);
        const float distanceSquared = DistanceSquared(point, position * transformation);
        if (distanceSquared > maxDistanceSquared)
            continue;
        // Relative to the field, as every picked feature: the point's place in the grid.
        Matrix3D frame;
        frame.SetTranslationMatrix(position);
        // The point's type serves as the key, so the accumulator keeps one nearest point per type
        // across all grids offered to it.
        accumulator.Offer(ConnectionFieldKind::Planar, this, index, frame, gridPoint.type, distanceSquared);
    }
}

// Takes the first pair of the match as the joint and gives its normal, local z axis and position,
// turned by the chosen field's own transformation. On an empty match, a wrong kind or a bad index
// the three outputs keep what the caller put in them.
void ConnectionFieldPlanar::GetJointFrame(bool ofThis, const ConnectionField* other,
                                          const ConnectionIndices& match, Vector3& axis,
                                          Vector3& secondaryAxis, Vector3& point) const
{
    const ConnectionFieldPlanar* otherGrid = As<ConnectionFieldPlanar>(other);
    if (match.IsEmpty() || (!ofThis && !otherGrid))
        return;
    const auto& field = ofThis ? *this : *otherGrid;
    const u32 index = ofThis ? match[0].first : match[0].second;
    if (index >= field.points.GetSize())
        return;
    const Matrix3D& frame = field.GetTransformation();
    axis = Vector3(0.0f, 1.0f, 0.0f).GetRotated(frame);
    secondaryAxis = Vector3(0.0f, 0.0f, 1.0f).GetRotated(frame);
    point = field.GetPointPosition(index) * frame;
}

u32 ConnectionFieldPlanar::GetConnectionFlags(const ConnectionField* other,
                                              const ConnectionIndices& match) const
{
    const ConnectionFieldPlanar* otherGrid = As<ConnectionFieldPlanar>(other);
    // A single pair may leave the grids movable, so only then is the table asked. An empty match,
    // several pairs or a field of another kind all count as rigid.
    if (match.GetSize() != 1 || !otherGrid)
        return ConnectionResult::Rigid;
    const auto& grid = *otherGrid;
    if (!IsValidPair(grid, match[0]))
        return ConnectionResult::Rigid;
    return PlanarCompatibilityTable::Get(points[match[0].first].type, grid.points[match[0].second].type);
}

bool ConnectionFieldPlanar::IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const
{
    return GetConnectionFlags(other, match) == ConnectionResult::Rigid;
}

// Each record is four values: a point index, then three values of which the mate's sub-index
// selects one. Returns 2 as soon as one record cannot be classified, otherwise 1 when the flag was
// raised and 0 when not.
u32 ConnectionFieldPlanar::ClassifyConnection(u32 side, u32 count, const u32* records) const
{
    constexpr u32 RecordSize = 4;
    constexpr u32 Unclassified = 2;
    if (count == 0 || !records)
        return 0;

    // On an odd side only the links matter: the result is 0 when every point has a mate, and the
    // other values of the records are not read.
    if (side & 1)
    {
        for (u32 record = 0; record < count; ++record)
        {
            const u32 index = records[record * RecordSize];
            if (index >= points.GetSize() || !points[index].mate)
                return Unclassified;
        }
        return 0;
    }

    bool flag = false;
    for (u32 record = 0; record < count; ++record)
    {
        const u32* values = records + record * RecordSize;
        if (values[0] >= points.GetSize())
            return Unclassified;
        const ConnectionPoint& point = points[values[0]];
        const ConnectionPoint* mate = point.mate;
        // The same marks that keep a point from being covered in IsCoveredFromView keep it from
        // being classified.
        if (!mate || (point.flags & ConnectionPoint::MarkAFlag) ||
            (mate->flags & (ConnectionPoint::MarkAFlag | ConnectionPoint::MarkBFlag)))
            return Unclassified;
        // A record holds three values; a fourth sub-index has none to select.
        const u32 mateSubIndex = mate->GetSubIndex();
        if (mateSubIndex >= RecordSize - 1)
            return Unclassified;
        const u32 value = values[1 + mateSubIndex];
        if (value > 1)
            return Unclassified;
        // A raised flag does not end the loop, since a later record can still make the whole
        // result unclassified.
        if (value == 1)
            flag = true;
        if (!flag && mateSubIndex == 1 && point.GetSubIndex() == 1 && (GetType() & 1) == 0)
        {
            // Holds unless both grids are known to belong to the same rigid; then the angle
            // between them decides.
            flag = true;
            ConnectionFieldContext* context = GetContext();
            const ConnectionFieldPlanar* mateOwner = GetMateOwner(values[0]);
            ConnectionFieldContext* mateContext = mateOwner ? mateOwner->GetContext() : nullptr;
            if (context && mateContext && context->IsSameRigid(mateContext))
            {
                // The absolute cosine between the two x axes. It is near 1 for grids turned by 0
                // or 180 degrees and near 0 for quarter turns, and the bounds leave about one
                // degree around each. A turn of 45 degrees gives 0.71 and keeps the flag; 90
                // degrees clears it, though a later record may raise it again.
                const float turn = std::fabs(
                    Dot(GetAxisX(GetWorldTransformation()), GetAxisX(mateOwner->GetWorldTransformation())));
                flag = turn > 0.0175f && turn < 0.99985f;
            }
        }
    }
    return flag ? 1 : 0;
}

void ConnectionFieldPlanar::ApplyPointMarks(const ConnectionPointMarkTable& table)
{
    for (ConnectionPoint& point : points)
    {
        // An entry that is absent or not valid means no statement, so the point keeps its present
        // mark.
        if (point.markIndex >= table.GetSize() || !table[point.markIndex].valid)
            continue;
        point.flags &= ~ConnectionPoint::MarkAFlag;
        if (table[point.markIndex].mark)
            point.flags |= ConnectionPoint::MarkAFlag;
    }
}

void ConnectionFieldPlanar::SetPointsMarked(bool marked)
{
    for (ConnectionPoint& point : points)
    {
        if (marked)
            point.flags |= ConnectionPoint::MarkBFlag;
        else
            point.flags &= ~ConnectionPoint::MarkBFlag;
    }
}

// Describes the other grid in this grid's axes; false when the two do not lie in one plane facing
// the same way. The quarter is meaningful only for a quarter turn and the angle only otherwise, so
// isQuarterTurn must be read first.
bool ConnectionFieldPlanar::MeasureAlignment(const Matrix3D& transformation,
                                             const Matrix3D& otherTransformation, Alignment& alignment)
{
    const Vector3 normal = GetAxisY(transformation);
    if (!GetAxisY(otherTransformation).IsEqual(normal, NormalTolerance))
        return false;
    const Vector3 origin = GetOrigin(transformation);
    const Vector3 otherOrigin = GetOrigin(otherTransformation);
    // Comparing the origins along the normal ignores any shift within the plane, which dx and dz
    // report.
    if (std::fabs(Dot(normal, origin) - Dot(normal, otherOrigin)) > PlaneTolerance)
        return false;

    const Vector3 axisX = GetAxisX(transformation);
    const Vector3 axisZ = GetAxisZ(transformation);
    const Vector3 otherAxisX = GetAxisX(otherTransformation);
    alignment.isQuarterTurn = true;
    // The x axis alone tells the quarter, because the normals already agree.
    if (otherAxisX.IsEqual(axisX, QuarterTurnTolerance))
        alignment.quarter = 0;
    else if (otherAxisX.IsEqual(axisZ, QuarterTurnTolerance))
        alignment.quarter = 1;
    else if (otherAxisX.IsEqual(-axisX, QuarterTurnTolerance))
        alignment.quarter = 2;
    else if (otherAxisX.IsEqual(-axisZ, QuarterTurnTolerance))
        alignment.quarter = 3;
    else
        alignment.isQuarterTurn = false;

    if (!alignment.isQuarterTurn)
    {
        const float cosine = Dot(otherAxisX, axisX);
        float angle = SafeAcos(cosine);
        // Nearly parallel axes are taken as exactly 0 or half a turn, which removes the small
        // error of the arc cosine there.
        if (cosine > 0.99999f)
            angle = 0.0f;
        else if (cosine < -0.99999f)
            angle = ConnectionFieldGeometry::Pi;
        // The arc cosine covers only half a turn, so the side of the z axis picks the half. An x
        // axis turned 30 degrees towards negative z gives 0.524 first and 5.760 after this. An
        // angle of 0 may become a full turn, which has the same sine and cosine.
        if (Dot(otherAxisX, axisZ) <= 0.0f)
            angle = ConnectionFieldGeometry::TwoPi - angle;
        alignment.angle = angle;
    }

    const Vector3 offset = otherOrigin - origin;
    alignment.dx = Dot(axisX, offset);
    alignment.dz = Dot(axisZ, offset);
    return true;
}

// A cheap test before any points are compared. The sphere around the middle of a grid reaches its
// corners, so its radius is the length of the center vector: for 2 x 4 steps the center is (0.4,
// 0, 0.8) and the radius 0.89.
bool ConnectionFieldPlanar::BoundsOverlap(const Matrix3D& transformation, const ConnectionFieldPlanar& other,
                                          const Matrix3D& otherTransformation) const
{
    const Vector3 center = GetCenter();
    const Vector3 otherCenter = other.GetCenter();
    const Sphere bounds(GetOrigin(transformation) + center.GetRotated(transformation), center.GetLength());
    const Sphere otherBounds(GetOrigin(otherTransformation) + otherCenter.GetRotated(otherTransformation),
                             otherCenter.GetLength());
    return bounds.Intersects(otherBounds);
}

// The four edges are inclusive point coordinates. An other grid of 2 x 4 steps at quarter 1 with
// its origin at (3, 1) spans x from -1 to 3 and z from 1 to 3; on a grid of 8 x 2 steps that is
// cut to 0 to 3 and 1 to 2.
bool ConnectionFieldPlanar::GetOverlapRect(const ConnectionFieldPlanar& other, u32 quarter, s32 ix, s32 iz,
                                           OverlapRect& rect) const
{
    const s32 otherWidth = static_cast<s32>(other.width);
    const s32 otherHeight = static_cast<s32>(other.height);
    switch (quarter)
    {
    case 0:
        rect = {ix, ix + otherWidth, iz, iz + otherHeight};
        break;
    case 1:
        rect = {ix - otherHeight, ix, iz, iz + otherWidth};
        break;
    case 2:
        rect = {ix - otherWidth, ix, iz - otherHeight, iz};
        break;
    default:
        rect = {ix, ix + otherHeight, iz - otherWidth, iz};
        break;
    }
    // The cut keeps every point of the rectangle inside both grids, which is why MatchQuarterTurn
    // can index them without further checks.
    rect.left = std::max(rect.left, 0);
    rect.right = std::min(rect.right, static_cast<s32>(width));
    rect.top = std::max(rect.top, 0);
    rect.bottom = std::min(rect.bottom, static_cast<s32>(height));
    // Equal edges still overlap: grids that only touch share a line of points.
    return rect.left <= rect.right && rect.top <= rect.bottom;
}

// Both indices must be in range. The result carries over from pair to pair and must start as None,
// for the outcome of a free point depends on what came before it.
bool ConnectionFieldPlanar::JudgePair(u32 index, const ConnectionFieldPlanar& other, u32 otherIndex,
                                      u32& result, ConnectionIndices* match) const
{
    const ConnectionPoint& point = points[index];
    const ConnectionPoint& otherPoint = other.points[otherIndex];
    const u32 value = PlanarCompatibilityTable::Get(point.type, otherPoint.type);
    // A point that would connect but has no room left blocks the placement, as the two parts would
    // occupy the same spot.
    if (ConnectionResult::IsConnected(value) && (point.IsFull() || otherPoint.IsFull()))
        return false;
    switch (value)
    {
    case ConnectionResult::Rigid:
        result = ConnectionResult::Rigid;
        break;
    case ConnectionResult::Free:
        // Two free points together hold the grids rigidly.
        result = result == ConnectionResult::None ? ConnectionResult::Free : ConnectionResult::Rigid;
        break;
    case ConnectionResult::Blocked:
        return false;
    default:
        // Types that neither connect nor collide leave the result alone and add no pair.
        return true;
    }
    if (match)
        match->Append(ConnectionIndex{index, otherIndex});
    return true;
}

u32 ConnectionFieldPlanar::MatchQuarterTurn(const ConnectionFieldPlanar& other, u32 quarter, s32 ix, s32 iz,
                                            ConnectionIndices* match) const
{
    OverlapRect rect;
    if (!GetOverlapRect(other, quarter, ix, iz, rect))
        return ConnectionResult::None;
    u32 result = ConnectionResult::None;
    for (s32 z = rect.top; z <= rect.bottom; ++z)
    {
        for (s32 x = rect.left; x <= rect.right; ++x)
        {
            s32 otherX = 0;
            s32 otherZ = 0;
            ToOtherGrid(quarter, ix, iz, x, z, otherX, otherZ);
            const u32 index = GetPointIndex(static_cast<u32>(x), static_cast<u32>(z));
            const u32 otherIndex = other.GetPointIndex(static_cast<u32>(otherX), static_cast<u32>(otherZ));
            // One blocking pair ends the search. Pairs already appended stay in the match;
            // TestConnection clears them.
            if (!JudgePair(index, other, otherIndex, result, match))
                return ConnectionResult::Blocked;
        }
    }
    return result;
}

u32 ConnectionFieldPlanar::MatchAtAngle(const ConnectionFieldPlanar& other, float angle, float dx, float dz,
                                        ConnectionIndices* match) const
{
    // The other grid's steps in our axes: its x step is (cos, sin) and its z step (-sin, cos),
    // which agrees with the quarter turns of ToOtherGrid.
    const float stepXx = std::cos(angle) * GridStep;
    const float stepXz = std::sin(angle) * GridStep;
    const float stepZx = -stepXz;
    const float stepZz = stepXx;
    u32 result = ConnectionResult::None;
    for (u32 otherZ = 0; otherZ <= other.height; ++otherZ)
    {
        for (u32 otherX = 0; otherX <= other.width; ++otherX)
        {
            const float px = dx + otherZ * stepZx + otherX * stepXx;
            const float pz = dz + otherZ * stepZz + otherX * stepXz;
            // Both coordinates must be close to the lattice for the point to be judged. At 45
            // degrees with no offset, the other grid's point (1, 0) falls at 0.283 on both axes
            // and is passed over, while (3, 0) falls at 0.849 and is judged against our point (2,
            // 2).
            if (IsBetweenLatticePoints(px) || IsBetweenLatticePoints(pz))
                continue;
            const s32 x = RoundToLattice(px, GridStep);
            const s32 z = RoundToLattice(pz, GridStep);
            // At an angle there is no common rectangle to cut beforehand, so each point is checked
            // against the grid's edges by itself.
            if (x < 0 || z < 0 || x > static_cast<s32>(width) || z > static_cast<s32>(height))
                continue;
            const u32 index = GetPointIndex(static_cast<u32>(x), static_cast<u32>(z));
            if (!JudgePair(index, other, other.GetPointIndex(otherX, otherZ), result, match))
                return ConnectionResult::Blocked;
        }
    }
    return result;
}

u32 ConnectionFieldPlanar::TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                                          const Matrix3D& otherTransformation, ConnectionIndices& match) const
{
    // Cleared before the first test, so every early return leaves an empty match.
    match.Clear();
    match.flipped = 0;
    const ConnectionFieldPlanar* otherGrid = As<ConnectionFieldPlanar>(other);
    if (!otherGrid)
        return ConnectionResult::None;
    const auto& grid = *otherGrid;
    Alignment alignment;
    if (!MeasureAlignment(transformation, otherTransformation, alignment))
        return ConnectionResult::None;
    if (!BoundsOverlap(transformation, grid, otherTransformation))
        return ConnectionResult::None;

    u32 result = ConnectionResult::None;
    if (alignment.isQuarterTurn)
    {
        // At a quarter turn all points share the same offset from the lattice, so one test settles
        // it for the whole grid; at other angles MatchAtAngle tests each point.
        if (!IsNearLattice(alignment.dx) || !IsNearLattice(alignment.dz))
            return ConnectionResult::None;
        const s32 ix = RoundToLattice(alignment.dx, GridStep);
        const s32 iz = RoundToLattice(alignment.dz, GridStep);
        result = MatchQuarterTurn(grid, alignment.quarter, ix, iz, &match);
    }
    else
    {
        result = MatchAtAngle(grid, alignment.angle, alignment.dx, alignment.dz, &match);
    }
    // A placement that does not connect leaves no pairs to connect by mistake.
    if (!ConnectionResult::IsConnected(result))
        match.Clear();
    return result;
}

// Lists the types to which AssignPoint adds the stud flag, whatever flags its caller passed.
bool ConnectionFieldPlanar::IsStudType(u8 type)
{
    switch (type)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 30:
    case 31:
    case 36:
        return true;
    default:
        return false;
    }
}

bool ConnectionFieldPlanar::AssignPoint(u32 pointIndex, u8 pointType, u8 capacity, u32 pointFlags,
                                        u8 markIndex)
{
    // Tested before the free count is touched, so a refused call changes nothing.
    if (pointIndex >= GetPointCount() || pointType >= PlanarCompatibilityTable::PointTypeCount)
        return false;
    ConnectionPoint& point = PointAtIndex(pointIndex);
    // The old type must leave the count before the point is overwritten. Replacing one counted
    // type by another comes out even.
    if (PlanarCompatibilityTable::IsCounted(point.type))
        ChangeFreeCount(-1);
    if (PlanarCompatibilityTable::IsCounted(pointType))
        ChangeFreeCount(+1);
    if (IsStudType(pointType))
        pointFlags |= ConnectionPoint::StudFlag;
    point = ConnectionPoint::Make(pointType, capacity, pointFlags);
    // Has to follow the assignment above, which replaces the whole point.
    point.markIndex = markIndex;
    // Only ever switches the field to coarse; giving the point a lower type later does not switch
    // it back.
    if (pointType >= FirstCoarseType)
        SetCoarse(true);
    return true;
}

} // namespace VARO
