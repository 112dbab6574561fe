// One small fixture per kind of problem a version 4 model can hold: what is recorded, the
// flag word, the result, and what the old tree keeps. A fault of the whole document leaves
// the stored model tree untouched; a fault of a part, joint, camera or of the instruction
// costs only what it names, and the rest of the model is converted.

#include "ModelIO/ModelLoaderQBZML4.h"

#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"
#include "Storage/ReadFileToAString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Old = StorageScene;

// One row of the table, used by two tests: both compare the records, the first also the flags
// after a full Load, and the second runs the check on the older tree.
struct Version4FailureCase
{
    const char* file;
    u32 flags;
    // Compared in order and in full, so a repeated, missing or additional record fails the test.
    std::vector<std::string> records;
    // The checks return void, as the ASSERT macros require. A failed ASSERT therefore leaves that
    // check alone, and the loop goes on to the next fixture.
    std::function<void(const Old&)> check;
};

// Uses EXPECT because ASSERT does not compile in a function that returns a value. A wrong number
// of models is reported, but the first one is accessed all the same.
const Old::Model& OnlyModel(const Old& scene)
{
    EXPECT_EQ(scene.models.GetSize(), 1u);
    return scene.models[0];
}

const std::vector<Version4FailureCase>& Version4FailureCases()
{
    // Built once and shared by both tests. The flags hold one bit per kind of problem while the
    // records count each occurrence, so six joint errors still give a single jointError bit. The
    // older tree keeps what was read before a fault, as the camera of the malformed document
    // shows.
    static const std::vector<Version4FailureCase> cases = {
        {"malformed.qbzml", ModelLoader::parserError, {"parserError"},
         [](const Old& scene) { EXPECT_EQ(scene.cameras.GetSize(), 1u); }},
        {"root-not-qbzml.qbzml", ModelLoader::contentError, {"unknown error detail missingQBZMLTag"},
         [](const Old& scene) { EXPECT_TRUE(scene.models.IsEmpty()); }},
        // Neither the content nor the nested root is read.
        {"version-4-1.qbzml", ModelLoader::versionError, {"versionError expected Version 4 actual Version 4.1"},
         [](const Old& scene) {
             EXPECT_TRUE(scene.cameras.IsEmpty());
             EXPECT_TRUE(scene.models.IsEmpty());
         }},
        // The rest of a document of another version is not parsed.
        {"version-3.qbzml", ModelLoader::versionError, {"versionError expected Version 4 actual Version 3"},
         [](const Old& scene) { EXPECT_TRUE(scene.models.IsEmpty()); }},
        {"camera-errors.qbzml", ModelLoader::cameraError,
         {"cameraError error detail missingRefID", "cameraError error detail nonExistingCamera"},
         [](const Old& scene) {
             ASSERT_EQ(scene.cameras.GetSize(), 1u);
             EXPECT_EQ(scene.cameras[0]->name, String("kept"));
             // The scene's camera reference names a camera that does not exist, so the pointer
             // stays null; the sound camera and the model are not affected.
             EXPECT_TRUE(scene.camera.IsNull());
             EXPECT_EQ(OnlyModel(scene).rigids.GetSize(), 1u);
         }},
        {"part-errors.qbzml", ModelLoader::partError | ModelLoader::biError,
         {"partError error detail missingRefID", "partError error detail notOneMaterial",
          "partError error detail assembly", "partError error detail assembly", "partError error detail flex",
          "partError error detail flex", "biError error detail nonExistingPart"},
         [](const Old& scene) {
             const Old::Rigid& group = *OnlyModel(scene).rigids[0];
             ASSERT_EQ(group.parts.GetSize(), 1u);
             EXPECT_EQ(group.parts[0]->designID, 3001u);
             const Old::BIStep& step = *scene.buildingInstructions[0].steps[0];
             ASSERT_EQ(step.parts.GetSize(), 1u);
             // The step has to point at the very part object in the group, not at a copy. Its
             // reference to a part that is not there is left out and accounts for the biError.
             EXPECT_EQ(step.parts[0].part.Get(), group.parts[0].Get());
         }},
        {"joint-errors.qbzml", ModelLoader::jointError,
         {"jointError", "jointError", "jointError", "jointError", "jointError", "jointError"},
         [](const Old& scene) {
             const Old::Model& model = OnlyModel(scene);
             // Faulty joints stay in the tree with what was read of them, unlike faulty parts, so
             // the indices below follow the order in the file.
             ASSERT_EQ(model.joints.GetSize(), 5u);
             EXPECT_TRUE(model.joints[0].rigid2.IsNull());
             // Attributes after a group that is not found are not read.
             EXPECT_TRUE(model.joints[2].rigid2.IsNull());
             EXPECT_TRUE(model.joints[2].a2.IsEqual(Vector3(0.0f, 1.0f, 0.0f), 0.0f));
             // The values read stay in the joint.
             EXPECT_FLOAT_EQ(model.joints[3].a1.y, 1.00002f);
             EXPECT_EQ(model.joints[4].rigid2.Get(), model.rigids[1].Get());
         }},
        {"bi-errors.qbzml", ModelLoader::biError,
         {"biError error detail nonExistingCamera", "biError error detail nonExistingCamera",
          "biError error detail nonExistingPart", "biError error detail nonExistingPart"},
         [](const Old& scene) {
             ASSERT_EQ(scene.buildingInstructions.GetSize(), 1u);
             const Old::BI& instruction = scene.buildingInstructions[0];
             // An unresolved camera leaves the pointer null, in the instruction as well as in the
             // step, and removes neither of them.
             EXPECT_TRUE(instruction.camera.IsNull());
             ASSERT_EQ(instruction.steps.GetSize(), 1u);
             EXPECT_TRUE(instruction.steps[0]->camera.IsNull());
             EXPECT_EQ(instruction.steps[0]->parts.GetSize(), 1u);
         }},
        // The check of the flexible elements at the end of the document.
        {"flex-incomplete.qbzml", ModelLoader::partError, {"partError error detail flex"},
         [](const Old& scene) {
             const Old::Rigid& group = *OnlyModel(scene).rigids[0];
             ASSERT_EQ(group.parts.GetSize(), 2u);
             const Old::Flex& flex = *group.parts[0]->flex;
             // Two parts are in the group but the element has three places: the gap stays as a
             // null entry, so code that walks this list must expect null.
             ASSERT_EQ(flex.parts.GetSize(), 3u);
             EXPECT_EQ(flex.parts[0], group.parts[0].Get());
             EXPECT_EQ(flex.parts[1], nullptr);
             EXPECT_EQ(flex.parts[2], group.parts[1].Get());
         }},
        {"flex-two-assemblies.qbzml", ModelLoader::partError, {"partError error detail flex"},
         [](const Old& scene) {
             const Old::Rigid& group = *OnlyModel(scene).rigids[0];
             ASSERT_EQ(group.parts.GetSize(), 2u);
             // Both parts are kept, each with its own assembly, although the element they form may
             // not span two; the record is the only consequence.
             EXPECT_NE(group.parts[0]->assembly.Get(), group.parts[1]->assembly.Get());
         }},
        {"values-too-large.qbzml", ModelLoader::partError,
         {"partError error detail flex", "partError error detail wrongMaterial",
          "partError error detail wrongDecoration"},
         [](const Old& scene) {
             const Old::Rigid& group = *OnlyModel(scene).rigids[0];
             ASSERT_EQ(group.parts.GetSize(), 1u);
             // The array ends at the highest accepted surface, 2, and surface 1 is filled with 0.
             // The surface that is too large leaves no trace in it.
             EXPECT_EQ(group.parts[0]->materials, (BasicArray<u32>{21, 0, 6}));
             ASSERT_EQ(group.parts[0]->decorations.GetSize(), 1u);
             EXPECT_EQ(group.parts[0]->decorations[0].surfaceID, 1u);
         }},
        {"steps-too-deep.qbzml", ModelLoader::biError, {"biError error detail nestingTooDeep"},
         [](const Old& scene) {
             // Follows the first step of each level down to one without children. The steps up to
             // the limit are kept and deeper ones cut off, so the count must equal the limit
             // exactly.
             u32 depth = 0;
             const BasicArray<RefPointer<Old::BIStep>>* steps = &scene.buildingInstructions[0].steps;
             while (!steps->IsEmpty())
             {
                 ++depth;
                 steps = &(*steps)[0]->steps;
             }
             EXPECT_EQ(depth, ModelLoaderStorageScene::MaximumNestingDepth);
         }},
    };
    return cases;
}

