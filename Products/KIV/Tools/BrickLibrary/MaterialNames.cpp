/*
 * Holds the fixed table of material names and serves it in two ways: GetName finds a single name
 * by ID, and MakeTextEntries turns the whole table into key and name pairs for the text table.
 * KeyOf builds the keys, so written entries and later lookups agree on their form. The binary
 * search in GetName depends on the rows being sorted by ID.
 */
#include "BrickLibrary/MaterialNames.h"

#include "BrickDatabase/MaterialManual.h"

#include <algorithm>
#include <iterator>

namespace VARO {

namespace {

// One row of the table. The name is a plain literal, turned into a String only when a caller asks
// for it.
struct NamedMaterial
{
    // Must rise strictly from row to row, although gaps are fine: 29 is followed by 36, and 326 by
    // 100001.
    u32 id;
    const char* name;
};

// One name for each built-in material, ascending by ID; names tell the colours apart
// in the palettes' lists, so no two are the same.
constexpr NamedMaterial Names[] = {
    {1, "White"},
    {2, "Grey"},
    {3, "Cream"},
    {4, "Salmon"},
    {5, "Sand"},
    {6, "Pale Green"},
    {7, "Orange"},
    {8, "Violet"},
    {9, "Pink"},
    {10, "Clear Pale Yellow"},
    {11, "Pale Blue"},
    {12, "Burnt Orange"},
    {13, "Tangerine"},
    {14, "Spring Green"},
    {15, "Lemon Yellow"},
    {16, "Rose Pink"},
    {17, "Light Coral"},
    {18, "Light Brown"},
    {19, "Caramel"},
    {20, "Clear Light Grey"},
    {21, "Red"},
    {22, "Raspberry"},
    {23, "Blue"},
    {24, "Yellow"},
    {25, "Brown"},
    {26, "Black"},
    {27, "Dark Grey"},
    {28, "Green"},
    {29, "Soft Green"},
    {36, "Peach"},
    {37, "Bright Green"},
    {38, "Reddish Brown"},
    {39, "Grey Blue"},
    {40, "Clear"},
    {41, "Clear Red"},
    {42, "Clear Light Blue"},
    {43, "Clear Blue"},
    {44, "Clear Yellow"},
    {45, "Sky Blue"},
    {47, "Clear Coral"},
    {48, "Clear Green"},
    {49, "Clear Lemon"},
    {50, "Off White"},
    {100, "Pale Salmon"},
    {101, "Coral"},
    {102, "Medium Blue"},
    {103, "Light Stone"},
    {104, "Purple"},
    {105, "Pumpkin"},
    {106, "Dark Orange"},
    {107, "Teal"},
    {108, "Dark Earth"},
    {109, "Midnight Green"},
    {110, "Royal Blue"},
    {111, "Clear Beige"},
    {112, "Denim Blue"},
    {113, "Clear Light Pink"},
    {114, "Clear Magenta"},
    {115, "Citrus"},
    {116, "Turquoise"},
    {117, "Clear White"},
    {118, "Mint"},
    {119, "Lime"},
    {120, "Pale Lime"},
    {121, "Light Orange"},
    {122, "Apricot"},
    {123, "Vermilion"},
    {124, "Magenta"},
    {125, "Melon"},
    {126, "Clear Lavender"},
    {127, "Metallic Gold"},
    {128, "Terracotta"},
    {129, "Blue Glitter"},
    {131, "Metallic Silver"},
    {133, "Red Orange"},
    {134, "Chartreuse"},
    {135, "Steel Blue"},
    {136, "Dusky Purple"},
    {137, "Soft Orange"},
    {138, "Khaki"},
    {139, "Metallic Brown"},
    {140, "Dark Blue"},
    {141, "Dark Green"},
    {143, "Clear Ice Blue"},
    {145, "Metallic Blue Grey"},
    {146, "Metallic Mauve"},
    {147, "Metallic Bronze"},
    {148, "Metallic Dark Grey"},
    {149, "Metallic Black"},
    {150, "Metallic Pale Grey"},
    {151, "Sage Green"},
    {153, "Dusty Rose"},
    {154, "Dark Red"},
    {157, "Clear Bright Yellow"},
    {158, "Clear Pink"},
    {168, "Metallic Umber"},
    {176, "Brick Red"},
    {178, "Cinnamon"},
    {179, "Metallic Gunmetal"},
    {180, "Mustard"},
    {182, "Clear Amber"},
    {183, "Metallic Pearl White"},
    {184, "Metallic Red"},
    {185, "Metallic Blue"},
    {186, "Metallic Green"},
    {187, "Metallic Chocolate"},
    {188, "Azure"},
    {189, "Metallic Ochre"},
    {190, "Sunflower Yellow"},
    {191, "Amber"},
    {192, "Chocolate"},
    {193, "Flame Orange"},
    {194, "Medium Grey"},
    {195, "Cobalt Blue"},
    {196, "Deep Blue"},
    {197, "Indigo"},
    {198, "Bright Purple"},
    {199, "Graphite"},
    {200, "Metallic Olive"},
    {208, "Light Grey"},
    {209, "Ochre"},
    {210, "Fern Green"},
    {211, "Aqua"},
    {212, "Powder Blue"},
    {213, "Cornflower Blue"},
    {216, "Rust"},
    {217, "Walnut"},
    {218, "Orchid"},
    {219, "Blue Violet"},
    {220, "Periwinkle"},
    {221, "Hot Pink"},
    {222, "Bubblegum Pink"},
    {223, "Rose"},
    {224, "Wheat"},
    {225, "Pale Orange"},
    {226, "Light Yellow"},
    {227, "Clear Light Green"},
    {228, "Clear Teal"},
    {229, "Clear Sky Blue"},
    {230, "Clear Rose"},
    {231, "Clear Light Orange"},
    {232, "Light Aqua"},
    {233, "Medium Green"},
    {234, "Clear Cream"},
    {236, "Clear Lilac"},
    {268, "Dark Violet"},
    {269, "Ocean Blue"},
    {283, "Light Peach"},
    {284, "Clear Pale Lilac"},
    {285, "Clear Pale Pink"},
    {294, "Clear Pale Lime"},
    {296, "Metallic Silver Grey"},
    {297, "Metallic Old Gold"},
    {298, "Metallic Steel Grey"},
    {308, "Dark Brown"},
    {309, "Metallic Bright Silver"},
    {310, "Metallic Pale Gold"},
    {311, "Clear Lime"},
    {312, "Hazel"},
    {315, "Metallic Mid Grey"},
    {316, "Metallic Charcoal"},
    {321, "Medium Azure"},
    {322, "Light Azure"},
    {323, "Pale Aqua"},
    {324, "Lilac"},
    {325, "Lavender"},
    {326, "Light Lime"},
    {100001, "Cool Grey"},
};

// Ties the number of rows to the number of built-in materials, so adding a material on one side
// alone stops the build. Only the count is compared: a row out of order, a repeated ID or a
// repeated name would still compile, so check those by hand when editing the table.
static_assert(std::size(Names) == MaterialManual::BuiltInMaterialCount);

} // namespace

// Searches by halving, which works only while the rows ascend by ID. A row inserted out of order
// could make its own ID, or others near it, come back empty.
String MaterialNames::GetName(u32 materialID)
{
    // Finds the first row whose ID is not below the one asked for, which need not be an exact
    // match. For 30 it stops at 36, for 21 at "Red", and for 100002 it runs to the end.
    const auto* found = std::lower_bound(std::begin(Names), std::end(Names), materialID,
                                         [](const NamedMaterial& named, u32 id) { return named.id < id; });
    // The end has to be ruled out before the row is read. The ID is then compared because of the
    // gaps: 30 landed on 36, so the answer is empty rather than "Peach".
    return found != std::end(Names) && found->id == materialID ? String(found->name) : String();
}

// Works for any number and does not check that a material with that ID exists. The ID is appended
// in decimal without padding, so 1 gives "Material1".
String MaterialNames::KeyOf(u32 materialID)
{
    String key("Material");
    key.Append(materialID);
    return key;
}

// Builds a new list on every call, in table order: the first entry is "Material1" with "White",
// the last "Material100001" with "Cool Grey".
BasicArray<Pair<String, String>> MaterialNames::MakeTextEntries()
{
    BasicArray<Pair<String, String>> entries;
    for (const NamedMaterial& named : Names)
        entries.Append(Pair<String, String>{KeyOf(named.id), String(named.name)});
    return entries;
}

} // namespace VARO
