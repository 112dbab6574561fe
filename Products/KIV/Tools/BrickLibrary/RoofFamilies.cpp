#include "BrickLibrary/RoofFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickMesh/MeshShapes.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

using B = DesignBuilder;

constexpr float Wall = 0.12f;
constexpr float Top = 0.1f;
constexpr float TubeOuterRadiusRoofFamilies = 0.3255f;
constexpr float TubeInnerRadiusRoofFamilies = 0.24f;
// Collision cells are half a stud wide; each is a box under (or over) the cut faces at its
// corners.
constexpr float CellSize = 0.4f;

// The solid min..max cut by planes, seen from above: where it is, and how high and low.
struct CutBlock
{
    Vector3 min;
    Vector3 max;
    BasicArray<ClipPlane> planes;

    bool Covers(float x, float z) const
    {
        for (const ClipPlane& plane : planes)
            if (std::fabs(plane.normal.y) < 1e-6f &&
                plane.normal.x * x + plane.normal.z * z > plane.offset + 1e-5f)
                return false;
        return x >= min.x - 1e-5f && x <= max.x + 1e-5f && z >= min.z - 1e-5f && z <= max.z + 1e-5f;
    }

    // Thickness is how far the surface is moved inwards along its normal (a cavity's ceiling).
    float TopAt(float x, float z, float thickness = 0.0f) const
    {
        float top = max.y - thickness;
        for (const ClipPlane& plane : planes)
            if (plane.normal.y > 1e-6f)
            {
                const float offset = plane.offset - thickness * plane.normal.GetLength();
                top = std::min(top, (offset - plane.normal.x * x - plane.normal.z * z) / plane.normal.y);
            }
        return top;
    }

    float BottomAt(float x, float z) const
    {
        float bottom = min.y;
        for (const ClipPlane& plane : planes)
            if (plane.normal.y < -1e-6f)
                bottom = std::max(bottom,
                                  (plane.offset - plane.normal.x * x - plane.normal.z * z) / plane.normal.y);
        return bottom;
    }
};

void AddCutBlock(B& builder, const CutBlock& block, bool hollow)
{
    builder.AddMesh(hollow ? MeshShapes::MakeHollowClippedBox(block.min, block.max, block.planes, Wall, Top)
                           : MeshShapes::MakeClippedBox(block.min, block.max, block.planes));
    builder.ExtendOutline(block.min, block.max);
    const u32 cellsX = static_cast<u32>(std::lround((block.max.x - block.min.x) / CellSize));
    const u32 cellsZ = static_cast<u32>(std::lround((block.max.z - block.min.z) / CellSize));
    for (u32 i = 0; i < cellsX; ++i)
        for (u32 j = 0; j < cellsZ; ++j)
        {
            const float x0 = block.min.x + (block.max.x - block.min.x) * i / cellsX;
            const float x1 = block.min.x + (block.max.x - block.min.x) * (i + 1) / cellsX;
            const float z0 = block.min.z + (block.max.z - block.min.z) * j / cellsZ;
            const float z1 = block.min.z + (block.max.z - block.min.z) * (j + 1) / cellsZ;
            float top = block.max.y;
            float bottom = block.min.y;
            bool covered = true;
            for (const float x : {x0, x1})
                for (const float z : {z0, z1})
                {
                    covered = covered && block.Covers(x, z);
                    top = std::min(top, block.TopAt(x, z));
                    bottom = std::max(bottom, block.BottomAt(x, z));
                }
            if (covered && top - bottom > 2.0f * B::HeightInset + 0.02f)
                builder.AddCollisionBox(Vector3(x0, bottom, z0), Vector3(x1, top, z1));
        }
}

