// An LDraw model read the way the program opens one, through a fixed mapping file in the
// resources folder, and the model it gives written back as LDraw.

#include "Base/Platform.h"
#include "Base/String.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderLDraw.h"
#include "ModelIO/ModelSaverLDraw.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <cstring>

using namespace VARO;

namespace {

using Scene = StorageScene2;

// Plain bricks, colours, an assembly whose parts are also placed one by one, one whose parts
// hang on each other by a hinge and a rigid joint (posed lines reach the pose fitting), and
// a name that is both an assembly and a former name of one of its parts' designs, a
// shortcut whose first part takes the colour of its line, and a stub's name whose own line
// moves its part. The main colour has no row, so parts left in it open in the default
// colour; "p.dat" is a name that holds the printed parts' "p" itself.
constexpr const char* MappingModelLoaderLDraw = R"(<?xml version="1.0"?>
<LDrawMapping versionMajor="1">
  <Material ldraw="0" varo="26"/><Material ldraw="1" varo="23"/><Material ldraw="4" varo="21"/>
  <Material ldraw="71" varo="194"/>
  <Brick ldraw="3001.dat" varo="3001"/><Brick ldraw="a.dat" varo="4001"/><Brick ldraw="b.dat" varo="4002"/>
  <Transformation ldraw="3001.dat"/><Transformation ldraw="32.dat" ty="0.96" angle="0.5"/>
  <Transformation ldraw="a.dat"/><Transformation ldraw="b.dat"/><Transformation ldraw="h.dat"/>
  <Transformation ldraw="e.dat"/>
  <Assembly ldraw="h.dat" varo="4000" ty="0.5">
    <Part ldraw="a.dat" color="4" m3="1" m7="1" m11="1"/>
    <Part ldraw="b.dat" color="1" m1="1" m3="1" m7="1" m11="1"/>
    <Part ldraw="a.dat" color="4" m1="2" m3="1" m7="1" m11="1"/>
  </Assembly>
  <Assembly ldraw="e.dat" varo="5000"/>
  <Brick ldraw="h.dat" varo="4001"/><Transformation ldraw="p.dat"/>
  <Assembly ldraw="p.dat" varo="4100">
    <Part ldraw="a.dat" color="4" m3="1" m7="1" m11="1"/>
    <Part ldraw="b.dat" color="1" m0="1" m3="1" m7="1" m11="1"
          on="0" jx="0.5" jy="0" jz="0" ax="1" ay="0" az="0" min="-1" max="1"/>
    <Part ldraw="a.dat" color="4" m0="1" m1="-1" m3="1" m7="1" m11="1" on="1" jx="1" jy="-0.5" jz="0"/>
  </Assembly>
  <Transformation ldraw="s.dat"/>
  <Assembly ldraw="s.dat" varo="4200">
    <Part ldraw="a.dat" color="16" m3="1" m7="1" m11="1"/>
    <Part ldraw="b.dat" color="0" m1="-1" m3="1" m7="1" m11="1"/>
  </Assembly>
  <Brick ldraw="18.dat" varo="4001"/><Transformation ldraw="18.dat" ty="2.2"/>
</LDrawMapping>
)";

void CheckTreeModelLoaderLDraw(const Scene& tree)
{
    Fuzz::Check(tree.rigidSystems.GetSize() == 1, "one model");
    for (const RefPointer<Scene::Brick>& brick : tree.bricks)
    {
        Fuzz::Check(!brick->parts.IsEmpty(), "a brick has parts");
        for (const RefPointer<Scene::Part>& part : brick->parts)
        {
            Fuzz::Check(part->brick == brick.Get(), "a part points back to its brick");
            Fuzz::Check(part->materials.GetSize() == 1, "a part has its one material");
            Fuzz::Check(part->bones.GetSize() == 1 && part->bones[0], "a part has one bone");
            Fuzz::Check(ModelLoader::IsSoundPlacement(part->bones[0]->transformation),
                        "placements are finite and within any model");
        }
    }
}

