/*
 * Converts palette sets to and from comma-separated text; ParseEntry reads one item of the form
 * that ToString writes.
 */
#include "Base/PaletteName.h"

namespace VARO {

namespace {

PaletteName ParseEntry(const String& item)
{
    PaletteName entry;
    // "Red|1.2" gives the name Red with version 1.2, while plain "Red" keeps the default version.
    const u32 bar = item.Find(u'|');
    if (bar == String::npos)
    {
        entry.name = item;
        return entry;
    }
    entry.name = item.SubString(0, bar);
    // The whole dotted version, so that 1.2 reads back as 1.2; parts that cannot be read
    // stay 0.
    const String versionText = item.SubString(bar + 1);
    u32 pos = 0;
    FromString(entry.version, versionText, pos);
    return entry;
}

} // namespace

void ToString(const PaletteNames& set, String& out)
{
    bool first = true;
    for (const PaletteName& entry : set)
    {
        if (!first)
            out.Append(',');
        first = false;
        out.Append(entry.name);
        out.Append('|');
        ToString(entry.version, out);
    }
}

bool FromString(PaletteNames& set, const String& text)
{
    // Items that Less finds equivalent share one entry, so "Red|1,red|1" yields a single one.
    set.Clear();
    BasicArray<String> items;
    text.Split(u',', items);
    for (const String& item : items)
        set.Insert(ParseEntry(item));
    return true;
}

} // namespace VARO
