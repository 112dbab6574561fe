#include "BrickLibrary/BasicFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickMesh/MeshShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace VARO {

namespace {

using B = DesignBuilder;

struct BoxSize
{
    u32 designID;
    u32 studsX;
    u32 studsZ;
    // Whole bricks for tall bricks, 1 otherwise.
    u32 bricksHigh = 1;
};

const Vector3 Up(0.0f, 1.0f, 0.0f);

// The front of slopes and inverted slopes.
constexpr float SlopeLip = 0.16f;
// Sloped stretches are covered by this many collision boxes, each below (or above) the
// slope along its whole depth.
constexpr u32 CollisionSteps = 3;

// Boxes from the bottom up to a falling top height over z0..z1.
template <typename Height>
void AddCollisionUnderTop(B& builder, float x0, float x1, float z0, float z1, Height top)
{
    for (u32 i = 0; i < CollisionSteps; ++i)
    {
        const float a = z0 + (z1 - z0) * i / CollisionSteps;
        const float b = z0 + (z1 - z0) * (i + 1) / CollisionSteps;
        const float height = std::min(top(a), top(b));
        if (height > 2.0f * B::HeightInset + 0.02f)
            builder.AddCollisionBox(Vector3(x0, 0.0f, a), Vector3(x1, height, b));
    }
}

// Boxes from a rising bottom height over z0..z1 up to the top of a brick.
template <typename Height>
void AddCollisionAboveBottom(B& builder, float x0, float x1, float z0, float z1, Height bottom)
{
    for (u32 i = 0; i < CollisionSteps; ++i)
    {
        const float a = z0 + (z1 - z0) * i / CollisionSteps;
        const float b = z0 + (z1 - z0) * (i + 1) / CollisionSteps;
        const float low = std::max(bottom(a), bottom(b));
        if (B::BrickHeight - low > 2.0f * B::HeightInset + 0.02f)
            builder.AddCollisionBox(Vector3(x0, low, a), Vector3(x1, B::BrickHeight, b));
    }
}

const BoxSize Bricks[] = {
    {3005, 1, 1},  {3004, 1, 2},  {3622, 1, 3},  {3010, 1, 4}, {3009, 1, 6},  {3008, 1, 8},
    {6111, 1, 10}, {6112, 1, 12}, {2465, 1, 16}, {3003, 2, 2}, {3002, 2, 3},  {3001, 2, 4},
    {2456, 2, 6},  {3007, 2, 8},  {3006, 2, 10}, {2356, 4, 6}, {6212, 4, 10}, {4202, 4, 12},
};

const BoxSize TallBricks[] = {
    {3245, 1, 2, 2},  {22886, 1, 2, 3}, {2454, 1, 2, 5},  {3755, 1, 3, 5}, {3754, 1, 6, 5},  {30145, 2, 2, 3},
    {30144, 2, 4, 3}, {6213, 2, 6, 3},  {14716, 1, 1, 3}, {2453, 1, 1, 5}, {49311, 1, 4, 3},
};

const BoxSize Plates[] = {
    {3024, 1, 1},   {3023, 1, 2},   {3623, 1, 3},  {3710, 1, 4},  {3666, 1, 6},  {3460, 1, 8},  {4477, 1, 10},
    {60479, 1, 12}, {3022, 2, 2},   {3021, 2, 3},  {3020, 2, 4},  {3795, 2, 6},  {3034, 2, 8},  {3832, 2, 10},
    {2445, 2, 12},  {4282, 2, 16},  {3031, 4, 4},  {3032, 4, 6},  {3035, 4, 8},  {3030, 4, 10}, {3029, 4, 12},
    {3958, 6, 6},   {3036, 6, 8},   {3033, 6, 10}, {3028, 6, 12}, {3456, 6, 14}, {3027, 6, 16}, {3026, 6, 24},
    {41539, 8, 8},  {92438, 8, 16}, {11212, 3, 3},
};

const BoxSize Tiles[] = {
    {3070, 1, 1}, {3069, 1, 2},  {63864, 1, 3}, {2431, 1, 4},  {6636, 1, 6}, {4162, 1, 8},
    {3068, 2, 2}, {26603, 2, 3}, {87079, 2, 4}, {69729, 2, 6}, {1751, 4, 4}, {10202, 6, 6},
};

const BoxSize Baseplates[] = {{3867, 16, 16}, {3857, 16, 32}, {3811, 32, 32}};

// Tiles that take printed decorations.
bool IsPrintableTile(u32 designID)
{
    return designID == 3070 || designID == 3069 || designID == 3068;
}

std::string SizeName(const char* family, const BoxSize& size)
{
    char text[64];
    if (size.bricksHigh > 1)
        std::snprintf(text, sizeof(text), "%s %ux%ux%u", family, size.studsX, size.studsZ, size.bricksHigh);
    else
        std::snprintf(text, sizeof(text), "%s %ux%u", family, size.studsX, size.studsZ);
    return text;
}

void AddBoxFamily(BrickCatalog& catalog, const char* family, const BoxSize* sizes, u32 count, float height,
                  bool withStuds)
{
    for (u32 i = 0; i < count; ++i)
    {
        const BoxSize& size = sizes[i];
        B builder(size.designID, SizeName(family, size).c_str());
        builder.AddStandardBody(size.studsX, size.studsZ, height * size.bricksHigh, withStuds);
        if (!withStuds && IsPrintableTile(size.designID))
        {
            const float x = B::GridStep * size.studsX;
            const float z = B::GridStep * size.studsZ;
            // The print covers the top, facing up, read from the front (+z).
            builder.AddDecorationSurface(Vector3(-x, height, z), Vector3(2.0f * x, 0.0f, 0.0f),
                                         Vector3(0.0f, 0.0f, -2.0f * z));
        }
        catalog.Add(builder);
    }
}

void AddBaseplates(BrickCatalog& catalog)
{
    const float thickness = 0.16f;
    for (const BoxSize& size : Baseplates)
    {
        B builder(size.designID, SizeName("Baseplate", size).c_str());
        const float x = B::GridStep * size.studsX;
        const float z = B::GridStep * size.studsZ;
        builder.AddBlockBody(Vector3(-x, 0.0f, -z), Vector3(x, thickness, z), false);
        builder.AddStuds(-x, thickness, -z, size.studsX, size.studsZ);
        catalog.Add(builder);
    }
}

// 45-degree slopes, two studs deep, falling towards +z: the flat top is the back row of
// studs, the front a lip 0.16 high.
void AddSlopes(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        u32 studsX;
        const char* name;
    } slopes[] = {{3040, 1, "Slope 45 2x1"},
                  {3039, 2, "Slope 45 2x2"},
                  {3038, 3, "Slope 45 2x3"},
                  {3037, 4, "Slope 45 2x4"}};
    for (const auto& slope : slopes)
    {
        B builder(slope.designID, slope.name);
        const float x = B::GridStep * slope.studsX;
        const Vector3 min(-x, 0.0f, -B::StudPitch);
        const Vector3 max(x, B::BrickHeight, B::StudPitch);
        builder.AddMesh(MeshShapes::MakeSlope(min, max, SlopeLip, 0.12f));
        builder.ExtendOutline(min, max);
        builder.AddCollisionBox(min, Vector3(x, B::BrickHeight, 0.0f));
        AddCollisionUnderTop(builder, -x, x, 0.0f, B::StudPitch, [](float z) { return B::BrickHeight - z; });
        builder.AddStuds(-x, B::BrickHeight, -B::StudPitch, slope.studsX, 1);
        builder.AddBottom(-x, 0.0f, -B::StudPitch, slope.studsX, 2, B::PlateHeight);
        catalog.Add(builder);
    }
}