// Tubes under a hollow cut block, at the corners shared by four studs' places, each up to
// the cavity's lowest ceiling over it; the receiving grid goes with them.
void AddTubesUnder(B& builder, const CutBlock& block, float cornerX, float cornerZ, u32 studsX, u32 studsZ)
{
    builder.AddBottom(cornerX, 0.0f, cornerZ, studsX, studsZ, 0.0f);
    for (u32 i = 1; i < studsX; ++i)
        for (u32 j = 1; j < studsZ; ++j)
        {
            const float x = cornerX + B::StudPitch * i;
            const float z = cornerZ + B::StudPitch * j;
            float ceiling = block.TopAt(x, z, Top);
            for (const float dx : {-1.0f, 1.0f})
                for (const float dz : {-1.0f, 1.0f})
                    ceiling = std::min(ceiling, block.TopAt(x + dx * TubeOuterRadiusRoofFamilies,
                                                            z + dz * TubeOuterRadiusRoofFamilies, Top));
            // The tube reaches a little into the top, so that their surfaces cross.
            builder.AddMesh(MeshShapes::MakeTube(Vector3(x, 0.0f, z), Vector3(0.0f, 1.0f, 0.0f),
                                                 TubeOuterRadiusRoofFamilies, TubeInnerRadiusRoofFamilies,
                                                 ceiling + MeshShapes::PieceOverlap, B::TubeSegments));
        }
}

// A face falling from height at the line where the part's flat top ends, by rise over run,
// towards the direction (x, z).
ClipPlane FallingFace(float x, float z, float startAt, float height, float rise, float run)
{
    // y + (rise / run) * (d . p - startAt) <= height
    const float slope = rise / run;
    return ClipPlane{Vector3(slope * x, 1.0f, slope * z), height + slope * startAt};
}

// A 2x2 corner: the back-left stud's cell flat, the top falling 45 degrees towards +x and +z
// to a lip; convex where the two falls meet in a hip, concave where they meet in a valley.
void AddCornerSlopes(BrickCatalog& catalog)
{
    const float lip = 0.16f;
    const float fall = B::BrickHeight - lip;
    const Vector3 min(-B::StudPitch, 0.0f, -B::StudPitch);
    const Vector3 max(B::StudPitch, B::BrickHeight, B::StudPitch);
    {
        B builder(3045, "Slope 45 2x2 Double Convex");
        const CutBlock block{min,
                             max,
                             {FallingFace(1.0f, 0.0f, 0.0f, B::BrickHeight, fall, B::StudPitch),
                              FallingFace(0.0f, 1.0f, 0.0f, B::BrickHeight, fall, B::StudPitch)}};
        AddCutBlock(builder, block, true);
        builder.AddStuds(-B::StudPitch, B::BrickHeight, -B::StudPitch, 1, 1);
        AddTubesUnder(builder, block, -B::StudPitch, -B::StudPitch, 2, 2);
        catalog.Add(builder);
    }
    {
        // Two slopes, one falling each way, overlap into the valley; the second stands a
        // hair inside the first so that no edge of one lies on an edge of the other.
        B builder(3046, "Slope 45 2x2 Double Concave");
        const float hair = MeshShapes::PieceOverlap;
        const CutBlock alongZ{min, max, {FallingFace(0.0f, 1.0f, 0.0f, B::BrickHeight, fall, B::StudPitch)}};
        const CutBlock alongX{min + Vector3(hair, 0.0f, hair),
                              max - Vector3(hair, 0.0f, 0.0f),
                              {FallingFace(1.0f, 0.0f, 0.0f, B::BrickHeight, fall, B::StudPitch)}};
        AddCutBlock(builder, alongZ, true);
        AddCutBlock(builder, alongX, true);
        builder.AddStuds(-B::StudPitch, B::BrickHeight, -B::StudPitch, 2, 1);
        builder.AddStuds(-B::StudPitch, B::BrickHeight, 0.0f, 1, 1);
        AddTubesUnder(builder, alongZ, -B::StudPitch, -B::StudPitch, 2, 2);
        catalog.Add(builder);
    }
    {
        // The 33-degree corner 3x3: the fall runs over two studs.
        B builder(3675, "Slope 33 3x3 Double Convex");
        const float half = 1.5f * B::StudPitch;
        const float start = -half + B::StudPitch;
        const CutBlock block{Vector3(-half, 0.0f, -half),
                             Vector3(half, B::BrickHeight, half),
                             {FallingFace(1.0f, 0.0f, start, B::BrickHeight, fall, 2.0f * B::StudPitch),
                              FallingFace(0.0f, 1.0f, start, B::BrickHeight, fall, 2.0f * B::StudPitch)}};
        AddCutBlock(builder, block, true);
        builder.AddStuds(-half, B::BrickHeight, -half, 1, 1);
        AddTubesUnder(builder, block, -half, -half, 3, 3);
        catalog.Add(builder);
    }
    {
        // The ridge end: a 1x2 whose top falls to the left, the right and the front from
        // one point at the middle of its back.
        B builder(3048, "Slope 45 1x2 Triple");
        const CutBlock block{Vector3(-B::StudPitch, 0.0f, -B::GridStep),
                             Vector3(B::StudPitch, B::BrickHeight, B::GridStep),
                             {FallingFace(1.0f, 0.0f, 0.0f, B::BrickHeight, fall, B::StudPitch),
                              FallingFace(-1.0f, 0.0f, 0.0f, B::BrickHeight, fall, B::StudPitch),
                              FallingFace(0.0f, 1.0f, -B::GridStep, B::BrickHeight, fall, B::StudPitch)}};
        AddCutBlock(builder, block, true);
        builder.AddBottom(-B::StudPitch, 0.0f, -B::GridStep, 2, 1, block.TopAt(0.0f, 0.12f, Top));
        catalog.Add(builder);
    }
}

