/*
 * Splits a design's mesh into patches that can be hidden separately and writes the table
 * describing them. Build collects the design's stud grids, receiving grids and pin holes, gives
 * each triangle to exactly one plan (a stud, an underside, a hole wall or the body), then rebuilds
 * the mesh plan by plan so that each patch owns one unbroken run of vertices and indices. Each
 * plan that has triangles becomes one binary record with its ranges and, except for the body, a
 * test naming the connection field and points that decide about it. Designs with bones, and meshes
 * that yield a single patch, keep an unsplit mesh and get no table.
 */
#include "BrickLibrary/PatchBlockWriter.h"

#include "BrickDatabase/AxisAngleTransformation.h"
#include "BrickMesh/MeshShapes.h"
#include "ConnectionFields/AxleFieldType.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/PlanarFieldType.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace VARO {

namespace {

// Geometry closer than this to a boundary counts as on it.
constexpr float Slack = 1e-3f;

// A planar grid of the design, in design coordinates.
struct Grid
{
    // Position in the design's field list, counting fields of every kind; this number goes into
    // the record's test.
    u32 fieldIndex = 0;
    // Takes design coordinates to the grid's own, where the grid lies in the plane y = 0 and spans
    // x and z from 0. It is the inverse of the field's frame.
    Matrix3D toGrid;
    RefPointer<ConnectionFieldPlanar> field;
};

// A patch under construction: its triangles (as first index of each) and its test.
struct PatchPlan
{
    // A plan that keeps this default is written without a test.
    u32 mask = PatchBlockWriter::BodyMask;
    u32 fieldIndex = 0;
    // Grid point indices named by the test; stays empty for a pin hole.
    std::vector<u32> points;
    // Offsets into the merged mesh's index list, so each is a multiple of three: triangle 5 is
    // stored as 15.
    std::vector<u32> triangles;
};

// Reads the value as decimal. A missing attribute and a text that is no number both give 0, so
// callers cannot tell them from a real 0.
u32 AttributeValue(const DesignField& field, const char* name)
{
    for (const DesignAttribute& attribute : field.attributes)
    {
        if (attribute.name == AString(name))
            return static_cast<u32>(std::strtoul(attribute.value.GetData(), nullptr, 10));
    }
    return 0;
}

// Gives 0 for a missing attribute, which CollectPinHoles relies on to drop holes without a length.
float FloatAttributeValue(const DesignField& field, const char* name)
{
    for (const DesignAttribute& attribute : field.attributes)
    {
        if (attribute.name == AString(name))
            return std::strtof(attribute.value.GetData(), nullptr);
    }
    return 0.0f;
}

// The frame stores its angle in degrees while the record works in radians, hence the conversion.
Matrix3D ToMatrix(const DesignFrame& frame)
{
    AxisAngleTransformation record;
    record.axis = frame.axis;
    record.angle = frame.degrees * AxisAngleTransformation::RadiansPerDegree;
    record.translation = frame.translation;
    return record.ToMatrix();
}

bool IsStudGridType(u32 type)
{
    return type == PlanarFieldType::KnobArray || type == PlanarFieldType::KinetraKnobArray;
}

bool IsReceivingGridType(u32 type)
{
    return type == PlanarFieldType::TubeArray || type == PlanarFieldType::TubeRibArray ||
           type == PlanarFieldType::NoTubeArray;
}

// The design's simple planar grids of one side (studs or receiving).
std::vector<Grid> CollectGrids(const BrickDesign& design, bool studs)
{
    std::vector<Grid> grids;
    for (u32 i = 0; i < design.fields.GetSize(); ++i)
    {
        const DesignField& field = design.fields[i];
        if (!(field.element == AString("Simple2DField")))
            continue;
        const u32 type = AttributeValue(field, "type");
        // Keeps the types of the requested side only; a planar type on neither list is skipped in
        // both calls.
        if (studs ? !IsStudGridType(type) : !IsReceivingGridType(type))
            continue;
        const Matrix3D toDesign = ToMatrix(field.frame);
        Grid grid;
        grid.fieldIndex = i;
        grid.field = ConnectionFieldPlanar::Create(toDesign, type, AttributeValue(field, "width"),
                                                   AttributeValue(field, "height"));
        // A field that could not be created, or whose frame has no inverse, is left out, so later
        // code can use field and toGrid without checking.
        if (grid.field && grid.toGrid.Invert(toDesign))
            grids.push_back(grid);
    }
    return grids;
}

// A round pin hole of the design, in design coordinates: its wall runs along the axis from
// the origin for the length.
struct PinHole
{
    u32 fieldIndex = 0;
    Vector3 origin;
    Vector3 axis;
    float length = 0.0f;
};

std::vector<PinHole> CollectPinHoles(const BrickDesign& design)
{
    std::vector<PinHole> holes;
    for (u32 i = 0; i < design.fields.GetSize(); ++i)
    {
        const DesignField& field = design.fields[i];
        if (!(field.element == AString("Axel")) || AttributeValue(field, "type") != AxleFieldType::PinHole)
            continue;
        const Matrix3D toDesign = ToMatrix(field.frame);
        PinHole hole;
        hole.fieldIndex = i;
        // Elements 12 to 14 hold the frame's translation and 4 to 6 its Y axis, so a hole runs
        // along the Y axis of its field.
        hole.origin = Vector3(toDesign.m[12], toDesign.m[13], toDesign.m[14]);
        hole.axis = Vector3(toDesign.m[4], toDesign.m[5], toDesign.m[6]);
        hole.length = FloatAttributeValue(field, "length");
        // Without a positive length there is no wall to match.
        if (hole.length > 0.0f)
            holes.push_back(hole);
    }
    return holes;
}

// Corner positions copied out of the mesh, with their bounding box worked out once because the ray
// tests read it many times.
struct Triangle
{
    Vector3 corners[3];
    Vector3 min;
    Vector3 max;