// Inverted slopes: studs over the whole top, the underside rising at 45 degrees towards +z
// to a front 0.16 thick; under the flat back row the part is hollow around its tubes.
void AddInvertedSlopes(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        u32 studsX;
        const char* name;
    } slopes[] = {{3665, 1, "Slope 45 2x1 Inverted"}, {3660, 2, "Slope 45 2x2 Inverted"}};
    for (const auto& slope : slopes)
    {
        B builder(slope.designID, slope.name);
        const float x = B::GridStep * slope.studsX;
        builder.AddMesh(MeshShapes::MakeHollowBox(Vector3(-x, 0.0f, -B::StudPitch),
                                                  Vector3(x, B::BrickHeight, 0.0f), 0.12f, 0.1f));
        builder.AddMesh(MeshShapes::MakeInvertedSlope(Vector3(-x, 0.0f, 0.0f),
                                                      Vector3(x, B::BrickHeight, B::StudPitch), SlopeLip));
        builder.ExtendOutline(Vector3(-x, 0.0f, -B::StudPitch), Vector3(x, B::BrickHeight, B::StudPitch));
        builder.AddCollisionBox(Vector3(-x, 0.0f, -B::StudPitch), Vector3(x, B::BrickHeight, 0.0f));
        AddCollisionAboveBottom(builder, -x, x, 0.0f, B::StudPitch, [](float z) { return z; });
        builder.AddStuds(-x, B::BrickHeight, -B::StudPitch, slope.studsX, 2);
        builder.AddBottom(-x, 0.0f, -B::StudPitch, slope.studsX, 1, B::BrickHeight - 0.1f);
        catalog.Add(builder);
    }
    // The inverted 33-degree slope 3x2: its underside rises over two studs to the lip.
    B builder(3747, "Slope 33 3x2 Inverted");
    const float x = B::StudPitch;
    const float run = 2.0f * B::StudPitch;
    const float rise = B::BrickHeight - SlopeLip;
    builder.AddMesh(MeshShapes::MakeHollowBox(Vector3(-x, 0.0f, -B::StudPitch),
                                              Vector3(x, B::BrickHeight, 0.0f), 0.12f, 0.1f));
    const BasicArray<Vector2> bottom = {Vector2(0.0f, 0.0f), Vector2(run, rise)};
    const BasicArray<Vector2> top = {Vector2(0.0f, B::BrickHeight), Vector2(run, B::BrickHeight)};
    builder.AddMesh(MeshShapes::MakeProfileBlock(-x, x, bottom, top));
    builder.ExtendOutline(Vector3(-x, 0.0f, -B::StudPitch), Vector3(x, B::BrickHeight, run));
    builder.AddCollisionBox(Vector3(-x, 0.0f, -B::StudPitch), Vector3(x, B::BrickHeight, 0.0f));
    AddCollisionAboveBottom(builder, -x, x, 0.0f, run, [=](float z) { return z * rise / run; });
    builder.AddStuds(-x, B::BrickHeight, -B::StudPitch, 2, 3);
    builder.AddBottom(-x, 0.0f, -B::StudPitch, 2, 1, B::BrickHeight - 0.1f);
    catalog.Add(builder);
}

constexpr float RoundTop = 0.1f;

// A round 2x2 part's shell, open underneath, with an axle hole through its top and through
// the tube under it.
void AddRoundShellWithAxleHole(B& builder, float radius, float height)
{
    const float cavity = height - RoundTop;
    // The wall and the tube reach a little into the top, so that their surfaces cross it.
    const float reach = cavity + MeshShapes::PieceOverlap;
    builder.AddMesh(MeshShapes::MakeTube(Vector3(), Up, radius, radius - RoundTop, reach, 24));
    builder.AddMesh(
        MeshShapes::MakeWheel(Vector3(0.0f, height - 0.5f * RoundTop, 0.0f), Up, radius, RoundTop, 24));
    builder.AddMesh(MeshShapes::MakeWheel(Vector3(0.0f, 0.5f * reach, 0.0f), Up, 0.3255f, reach, 16));
}

// Round 1x1 parts stand on a narrower skirt round a socket that takes a stud. The brick
// and the cone are open through the middle up into their hollow studs; the plate's socket
// is closed by its top, under a solid stud.
void AddRoundOnes(BrickCatalog& catalog)
{
    const float skirt = 0.32f;
    const float skirtTop = 0.2f;
    const float stud = MeshShapes::StudRadius;
    const float studTop = MeshShapes::StudHeight;
    const float hole = 0.16f;
    const struct
    {
        u32 designID;
        const char* name;
        float height;
        BasicArray<Vector2> outline;
        u32 topGrid;
    } parts[] = {
        {3062,
         "Brick Round 1x1",
         B::BrickHeight,
         BasicArray<Vector2>({{stud, 0.0f}, {skirt, 0.0f}, {skirt, skirtTop}, {0.4f, skirtTop}, {0.4f, B::BrickHeight},
                      {stud, B::BrickHeight}, {stud, B::BrickHeight + studTop}, {hole, B::BrickHeight + studTop},
                      {hole, 0.6f}, {stud, 0.6f}, {stud, 0.0f}}),
         B::OpenKnobGrid},
        {4073,
         "Plate Round 1x1",
         B::PlateHeight,
         BasicArray<Vector2>({{stud, 0.0f}, {skirt, 0.0f}, {skirt, skirtTop}, {0.4f, skirtTop}, {0.4f, B::PlateHeight},
                      {stud, B::PlateHeight}, {stud, B::PlateHeight + studTop}, {0.0f, B::PlateHeight + studTop},
                      {0.0f, skirtTop}, {stud, skirtTop}, {stud, 0.0f}}),
         B::KnobGrid},
        // The cone narrows from its ledge to the stud, a little less steeply in its upper half.
        {4589,
         "Cone 1x1",
         B::BrickHeight,
         BasicArray<Vector2>({{stud, 0.0f}, {skirt, 0.0f}, {skirt, skirtTop}, {0.4f, skirtTop}, {0.32f, 0.58f},
                      {stud, B::BrickHeight}, {stud, B::BrickHeight + studTop}, {hole, B::BrickHeight + studTop},
                      {hole, 0.24f}, {stud, 0.24f}, {stud, 0.0f}}),
         B::OpenKnobGrid},
    };
    for (const auto& part : parts)
    {
        B builder(part.designID, part.name);
        builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), Up, part.outline, 24));
        const Vector3 min(-0.4f, 0.0f, -0.4f);
        const Vector3 max(0.4f, part.height, 0.4f);
        builder.ExtendOutline(min, max);
        builder.AddCollisionBox(min, max);
        // The stud is part of the outline, so the grid goes on without another one.
        builder.AddField("Simple2DField", DesignFrame::At(Vector3(-0.4f, part.height, -0.4f)))
            .Set("type", part.topGrid)
            .Set("width", 2u)
            .Set("height", 2u);
        builder.AddBottom(-0.4f, 0.0f, -0.4f, 1, 1, 0.0f, B::SingleTubeGrid);
        catalog.Add(builder);
    }
}