// The inverted corner: a full studded top, the underside rising 45 degrees towards +x and
// +z to a lip, hollow under the back-left stud only.
void AddInvertedCorner(BrickCatalog& catalog)
{
    B builder(3676, "Slope 45 2x2 Inverted Double Convex");
    const float lip = 0.16f;
    const float rise = B::BrickHeight - lip;
    const float hair = MeshShapes::PieceOverlap;
    // y >= (rise / run) * x, and the same along z.
    const float slope = rise / B::StudPitch;
    const ClipPlane risingX{Vector3(slope, -1.0f, 0.0f), 0.0f};
    const ClipPlane risingZ{Vector3(0.0f, -1.0f, slope), 0.0f};
    const float top = B::BrickHeight;
    // The hollow cell reaches a hair past the cuts' lines, which run along its bottom edges.
    builder.AddBlockBody(Vector3(-B::StudPitch, 0.0f, -B::StudPitch), Vector3(hair, top, hair), true);
    AddCutBlock(builder,
                CutBlock{Vector3(-hair, 0.0f, -B::StudPitch),
                         Vector3(B::StudPitch, top, B::StudPitch),
                         {risingX, risingZ}},
                false);
    AddCutBlock(builder,
                CutBlock{Vector3(-B::StudPitch, 0.0f, -hair), Vector3(0.0f, top, B::StudPitch), {risingZ}},
                false);
    builder.AddStuds(-B::StudPitch, top, -B::StudPitch, 2, 2);
    builder.AddBottom(-B::StudPitch, 0.0f, -B::StudPitch, 1, 1, top - Top, B::SingleTubeGrid);
    catalog.Add(builder);
}

// Wedge plates: 2 studs wide, one half a full-length column of studs, the other half cut
// from its full width at the back (-z) to a point at the front beside the column. The
// right ones have their studs on +x and are cut on -x; the left ones are their mirror
// image.
void AddWedgePlates(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        u32 studsZ;
        // The side that is cut away.
        float side;
    } wedges[] = {{41769, "Wedge Plate 2x4 Right", 4, -1.0f},
                  {41770, "Wedge Plate 2x4 Left", 4, 1.0f},
                  {43722, "Wedge Plate 2x3 Right", 3, -1.0f},
                  {43723, "Wedge Plate 2x3 Left", 3, 1.0f}};
    for (const auto& wedge : wedges)
    {
        B builder(wedge.designID, wedge.name);
        const float z = B::GridStep * wedge.studsZ;
        // The cut runs from (side * 0.8, -z) to (0, z): keep n . p <= offset with n
        // pointing out of the cut side.
        const Vector3 normal(wedge.side * 2.0f * z, 0.0f, B::StudPitch);
        const ClipPlane cut{normal, normal.z * z};
        const CutBlock block{
            Vector3(-B::StudPitch, 0.0f, -z), Vector3(B::StudPitch, B::PlateHeight, z), {cut}};
        AddCutBlock(builder, block, true);
        const float columnX = wedge.side > 0.0f ? -B::StudPitch : 0.0f;
        builder.AddStuds(columnX, B::PlateHeight, -z, 1, wedge.studsZ);
        builder.AddBottom(columnX, 0.0f, -z, 1, wedge.studsZ, B::PlateHeight - Top);
        catalog.Add(builder);
    }
}

} // namespace

void RoofFamilies::AddTo(BrickCatalog& catalog)
{
    AddCornerSlopes(catalog);
    AddInvertedCorner(catalog);
    AddWedgePlates(catalog);
}

} // namespace VARO