    // Whether a ray from origin along direction can meet the triangle's box: a cheap
    // test that rejects most triangles for the axis-parallel rays cast here.
    bool MayMeet(const Vector3& origin, const Vector3& direction) const
    {
        const float o[3] = {origin.x, origin.y, origin.z};
        const float d[3] = {direction.x, direction.y, direction.z};
        const float lo[3] = {min.x, min.y, min.z};
        const float hi[3] = {max.x, max.y, max.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            // A ray that does not move along this axis must already start between the box's two
            // sides. The exact comparison with 0 is harmless: a tiny rounding remainder merely
            // rejects fewer boxes, and RayHits still decides.
            if (d[axis] == 0.0f && (o[axis] < lo[axis] || o[axis] > hi[axis]))
                return false;
            // The box lies wholly behind the ray's start on this axis.
            if (d[axis] > 0.0f && hi[axis] < o[axis])
                return false;
            if (d[axis] < 0.0f && lo[axis] > o[axis])
                return false;
        }
        return true;
    }
};

// first is an offset into the index list, not a triangle number; the three indices from there on
// must exist.
Triangle TriangleAt(const BrickMesh& mesh, u32 first)
{
    const BasicArray<u32>& indices = mesh.GetIndices();
    Triangle triangle;
    for (u32 k = 0; k < 3; ++k)
        triangle.corners[k] = mesh.GetVertices()[indices[first + k]].position;
    triangle.min = triangle.max = triangle.corners[0];
    for (const Vector3& corner : triangle.corners)
    {
        triangle.min = Vector3(std::min(triangle.min.x, corner.x), std::min(triangle.min.y, corner.y),
                               std::min(triangle.min.z, corner.z));
        triangle.max = Vector3(std::max(triangle.max.x, corner.x), std::max(triangle.max.y, corner.y),
                               std::max(triangle.max.z, corner.z));
    }
    return triangle;
}

// The stud point whose cylinder holds the whole triangle, or -1. A stud is wider than
// half a grid step, so the stud points around the triangle's centre are all tried.
s32 FindStud(const Grid& grid, const Triangle& triangle)
{
    const float step = ConnectionFieldPlanar::GridStep;
    const float reach = MeshShapes::StudRadius + Slack;
    Vector3 local[3];
    for (u32 k = 0; k < 3; ++k)
    {
        local[k] = triangle.corners[k] * grid.toGrid;
        // Studs rise from the grid plane, so one corner below it or above the stud's top rules out
        // every stud of this grid at once.
        if (local[k].y < -Slack || local[k].y > MeshShapes::StudHeight + Slack)
            return -1;
    }
    const Vector3 center = (local[0] + local[1] + local[2]) * (1.0f / 3.0f);
    // The centre's grid cell, counted in whole steps. A centre at x = 3.4 steps gives 3, and the
    // loop then tries the points 2 to 5, clamped to the grid's edges.
    const s32 nearX = static_cast<s32>(std::floor(center.x / step));
    const s32 nearZ = static_cast<s32>(std::floor(center.z / step));
    for (s32 z = std::max(nearZ - 1, 0); z <= std::min(nearZ + 2, static_cast<s32>(grid.field->GetHeight()));
         ++z)
        for (s32 x = std::max(nearX - 1, 0);
             x <= std::min(nearX + 2, static_cast<s32>(grid.field->GetWidth())); ++x)
        {
            const u32 index = grid.field->GetPointIndex(static_cast<u32>(x), static_cast<u32>(z));
            if (!(grid.field->GetPoint(index).flags & ConnectionPoint::StudFlag))
                continue;
            bool inside = true;
            for (const Vector3& corner : local)
            {
                const float dx = corner.x - x * step;
                const float dz = corner.z - z * step;
                // All three corners must lie within the same stud's radius; a triangle that
                // reaches beyond it stays with the body or another plan.
                inside = inside && dx * dx + dz * dz <= reach * reach;
            }
            if (inside)
                return static_cast<s32>(index);
        }
    return -1;
}

// Whether the triangle lies on the hole's wall, facing in: every corner on the hole's
// cylinder and between its ends.
bool IsHoleWall(const PinHole& hole, const Triangle& triangle)
{
    // Sum of the corners' offsets from the axis, used below as the direction away from it.
    Vector3 outward;
    for (const Vector3& corner : triangle.corners)
    {
        const Vector3 offset = corner - hole.origin;
        const float along = offset.Dot(hole.axis);
        const Vector3 across = offset - hole.axis * along;
        // The distance is checked both ways, so a triangle inside the hole fails just as one
        // outside it does.
        if (along < -Slack || along > hole.length + Slack ||
            std::fabs(across.GetLength() - MeshShapes::PinHoleRadius) > Slack)
            return false;
        outward += across;
    }
    const Vector3 normal =
        (triangle.corners[1] - triangle.corners[0]).Cross(triangle.corners[2] - triangle.corners[0]);
    // The normal follows from the corner order. On a hole's wall it points towards the axis,
    // against outward; a peg of the same radius would give a positive product and be refused.
    return normal.Dot(outward) < 0.0f;
}

// The points where a stud goes in: the odd-odd places, as a stud grid of the same size has them.
std::vector<u32> StudPlaces(const ConnectionFieldPlanar& field)
{
    // A field of width 4 and height 4 gives x and z the values 1 and 3, so four places. Points
    // with a capacity of 0 are passed over.
    std::vector<u32> places;
    for (u32 z = 1; z < field.GetHeight(); z += 2)
        for (u32 x = 1; x < field.GetWidth(); x += 2)
        {
            const u32 index = field.GetPointIndex(x, z);
            if (field.GetPoint(index).capacity != 0)
                places.push_back(index);
        }
    return places;
}

// Möller-Trumbore; hits at a positive distance only.
bool RayHits(const Vector3& origin, const Vector3& direction, const Triangle& triangle)
{
    const Vector3 edge1 = triangle.corners[1] - triangle.corners[0];
    const Vector3 edge2 = triangle.corners[2] - triangle.corners[0];
    const Vector3 p = direction.Cross(edge2);
    const float determinant = edge1.Dot(p);
    // The ray runs parallel to the triangle, or the triangle has no area; dividing by such a value
    // would be meaningless. Taking the absolute value lets a hit count from either side.
    if (std::fabs(determinant) < 1e-12f)
        return false;
    const float inverse = 1.0f / determinant;
    const Vector3 s = origin - triangle.corners[0];
    const float u = s.Dot(p) * inverse;
    // u and v are the hit's shares along the two edges; the hit is inside only if neither is
    // negative and together they do not exceed 1.
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3 q = s.Cross(edge1);
    const float v = direction.Dot(q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    return edge2.Dot(q) * inverse > 1e-6f;
}

// Decides which triangles belong to the hollow under a part. It keeps a reference to the triangle
// list, so the list must outlive it and stay unchanged meanwhile.
class UndersideFinder
{
public:
    UndersideFinder(const BrickDesign& design, const std::vector<Triangle>& meshTriangles)
        : triangles(meshTriangles), outline(design.outline)
    {
    }

    // The comparison with the grid's box comes first because it is cheap; only triangles that pass
    // it pay for the rays, each of which may visit the whole mesh.
    bool IsUnderside(const Grid& grid, u32 triangleNumber) const
    {
        const Triangle& triangle = triangles[triangleNumber];
        const float width = grid.field->GetWidth() * ConnectionFieldPlanar::GridStep;
        const float height = grid.field->GetHeight() * ConnectionFieldPlanar::GridStep;
        // A bevelled body's walls end this far under its top, and still reach it.
        const float top = TopOverGrid(grid) - MeshShapes::EdgeBevel;
        for (const Vector3& corner : triangle.corners)
        {
            const Vector3 local = corner * grid.toGrid;
            if (local.x < -Slack || local.x > width + Slack || local.z < -Slack || local.z > height + Slack ||
                local.y < -Slack || local.y > top - Slack)
                return false;
        }
        return IsClosedInButBelow(grid, triangleNumber);
    }

private:
    // The highest point of the part's outline in the grid's coordinates.
    float TopOverGrid(const Grid& grid) const
    {
        // The grid may be turned against the design, so all eight corners of the outline are
        // transformed. The bits of corner pick the sides: 5 is binary 101 and takes the largest x,
        // smallest y and largest z.
        float top = -1e30f;
        for (u32 corner = 0; corner < 8; ++corner)
        {
            const Vector3 point((corner & 1) ? outline.max.x : outline.min.x,
                                (corner & 2) ? outline.max.y : outline.min.y,
                                (corner & 4) ? outline.max.z : outline.min.z);
            top = std::max(top, (point * grid.toGrid).y);
        }
        return top;
    }

    // Rays from just in front of the triangle, up and to the four sides of the grid,
    // all meet the part: the triangle can only be seen from below the grid.
    bool IsClosedInButBelow(const Grid& grid, u32 triangleNumber) const
    {
        const Triangle& triangle = triangles[triangleNumber];
        Vector3 normal =
            (triangle.corners[1] - triangle.corners[0]).Cross(triangle.corners[2] - triangle.corners[0]);
        const float length = normal.GetLength();
        // A triangle without area has no normal to start from and shows nothing, so it is counted
        // as closed in.
        if (length <= 0.0f)
            return true;
        normal = normal * (1.0f / length);
        const Vector3 center =
            (triangle.corners[0] + triangle.corners[1] + triangle.corners[2]) * (1.0f / 3.0f);
        // Starting slightly off the surface puts the rays on the side the triangle faces, instead
        // of inside the material behind it.
        const Vector3 origin = center + normal * Slack;
        Matrix3D toDesign;
        // Turning the grid's matrix back gives its axes in design coordinates, where the triangles
        // are.
        toDesign.Invert(grid.toGrid);
        const Vector3 axisX(toDesign.m[0], toDesign.m[1], toDesign.m[2]);
        const Vector3 axisY(toDesign.m[4], toDesign.m[5], toDesign.m[6]);
        const Vector3 axisZ(toDesign.m[8], toDesign.m[9], toDesign.m[10]);
        // Down is left out on purpose: that is the side from which the hollow may be seen. One ray
        // that escapes in these five directions is enough to refuse the triangle.
        const Vector3 directions[] = {axisY, axisX, axisX * -1.0f, axisZ, axisZ * -1.0f};
        for (const Vector3& direction : directions)
        {
            if (!HitsAnother(origin, direction, triangleNumber))
                return false;
        }
        return true;
    }

    // Tries the triangles one by one with the box test first, and skips the one the ray started
    // from.
    bool HitsAnother(const Vector3& origin, const Vector3& direction, u32 self) const
    {
        for (u32 t = 0; t < triangles.size(); ++t)
        {
            if (t != self && triangles[t].MayMeet(origin, direction) &&
                RayHits(origin, direction, triangles[t]))
                return true;
        }
        return false;
    }

    const std::vector<Triangle>& triangles;
    BoundingBox outline;
};

// Lowest byte first, whatever the machine's own order: 258 becomes the bytes 2, 1, 0, 0.
void AppendWord(std::vector<u8>& block, u32 word)
{
    for (u32 shift = 0; shift < 32; shift += 8)
        block.push_back(static_cast<u8>(word >> shift));
}

// Overwrites four bytes that must already be in the block; it does not grow it.
void PutWord(std::vector<u8>& block, size_t at, u32 word)
{
    for (u32 shift = 0; shift < 32; shift += 8)
        block[at + shift / 8] = static_cast<u8>(word >> shift);
}

// One record: the fixed fields, then at most one group of one test.
void AppendRecord(std::vector<u8>& block, const PatchPlan& plan, u32 firstVertex, u32 vertexCount,
                  u32 firstIndex, u32 indexCount)
{
    const size_t start = block.size();
    // Holds the place of the record's size, which is known only once the points have been
    // appended.
    AppendWord(block, 0);
    AppendWord(block, plan.mask);
    AppendWord(block, firstVertex);
    AppendWord(block, vertexCount);
    AppendWord(block, firstIndex);
    AppendWord(block, indexCount);
    AppendWord(block, 0); // no replacement mesh
    const bool tested = plan.mask != PatchBlockWriter::BodyMask;
    AppendWord(block, tested ? 1 : 0);
    if (tested)
    {
        // Each size counts its own word. A stud with one point has a test of 16 bytes and a group
        // of 24, which with the 32 fixed bytes makes a record of 56; a body record is just the 32.
        const u32 testSize = 12 + 4 * static_cast<u32>(plan.points.size());
        AppendWord(block, 8 + testSize); // group size
        AppendWord(block, 1);            // one test
        AppendWord(block, testSize);
        AppendWord(block, plan.fieldIndex);
        AppendWord(block, static_cast<u32>(plan.points.size()));
        for (u32 point : plan.points)
            AppendWord(block, point);
    }
    PutWord(block, start, static_cast<u32>(block.size() - start));
}

} // namespace

// The order of the plans matters: the body must be number 0, since 0 also means that no plan has
// claimed a triangle, and the hole plans must be added in one run before any stud plan.
PatchBlockWriter::Result PatchBlockWriter::Build(const BrickDesign& design)
{
    Result result;
    // Shapes are built face by face; a corner that faces share with one normal is drawn once.
    BrickMesh mesh = design.mesh;
    // Has to happen before triangles are read, because every later offset refers to the merged
    // mesh.
    mesh.ShareEqualVertices();
    const u32 triangleCount = mesh.GetIndexCount() / 3;
    // A flexible part's mesh is skinned whole.
    if (!design.bones.IsEmpty() || triangleCount == 0)
    {
        result.mesh = mesh;
        return result;
    }

    std::vector<Triangle> triangles(triangleCount);
    for (u32 t = 0; t < triangleCount; ++t)
        triangles[t] = TriangleAt(mesh, 3 * t);

    // Plans: the body first, then one per receiving grid, per pin hole and per stud.
    std::vector<PatchPlan> plans(1);
    // From field index and stud point to plan number. Stud plans are made when the first triangle
    // of a stud turns up, so studs without geometry get none.
    std::map<std::pair<u32, u32>, u32> studPlans;
    const std::vector<Grid> studGrids = CollectGrids(design, true);
    const std::vector<Grid> receivingGrids = CollectGrids(design, false);
    // Runs parallel to receivingGrids. 0 marks a grid with no place for a stud, which cannot be
    // mistaken for a plan because 0 is the body.
    std::vector<u32> undersidePlans;
    for (const Grid& grid : receivingGrids)
    {
        PatchPlan plan;
        plan.mask = UndersideMask;
        plan.fieldIndex = grid.fieldIndex;
        plan.points = StudPlaces(*grid.field);
        // The size before the plan is added is the number the plan will have, so this line must
        // stay ahead of the push.
        undersidePlans.push_back(plan.points.empty() ? 0 : static_cast<u32>(plans.size()));
        if (!plan.points.empty())
            plans.push_back(plan);
    }

    // Then one per pin hole, covered while a pin fills it.
    const std::vector<PinHole> pinHoles = CollectPinHoles(design);
    // The hole plans follow one another from here, so hole h has plan firstHolePlan + h; stud
    // plans added later go behind them.
    const u32 firstHolePlan = static_cast<u32>(plans.size());
    for (const PinHole& hole : pinHoles)
    {
        PatchPlan plan;
        plan.mask = UndersideMask;
        plan.fieldIndex = hole.fieldIndex;
        plans.push_back(plan);
    }

    const UndersideFinder underside(design, triangles);
    for (u32 t = 0; t < triangleCount; ++t)
    {
        // Starts as the body and changes at the first claim. Studs are tried first, then
        // undersides, then hole walls, and the later loops run only while it is still 0, so no
        // triangle lands in two patches.
        u32 planNumber = 0;
        for (const Grid& grid : studGrids)
        {
            const s32 stud = FindStud(grid, triangles[t]);
            if (stud < 0)
                continue;
            const auto key = std::make_pair(grid.fieldIndex, static_cast<u32>(stud));
            auto found = studPlans.find(key);
            if (found == studPlans.end())
            {
                PatchPlan plan;
                plan.mask = StudMask;
                plan.fieldIndex = grid.fieldIndex;
                plan.points.push_back(static_cast<u32>(stud));
                found = studPlans.emplace(key, static_cast<u32>(plans.size())).first;
                plans.push_back(plan);
            }
            planNumber = found->second;
            break;
        }
        for (u32 g = 0; planNumber == 0 && g < receivingGrids.size(); ++g)
        {
            if (undersidePlans[g] != 0 && underside.IsUnderside(receivingGrids[g], t))
                planNumber = undersidePlans[g];
        }
        for (u32 h = 0; planNumber == 0 && h < pinHoles.size(); ++h)
        {
            if (IsHoleWall(pinHoles[h], triangles[t]))
                planNumber = firstHolePlan + h;
        }
        plans[planNumber].triangles.push_back(3 * t);
    }

    const BasicArray<BrickMeshVertex>& vertices = mesh.GetVertices();
    const BasicArray<u32>& indices = mesh.GetIndices();
    u32 written = 0;
    for (const PatchPlan& plan : plans)
    {
        // Grids and holes that won no triangle leave no record, and neither does a body whose
        // triangles were all claimed.
        if (plan.triangles.empty())
            continue;
        const u32 firstVertex = result.mesh.GetVertexCount();
        const u32 firstIndex = result.mesh.GetIndexCount();
        // Old to new vertex numbers, started afresh for each plan. A vertex shared by the body and
        // a stud is therefore copied into both, which keeps each patch's vertices in a range of
        // its own.
        std::map<u32, u32> renumbered;
        for (u32 first : plan.triangles)
        {
            u32 corners[3];
            for (u32 k = 0; k < 3; ++k)
            {
                const u32 old = indices[first + k];
                auto found = renumbered.find(old);
                if (found == renumbered.end())
                    found =
                        renumbered
                            .emplace(old, result.mesh.AddVertex(vertices[old].position, vertices[old].normal))
                            .first;
                corners[k] = found->second;
            }
            result.mesh.AddTriangle(corners[0], corners[1], corners[2]);
        }
        // The ranges are the growth of the result mesh since this plan began.
        AppendRecord(result.block, plan, firstVertex, result.mesh.GetVertexCount() - firstVertex, firstIndex,
                     result.mesh.GetIndexCount() - firstIndex);
        ++written;
    }
    // Only the body: nothing to cover, no table.
    if (written <= 1)
    {
        // Puts the merged mesh back in place of the one rebuilt above and drops the lone record.
        result.mesh = mesh;
        result.block.clear();
        return result;
    }
    result.patchCount = written;
    return result;
}

} // namespace VARO
