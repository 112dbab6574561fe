/*
 * Sorts designs into main groups by the start of their name and writes the palette's grouping as
 * XML. Two constant tables drive it: the name rules, which Classify scans from the top, and the
 * group list, which GetGroups builds once and the lookups, the order and the XML all read. A group
 * whose displayAs is its own id is a heading; the others appear under another group's heading.
 * WriteMainGroupsXML walks the headings from GetOrder, gathers the groups merged into each, and
 * ends with the order itself.
 */
#include "BrickLibrary/MainGroupTable.h"

#include "BrickLibrary/LibraryXML.h"
#include "Resources/XMLDOM.h"

#include <cstring>

namespace VARO {

namespace {

constexpr u32 BricksMainGroupTable = 202;
constexpr u32 PlatesMainGroupTable = 203;
constexpr u32 TilesMainGroupTable = 204;
constexpr u32 Slopes = 205;
constexpr u32 RoundParts = 206;
constexpr u32 HingesAndJoints = 207;
constexpr u32 Wheels = 208;
constexpr u32 BeamsAndPins = 209;
constexpr u32 SpecialParts = 210;
// A figure's parts keep groups of their own, by how they hold to the torso (the torso and
// what carries it, arms, hands, head, legs), and show under one heading.
constexpr u32 FigureBodies = 240;
constexpr u32 FigureArms = 245;
constexpr u32 FigureHands = 250;
constexpr u32 FigureHeads = 251;
constexpr u32 FigureLegs = 252;

using Picture = MainGroupTable::Picture;

// Ties a name prefix to the group it selects. The prefix is compared case-sensitively and without
// looking for a word end, so "Bar" would also take a name starting with "Barrel".
struct NameRule
{
    const char* prefix;
    u32 group;
};

// The first rule whose prefix starts the design's name decides; the narrower rules come
// before the wider ones.
constexpr NameRule NameRules[] = {
    {"Figure Head", FigureHeads},
    {"Figure Arm", FigureArms},
    {"Figure Hand", FigureHands},
    {"Figure Leg Right", FigureLegs},
    {"Figure Leg Left", FigureLegs},
    {"Figure", FigureBodies},
    {"Baseplate", MainGroupTable::Baseplates},
    {"Brick Round", RoundParts},
    {"Plate Round", RoundParts},
    {"Tile Round", RoundParts},
    {"Cone", RoundParts},
    {"Dish", RoundParts},
    {"Hinge", HingesAndJoints},
    {"Turntable", HingesAndJoints},
    {"Plate 1x2 with Ball", HingesAndJoints},
    {"Plate 1x1 with Clip", HingesAndJoints},
    {"Lever", HingesAndJoints},
    {"Steering", HingesAndJoints},
    {"Shock Absorber", HingesAndJoints},
    {"Wheel", Wheels},
    {"Tyre", Wheels},
    {"Wedge Belt Wheel", BeamsAndPins},
    {"Wedge Plate", PlatesMainGroupTable},
    {"Gear", BeamsAndPins},
    {"Angle Connector", BeamsAndPins},
    {"Beam", BeamsAndPins},
    {"Axle", BeamsAndPins},
    {"Pin", BeamsAndPins},
    {"Bush", BeamsAndPins},
    {"Slope", Slopes},
    {"Tile", TilesMainGroupTable},
    {"Plate", PlatesMainGroupTable},
    {"Bracket", PlatesMainGroupTable},
    {"Brick", BricksMainGroupTable},
    {"Arch", BricksMainGroupTable},
    {"Window", BricksMainGroupTable},
    {"Door", BricksMainGroupTable},
    {"Panel", BricksMainGroupTable},
    {"Fence", BricksMainGroupTable},
    {"Glass", BricksMainGroupTable},
    {"Play Ball", SpecialParts},
    {"Ball", SpecialParts},
    {"String", SpecialParts},
    {"Flexible", SpecialParts},
    {"Wire", SpecialParts},
    {"Bar", SpecialParts},
};

// The length test turns away a text shorter than the prefix; an empty prefix would match every
// text.
bool StartsWith(const AString& text, const char* prefix)
{
    const u32 length = static_cast<u32>(std::strlen(prefix));
    return text.GetLength() >= length && std::strncmp(text.GetData(), prefix, length) == 0;
}

// Joins the numbers with commas and no spaces, so 245 and 250 give "245,250"; an empty list gives
// an empty text.
String NumberList(const BasicArray<u32>& numbers)
{
    String text;
    for (u32 i = 0; i < numbers.GetSize(); ++i)
    {
        if (i != 0)
            text += ",";
        text.Append(numbers[i]);
    }
    return text;
}

} // namespace

// The list is built on the first call and lives until the program ends, so references and the
// pointers that Find returns stay valid. The order of the rows is what GetOrder passes on, so
// moving a row moves its heading in the palette.
const BasicArray<MainGroupTable::MainGroup>& MainGroupTable::GetGroups()
{
    // In palette order.
    static const BasicArray<MainGroup> groups = {
        {BricksMainGroupTable, "Bricks", BricksMainGroupTable, Picture::Brick},
        {PlatesMainGroupTable, "Plates", PlatesMainGroupTable, Picture::Plate},
        {TilesMainGroupTable, "Tiles", TilesMainGroupTable, Picture::Tile},
        {Slopes, "Slopes", Slopes, Picture::Slope},
        {RoundParts, "Round parts", RoundParts, Picture::Round},
        {HingesAndJoints, "Hinges and joints", HingesAndJoints, Picture::Hinge},
        {Wheels, "Wheels", Wheels, Picture::Wheel},
        {BeamsAndPins, "Beams and pins", BeamsAndPins, Picture::BeamAndPin},
        {FigureBodies, "Figures", FigureBodies, Picture::Figure},
        {FigureArms, "Figure arms", FigureBodies, Picture::Figure},
        {FigureHands, "Figure hands", FigureBodies, Picture::Figure},
        {FigureHeads, "Figure heads", FigureBodies, Picture::Figure},
        {FigureLegs, "Figure legs", FigureBodies, Picture::Figure},
        {SpecialParts, "Special parts", SpecialParts, Picture::Special},
        {Baseplates, "Baseplates", Baseplates, Picture::Baseplate},
    };
    return groups;
}

// Returns a pointer into the shared list, which the caller must not free. An id without a row,
// such as the 0 that Classify gives for an unmatched name, yields null.
const MainGroupTable::MainGroup* MainGroupTable::Find(u32 id)
{
    for (const MainGroup& group : GetGroups())
        if (group.id == id)
            return &group;
    return nullptr;
}

// Compares against the ids themselves and does not consult displayAs, so a further figure group
// has to be added here as well as to the list.
bool MainGroupTable::IsFigureGroup(u32 id)
{
    return id == FigureBodies || id == FigureArms || id == FigureHands || id == FigureHeads || id == FigureLegs;
}

// Takes the first match, not the longest: "Tile Round 2x2" meets "Tile Round" before "Tile" and
// gets 206 instead of 204.
u32 MainGroupTable::Classify(const AString& designName)
{
    for (const NameRule& rule : NameRules)
        if (StartsWith(designName, rule.prefix))
            return rule.group;
    return 0;
}

// Keeps only groups that head themselves. The present list gives 202 to 209, then 240, 210 and
// 218; the figure groups 245, 250, 251 and 252 are left out because they show under 240.
BasicArray<u32> MainGroupTable::GetOrder()
{
    BasicArray<u32> order;
    for (const MainGroup& group : GetGroups())
        if (group.displayAs == group.id)
            order.Append(group.id);
    return order;
}

// With the present list there is one Merge element, value 240 with merge "245,250,251,252". The
// result is that of the conversion to UTF-8, which fills text.
bool MainGroupTable::WriteMainGroupsXML(AString& text)
{
    XMLDOM document(String("MainGroups"));
    for (u32 display : GetOrder())
    {
        BasicArray<u32> shown;
        // The heading's own row also has displayAs equal to display, so the second test keeps a
        // group from being merged into itself.
        for (const MainGroup& group : GetGroups())
            if (group.displayAs == display && group.id != display)
                shown.Append(group.id);
        if (shown.IsEmpty())
            continue;
        XMLDOMNode& merge = LibraryXML::AddElement(document, "Merge");
        merge.SetAttribute(String("value"), LibraryXML::Number(display));
        merge.SetAttribute(String("merge"), NumberList(shown));
    }
    LibraryXML::AddElement(document, "OrderList").SetAttribute(String("order"), NumberList(GetOrder()));
    return document.ToUTF8(text);
}

} // namespace VARO