// Round parts: one stud round parts turn on a single stud; the 2x2 ones have an axle
// hole through their centre.
void AddRoundParts(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        u32 studs;
        float height;
        u32 topGrid;
        bool hasTop;
    } parts[] = {
        {98138, "Tile Round 1x1", 1, B::PlateHeight, 0, false},
        {3941, "Brick Round 2x2", 2, B::BrickHeight, B::KnobGrid, true},
        {4032, "Plate Round 2x2", 2, B::PlateHeight, B::KnobGrid, true},
        {14769, "Tile Round 2x2", 2, B::PlateHeight, 0, false},
        {4150, "Tile Round 2x2 with Cross Underside", 2, B::PlateHeight, 0, false},
        {6143, "Brick Round 2x2 Type 2", 2, B::BrickHeight, B::KnobGrid, true},
    };
    for (const auto& part : parts)
    {
        B builder(part.designID, part.name);
        const float radius = B::GridStep * part.studs;
        const float corner = -radius;
        const bool hasAxleHole = part.studs == 2 && part.hasTop;
        if (hasAxleHole)
            AddRoundShellWithAxleHole(builder, radius, part.height);
        else
            builder.AddMesh(
                MeshShapes::MakeHollowCylinder(Vector3(), Up, radius, radius - 0.1f, part.height, 0.1f, 24));
        builder.ExtendOutline(Vector3(corner, 0.0f, corner), Vector3(radius, part.height, radius));
        const Vector3 min(corner, 0.0f, corner);
        const Vector3 max(radius, part.height, radius);
        if (hasAxleHole)
            builder.AddCollisionAroundVerticalHole(min, max);
        else
            builder.AddCollisionBox(min, max);
        if (part.hasTop)
            builder.AddStuds(corner, part.height, corner, part.studs, part.studs, part.topGrid);
        if (part.studs == 1)
        {
            builder.AddBottom(corner, 0.0f, corner, 1, 1, 0.0f, B::SingleTubeGrid);
            catalog.Add(builder);
            continue;
        }
        builder.AddBottom(corner, 0.0f, corner, 2, 2, hasAxleHole ? 0.0f : part.height - RoundTop);
        if (hasAxleHole)
            builder.AddAxleField(B::AxleHoleType, part.height, DesignFrame::At(Vector3()));
        catalog.Add(builder);
    }
}

// The inverted dish 4x4: a dome of stepped rings, hollow under its widest ring, with one
// stud on top.
void AddInvertedDish(BrickCatalog& catalog)
{
    B builder(3960, "Dish 4x4 Inverted");
    const float radius = 2.0f * B::StudPitch;
    const float rim = 0.26f;
    const float ceiling = 0.18f;
    builder.AddMesh(
        MeshShapes::MakeHollowCylinder(Vector3(), Up, radius, radius - 0.12f, rim, rim - ceiling, 32));
    // Each ring stands a little inside the one below, so that their surfaces cross.
    const struct
    {
        float radius;
        float top;
    } rings[] = {{1.2f, 0.44f}, {0.8f, 0.56f}, {0.4f, 0.64f}};
    float bottom = rim;
    for (const auto& ring : rings)
    {
        const float from = bottom - MeshShapes::PieceOverlap;
        builder.AddMesh(
            MeshShapes::MakeCylinder(Vector3(0.0f, from, 0.0f), Up, ring.radius, ring.top - from, 32));
        bottom = ring.top;
    }
    builder.ExtendOutline(Vector3(-radius, 0.0f, -radius), Vector3(radius, bottom, radius));
    builder.AddExactCollisionBox(Vector3(-1.1f, ceiling + 0.01f, -1.1f), Vector3(1.1f, 0.42f, 1.1f));
    builder.AddExactCollisionBox(Vector3(-0.5f, 0.42f, -0.5f), Vector3(0.5f, bottom - 0.04f, 0.5f));
    builder.AddStuds(-B::GridStep, bottom, -B::GridStep, 1, 1);
    builder.AddBottom(-B::StudPitch, 0.0f, -B::StudPitch, 2, 2, ceiling);
    catalog.Add(builder);
}

// The text of a custom stud grid: studs only at the given points, blockers elsewhere so
// that a stud of a part above cannot sink into solid top.
std::string JumperGridText(u32 width, u32 height, u32 studX, u32 studZ)
{
    std::string text;
    for (u32 z = 0; z <= height; ++z)
    {
        for (u32 x = 0; x <= width; ++x)
        {
            const bool corner = (x == 0 || x == width) && (z == 0 || z == height);
            const bool border = x == 0 || x == width || z == 0 || z == height;
            const char* entry = "23:4";
            if (x == studX && z == studZ)
                entry = "0:4";
            else if (corner)
                entry = "18:1";
            else if (border)
                entry = ((x == 0 || x == width) ? z : x) % 2 == 1 ? "23:4" : "18:2";
            else if (x % 2 == 0 && z % 2 == 0)
                entry = "18:4";
            if (!text.empty())
                text += ",";
            text += entry;
        }
    }
    return text;
}

void AddJumpers(BrickCatalog& catalog)
{
    {
        B builder(3794, "Plate 1x2 with 1 Stud");
        // The newer mould of the same plate.
        builder.SetAliases("15573");
        builder.AddBlockBody(Vector3(-0.4f, 0.0f, -0.8f), Vector3(0.4f, B::PlateHeight, 0.8f), true);
        builder.AddCustomGrid(-0.4f, B::PlateHeight, -0.8f, 2, 4, JumperGridText(2, 4, 1, 2).c_str());
        builder.AddMesh(MeshShapes::MakeStud(Vector3(0.0f, B::PlateHeight, 0.0f), B::StudSegments));
        builder.AddBottom(-0.4f, 0.0f, -0.8f, 1, 2, B::PlateHeight - 0.1f);
        catalog.Add(builder);
    }
    {
        B builder(87580, "Plate 2x2 with 1 Stud");
        builder.AddBlockBody(Vector3(-0.8f, 0.0f, -0.8f), Vector3(0.8f, B::PlateHeight, 0.8f), true);
        builder.AddCustomGrid(-0.8f, B::PlateHeight, -0.8f, 4, 4, JumperGridText(4, 4, 2, 2).c_str());
        builder.AddMesh(MeshShapes::MakeStud(Vector3(0.0f, B::PlateHeight, 0.0f), B::StudSegments));
        builder.AddBottom(-0.8f, 0.0f, -0.8f, 2, 2, B::PlateHeight - 0.1f);
        catalog.Add(builder);
    }
}

// Corner parts: an L of three studs, the missing corner at +x, +z.
void AddCorners(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        float height;
        bool withStuds;
    } corners[] = {{2357, "Brick 2x2 Corner", B::BrickHeight, true},
                   {2420, "Plate 2x2 Corner", B::PlateHeight, true},
                   {14719, "Tile 2x2 Corner", B::PlateHeight, false}};
    for (const auto& corner : corners)
    {
        B builder(corner.designID, corner.name);
        const float cavity = corner.height - 0.1f;
        builder.AddBlockBody(Vector3(-0.8f, 0.0f, -0.8f), Vector3(0.8f, corner.height, 0.0f), true);
        builder.AddBlockBody(Vector3(-0.8f, 0.0f, -MeshShapes::PieceOverlap),
                             Vector3(0.0f, corner.height, 0.8f), true);
        if (corner.withStuds)
        {
            builder.AddStuds(-0.8f, corner.height, -0.8f, 2, 1);
            builder.AddStuds(-0.8f, corner.height, 0.0f, 1, 1);
        }
        builder.AddBottom(-0.8f, 0.0f, -0.8f, 2, 1, cavity);
        builder.AddBottom(-0.8f, 0.0f, 0.0f, 1, 1, cavity);
        catalog.Add(builder);
    }
}

