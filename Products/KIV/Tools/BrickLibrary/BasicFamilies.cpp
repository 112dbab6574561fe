#include "BrickLibrary/BasicFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickMesh/MeshShapes.h"

#include <cstdio>
#include <string>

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

const BoxSize Bricks[] = {
    {3005, 1, 1},  {3004, 1, 2},  {3622, 1, 3},  {3010, 1, 4}, {3009, 1, 6},  {3008, 1, 8},
    {6111, 1, 10}, {6112, 1, 12}, {2465, 1, 16}, {3003, 2, 2}, {3002, 2, 3},  {3001, 2, 4},
    {2456, 2, 6},  {3007, 2, 8},  {3006, 2, 10}, {2356, 4, 6}, {6212, 4, 10}, {4202, 4, 12},
};

const BoxSize TallBricks[] = {
    {3245, 1, 2, 2}, {22886, 1, 2, 3}, {2454, 1, 2, 5},  {3755, 1, 3, 5},
    {3754, 1, 6, 5}, {30145, 2, 2, 3}, {30144, 2, 4, 3}, {6213, 2, 6, 3},
};

const BoxSize Plates[] = {
    {3024, 1, 1},  {3023, 1, 2},   {3623, 1, 3},  {3710, 1, 4},  {3666, 1, 6},  {3460, 1, 8},
    {4477, 1, 10}, {60479, 1, 12}, {3022, 2, 2},  {3021, 2, 3},  {3020, 2, 4},  {3795, 2, 6},
    {3034, 2, 8},  {3832, 2, 10},  {2445, 2, 12}, {4282, 2, 16}, {3031, 4, 4},  {3032, 4, 6},
    {3035, 4, 8},  {3030, 4, 10},  {3029, 4, 12}, {3958, 6, 6},  {3036, 6, 8},  {3033, 6, 10},
    {3028, 6, 12}, {3456, 6, 14},  {3027, 6, 16}, {3026, 6, 24}, {41539, 8, 8}, {92438, 8, 16},
};

const BoxSize Tiles[] = {
    {3070, 1, 1}, {3069, 1, 2}, {63864, 1, 3}, {2431, 1, 4},  {6636, 1, 6},
    {4162, 1, 8}, {3068, 2, 2}, {26603, 2, 3}, {87079, 2, 4}, {69729, 2, 6},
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
            // The print lies just above the top, facing up, read from the front (+z).
            builder.AddDecorationSurface(Vector3(-x, height + 0.001f, z), Vector3(2.0f * x, 0.0f, 0.0f),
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

// 45-degree slopes, two studs deep, falling towards +z; the studs stand on the back row.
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
        builder.AddMesh(MeshShapes::MakeSlope(min, max, B::PlateHeight, 0.12f));
        builder.ExtendOutline(min, max);
        builder.AddCollisionBox(min, Vector3(x, B::BrickHeight, 0.0f));
        builder.AddCollisionBox(Vector3(-x, 0.0f, 0.0f), Vector3(x, B::PlateHeight + 0.16f, B::StudPitch));
        builder.AddStuds(-x, B::BrickHeight, -B::StudPitch, slope.studsX, 1);
        builder.AddBottom(-x, 0.0f, -B::StudPitch, slope.studsX, 2, B::PlateHeight);
        catalog.Add(builder);
    }
}

// Inverted slopes: studs over the whole top, the underside rising towards +z, tubes only
// under the flat back row.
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
        const Vector3 min(-x, 0.0f, -B::StudPitch);
        const Vector3 max(x, B::BrickHeight, B::StudPitch);
        builder.AddMesh(MeshShapes::MakeInvertedSlope(min, max, B::PlateHeight));
        builder.ExtendOutline(min, max);
        builder.AddCollisionBox(min, Vector3(x, B::BrickHeight, 0.0f));
        builder.AddCollisionBox(Vector3(-x, B::BrickHeight - B::PlateHeight - 0.16f, 0.0f), max);
        builder.AddStuds(-x, B::BrickHeight, -B::StudPitch, slope.studsX, 2);
        builder.AddBottom(-x, 0.0f, -B::StudPitch, slope.studsX, 1, 0.0f);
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
        {3062, "Brick Round 1x1", 1, B::BrickHeight, B::KnobGrid, true},
        {4073, "Plate Round 1x1", 1, B::PlateHeight, B::OpenKnobGrid, true},
        {4589, "Cone 1x1", 1, B::BrickHeight, B::OpenKnobGrid, true},
        {98138, "Tile Round 1x1", 1, B::PlateHeight, 0, false},
        {3941, "Brick Round 2x2", 2, B::BrickHeight, B::KnobGrid, true},
        {4032, "Plate Round 2x2", 2, B::PlateHeight, B::KnobGrid, true},
        {14769, "Tile Round 2x2", 2, B::PlateHeight, 0, false},
    };
    for (const auto& part : parts)
    {
        B builder(part.designID, part.name);
        const float radius = B::GridStep * part.studs;
        const float corner = -radius;
        const bool cone = part.designID == 4589;
        builder.AddMesh(MeshShapes::MakeHollowCylinder(Vector3(), Up, radius, radius - 0.1f,
                                                       cone ? 0.32f : part.height, 0.1f, 24));
        if (cone)
            builder.AddMesh(
                MeshShapes::MakeCylinder(Vector3(0.0f, 0.32f, 0.0f), Up, 0.26f, part.height - 0.32f));
        builder.ExtendOutline(Vector3(corner, 0.0f, corner), Vector3(radius, part.height, radius));
        const Vector3 min(corner, 0.0f, corner);
        const Vector3 max(radius, part.height, radius);
        const bool hasAxleHole = part.studs == 2 && part.hasTop;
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
        builder.AddBottom(corner, 0.0f, corner, 2, 2, part.height - 0.1f);
        if (hasAxleHole)
            builder.AddAxleField(B::AxleHoleType, part.height, DesignFrame::At(Vector3()));
        catalog.Add(builder);
    }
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
        builder.AddMesh(MeshShapes::MakeStud(Vector3(0.0f, B::PlateHeight, 0.0f)));
        builder.AddBottom(-0.4f, 0.0f, -0.8f, 1, 2, B::PlateHeight - 0.1f);
        catalog.Add(builder);
    }
    {
        B builder(87580, "Plate 2x2 with 1 Stud");
        builder.AddBlockBody(Vector3(-0.8f, 0.0f, -0.8f), Vector3(0.8f, B::PlateHeight, 0.8f), true);
        builder.AddCustomGrid(-0.8f, B::PlateHeight, -0.8f, 4, 4, JumperGridText(4, 4, 2, 2).c_str());
        builder.AddMesh(MeshShapes::MakeStud(Vector3(0.0f, B::PlateHeight, 0.0f)));
        builder.AddBottom(-0.8f, 0.0f, -0.8f, 2, 2, B::PlateHeight - 0.1f);
        catalog.Add(builder);
    }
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
    AddJumpers(catalog);
}

} // namespace VARO
