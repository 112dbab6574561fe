#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

// The headings the palette sorts designs under: every design's main group, the groups
// shown under another group's heading, and the order of the headings.
class MainGroupTable
{
public:
    // What a group's divider picture shows.
    enum class Picture
    {
        Brick,
        Plate,
        Tile,
        Slope,
        Round,
        Hinge,
        Wheel,
        BeamAndPin,
        Figure,
        Special,
        Baseplate
    };

    struct MainGroup
    {
        u32 id;
        const char* name;
        // The group under whose heading this one is shown; its own id when it heads itself.
        u32 displayAs;
        Picture picture;
    };

    static constexpr u32 Baseplates = 218;

    static const BasicArray<MainGroup>& GetGroups();
    static const MainGroup* Find(u32 id);
    // The groups of a figure's parts: the torso and what carries it, arms, hands, heads, legs.
    static bool IsFigureGroup(u32 id);
    // The main group of a design or assembly by its name; 0 when no rule names it.
    static u32 Classify(const AString& designName);
    // The display groups in palette order.
    static BasicArray<u32> GetOrder();
    // "MainGroups.xml": one "Merge" per display group that shows others, then "OrderList".
    static bool WriteMainGroupsXML(AString& text);
};

} // namespace VARO