// A solid part between a flat bottom and a top outline over z (points as (z, y)), with
// collision under the outline and studs on the flat back rows.
struct ProfilePart
{
    u32 designID;
    const char* name;
    u32 studsX;
    u32 studsZ;
    // Rows of studs on the flat top at the back (-z), or across the middle on the crest.
    u32 studRows;
    bool studsOnCrest = false;
};

// Walls and top of hollow slopes, as thick as a brick's.
constexpr float ProfileWall = 0.12f;
constexpr float ProfileTop = 0.1f;

void AddProfilePart(BrickCatalog& catalog, const ProfilePart& part, const BasicArray<Vector2>& top)
{
    B builder(part.designID, part.name);
    const float x = B::GridStep * part.studsX;
    const float z = B::GridStep * part.studsZ;
    builder.AddMesh(MeshShapes::MakeHollowProfileBlock(-x, x, 0.0f, top, ProfileWall, ProfileTop));
    float height = 0.0f;
    for (const Vector2& point : top)
        height = std::max(height, point.y);
    builder.ExtendOutline(Vector3(-x, 0.0f, -z), Vector3(x, height, z));
    // Collision in steps of a quarter stud, each below the outline over its whole depth.
    const u32 steps = part.studsZ * 2;
    for (u32 i = 0; i < steps; ++i)
    {
        const float a = -z + B::GridStep * i;
        const float b = a + B::GridStep;
        float low = height;
        for (u32 k = 0; k + 1 < top.GetSize(); ++k)
        {
            const Vector2& p = top[k];
            const Vector2& q = top[k + 1];
            if (q.x < a || p.x > b)
                continue;
            const float from = std::max(a, p.x);
            const float to = std::min(b, q.x);
            const auto at = [&](float w) {
                return q.x > p.x ? p.y + (q.y - p.y) * (w - p.x) / (q.x - p.x) : q.y;
            };
            low = std::min(low, std::min(at(from), at(to)));
        }
        if (low > 2.0f * B::HeightInset + 0.02f)
            builder.AddCollisionBox(Vector3(-x, 0.0f, a), Vector3(x, low, b));
    }
    if (part.studRows > 0)
        builder.AddStuds(-x, height, part.studsOnCrest ? -B::GridStep * part.studRows : -z, part.studsX,
                         part.studRows);
    builder.AddBottomUnder(-x, 0.0f, -z, part.studsX, part.studsZ, [&top](float at) {
        return MeshShapes::GetCavityCeiling(0.0f, top, ProfileTop, at);
    });
    catalog.Add(builder);
}

// A straight slope: flat at height over the back rows, then falling to lip at the front.
BasicArray<Vector2> SlopeTop(u32 studsZ, u32 flatRows, float height, float lip)
{
    const float z = B::GridStep * studsZ;
    BasicArray<Vector2> top;
    top.Append(Vector2(-z, height));
    if (flatRows > 0)
        top.Append(Vector2(-z + B::StudPitch * flatRows, height));
    top.Append(Vector2(z, lip));
    return top;
}

// Curved slopes as the real ones are moulded: the top one arc of an ellipse, level at its
// crest and falling to a lip 4 LDraw units high, and the underside stepped up a plate under
// each higher stretch, so that every stretch is a shell of its own over its own studs.
struct CurvedSlopeStretch
{
    u32 rows;
    // How far the stretch's underside stands above the part's bottom.
    u32 platesUp;
};

struct CurvedSlope
{
    u32 designID;
    const char* name;
    u32 studsX;
    u32 studsZ;
    float crest;
    // The angle the arc turns through from the crest to the lip.
    float arcDegrees;
    // The crest runs across the middle and the top falls both ways; else it is at the back (-z).
    bool crestInMiddle;
    // Cavities of the low parts are only a stud deep; zero lets them follow the top.
    float cavityDepth;
    // From the back (-z) to the front; a stretch of no rows ends the list.
    CurvedSlopeStretch stretches[4];
};

constexpr float CurvedSlopeLip = 0.16f;
// Top samples per stud row, enough for the arc to look round at the library's detail.
constexpr u32 CurvedSlopeSamplesPerRow = 4;

// The height of the curved slope's top at z.
float CurvedSlopeTopAt(const CurvedSlope& slope, float z)
{
    const float half = B::GridStep * slope.studsZ;
    const float run = slope.crestInMiddle ? half : 2.0f * half;
    const float along = slope.crestInMiddle ? std::abs(z) : z + half;
    const float angle = slope.arcDegrees * std::numbers::pi_v<float> / 180.0f;
    const float radiusAlong = run / std::sin(angle);
    const float radiusUp = (slope.crest - CurvedSlopeLip) / (1.0f - std::cos(angle));
    const float u = std::clamp(along / radiusAlong, 0.0f, 1.0f);
    return slope.crest - radiusUp + radiusUp * std::sqrt(1.0f - u * u);
}

BasicArray<Vector2> CurvedSlopeTop(const CurvedSlope& slope, float z0, float z1, u32 rows)
{
    BasicArray<Vector2> top;
    const u32 samples = CurvedSlopeSamplesPerRow * std::max(rows, 1u);
    for (u32 i = 0; i <= samples; ++i)
    {
        const float z = z0 + (z1 - z0) * static_cast<float>(i) / samples;
        top.Append(Vector2(z, CurvedSlopeTopAt(slope, z)));
    }
    return top;
}

void AddCurvedSlope(BrickCatalog& catalog, const CurvedSlope& slope)
{
    B builder(slope.designID, slope.name);
    const float x = B::GridStep * slope.studsX;
    const float half = B::GridStep * slope.studsZ;
    // A higher stretch reaches into its lower neighbour's end wall, so that the wall between
    // them stands from the lower one's bottom to the top.
    const float reach = ProfileWall - MeshShapes::PieceOverlap;
    std::vector<CurvedSlopeStretch> stretches;
    for (const CurvedSlopeStretch& stretch : slope.stretches)
        if (stretch.rows > 0)
            stretches.push_back(stretch);
    float z0 = -half;
    for (size_t k = 0; k < stretches.size(); ++k)
    {
        const CurvedSlopeStretch& stretch = stretches[k];
        const float z1 = z0 + B::StudPitch * stretch.rows;
        const float bottom = B::PlateHeight * stretch.platesUp;
        const bool lowerBehind = k > 0 && stretches[k - 1].platesUp < stretch.platesUp;
        const bool lowerAhead = k + 1 < stretches.size() && stretches[k + 1].platesUp < stretch.platesUp;
        const float shellZ0 = lowerBehind ? z0 - reach : z0;
        const float shellZ1 = lowerAhead ? z1 + reach : z1;
        const float ceilingLimit =
            slope.cavityDepth > 0.0f ? bottom + slope.cavityDepth : std::numeric_limits<float>::max();
        builder.AddMesh(MeshShapes::MakeHollowProfileBlock(
            -x, x, bottom, CurvedSlopeTop(slope, shellZ0, shellZ1, stretch.rows), ProfileWall, ProfileTop,
            ceilingLimit));
        // Collision in quarter-stud steps, each below the top over its whole depth.
        for (u32 i = 0; i < 2 * stretch.rows; ++i)
        {
            const float a = z0 + B::GridStep * i;
            const float b = a + B::GridStep;
            const float low = std::min(CurvedSlopeTopAt(slope, a), CurvedSlopeTopAt(slope, b));
            if (low - bottom > 2.0f * B::HeightInset + 0.02f)
                builder.AddCollisionBox(Vector3(-x, bottom, a), Vector3(x, low, b));
        }
        builder.AddBottomUnder(
            -x, bottom, z0, slope.studsX, stretch.rows, [&slope, bottom, ceilingLimit](float z) {
                return std::max(bottom + 0.01f,
                                std::min(ceilingLimit, CurvedSlopeTopAt(slope, z) - ProfileTop));
            });
        z0 = z1;
    }
    builder.ExtendOutline(Vector3(-x, 0.0f, -half), Vector3(x, slope.crest, half));
    catalog.Add(builder);
}

