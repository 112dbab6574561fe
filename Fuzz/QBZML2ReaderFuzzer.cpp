// A model file read by the version 2 reader the way the program opens one; a model that
// was read is saved as version 4 and must read back, less the flexible elements that
// version 4 writing reports as left out.

#include "Base/AString.h"
#include "Base/String.h"
#include "Connectivity/ModelIO/ModelLoaderError.h"
#include "Connectivity/ModelIO/ModelLoaderQBZML2.h"
#include "Connectivity/ModelIO/ModelLoaderQBZML4.h"
#include "Connectivity/ModelIO/ModelSaverQBZML4.h"
#include "Connectivity/StorageScene2.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <set>

using namespace VARO;

namespace {

using Scene = StorageScene2;

void CheckTree(const Scene& tree)
{
    std::set<const Object*> bones;
    for (const RefPointer<Scene::Brick>& brick : tree.bricks)
    {
        Fuzz::Check(!brick->parts.IsEmpty(), "a brick has parts");
        for (const RefPointer<Scene::Part>& part : brick->parts)
        {
            Fuzz::Check(part->brick == brick.Get(), "a part points back to its brick");
            Fuzz::Check(part->materials.GetSize() <= ModelLoaderStorageScene::MaximumSurfaceCount &&
                            part->decorations.GetSize() <= ModelLoaderStorageScene::MaximumSurfaceCount,
                        "surface lists stay within the limit");
            Fuzz::Check(!part->bones.IsEmpty() &&
                            part->bones.GetSize() <= ModelLoaderStorageScene::MaximumControlPointCount,
                        "a part has bones within the limit");
            for (const RefPointer<Scene::Bone>& bone : part->bones)
            {
                Fuzz::Check(static_cast<bool>(bone), "a complete flexible element leaves no bone empty");
                Fuzz::Check(bone->part == part.Get(), "a bone points back to its part");
                bones.insert(bone.Get());
            }
        }
    }
    for (const Scene::RigidSystem& system : tree.rigidSystems)
    {
        for (const RefPointer<Scene::Rigid>& rigid : system.rigids)
        {
            for (const RefPointer<Scene::Bone>& bone : rigid->bones)
                Fuzz::Check(bones.count(bone.Get()) == 1, "a rigid holds bones of its tree");
        }
    }
}

void CheckRecords(const ModelLoader& loader)
{
    u32 flags = 0;
    for (const RefPointer<ModelLoader::Error>& record : loader.GetErrors())
    {
        String text;
        record->AppendDescription(text);
        Fuzz::Check(!text.IsEmpty(), "every record has a text");
        flags |= record->kind;
    }
    Fuzz::Check(flags == loader.GetErrorFlags(), "the flag word sums up the records");
}

void CheckSavedAsVersion4(Fuzz::FuzzMemoryFolder& folder, const Scene& tree)
{
    RefPointer<ModelSaverQBZML4> saver(new ModelSaverQBZML4());
    Fuzz::Check(saver->Save(folder.PathTo("SAVED.QBZML"), tree), "a tree that was read can be saved");
    RefPointer<ModelLoaderQBZML4> loader(new ModelLoaderQBZML4());
    RefPointer<Scene> again(new Scene());
    Fuzz::Check(loader->Load(folder.PathTo("SAVED.QBZML"), *again, 0), "a saved tree reads back");
    Fuzz::Check(again->bricks.GetSize() + saver->GetOmittedBricks().GetSize() == tree.bricks.GetSize(),
                "every brick is saved or reported");
}

} // namespace

KIVMAKER_FUZZ_TARGET(QBZML2ReaderFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("IMAGE100.QBZML", data, size))
        return;
    for (u32 options : {0u, static_cast<u32>(ModelLoader::LoadSkipJoints)})
    {
        RefPointer<ModelLoaderQBZML2> loader(new ModelLoaderQBZML2());
        RefPointer<Scene> tree(new Scene());
        tree->name = String("untouched");
        const bool result = loader->Load(folder.PathTo("IMAGE100.QBZML"), *tree, options);
        CheckRecords(*loader);
        if (!result)
        {
            Fuzz::Check(!loader->GetErrors().IsEmpty(), "a failed read says why");
            Fuzz::Check(tree->name == String("untouched") && tree->bricks.IsEmpty(),
                        "a failed read changes nothing");
            continue;
        }
        // Only a converted control point that a later part replaced is recorded.
        Fuzz::Check(loader->GetErrorFlags() == 0 || loader->GetErrorFlags() == ModelLoader::partError,
                    "a successful read records only replaced control points");
        Fuzz::Check(loader->IsRootMatched(), "a successful read met its root");
        CheckTree(*tree);
        if ((options & ModelLoader::LoadSkipJoints) != 0)
        {
            for (const Scene::RigidSystem& system : tree->rigidSystems)
                Fuzz::Check(system.joints.IsEmpty(), "skipped joints are not read");
        }
        CheckSavedAsVersion4(folder, *tree);
    }
}
