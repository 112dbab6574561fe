#pragma once

#include "Base/BasicMap.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// The names by which layouts and scripts write cursor shapes ("pointer",
// "busy"), in both directions. Names compare without case. Filled with the
// control cursor's shapes 0 to 17 on first use; the application adds its own
// shapes from 100 on. Main thread only.
class CursorNameTable
{
public:
    // Adds the pair, replacing an earlier name of the id or id of the name.
    static void RegisterCursorName(u32 id, const String& name);
    // False for a name that is not registered.
    static bool NameToId(const String& name, u32& id);
    // Empty for an id without a name.
    static String IdToName(u32 id);

private:
    struct NoCaseLess
    {
        bool operator()(const String& a, const String& b) const;
    };

    CursorNameTable();
    static CursorNameTable& Get();

    BasicMap<String, u32, NoCaseLess> nameToId;
    BasicMap<u32, String, Less<u32>> idToName;
};

// Reads a cursor name field at `pos`: "#" keeps `id`, a registered name
// (a token: followed by the end, a comma or white space) sets it. False,
// `id` and `pos` unchanged, for anything else.
bool ParseCursorName(u32& id, const String& text, u32& pos);

} // namespace VARO
