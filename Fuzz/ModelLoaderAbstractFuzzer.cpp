// A model file of unknown format read the way the program's general model reading does:
// through the format-trying loader, with the LDraw mapping file in the resources folder
// and without a brick database. Whatever reader decides, the loader must say so
// consistently, and what it read must be what that reader reads on its own.

#include "Base/Platform.h"
#include "Base/String.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderLDraw.h"
#include "ModelIO/ModelLoaderQBZML2.h"
#include "ModelIO/ModelLoaderQBZML3.h"
#include "ModelIO/ModelLoaderQBZML4.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Connectivity/StorageScene2.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <cstring>
#include <string_view>

using namespace VARO;

namespace {

using Scene = StorageScene2;
using Loader = ModelLoaderAbstract;

constexpr const char* Mapping = R"(<?xml version="1.0"?>
<LDrawMapping versionMajor="1">
  <Material ldraw="4" varo="21"/><Material ldraw="15" varo="1"/><Material ldraw="16" varo="194"/>
  <Brick ldraw="3001.dat" varo="3001"/><Brick ldraw="a.dat" varo="4001"/><Brick ldraw="b.dat" varo="4002"/>
  <Transformation ldraw="3001.dat"/><Transformation ldraw="a.dat"/><Transformation ldraw="b.dat"/>
  <Transformation ldraw="h.dat" ty="0.5"/>
  <Assembly ldraw="h.dat" varo="4000">
    <Part ldraw="a.dat" color="4" m3="1" m7="1" m11="1"/>
    <Part ldraw="b.dat" color="15" m1="1" m3="1" m7="1" m11="1"/>
  </Assembly>
</LDrawMapping>
)";

// The resources folder is the input's folder while the input is read.
class ResourcesFolder
{
public:
    explicit ResourcesFolder(Directory* folder) : previous(Platform::Get().GetSpecialDirectoryProvider())
    {
        RefPointer<Directory> held(folder);
        Platform::Get().SetSpecialDirectoryProvider([held](u32 id, bool) {
            return id == LdrawMapXMLLoader::ResourcesFolderId ? held : RefPointer<Directory>();
        });
    }
    ~ResourcesFolder() { Platform::Get().SetSpecialDirectoryProvider(previous); }
    ResourcesFolder(const ResourcesFolder&) = delete;
    ResourcesFolder& operator=(const ResourcesFolder&) = delete;

private:
    Platform::SpecialDirectoryProvider previous;
};

void CheckRecordsModelLoaderAbstract(const ModelLoader& loader)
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

// A version 5 brick may list no parts (its own reader's target allows it, and a split of a
// partless brick gives two empty ones); the other readers always give a brick its parts.
void CheckTree(const Scene& tree, u32 attempt)
{
    for (const RefPointer<Scene::Brick>& brick : tree.bricks)
    {
        Fuzz::Check(attempt == Loader::QBZML5Attempt || !brick->parts.IsEmpty(), "a brick has parts");
        for (const RefPointer<Scene::Part>& part : brick->parts)
        {
            Fuzz::Check(part->brick == brick.Get(), "a part points back to its brick");
            for (const RefPointer<Scene::Bone>& bone : part->bones)
                Fuzz::Check(bone && bone->part == part.Get(), "a bone points back to its part");
        }
    }
}

RefPointer<ModelLoader> MakeReader(u32 attempt)
{
    switch (attempt)
    {
    case Loader::QBZML5Attempt:
        return Make<ModelLoaderQBZML5>(nullptr);
    case Loader::QBZML4Attempt:
        return Make<ModelLoaderQBZML4>();
    case Loader::QBZML3Attempt:
        return Make<ModelLoaderQBZML3>(nullptr);
    case Loader::QBZML2Attempt:
        return Make<ModelLoaderQBZML2>();
    default:
        return Make<ModelLoaderLDraw>();
    }
}

// The reader that decided, run alone on the same file, reads the same model.
void CheckSameAsItsReader(const Fuzz::FuzzMemoryFolder& folder, u32 attempt, const Scene& tree)
{
    RefPointer<ModelLoader> reader = MakeReader(attempt);
    RefPointer<Scene> alone = Make<Scene>();
    Fuzz::Check(reader->Load(folder.PathTo("model"), *alone, ModelLoader::LoadSkipJoints),
                "the deciding reader reads the file on its own");
    Fuzz::Check(alone->bricks.GetSize() == tree.bricks.GetSize() &&
                    alone->rigidSystems.GetSize() == tree.rigidSystems.GetSize() &&
                    alone->cameras.GetSize() == tree.cameras.GetSize() && alone->name == tree.name,
                "the loader keeps what its reader read, and nothing of the other attempts");
}

} // namespace

KIVMAKER_FUZZ_TARGET(ModelLoaderAbstractFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("ldraw.xml", Mapping, std::strlen(Mapping)) ||
        !folder.WriteFile("model", data, size))
        return;
    ResourcesFolder resources(folder.Get());

    RefPointer<Loader> loader = Make<Loader>(nullptr);
    RefPointer<Scene> tree = Make<Scene>();
    const bool result = loader->Load(folder.PathTo("model"), *tree, ModelLoader::LoadSkipJoints);
    CheckRecordsModelLoaderAbstract(*loader);
    const u32 attempt = loader->GetDecidingAttempt();
    if (size == 0)
    {
        Fuzz::Check(!result && attempt == Loader::NoAttempt, "an empty file reaches no reader");
        return;
    }
    Fuzz::Check(attempt >= Loader::QBZML5Attempt && attempt <= Loader::ArchiveAttempt,
                "some attempt decides");
    if (result)
    {
        Fuzz::Check(loader->GetErrors().IsEmpty(), "a successful read keeps no records");
        CheckTree(*tree, attempt);
        CheckSameAsItsReader(folder, attempt, *tree);
        return;
    }
    Fuzz::Check(!loader->GetErrors().IsEmpty(), "a failed read says why");
    const u32 flags = loader->GetErrorFlags();
    if ((attempt == Loader::QBZML5Attempt || attempt == Loader::QBZML4Attempt) &&
        (flags & (ModelLoader::versionError | ModelLoader::parserError)) != 0)
        Fuzz::Check(std::string_view(reinterpret_cast<const char*>(data), size).find("<QBZML") !=
                        std::string_view::npos,
                    "a version or parser error decides only for a file that claims to be QBZML");
    if (attempt == Loader::ArchiveAttempt)
        Fuzz::Check(size >= 4 && std::memcmp(data, "PK", 2) == 0 && flags == ModelLoader::miscError,
                    "only an archive gets the zip reader's verdict");
    if (attempt == Loader::LDrawAttempt)
        Fuzz::Check((flags & (ModelLoader::contentError | ModelLoader::miscError)) != 0,
                    "what no reader took is reported as no model");
    // The older readers keep what they read when only parts of the model were at fault.
    if (attempt != Loader::QBZML5Attempt && !loader->KeepsModelDespiteFaults())
        Fuzz::Check(tree->IsEmpty(), "a failed read after the first attempt leaves nothing");
}
