#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/StorageScene2.h"

#include <set>

namespace VARO {

class ModelLoader;

namespace Fuzz {

class FuzzMemoryFolder;

// The properties every model reader's result keeps, for the targets of the readers.
class FuzzModelChecks
{
public:
    using Scene = StorageScene2;

    // The records of one tree, for checks that references stay within it.
    struct TreeRecords
    {
        std::set<const Object*> parts;
        std::set<const Object*> bones;
        std::set<const Object*> rigids;
        std::set<const Object*> cameras;
    };

    // Every record has a text, and the flag word sums the records up.
    static void CheckRecords(const ModelLoader& loader);
    // The records of bricks left out for their placement.
    static u32 CountBrickRecords(const ModelLoader& loader);
    // A failed read says why and leaves the tree it was given (named "untouched") as it was,
    // unless only parts of the model were at fault.
    static void CheckFailedRead(const ModelLoader& loader, const Scene& tree);
    static void CheckJointsSkipped(const Scene& tree);
    // The tree is saved as version 4 and reads back, less the bricks the saver reports.
    static void CheckSavedAsVersion4(FuzzMemoryFolder& folder, const Scene& tree);

    // Records the cameras; the view camera is one of them.
    static void CheckCameras(const Scene& tree, TreeRecords& records);
    // Bricks converted from the older formats: their parts point back, their surface lists
    // and bones stay within the limits, and no bone is left empty.
    static void CheckConvertedBricks(const Scene& tree, TreeRecords& records);
    // The rigids hold bones of the tree (recorded before); an empty bone is allowed when
    // `emptyBonesAllowed`.
    static void CheckRigids(const Scene& tree, TreeRecords& records, bool emptyBonesAllowed);
    // The joints are of a known kind and name rigids of the tree (recorded before).
    static void CheckJoints(const Scene& tree, const TreeRecords& records);
    // Building instruction events name parts and cameras of the tree, and steps nest no
    // deeper than `maximumDepth`. A camera event may name no camera when `emptyCamerasAllowed`.
    static void CheckEvents(const BasicArray<RefPointer<Scene::BIEvent>>& events, const TreeRecords& records,
                            u32 depth, u32 maximumDepth, bool emptyCamerasAllowed);
};

} // namespace Fuzz
} // namespace VARO