// The two-plate slopes and the 3x1 fall through 45 degrees of their ellipse, the 4-stud ones
// through 30; the two-plate ones are hollow only a stud deep, as the real ones are.
constexpr float LowCrest = 2.0f * B::PlateHeight;
constexpr float LowCurveDepth = MeshShapes::StudHeight + 0.01f;
const CurvedSlope CurvedSlopes[] = {
    {11477, "Slope Curved 2x1", 1, 2, LowCrest, 45.0f, false, LowCurveDepth, {{1, 1}, {1, 0}}},
    {15068, "Slope Curved 2x2", 2, 2, LowCrest, 45.0f, false, LowCurveDepth, {{1, 1}, {1, 0}}},
    {61678, "Slope Curved 4x1", 1, 4, B::BrickHeight, 30.0f, false, 0.0f, {{1, 2}, {1, 1}, {2, 0}}},
    {93606, "Slope Curved 4x2", 2, 4, B::BrickHeight, 30.0f, false, 0.0f, {{1, 2}, {1, 1}, {2, 0}}},
    {50950, "Slope Curved 3x1", 1, 3, B::BrickHeight, 45.0f, false, 0.0f, {{1, 1}, {2, 0}}},
};
const CurvedSlope DoubleCurvedSlopes[] = {
    {93273, "Slope Curved 4x1 Double", 1, 4, LowCrest, 45.0f, true, LowCurveDepth, {{1, 0}, {2, 1}, {1, 0}}},
};

void AddCurvedSlopes(BrickCatalog& catalog)
{
    for (const CurvedSlope& slope : CurvedSlopes)
        AddCurvedSlope(catalog, slope);
}

void AddSlopeFamily(BrickCatalog& catalog)
{
    const float third = B::PlateHeight;
    const struct
    {
        ProfilePart part;
        u32 flatRows;
        float height;
        float lip;
    } slopes[] = {
        {{54200, "Slope 30 1x1x2/3", 1, 1, 0}, 0, 2.0f * third, 0.16f},
        {{85984, "Slope 30 1x2x2/3", 2, 1, 0}, 0, 2.0f * third, 0.16f},
        {{4286, "Slope 33 3x1", 1, 3, 1}, 1, B::BrickHeight, 0.16f},
        {{3298, "Slope 33 3x2", 2, 3, 1}, 1, B::BrickHeight, 0.16f},
        {{3297, "Slope 33 3x4", 4, 3, 1}, 1, B::BrickHeight, 0.16f},
        {{60481, "Slope 65 2x1x2", 1, 2, 1}, 1, 2.0f * B::BrickHeight, 0.16f},
        {{3678, "Slope 65 2x2x2", 2, 2, 1}, 1, 2.0f * B::BrickHeight, 0.16f},
    };
    for (const auto& slope : slopes)
    {
        const u32 depth = slope.part.studsZ;
        AddProfilePart(catalog, slope.part, SlopeTop(depth, slope.flatRows, slope.height, slope.lip));
    }
    AddCurvedSlopes(catalog);
    // Double slopes: a ridge along x over the middle, falling 45 degrees both ways.
    const ProfilePart ridges[] = {{3044, "Slope 45 2x1 Double", 1, 2, 0},
                                  {3043, "Slope 45 2x2 Double", 2, 2, 0}};
    for (const ProfilePart& ridge : ridges)
    {
        BasicArray<Vector2> top;
        top.Append(Vector2(-B::StudPitch, 0.16f));
        top.Append(Vector2(0.0f, B::BrickHeight));
        top.Append(Vector2(B::StudPitch, 0.16f));
        AddProfilePart(catalog, ridge, top);
    }
}

// Arches: a brick 1xN whose underside curves up between a pier of one stud at each end.
void AddArches(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        u32 units;
        float height;
        float rise;
    } arches[] = {{3659, "Arch 1x4", 4, B::BrickHeight, 0.8f},
                  {3455, "Arch 1x6", 6, B::BrickHeight, 0.8f},
                  {6182, "Arch 1x4x2", 4, 2.0f * B::BrickHeight, 1.6f},
                  {3307, "Arch 1x6x2", 6, 2.0f * B::BrickHeight, 1.6f}};
    for (const auto& arch : arches)
    {
        B builder(arch.designID, arch.name);
        const float z = B::GridStep * arch.units;
        const float span = z - B::StudPitch;
        // The arch between the piers; each pier is hollow under its own stud, a brick high.
        BasicArray<Vector2> bottom;
        const u32 steps = 12;
        for (u32 i = 0; i <= steps; ++i)
        {
            const float angle = std::numbers::pi_v<float> * i / steps;
            bottom.Append(Vector2(-span * std::cos(angle), arch.rise * std::sin(angle)));
        }
        BasicArray<Vector2> top;
        top.Append(Vector2(-span, arch.height));
        top.Append(Vector2(span, arch.height));
        builder.AddMesh(MeshShapes::MakeProfileBlock(-0.4f, 0.4f, bottom, top));
        const float pierTop = arch.height - (B::BrickHeight - ProfileTop);
        builder.AddMesh(MeshShapes::MakeHollowBox(Vector3(-0.4f, 0.0f, -z), Vector3(0.4f, arch.height, -span),
                                                  ProfileWall, pierTop));
        builder.AddMesh(MeshShapes::MakeHollowBox(Vector3(-0.4f, 0.0f, span), Vector3(0.4f, arch.height, z),
                                                  ProfileWall, pierTop));
        builder.ExtendOutline(Vector3(-0.4f, 0.0f, -z), Vector3(0.4f, arch.height, z));
        builder.AddCollisionBox(Vector3(-0.4f, 0.0f, -z), Vector3(0.4f, arch.height, -span));
        builder.AddCollisionBox(Vector3(-0.4f, 0.0f, span), Vector3(0.4f, arch.height, z));
        builder.AddCollisionBox(Vector3(-0.4f, arch.rise, -span), Vector3(0.4f, arch.height, span));
        builder.AddStuds(-0.4f, arch.height, -z, 1, arch.units);
        builder.AddBottom(-0.4f, 0.0f, -z, 1, 1, 0.0f);
        builder.AddBottom(-0.4f, 0.0f, span, 1, 1, 0.0f);
        catalog.Add(builder);
    }
}

