#pragma once

#include "Base/BasicSet.h"
#include "Base/Less.h"
#include "Base/String.h"
#include "Base/Version.h"

namespace VARO {

// A palette's name with its version.
struct PaletteName
{
    String name;
    Version version{};
};

// By name without case, then by version: a set keeps one entry per (name ignoring case,
// version), so one name may appear with several versions.
template <> struct Less<PaletteName>
{
    bool operator()(const PaletteName& a, const PaletteName& b) const
    {
        const s32 order = a.name.CompareNoCase(b.name);
        if (order != 0)
            return order < 0;
        return a.version < b.version;
    }
};

using PaletteNames = BasicSet<PaletteName, Less<PaletteName>>;

// Appends "name|version" entries joined by ","; names are written as they are.
void ToString(const PaletteNames& set, String& out);
// Replaces the set from such text; an entry without a readable version gets version 0.
// Always true.
bool FromString(PaletteNames& set, const String& text);

} // namespace VARO
