/*
 * Offers edit tests two ways to compare models. StateOf takes a snapshot of the live scene by
 * object identity, which suits an edit and its undo that must bring back the same objects.
 * StoredModelText turns a stored model into text without identity, which suits models that were
 * built separately. RoundTripText uses the latter on a view's model after it has been through the
 * QBZML 5 writer and reader.
 */
#pragma once

#include "Base/AString.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelSaverQBZML5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace VARO::Testing {

// What an edit and its undo must give back: the brick objects, each part's group and
// each element's world placement.
struct ModelState
{
    // Plain pointers that keep nothing alive. They serve for comparison and are not followed, so
    // the objects must outlive the snapshots or an address could be reused.
    std::vector<Brick*> bricks;
    std::map<Part*, BrickGroup*> groups;
    std::map<PrimitiveElement*, std::string> placements;

    bool operator==(const ModelState& other) const = default;
};

inline std::string PlacementText(const Matrix3D& m)
{
    std::ostringstream out;
    // Rounds to thousandths, so 1.2341 and 1.2339 both give 1234 and small arithmetic noise
    // disappears. Two values on either side of a rounding step still differ. As whole numbers, 0
    // and -0 read the same.
    for (int i = 0; i < 16; ++i)
        out << std::lround(m.m[i] * 1000.0f) << ',';
    return out.str();
}

inline ModelState StateOf(Scene& scene)
{
    ModelState state;
    for (const RefPointer<Brick>& brick : scene.GetBricks())
    {
        state.bricks.push_back(brick.Get());
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            state.groups[part.Get()] = part->GetGroup();
            for (const RefPointer<PrimitiveElement>& element : part->GetElements())
            {
                Matrix3D world;
                element->GetTransformation(world);
                state.placements[element.Get()] = PlacementText(world);
            }
        }
    }
    // Sorted by address so that a brick put back at another place in the scene's list doesn't
    // count as a difference.
    std::sort(state.bricks.begin(), state.bricks.end());
    return state;
}

// The stored model as text, independent of object identity and list order: each brick by
// design, materials and first bone placement, each group by its members.
class StoredModelText
{
public:
    static std::string Of(const StorageScene2& model)
    {
        std::vector<std::string> lines;
        for (const RefPointer<StorageScene2::Brick>& brick : model.bricks)
            lines.push_back(BrickText(*brick));
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        // Group systems stay in their stored order; sorting happens within each system.
        for (const StorageScene2::GroupSystem& system : model.groupSystems)
            text += "groups " + GroupsText(system.groups) + "\n";
        return text;
    }

private:
    // Gives for example "9100 [21 0 23 ] at ... [26 ] at ...". Parts and materials keep their
    // stored order, so a change of order within a brick does show.
    static std::string BrickText(const StorageScene2::Brick& brick)
    {
        std::ostringstream out;
        out << brick.designID;
        for (const RefPointer<StorageScene2::Part>& part : brick.parts)
        {
            out << " [";
            for (u32 material : part->materials)
                out << material << ' ';
            out << ']';
            // A part with no bones, or with a null first one, is written without a placement.
            if (!part->bones.IsEmpty() && part->bones[0])
                out << " at " << PlacementText(part->bones[0]->transformation);
        }
        return out.str();
    }

    // Recurses into subgroups, giving nested text such as "{a;b;{c;}}". Members and groups are
    // sorted at each level to make the order irrelevant.
    static std::string GroupsText(const BasicArray<RefPointer<StorageScene2::Group>>& groups)
    {
        std::vector<std::string> texts;
        for (const RefPointer<StorageScene2::Group>& group : groups)
        {
            std::vector<std::string> members;
            // A member appears as the text of its whole brick, so two bricks alike in design,
            // materials and placement can't be told apart here. A null part or one without a brick
            // becomes "?".
            for (const RefPointer<StorageScene2::Part>& part : group->parts)
                members.push_back(part && part->brick ? BrickText(*part->brick) : "?");
            std::sort(members.begin(), members.end());
            std::string text = "{";
            for (const std::string& member : members)
                text += member + ";";
            texts.push_back(text + GroupsText(group->groups) + "}");
        }
        std::sort(texts.begin(), texts.end());
        std::string all;
        for (const std::string& text : texts)
            all += text;
        return all;
    }
};

// The view's model written by the QBZML 5 writer and read back by its reader, as text.
inline std::string RoundTripText(BrickConnectSceneControl& view, BrickDatabase* database)
{
    RefPointer<StorageScene2> saved = Make<StorageScene2>();
    view.SaveToStorageScene2(*saved);
    RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
    AString document;
    saver->WriteDocument(document, *saved);
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(database);
    RefPointer<StorageScene2> read = Make<StorageScene2>();
    // Reports a failed read and goes on, since a function with a return value can't use ASSERT.
    // The text then covers whatever was read.
    EXPECT_TRUE(loader->Read(document, *read, 0)) << document.GetData();
    return StoredModelText::Of(*read);
}

} // namespace VARO::Testing