// A grid of studs on the face x = faceX of a part, facing +x: studsDown rows below
// topY, studsZ along z from cornerZ.
void AddSideStudsAlongX(B& builder, float faceX, float topY, float cornerZ, u32 studsDown, u32 studsZ,
                        bool open)
{
    builder.AddField("Simple2DField", DesignFrame::AlongX(Vector3(faceX, topY, cornerZ)))
        .Set("type", open ? B::OpenKnobGrid : B::KnobGrid)
        .Set("width", 2 * studsDown)
        .Set("height", 2 * studsZ);
    const Vector3 out(1.0f, 0.0f, 0.0f);
    for (u32 i = 0; i < studsDown; ++i)
        for (u32 j = 0; j < studsZ; ++j)
        {
            const Vector3 base(faceX, topY - B::GridStep - B::StudPitch * i,
                               cornerZ + B::GridStep + B::StudPitch * j);
            if (open)
                builder.AddMesh(MeshShapes::MakeTube(base, out, MeshShapes::StudRadius, 0.16f,
                                                     MeshShapes::StudHeight, B::StudSegments));
            else
                builder.AddMesh(MeshShapes::MakeCylinder(base, out, MeshShapes::StudRadius,
                                                         MeshShapes::StudHeight, B::StudSegments));
        }
}

// Bricks with a stud on the side (+x) and brackets: studs that face sideways.
void AddSidewaysParts(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        bool open;
    } bricks[] = {{87087, "Brick 1x1 with Stud on Side", false}};
    for (const auto& brick : bricks)
    {
        B builder(brick.designID, brick.name);
        builder.AddStandardBody(1, 1, B::BrickHeight, true);
        AddSideStudsAlongX(builder, 0.4f, B::BrickHeight, -0.4f, 1, 1, brick.open);
        catalog.Add(builder);
    }
    {
        // The headlight brick's front is set back half a plate above a low sill, so that its
        // open stud stays within the brick and what it holds stands half a plate out. As the
        // real one it is hollow from below up to a thin top, its walls a stud's hollow apart
        // across, its hollow nearer the back and open through a window there, behind a thick
        // front that the stud's hole goes through.
        B builder(4070, "Brick 1x1 with Headlight");
        const float face = 0.4f - 0.5f * B::PlateHeight;
        const float sill = 0.5f * B::PlateHeight;
        const float overlap = MeshShapes::PieceOverlap;
        const float ceiling = 0.8f;
        const float halfHollow = 0.24f;
        const float hollowFront = 0.08f;
        const float windowBottom = 0.32f;
        builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.4f, ceiling, -0.4f), Vector3(face, B::BrickHeight, 0.4f)));
        for (const float side : {-1.0f, 1.0f})
        {
            builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.4f, 0.0f, side > 0 ? halfHollow : -0.4f),
                                                Vector3(face, ceiling + overlap, side > 0 ? 0.4f : -halfHollow)));
        }
        builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.4f, 0.0f, -halfHollow - overlap),
                                            Vector3(-halfHollow, windowBottom, halfHollow + overlap)));
        // The front, built along z and turned a quarter round so that its hole runs along x.
        Matrix3D alongX;
        alongX.SetRotationY(0.5f * std::numbers::pi_v<float>);
        BasicArray<float> studHole;
        studHole.Append(0.0f);
        builder.AddMesh(MeshShapes::MakeBlockWithHoles(Vector3(-halfHollow - overlap, sill, hollowFront),
                                                       Vector3(halfHollow + overlap, ceiling + overlap, face),
                                                       B::BrickHeight - B::GridStep, studHole,
                                                       false, 0.16f),
                        alongX);
        builder.ExtendOutline(Vector3(-0.4f, 0.0f, -0.4f), Vector3(face, B::BrickHeight, 0.4f));
        builder.AddCollisionBox(Vector3(-0.4f, 0.0f, -0.4f), Vector3(face, B::BrickHeight, 0.4f));
        builder.AddMesh(MeshShapes::MakeBox(Vector3(face - MeshShapes::PieceOverlap, 0.0f, -0.4f),
                                            Vector3(0.4f, sill, 0.4f)));
        builder.ExtendOutline(Vector3(-0.4f, 0.0f, -0.4f), Vector3(0.4f, B::BrickHeight, 0.4f));
        builder.AddCollisionBox(Vector3(face, 0.0f, -0.4f), Vector3(0.4f, sill, 0.4f));
        builder.AddStuds(-0.4f, B::BrickHeight, -0.4f, 1, 1);
        builder.AddBottom(-0.4f, 0.0f, -0.4f, 1, 1, B::BrickHeight - 0.1f);
        AddSideStudsAlongX(builder, face, B::BrickHeight, -0.4f, 1, 1, true);
        catalog.Add(builder);
    }
    const struct
    {
        u32 designID;
        const char* name;
        u32 studsDown;
        u32 studsZ;
        // The upright plate reaches up from the plate's bottom instead of down from its top.
        bool up;
        // Studs along the upright plate, which may stand out beyond the plate's ends.
        u32 uprightZ;
    } brackets[] = {{99781, "Bracket 1x2 - 1x2", 1, 2, false, 2},
                    {99780, "Bracket 1x2 - 1x2 Inverted", 1, 2, true, 2},
                    {44728, "Bracket 1x2 - 2x2", 2, 2, false, 2},
                    {2436, "Bracket 1x2 - 1x4", 1, 2, false, 4}};
    for (const auto& bracket : brackets)
    {
        B builder(bracket.designID, bracket.name);
        builder.AddStandardBody(1, bracket.studsZ, B::PlateHeight, true);
        const float z = B::GridStep * bracket.uprightZ;
        const float tall = B::StudPitch * bracket.studsDown;
        const float top = bracket.up ? tall : B::PlateHeight;
        // The upright plate is sunk half its thickness into the plate's side, so that its
        // studs stand no further out than a plate would.
        const float face = 0.4f + 0.5f * B::PlateHeight;
        builder.AddMesh(MeshShapes::MakeBevelledBox(Vector3(face - B::PlateHeight, top - tall, -z), Vector3(face, top, z),
                                                    MeshShapes::EdgeBevel, 0.0f, 0.0f));
        builder.ExtendOutline(Vector3(face - B::PlateHeight, top - tall, -z), Vector3(face, top, z));
        // Only what stands outside the plate collides: a plate on its studs or under it
        // keeps clear of the part sunk into its side.
        builder.AddCollisionBox(Vector3(0.4f, top - tall, -z), Vector3(face, top, z));
        AddSideStudsAlongX(builder, face, top, -z, bracket.studsDown, bracket.uprightZ, false);
        catalog.Add(builder);
    }
}

// Bricks and tiles whose outside differs from the plain ones only in detail: a grille, a
// log's rounded faces.
void AddPlainLookingParts(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        float height;
        bool withStuds;
    } parts[] = {{2412, "Tile 1x2 Grille", B::PlateHeight, false},
                 {2877, "Brick 1x2 with Grille", B::BrickHeight, true},
                 {30136, "Brick 1x2 Log", B::BrickHeight, true}};
    for (const auto& part : parts)
    {
        B builder(part.designID, part.name);
        builder.AddStandardBody(1, 2, part.height, part.withStuds);
        catalog.Add(builder);
    }
}