u32 CountParts(const Scene& tree)
{
    u32 count = 0;
    for (const RefPointer<Scene::Brick>& brick : tree.bricks)
        count += brick->parts.GetSize();
    return count;
}

// The resources folder is the input's folder while the input is read.
class ResourcesFolderModelLoaderLDraw
{
public:
    explicit ResourcesFolderModelLoaderLDraw(Directory* folder)
        : previous(Platform::Get().GetSpecialDirectoryProvider())
    {
        RefPointer<Directory> held(folder);
        Platform::Get().SetSpecialDirectoryProvider([held](u32 id, bool) {
            return id == LdrawMapXMLLoader::ResourcesFolderId ? held : RefPointer<Directory>();
        });
    }
    ~ResourcesFolderModelLoaderLDraw() { Platform::Get().SetSpecialDirectoryProvider(previous); }
    ResourcesFolderModelLoaderLDraw(const ResourcesFolderModelLoaderLDraw&) = delete;
    ResourcesFolderModelLoaderLDraw& operator=(const ResourcesFolderModelLoaderLDraw&) = delete;

private:
    Platform::SpecialDirectoryProvider previous;
};

} // namespace

KIVMAKER_FUZZ_TARGET(ModelLoaderLDrawFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("ldraw.xml", MappingModelLoaderLDraw, std::strlen(MappingModelLoaderLDraw)) ||
        !folder.WriteFile("model.ldr", data, size))
        return;
    ResourcesFolderModelLoaderLDraw resources(folder.Get());

    RefPointer<ModelLoaderLDraw> loader = Make<ModelLoaderLDraw>();
    RefPointer<Scene> tree = Make<Scene>();
    const bool result = loader->Load(folder.PathTo("model.ldr"), *tree, ModelLoader::LoadSkipJoints);
    u32 flags = 0;
    u32 misplaced = 0;
    for (const RefPointer<ModelLoader::Error>& record : loader->GetErrors())
    {
        String text;
        record->AppendDescription(text);
        Fuzz::Check(!text.IsEmpty(), "every record has a text");
        flags |= record->kind;
        if (record->kind == ModelLoader::brickError)
            ++misplaced;
    }
    Fuzz::Check(flags == loader->GetErrorFlags(), "the flag word sums up the records");
    if (!result)
    {
        Fuzz::Check((flags & ModelLoader::contentError) != 0, "a failed read says it holds no model");
        Fuzz::Check(tree->bricks.IsEmpty() && tree->rigidSystems.IsEmpty(), "a failed read gives nothing");
        return;
    }
    Fuzz::Check((flags & ~(ModelLoader::partError | ModelLoader::contentError | ModelLoader::brickError)) ==
                    0,
                "a read records only lines, nesting and bricks placed beyond any model");
    Fuzz::Check(tree->loadCounts.leftOut >= misplaced, "every brick left out is counted");
    Fuzz::Check(tree->loadCounts.misplacedBricks == misplaced, "bricks left out for where they stood say so");
    CheckTreeModelLoaderLDraw(*tree);

    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>();
    Fuzz::Check(saver->Save(folder.PathTo("saved.ldr"), *tree), "what was read can be written");
    // Every material read came from a colour of the mapping, which gives it that colour back.
    Fuzz::Check(saver->GetFallbackColourCount() == 0, "what was read is written in its own colours");
    RefPointer<Scene> again = Make<Scene>();
    // Parts the mapping cannot place are left out of the file (an unmapped name without
    // digits reads as design 0, which has no LDraw name); with all of them gone the file
    // holds no part and reads as no model.
    if (saver->GetLeftOutParts().GetSize() >= CountParts(*tree))
        return;
    RefPointer<ModelLoaderLDraw> reader = Make<ModelLoaderLDraw>();
    Fuzz::Check(reader->Load(folder.PathTo("saved.ldr"), *again, 0), "what was written can be read");
    Fuzz::Check(reader->GetErrors().IsEmpty(), "what was written reads without records");
    CheckTreeModelLoaderLDraw(*again);
}
