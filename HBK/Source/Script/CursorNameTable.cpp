/*
 * Translates cursor names to numeric ids and back through two maps in one shared table. Lookup,
 * registration and the field parser all reach the same instance, so a name registered later can be
 * parsed from then on.
 */
#include "Script/CursorNameTable.h"

#include "Base/ValueText.h"

namespace VARO {

namespace {

// The position in this list is the id: "none" is 0, "pointer" 1 and "busy" 17. Inserting or moving
// an entry renumbers those after it.
const char* const kControlCursorNames[] = {
    "none",
    "pointer",
    "clickable",
    "clicked",
    "grabable",
    "grabbed",
    "release",
    "drop",
    "pickable",
    "picked",
    "up",
    "down",
    "left",
    "right",
    "diagonalRightUpLeftDown",
    "diagonalRightDownLeftUp",
    "goodJob",
    "busy",
};

// The end of the token that starts at `pos`: the next comma, white space or the end.
u32 TokenEnd(const String& text, u32 pos)
{
    while (pos < text.GetLength() && !text.IsCharAt(pos, u',') && !text.IsWhitespaceAt(pos))
        ++pos;
    return pos;
}

} // namespace

bool CursorNameTable::NoCaseLess::operator()(const String& a, const String& b) const
{
    // Names of which neither sorts before the other are one key, so "Busy" finds "busy".
    return a.CompareNoCase(b) < 0;
}

CursorNameTable::CursorNameTable()
{
    u32 id = 0;
    for (const char* name : kControlCursorNames)
    {
        nameToId[String(name)] = id;
        idToName[id] = String(name);
        ++id;
    }
}

CursorNameTable& CursorNameTable::Get()
{
    static CursorNameTable table;
    return table;
}

void CursorNameTable::RegisterCursorName(u32 id, const String& name)
{
    CursorNameTable& table = Get();
    table.nameToId[name] = id;
    table.idToName[id] = name;
}

bool CursorNameTable::NameToId(const String& name, u32& id)
{
    const u32* found = Get().nameToId.Lookup(name);
    if (found == nullptr)
        return false;
    id = *found;
    return true;
}

String CursorNameTable::IdToName(u32 id)
{
    const String* found = Get().idToName.Lookup(id);
    return found != nullptr ? *found : String();
}

bool ParseCursorName(u32& id, const String& text, u32& pos)
{
    if (pos >= text.GetLength())
        return false;
    if (MatchToken(String("#"), text, pos, u','))
        return true;
    // In "busy,3" from position 0 the token ends at 4, so `id` becomes 17 and `pos` stops on the
    // comma, which is left for the caller.
    const u32 end = TokenEnd(text, pos);
    if (!CursorNameTable::NameToId(text.SubString(pos, end - pos), id))
        return false;
    pos = end;
    return true;
}

} // namespace VARO
