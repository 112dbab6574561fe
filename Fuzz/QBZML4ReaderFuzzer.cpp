// A model file read by the version 4 reader the way the program opens one: loaded from
// its path and converted into the stored model tree, with each of the load options.

#include "Base/AString.h"
#include "Base/String.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderQBZML4.h"
#include "Connectivity/StorageScene2.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzModelChecks.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

using Scene = StorageScene2;
using Checks = Fuzz::FuzzModelChecks;

void CheckTreeQBZML4Reader(const Scene& tree)
{
    Checks::TreeRecords records;
    Checks::CheckCameras(tree, records);
    Checks::CheckConvertedBricks(tree, records);
    for (const RefPointer<Scene::Brick>& brick : tree.bricks)
    {
        for (const RefPointer<Scene::Part>& part : brick->parts)
            Fuzz::Check(!part->materials.IsEmpty(), "a part has a material");
    }
    Checks::CheckRigids(tree, records, false);
    Checks::CheckJoints(tree, records);
    for (const Scene::BI& instruction : tree.buildingInstructions)
        Checks::CheckEvents(instruction.events, records, 1, ModelLoaderStorageScene::MaximumNestingDepth, false);
}

} // namespace

KIVMAKER_FUZZ_TARGET(QBZML4ReaderFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("IMAGE100.QBZML", data, size))
        return;

    const u32 allOptions[] = {0u, static_cast<u32>(ModelLoader::LoadSkipJoints),
                              static_cast<u32>(ModelLoader::LoadQuietInstructionCameras)};
    for (u32 options : allOptions)
    {
        RefPointer<ModelLoaderQBZML4> loader = Make<ModelLoaderQBZML4>();
        RefPointer<Scene> tree = Make<Scene>();
        tree->name = String("untouched");
        const bool result = loader->Load(folder.PathTo("IMAGE100.QBZML"), *tree, options);
        Checks::CheckRecords(*loader);
        if (!result)
        {
            Checks::CheckFailedRead(*loader, *tree);
            continue;
        }
        // Only a converted control point that a later part replaced is recorded, and a brick
        // placed beyond any model, which is counted too.
        Fuzz::Check((loader->GetErrorFlags() & ~(ModelLoader::partError | ModelLoader::brickError)) == 0,
                    "a successful read records only replaced control points and misplaced bricks");
        Fuzz::Check(tree->loadCounts.leftOut == Checks::CountBrickRecords(*loader),
                    "every misplaced brick is counted");
        CheckTreeQBZML4Reader(*tree);
        if ((options & ModelLoader::LoadSkipJoints) != 0)
            Checks::CheckJointsSkipped(*tree);

        // A second read with the same loader gives the same answer.
        const u32 flags = loader->GetErrorFlags();
        const u32 bricks = tree->bricks.GetSize();
        RefPointer<Scene> again = Make<Scene>();
        Fuzz::Check(loader->Load(folder.PathTo("IMAGE100.QBZML"), *again, options), "reading again agrees");
        Fuzz::Check(loader->GetErrorFlags() == flags && again->bricks.GetSize() == bricks,
                    "reading again gives the same tree and records");
    }
}