// Bricks 1xN with studs on one long side (+x).
void AddBricksWithSideStuds(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        u32 studsZ;
    } bricks[] = {{11211, "Brick 1x2 with Two Studs on One Side", 2},
                  {30414, "Brick 1x4 with Studs on Side", 4}};
    for (const auto& brick : bricks)
    {
        B builder(brick.designID, brick.name);
        builder.AddStandardBody(1, brick.studsZ, B::BrickHeight, true);
        AddSideStudsAlongX(builder, 0.4f, B::BrickHeight, -B::GridStep * brick.studsZ, 1, brick.studsZ,
                           false);
        catalog.Add(builder);
    }
    // A 1x1 brick with a stud on each side, a pitch's half below its top. Each side's grid
    // starts at the corner that its frame's axes run from.
    B builder(4733, "Brick 1x1 with Studs on Four Sides");
    builder.AddStandardBody(1, 1, B::BrickHeight, true);
    const float low = B::BrickHeight - B::StudPitch;
    const struct
    {
        DesignFrame frame;
        Vector3 out;
    } sides[] = {{DesignFrame::AlongX(Vector3(0.4f, B::BrickHeight, -0.4f)), Vector3(1.0f, 0.0f, 0.0f)},
                 {DesignFrame::AlongMinusX(Vector3(-0.4f, low, -0.4f)), Vector3(-1.0f, 0.0f, 0.0f)},
                 {DesignFrame::Turned(Vector3(1.0f, 0.0f, 0.0f), 90.0f, Vector3(-0.4f, B::BrickHeight, 0.4f)),
                  Vector3(0.0f, 0.0f, 1.0f)},
                 {DesignFrame::Turned(Vector3(1.0f, 0.0f, 0.0f), -90.0f, Vector3(-0.4f, low, -0.4f)),
                  Vector3(0.0f, 0.0f, -1.0f)}};
    for (const auto& side : sides)
    {
        builder.AddField("Simple2DField", side.frame)
            .Set("type", B::KnobGrid)
            .Set("width", 2u)
            .Set("height", 2u);
        const Vector3 base = side.out * 0.4f + Vector3(0.0f, B::BrickHeight - B::GridStep, 0.0f);
        builder.AddMesh(MeshShapes::MakeCylinder(base, side.out, MeshShapes::StudRadius,
                                                 MeshShapes::StudHeight, B::StudSegments));
    }
    catalog.Add(builder);
}

// Panels: a plate 1xN along x, hollow underneath, with a thin wall standing along its back
// (-z). The low one has a smooth top; the tall one carries a studded plate on its wall.
void AddPanels(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        u32 studsX;
        u32 bricksHigh;
    } panels[] = {{4865, "Panel 1x2x1", 2, 1}, {4864, "Panel 1x2x2", 2, 2}};
    const float wall = 0.1f;
    for (const auto& panel : panels)
    {
        B builder(panel.designID, panel.name);
        const float x = B::GridStep * panel.studsX;
        const float height = B::BrickHeight * panel.bricksHigh;
        const bool studded = panel.bricksHigh > 1;
        const float wallTop = studded ? height - B::PlateHeight + MeshShapes::PieceOverlap : height;
        // The wall steps down to the plate over a hundredth, so that the outline stays a
        // function of z.
        BasicArray<Vector2> top;
        top.Append(Vector2(-0.4f, wallTop));
        top.Append(Vector2(-0.4f + wall, wallTop));
        top.Append(Vector2(-0.4f + wall + 0.01f, B::PlateHeight));
        top.Append(Vector2(0.4f, B::PlateHeight));
        builder.AddMesh(MeshShapes::MakeHollowProfileBlock(-x, x, 0.0f, top, ProfileWall, ProfileTop));
        builder.ExtendOutline(Vector3(-x, 0.0f, -0.4f), Vector3(x, height, 0.4f));
        builder.AddCollisionBox(Vector3(-x, 0.0f, -0.4f), Vector3(x, B::PlateHeight, 0.4f));
        builder.AddCollisionBox(Vector3(-x, B::PlateHeight, -0.4f), Vector3(x, height, -0.4f + wall));
        if (studded)
        {
            const float ledge = height - B::PlateHeight;
            builder.AddBlockBody(Vector3(-x, ledge, -0.4f), Vector3(x, height, 0.4f), false);
            builder.AddStuds(-x, height, -0.4f, panel.studsX, 1);
        }
        builder.AddBottom(-x, 0.0f, -0.4f, panel.studsX, 1, B::PlateHeight - ProfileTop);
        catalog.Add(builder);
    }
}

// The lattice fence: a smooth 1x4 plate with, along its back (-z), a post at either end, a
// rail along the top and crossed bars between them.
void AddLatticeFence(BrickCatalog& catalog)
{
    B builder(3633, "Fence 1x4x1");
    const float x = 1.6f;
    const float height = B::BrickHeight;
    const float back = -0.4f;
    const float front = -0.16f;
    BasicArray<Vector2> top;
    top.Append(Vector2(-0.4f, B::PlateHeight));
    top.Append(Vector2(0.4f, B::PlateHeight));
    builder.AddMesh(MeshShapes::MakeHollowProfileBlock(-x, x, 0.0f, top, ProfileWall, ProfileTop));
    const float overlap = MeshShapes::PieceOverlap;
    const float post = 0.16f;
    const float railBottom = 0.8f;
    for (const float side : {-1.0f, 1.0f})
        builder.AddMesh(MeshShapes::MakeBox(Vector3(side > 0.0f ? x - post : -x, B::PlateHeight - overlap, back),
                                            Vector3(side > 0.0f ? x : -x + post, height, front)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-x + post - overlap, railBottom, back),
                                        Vector3(x - post + overlap, height, front)));
    // Each cross's arms run at 45 degrees from the plate up to the rail; neighbouring
    // crosses meet at their ends.
    const float rise = railBottom - B::PlateHeight;
    const float armLength = rise * std::numbers::sqrt2_v<float> + 0.06f;
    const BrickMesh arm = MeshShapes::MakeBox(Vector3(-0.5f * armLength, -0.04f, back + 0.02f),
                                              Vector3(0.5f * armLength, 0.04f, front - 0.02f));
    const u32 crosses = 6;
    for (u32 k = 0; k < crosses; ++k)
    {
        const float centreX = -x + post + rise * (static_cast<float>(k) + 0.5f);
        for (const float angle : {0.25f, -0.25f})
        {
            Matrix3D placement;
            placement.SetRotationZ(angle * std::numbers::pi_v<float>);
            placement.SetTranslation(Vector3(centreX, B::PlateHeight + 0.5f * rise, 0.0f));
            builder.AddMesh(arm, placement);
        }
    }
    builder.ExtendOutline(Vector3(-x, 0.0f, -0.4f), Vector3(x, height, 0.4f));
    builder.AddCollisionBox(Vector3(-x, 0.0f, -0.4f), Vector3(x, B::PlateHeight, 0.4f));
    builder.AddCollisionBox(Vector3(-x, B::PlateHeight, back), Vector3(x, height, front));
    builder.AddBottom(-x, 0.0f, -0.4f, 4, 1, B::PlateHeight - ProfileTop);
    catalog.Add(builder);
}

// The double curved slope 4x1, two plates high: its crest across the middle, on a stretch
// raised a plate between two ends that stand on the ground.
void AddDoubleCurvedSlope(BrickCatalog& catalog)
{
    for (const CurvedSlope& slope : DoubleCurvedSlopes)
        AddCurvedSlope(catalog, slope);
}

