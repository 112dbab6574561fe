/*
 * Maps outdated design numbers to current ones through a fixed table, searched from the front in
 * either direction.
 */
#include "ModelIO/QBZML5DesignReplacement.h"

namespace VARO {

namespace {

struct DesignReplacement
{
    u32 outdated;
    u32 current;
};

constexpr DesignReplacement DesignReplacements[] = {
    {30007, 4215},  {32239, 6588},  {41070, 32008}, {45173, 42060}, {46212, 2454},  {47577, 93565},
    {52035, 89536}, {57722, 71986}, {59577, 57558}, {60677, 55676}, {60700, 6015},  {61988, 53788},
    {63021, 62699}, {63153, 61804}, {64871, 32278}, {82610, 4034},  {86209, 60601}, {86210, 60603},
    {88513, 53451}, {88701, 87777}, {89500, 85961},
};

} // namespace

u32 QBZML5DesignReplacement::Replace(u32 designID)
{
    // One lookup is enough because no current number stands in the table as an outdated one: 30007
    // gives 4215, and 4215 gives itself. A new row that breaks this would need a repeated lookup.
    for (const DesignReplacement& replacement : DesignReplacements)
    {
        if (replacement.outdated == designID)
            return replacement.current;
    }
    return designID;
}

bool QBZML5DesignReplacement::IsReplacement(u32 designID)
{
    for (const DesignReplacement& replacement : DesignReplacements)
    {
        if (replacement.current == designID)
            return true;
    }
    return false;
}

} // namespace VARO
