/*
 * Turns the view's model into text that can be compared as a string. Describe saves the view into
 * a storage scene and writes the brick lines first; these also fill a map from part to brick line,
 * through which the group lines then name their members by content instead of by pointer. Lines,
 * group members and subgroups are sorted, so their order in the scene does not matter, while parts
 * within a brick keep theirs.
 */
#include "KIVLib/TestHooks/LuaModelDescription.h"

#include "Connectivity/Brick.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace VARO {

namespace {

using PartLines = std::map<const StorageScene2::Part*, std::string>;

// Two decimals: what undoing a move brings back, without the noise of its arithmetic.
std::string Rounded(float value)
{
    // Rounds in hundredths so that a negative zero can be caught: -0.004 becomes -0 here, which
    // equals 0 and prints as "0.00" instead of "-0.00".
    const float hundredths = std::round(value * 100.0f);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(hundredths == 0.0f ? 0.0f : hundredths / 100.0f));
    return text;
}

std::string NumbersText(const char* label, const BasicArray<u32>& numbers)
{
    std::string text = label;
    for (u32 number : numbers)
        text += " " + std::to_string(number);
    return text;
}

std::string PartText(const StorageScene2::Part& part)
{
    std::string text = "part " + std::to_string(part.designID) + NumbersText(" materials", part.materials) +
                       NumbersText(" decorations", part.decorations) + " at";
    for (const RefPointer<StorageScene2::Bone>& bone : part.bones)
    {
        for (float value : bone->transformation.m)
            text += " " + Rounded(value);
    }
    return text;
}

// Every part maps to the line of its whole brick, so the map is filled in a second loop, once the
// text is complete.
std::string BrickText(const StorageScene2::Brick& brick, PartLines& partLines)
{
    std::string text = "brick " + std::to_string(brick.designID);
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
        text += " | " + PartText(*part);
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
        partLines[part.Get()] = text;
    return text;
}

// Takes the texts by value, so sorting leaves the caller's list alone: "b" and "a" joined with " ;
// " give "a ; b".
std::string SortedJoined(std::vector<std::string> texts, const char* separator)
{
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : separator) + text;
    return joined;
}

// A group by the bricks of its parts and its subgroups, each in sorted order.
std::string GroupText(const StorageScene2::Group& group, const PartLines& partLines)
{
    // Each part adds its brick's full line, so a brick with two parts in the group appears twice.
    std::vector<std::string> members;
    for (const RefPointer<StorageScene2::Part>& part : group.parts)
    {
        const auto line = partLines.find(part.Get());
        members.push_back(line != partLines.end() ? line->second : "unknown part");
    }
    std::vector<std::string> subgroups;
    for (const RefPointer<StorageScene2::Group>& subgroup : group.groups)
        subgroups.push_back(GroupText(*subgroup, partLines));
    return "group { " + SortedJoined(members, " ; ") + " } { " + SortedJoined(subgroups, " ") + " }";
}

} // namespace

String LuaModelDescription::Describe(BrickConnectSceneControl& view)
{
    StorageScene2 model;
    view.SaveToStorageScene2(model);
    PartLines partLines;
    std::vector<std::string> lines;
    // Must run before the groups, whose parts would otherwise all read "unknown part".
    for (const RefPointer<StorageScene2::Brick>& brick : model.bricks)
        lines.push_back(BrickText(*brick, partLines));
    for (const StorageScene2::GroupSystem& system : model.groupSystems)
    {
        for (const RefPointer<StorageScene2::Group>& group : system.groups)
            lines.push_back(GroupText(*group, partLines));
    }
    // Rigid bodies enter only as a total over all systems, so a change that keeps the total does
    // not show.
    std::size_t rigids = 0;
    for (const StorageScene2::RigidSystem& system : model.rigidSystems)
        rigids += system.rigids.GetSize();
    lines.push_back("rigid bodies " + std::to_string(rigids));
    BasicArray<RefPointer<Brick>> hidden;
    view.GetHiddenBricks(hidden);
    lines.push_back("hidden bricks " + std::to_string(hidden.GetSize()));
    return String(SortedJoined(lines, "\n").c_str());
}

} // namespace VARO
