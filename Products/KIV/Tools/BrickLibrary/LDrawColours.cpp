/*
 * Gives each built-in material an LDraw colour number and answers lookups in both directions. A
 * material is first sought in a fixed table of pairs; failing that, it takes the closest RGB value
 * among the standard colours of its own finish. MapMaterials builds the rows and sorts them so
 * that the last row of a colour is the preferred material. ColourOf and MaterialOf both search
 * that result, and MaterialOf relies on its order. Nothing is cached, so each call of any of the
 * three builds and sorts the rows afresh.
 */
#include "BrickLibrary/LDrawColours.h"

#include "BrickDatabase/MaterialManual.h"
#include "BrickDatabase/MaterialTables.h"

#include <algorithm>
#include <vector>

namespace VARO {

namespace {

// Solid, see-through, and metal or pearl finishes: a material only takes a colour of its own
// kind while there is one.
enum Finish : u8
{
    Solid,
    Clear,
    Metal
};

struct StandardColour
{
    u32 number;
    u8 red;
    u8 green;
    u8 blue;
    Finish finish;
};

// clang-format off
constexpr StandardColour StandardColours[] = {
    {0, 27, 42, 52, Solid},     {1, 30, 90, 168, Solid},    {2, 0, 133, 43, Solid},
    {3, 6, 157, 159, Solid},    {4, 180, 0, 0, Solid},      {5, 211, 53, 157, Solid},
    {6, 84, 51, 36, Solid},     {7, 138, 146, 141, Solid},  {8, 84, 89, 85, Solid},
    {9, 151, 203, 217, Solid},  {10, 88, 171, 65, Solid},   {11, 0, 170, 164, Solid},
    {12, 240, 109, 97, Solid},  {13, 246, 169, 187, Solid}, {14, 250, 200, 10, Solid},
    {15, 244, 244, 244, Solid}, {17, 173, 217, 168, Solid}, {18, 255, 214, 127, Solid},
    {19, 228, 205, 158, Solid}, {20, 201, 202, 226, Solid}, {22, 129, 0, 123, Solid},
    {23, 32, 50, 176, Solid},   {25, 214, 121, 35, Solid},  {26, 144, 31, 118, Solid},
    {27, 165, 202, 24, Solid},  {28, 137, 125, 98, Solid},  {29, 255, 158, 205, Solid},
    {30, 160, 110, 185, Solid}, {31, 205, 164, 222, Solid}, {68, 243, 207, 155, Solid},
    {69, 205, 98, 152, Solid},  {70, 95, 49, 9, Solid},     {71, 160, 165, 169, Solid},
    {72, 108, 110, 104, Solid}, {73, 90, 147, 219, Solid},  {74, 115, 220, 161, Solid},
    {77, 254, 204, 207, Solid}, {78, 246, 215, 179, Solid}, {84, 204, 112, 42, Solid},
    {85, 63, 54, 145, Solid},   {86, 124, 80, 58, Solid},   {89, 76, 97, 219, Solid},
    {92, 208, 145, 104, Solid}, {100, 254, 186, 189, Solid}, {110, 67, 84, 163, Solid},
    {112, 104, 116, 202, Solid}, {115, 199, 210, 60, Solid}, {118, 179, 215, 209, Solid},
    {120, 217, 228, 167, Solid}, {125, 249, 186, 97, Solid}, {151, 230, 227, 224, Solid},
    {191, 248, 187, 61, Solid}, {212, 134, 193, 225, Solid}, {216, 179, 16, 4, Solid},
    {226, 255, 240, 58, Solid}, {232, 125, 191, 221, Solid}, {272, 13, 50, 91, Solid},
    {288, 24, 70, 50, Solid},   {308, 53, 33, 0, Solid},    {320, 114, 14, 15, Solid},
    {321, 7, 139, 201, Solid},  {322, 54, 174, 191, Solid}, {323, 173, 195, 192, Solid},
    {326, 223, 238, 165, Solid}, {330, 155, 154, 90, Solid}, {335, 214, 117, 114, Solid},
    {351, 247, 133, 177, Solid}, {353, 255, 109, 119, Solid}, {366, 250, 156, 28, Solid},
    {373, 132, 94, 132, Solid}, {378, 160, 188, 172, Solid}, {379, 89, 113, 132, Solid},
    {462, 254, 138, 24, Solid}, {484, 169, 85, 0, Solid},   {503, 230, 227, 218, Solid},
    {33, 0, 32, 160, Clear},    {34, 35, 120, 65, Clear},   {35, 86, 230, 70, Clear},
    {36, 201, 26, 9, Clear},    {37, 223, 102, 149, Clear}, {38, 255, 128, 13, Clear},
    {39, 193, 223, 240, Clear}, {40, 99, 95, 82, Clear},    {41, 85, 154, 183, Clear},
    {42, 192, 255, 0, Clear},   {43, 174, 233, 239, Clear}, {44, 150, 112, 159, Clear},
    {45, 252, 151, 172, Clear}, {46, 245, 205, 47, Clear},  {47, 252, 252, 252, Clear},
    {52, 165, 165, 203, Clear}, {54, 218, 176, 0, Clear},   {57, 240, 143, 28, Clear},
    {80, 118, 118, 118, Metal}, {82, 219, 172, 52, Metal},  {135, 160, 160, 160, Metal},
    {137, 145, 149, 202, Metal}, {142, 222, 172, 102, Metal}, {148, 72, 77, 72, Metal},
    {179, 137, 135, 136, Metal}, {183, 242, 243, 242, Metal}, {297, 170, 127, 46, Metal},
    {334, 187, 165, 61, Metal}, {383, 224, 224, 224, Metal},
};

// Materials whose LDraw colour is known by name; the nearest colour finds the others.
constexpr struct
{
    u32 materialID;
    // Taken as it stands: it is not checked against StandardColours, nor is its finish compared
    // with the material's.
    u32 colour;
} NamedColours[] = {
    {1, 15},   {2, 7},     {3, 18},   {5, 19},   {6, 17},   {9, 13},   {21, 4},   {23, 1},   {24, 14},
    {25, 6},   {26, 0},    {27, 8},   {28, 2},   {37, 10},  {38, 484}, {40, 47},  {41, 36},  {42, 43},
    {43, 33},  {44, 46},   {45, 9},   {47, 57},  {48, 34},  {101, 12}, {102, 73}, {106, 25}, {107, 3},
    {119, 27}, {124, 26},  {135, 379}, {138, 28}, {140, 272}, {141, 288}, {151, 378}, {153, 335},
    {154, 320}, {191, 191}, {192, 70}, {194, 71}, {199, 72}, {208, 151}, {212, 212}, {221, 5},
    {222, 29}, {226, 226}, {268, 85}, {283, 78}, {308, 308}, {312, 84}, {321, 321}, {322, 322},
    {323, 323}, {324, 30}, {325, 31}, {326, 326},
};
// clang-format on

Finish FinishOf(const BuiltInMaterial& material)
{
    // Transparency is tested first, so a see-through material counts as Clear whatever its type.
    if (material.alpha != 255)
        return Clear;
    return material.type == 0 ? Solid : Metal;
}

// For example, a material of 30, 40, 50 against colour 0 (27, 42, 52) gives 9 + 4 + 4 = 17, and
// against colour 272 (13, 50, 91) 289 + 100 + 1681 = 2070, so colour 0 is the nearer.
u32 DistanceSquared(const BuiltInMaterial& material, const StandardColour& colour)
{
    // The differences are signed, since a channel may be darker than the colour's; squaring
    // removes the sign before the sum becomes unsigned.
    const int dr = int(material.red) - colour.red;
    const int dg = int(material.green) - colour.green;
    const int db = int(material.blue) - colour.blue;
    return u32(dr * dr + dg * dg + db * db);
}

LDrawColours::Row Nearest(const BuiltInMaterial& material)
{
    // A listed material returns at once with distance 0, which is set and not measured. The sort
    // compares named before distance, so this 0 never competes with a measured one.
    for (const auto& named : NamedColours)
        if (named.materialID == material.id)
            return LDrawColours::Row{material.id, named.colour, 0, true};
    // The largest u32 stands for no match yet: any colour of the right finish beats it, and the
    // table has colours of all three finishes.
    LDrawColours::Row best{material.id, 0, ~0u, false};
    for (const StandardColour& colour : StandardColours)
    {
        if (colour.finish != FinishOf(material))
            continue;
        const u32 distance = DistanceSquared(material, colour);
        // Strictly less, so of two equally near colours the earlier in the table stays.
        if (distance < best.distance)
            best = LDrawColours::Row{material.id, colour.number, distance, false};
    }
    return best;
}

} // namespace

BasicArray<LDrawColours::Row> LDrawColours::MapMaterials()
{
    std::vector<Row> rows;
    const BuiltInMaterial* materials = GetBuiltInMaterials();
    for (u32 i = 0; i < MaterialManual::BuiltInMaterialCount; ++i)
        rows.push_back(Nearest(materials[i]));
    // The order runs from least to most preferred within a colour, hence the reversed comparisons:
    // named after unnamed, smaller distance after larger, and on a full tie the lower material ID
    // last. Distances 40 and 17 therefore come out as 40, 17.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.colour != b.colour)
            return a.colour < b.colour;
        if (a.named != b.named)
            return b.named;
        if (a.distance != b.distance)
            return a.distance > b.distance;
        return a.materialID > b.materialID;
    });
    BasicArray<Row> sorted;
    for (const Row& row : rows)
        sorted.Append(row);
    return sorted;
}

u32 LDrawColours::ColourOf(u32 materialID)
{
    for (const Row& row : MapMaterials())
        if (row.materialID == materialID)
            return row.colour;
    // Not a sign of failure by itself, as black is also colour 0: material 26 is paired with it by
    // name.
    return 0;
}

u32 LDrawColours::MaterialOf(u32 colour)
{
    u32 material = 0;
    // Runs to the end without stopping at a match, because the preferred material is the last row
    // of its colour. Returning early would give the least preferred one.
    for (const Row& row : MapMaterials())
        if (row.colour == colour)
            material = row.materialID;
    return material;
}

} // namespace VARO