bool CostsTheWholeDocument(const Version4FailureCase& entry)
{
    // Has to be kept in step with the table: a new fixture whose fault costs the whole document
    // must be named here too, or the test below expects a converted model. The names are
    // std::string, so std::find compares the text and not the pointers.
    static const std::vector<std::string> wholeDocumentFaults = {"malformed.qbzml", "root-not-qbzml.qbzml",
                                                                 "version-4-1.qbzml", "version-3.qbzml"};
    return std::find(wholeDocumentFaults.begin(), wholeDocumentFaults.end(), entry.file) != wholeDocumentFaults.end();
}

TEST(ModelLoaderQBZML4FailureTest, EveryFixtureGivesItsRecordsAndFlagsAndKeepsTheModelUnlessTheDocumentIsAtFault)
{
    for (const Version4FailureCase& entry : Version4FailureCases())
    {
        SCOPED_TRACE(entry.file);
        RefPointer<ModelLoaderQBZML4> loader = Make<ModelLoaderQBZML4>();
        RefPointer<StorageScene2> tree = Make<StorageScene2>();
        // The name serves as a marker. A conversion overwrites it, so finding it unchanged proves
        // that the tree was not written to.
        tree->name = String("untouched");
        // Load returns false for both kinds of fault, so the result alone does not tell a caller
        // whether the tree was filled.
        EXPECT_FALSE(loader->Load(FixturePath(std::string("QBZML4Failures/") + entry.file), *tree, 0));
        EXPECT_EQ(loader->GetErrorFlags(), entry.flags);
        EXPECT_EQ(RecordTexts(*loader), entry.records);
        if (CostsTheWholeDocument(entry))
        {
            EXPECT_EQ(tree->name, String("untouched"));
            EXPECT_TRUE(tree->bricks.IsEmpty() && tree->cameras.IsEmpty() && tree->metas.IsEmpty());
        }
        else
        {
            // Despite the false result the model was converted, with a new name and at least one
            // brick.
            EXPECT_NE(tree->name, String("untouched"));
            EXPECT_FALSE(tree->bricks.IsEmpty());
        }
    }
}