// The 2x1x1 1/3 brick with a curved top, as the real one: over one stud (+z) a block
// standing the full height, its top falling in a quarter circle from the middle down to 0.48
// at its end; over the other a plate with a stud, raised to the block's shoulder and open
// underneath down to the ground. Both are hollow underneath, walls 0.16 thick.
void AddCurvedTopBrick2x1(BrickCatalog& catalog)
{
    B builder(6091, "Brick 2x1x1 1/3 with Curved Top");
    const float x = B::GridStep;
    const float pitch = B::StudPitch;
    const float tall = 4.0f * B::PlateHeight;
    const float shoulder = 0.48f;
    const float wall = 0.16f;
    BasicArray<Vector2> top;
    const u32 steps = 12;
    for (u32 i = 0; i <= steps; ++i)
    {
        const float angle = std::numbers::pi_v<float> * 0.5f * i / steps;
        top.Append(Vector2(pitch * std::sin(angle), shoulder + (tall - shoulder) * std::cos(angle)));
    }
    builder.AddMesh(MeshShapes::MakeHollowProfileBlock(-x, x, 0.0f, top, wall, ProfileTop));
    // The raised plate's cavity takes a stud from below and reaches back to the block.
    const float plateTop = 3.0f * B::PlateHeight;
    const float plateBottom = plateTop - B::PlateHeight;
    const float plateCeiling = 0.12f;
    builder.AddMesh(MeshShapes::MakeHollowBox(Vector3(-x, plateBottom, -pitch), Vector3(x, plateTop, wall),
                                              wall, plateCeiling));
    builder.ExtendOutline(Vector3(-x, 0.0f, -pitch), Vector3(x, tall, pitch));
    builder.AddCollisionBox(Vector3(-x, 0.0f, 0.0f), Vector3(x, shoulder + 0.69f, x));
    builder.AddCollisionBox(Vector3(-x, 0.0f, x), Vector3(x, shoulder, pitch));
    builder.AddCollisionBox(Vector3(-x, plateBottom, -pitch), Vector3(x, plateTop, 0.0f));
    builder.AddStuds(-x, plateTop, -pitch, 1, 1);
    builder.AddBottom(-x, plateBottom, -pitch, 1, 1, 0.0f);
    builder.AddBottomUnder(-x, 0.0f, 0.0f, 1, 1, [&top](float at) {
        return MeshShapes::GetCavityCeiling(0.0f, top, ProfileTop, at);
    });
    catalog.Add(builder);
}

// Curved-top bricks.
void AddCurvedTopBricks(BrickCatalog& catalog)
{
    AddCurvedTopBrick2x1(catalog);

    // The 2x2 brick with a curved top: a half barrel across a low base, with two studs on
    // its crest.
    BasicArray<Vector2> barrel;
    const float base = B::BrickHeight - B::StudPitch;
    const u32 barrelSteps = 24;
    for (u32 i = 0; i <= barrelSteps; ++i)
    {
        const float angle = std::numbers::pi_v<float> * i / barrelSteps;
        barrel.Append(Vector2(-B::StudPitch * std::cos(angle), base + B::StudPitch * std::sin(angle)));
    }
    AddProfilePart(catalog, {30165, "Brick 2x2 with Curved Top and 2 Studs", 2, 2, 1, true}, barrel);
}

// The plate 4x6 with 12 studs round three of its edges: both short ends and the long side
// at +x; the rest of its top is smooth, like a tile's.
void AddPlateWithEdgeStuds(BrickCatalog& catalog)
{
    B builder(6180, "Plate 4x6 with Studs on Three Edges");
    builder.AddStandardBody(4, 6, B::PlateHeight, false);
    const float x = 2.0f * B::StudPitch;
    const float z = 3.0f * B::StudPitch;
    builder.AddStuds(-x, B::PlateHeight, -z, 4, 1);
    builder.AddStuds(-x, B::PlateHeight, z - B::StudPitch, 4, 1);
    builder.AddStuds(x - B::StudPitch, B::PlateHeight, -z + B::StudPitch, 1, 4);
    catalog.Add(builder);
}

// The inverted double slope 4x2 with an open centre: at either end a brick-high block on a
// rising underside, with two studs on top, and between them, open above, a plate with four
// studs two plates below the ends' tops.
void AddOpenInvertedDoubleSlope(BrickCatalog& catalog)
{
    B builder(4871, "Slope 45 4x2 Double Inverted with Open Centre");
    const float x = B::StudPitch;
    const float middle = B::StudPitch;
    const float end = 2.0f * B::StudPitch;
    builder.AddMesh(MeshShapes::MakeHollowBox(Vector3(-x, 0.0f, -middle - MeshShapes::PieceOverlap),
                                              Vector3(x, B::PlateHeight, middle + MeshShapes::PieceOverlap),
                                              0.12f, 0.1f));
    // The far end falls towards +z, the near one towards -z: the same slope turned half round.
    const BrickMesh slope =
        MeshShapes::MakeInvertedSlope(Vector3(-x, 0.0f, middle), Vector3(x, B::BrickHeight, end), SlopeLip);
    builder.AddMesh(slope);
    Matrix3D halfTurn;
    halfTurn.SetRotation(Up, std::numbers::pi_v<float>);
    builder.AddMesh(slope, halfTurn);
    builder.ExtendOutline(Vector3(-x, 0.0f, -end), Vector3(x, B::BrickHeight, end));
    builder.AddCollisionBox(Vector3(-x, 0.0f, -middle), Vector3(x, B::PlateHeight, middle));
    AddCollisionAboveBottom(builder, -x, x, middle, end, [=](float z) { return z - middle; });
    AddCollisionAboveBottom(builder, -x, x, -end, -middle, [=](float z) { return -z - middle; });
    builder.AddStuds(-x, B::BrickHeight, -end, 2, 1);
    builder.AddStuds(-x, B::BrickHeight, middle, 2, 1);
    builder.AddStuds(-x, B::PlateHeight, -middle, 2, 2);
    builder.AddBottom(-x, 0.0f, -middle, 2, 2, B::PlateHeight - 0.1f);
    catalog.Add(builder);
}

} // namespace

void BasicFamilies::AddTo(BrickCatalog& catalog)
{
    AddBoxFamily(catalog, "Brick", Bricks, std::size(Bricks), B::BrickHeight, true);
    AddBoxFamily(catalog, "Brick", TallBricks, std::size(TallBricks), B::BrickHeight, true);
    AddBoxFamily(catalog, "Plate", Plates, std::size(Plates), B::PlateHeight, true);
    AddBoxFamily(catalog, "Tile", Tiles, std::size(Tiles), B::PlateHeight, false);
    AddBaseplates(catalog);
    AddSlopes(catalog);
    AddInvertedSlopes(catalog);
    AddRoundParts(catalog);
    AddRoundOnes(catalog);
    AddInvertedDish(catalog);
    AddJumpers(catalog);
    AddCorners(catalog);
    AddSlopeFamily(catalog);
    AddArches(catalog);
    AddSidewaysParts(catalog);
    AddPlainLookingParts(catalog);
    AddBricksWithSideStuds(catalog);
    AddPanels(catalog);
    AddLatticeFence(catalog);
    AddDoubleCurvedSlope(catalog);
    AddCurvedTopBricks(catalog);
    AddPlateWithEdgeStuds(catalog);
    AddOpenInvertedDoubleSlope(catalog);
}

} // namespace VARO
