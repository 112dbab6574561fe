// The main-group tables of the palette, read from the brick database folder.

#include "Base/TraceHook.h"
#include "KIVLib/Core/BrickPalette.h"
#include "Resources/XMLDOM.h"
#include "Storage/Directory.h"
#include "Storage/File.h"

namespace VARO {

namespace {

// Every number of a list; any other characters separate them, and a number with a
// leading "-" ends the list. Zeros are passed over.
BasicArray<u32> ReadNumberList(const String& text)
{
    BasicArray<u32> numbers;
    u32 pos = 0;
    u32 number = 0;
    // ParseUInt32 moves pos on past what it has read, so each pass continues behind the last
    // number.
    while (text.ParseUInt32(number, pos))
    {
        if (number != 0)
            numbers.Append(number);
    }
    return numbers;
}

// Reads one "Merge" element; false when it lacks a usable "value" or "merge".
bool ReadMerge(const XMLDOMNode& merge)
{
    String valueText;
    String mergeText;
    u32 value = 0;
    u32 pos = 0;
    if (!merge.GetAttribute(String("value"), valueText) || !valueText.ParseUInt32(value, pos) || value == 0)
        return false;
    if (!merge.GetAttribute(String("merge"), mergeText) || mergeText.IsEmpty())
        return false;
    // A "value" of 5 with a "merge" of "6 7" enters 6 to 5, 7 to 5 and, below, 5 to itself.
    BasicMap<u32, u32>& map = BrickPalette::DisplayMainGroupMap();
    for (u32 group : ReadNumberList(mergeText))
    {
        // The first entry of a group wins; a later one is only traced and does not make the load
        // fail.
        if (map.Contains(group))
        {
            String line("DisplayMainGroupMap maps ");
            line.Append(group);
            line += " twice.";
            TraceVerbose(line);
            continue;
        }
        map[group] = value;
    }
    // Written without the Contains check: a display group must map to itself, even if an earlier
    // element merged it into another group.
    map[value] = value;
    return true;
}

// Only reports: an entry whose target is absent or maps elsewhere is traced, and the map stays as
// it is.
void CheckDisplayGroupsMapToThemselves()
{
    const BasicMap<u32, u32>& map = BrickPalette::DisplayMainGroupMap();
    for (const auto& entry : map)
    {
        const u32* target = map.Lookup(entry.second);
        if (!target || *target != entry.second)
        {
            String line("DisplayMainGroupMap value ");
            line.Append(entry.second);
            line += " does not map to itself.";
            TraceVerbose(line);
        }
    }
}

bool ReadOrderList(const XMLDOMNode& root)
{
    const XMLDOMNode* orderList = root.FindChild(String("OrderList"));
    String orderText;
    if (!orderList || !orderList->GetAttribute(String("order"), orderText) || orderText.IsEmpty())
        return false;
    BasicArray<u32>& list = BrickPalette::MainGroupOrderList();
    // Keeps the first position of a repeated group, so "4 2 4 1" gives 4, 2, 1.
    for (u32 group : ReadNumberList(orderText))
    {
        if (list.Contains(group))
        {
            String line("MainGroupOrderList contains ");
            line.Append(group);
            line += " twice.";
            TraceVerbose(line);
            continue;
        }
        list.Append(group);
    }
    return true;
}

} // namespace

// Fills the map from the "Merge" elements first, then the order list. A failure part way does not
// take back entries already made.
bool BrickPalette::LoadMainGroupMap(Directory& databaseFolder)
{
    RefPointer<File> file =
        databaseFolder.OpenFile(String("MainGroupDividers/MainGroups.xml"), ModeRead, false, nullptr);
    RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!file || !document->Load(file.Get()))
        return false;
    for (const RefPointer<XMLDOMNode>& child : document->GetChildren())
    {
        // Elements with other names are passed over, but one unusable "Merge" ends the whole load.
        if (child->GetName() == String("Merge") && !ReadMerge(*child))
            return false;
    }
    // Runs after the last merge, since a target may get its own entry from a later element.
    CheckDisplayGroupsMapToThemselves();
    return ReadOrderList(*document);
}

} // namespace VARO