TEST(ModelLoaderQBZML4FailureTest, EveryFixtureLeavesInTheOldTreeWhatWasReadUpToTheEnd)
{
    for (const Version4FailureCase& entry : Version4FailureCases())
    {
        SCOPED_TRACE(entry.file);
        AString text;
        // An unreadable fixture ends the whole test here, since an empty text would otherwise
        // produce misleading parser errors.
        ASSERT_TRUE(ReadFileToAString(FixturePath(std::string("QBZML4Failures/") + entry.file), text));
        RefPointer<ModelLoaderQBZML4> loader = Make<ModelLoaderQBZML4>();
        RefPointer<StorageScene> scene = Make<StorageScene>();
        // Stops before the conversion, so a partly read document can be examined even where Load
        // would leave its target untouched.
        EXPECT_FALSE(loader->ReadStorageScene(text, *scene, 0));
        EXPECT_EQ(RecordTexts(*loader), entry.records);
        entry.check(*scene);
    }
}

// The same loader reads again with only the records of the new read.
TEST(ModelLoaderQBZML4FailureTest, EachReadStartsWithNoRecords)
{
    RefPointer<ModelLoaderQBZML4> loader = Make<ModelLoaderQBZML4>();
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    EXPECT_FALSE(loader->Load(FixturePath("QBZML4Failures/part-errors.qbzml"), *tree, 0));
    EXPECT_FALSE(loader->Load(FixturePath("QBZML4Failures/joint-errors.qbzml"), *tree, 0));
    // The first file alone sets partError and biError and gives seven records. If they were
    // carried over, there would be three flags here and thirteen records instead of six.
    EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::jointError);
    EXPECT_EQ(loader->GetErrors().GetSize(), 6u);
}

} // namespace
} // namespace VARO
