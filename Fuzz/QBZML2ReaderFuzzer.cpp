// A model file read by the version 2 reader the way the program opens one; a model that
// was read is saved as version 4 and must read back, less the flexible elements that
// version 4 writing reports as left out.

#include "Base/AString.h"
#include "Base/String.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderQBZML2.h"
#include "Connectivity/StorageScene2.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzModelChecks.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

using Scene = StorageScene2;
using Checks = Fuzz::FuzzModelChecks;

void CheckTreeQBZML2Reader(const Scene& tree)
{
    Checks::TreeRecords records;
    Checks::CheckConvertedBricks(tree, records);
    Checks::CheckRigids(tree, records, false);
}

} // namespace

KIVMAKER_FUZZ_TARGET(QBZML2ReaderFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("IMAGE100.QBZML", data, size))
        return;
    for (u32 options : {0u, static_cast<u32>(ModelLoader::LoadSkipJoints)})
    {
        RefPointer<ModelLoaderQBZML2> loader = Make<ModelLoaderQBZML2>();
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
        Fuzz::Check(loader->IsRootMatched(), "a successful read met its root");
        CheckTreeQBZML2Reader(*tree);
        if ((options & ModelLoader::LoadSkipJoints) != 0)
            Checks::CheckJointsSkipped(*tree);
        Checks::CheckSavedAsVersion4(folder, *tree);
    }
}
