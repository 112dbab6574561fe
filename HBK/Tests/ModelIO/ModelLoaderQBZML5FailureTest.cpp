// One small fixture per kind of problem a version 5 model can hold: what is recorded, the
// flag word, the result, and what the tree keeps.

#include "ModelIO/ModelLoaderQBZML5.h"

#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Tree = StorageScene2;

// One row of the table: the fixture to load and everything the load must leave behind. Result and
// flags are separate facts: "wrong-material.qbzml" sets partError and still succeeds, while
// "dangling-refs.qbzml" succeeds with no flag and no record at all.
struct Version5FailureCase
{
    // Name below "Failures/", also used as the trace label that tells which row failed.
    const char* file;
    bool result;
    // Compared for equality, so a flag set beyond the expected one fails the row too.
    u32 flags;
    // The texts in the order they are recorded. A repeated problem is listed as often as it
    // occurs, as missingDesignID is for "brick-errors.qbzml".
    std::vector<std::string> records;
    // Every fixture that holds "Bricks" also holds one group system, read only when the
    // bricks did not stop the read.
    bool laterSectionsRead;
    // Runs on the tree even when the load failed, so it pins down what a failed read leaves in
    // place. An ASSERT inside it leaves only this function; the loop over the rows goes on.
    std::function<void(const Tree&)> check;
};

// Both tests walk this one table, so a new row is checked for its result and also for records that
// outlive their loader.
const std::vector<Version5FailureCase>& Version5FailureCases()
{
    // Built on the first call and kept until the program ends, which is why a reference to it can
    // be handed out.
    static const std::vector<Version5FailureCase> cases = {
        {"root-not-qbzml.qbzml", false, ModelLoader::contentError, {"unknown error detail missingQBZMLTag"}, false,
         [](const Tree& tree) { EXPECT_TRUE(tree.IsEmpty()); }},
        {"version-4.qbzml", false, ModelLoader::versionError, {"versionError expected Version 5 actual Version 4"},
         false, [](const Tree& tree) { EXPECT_TRUE(tree.IsEmpty()); }},
        {"malformed.qbzml", false, ModelLoader::parserError, {"parserError"}, false,
         [](const Tree& tree) { EXPECT_TRUE(tree.IsEmpty()); }},
        {"no-bricks.qbzml", false, ModelLoader::contentError, {"unknown error detail missingBricks"}, false,
         [](const Tree& tree) { EXPECT_EQ(tree.cameras.GetSize(), 1u); }},
        {"camera-refid.qbzml", false, ModelLoader::cameraError,
         {"cameraError error detail missingRefID", "cameraError error detail reusedRefID"}, true,
         [](const Tree& tree) {
             // Two cameras are reported but one stays, the one named "first". The size is asserted
             // before the element is touched, so a wrong tree gives a failure rather than an
             // access past the end.
             ASSERT_EQ(tree.cameras.GetSize(), 1u);
             EXPECT_EQ(tree.cameras[0]->name, String("first"));
         }},
        {"bricks-cameraref.qbzml", true, ModelLoader::cameraError, {"cameraError error detail nonExistingCamera"}, true,
         [](const Tree& tree) { EXPECT_TRUE(tree.camera.IsNull()); }},
        {"brick-errors.qbzml", false, ModelLoader::brickError,
         {"brickError error detail missingRefID", "brickError error detail reusedRefID",
          "brickError error detail missingDesignID", "brickError error detail missingDesignID"},
         false,
         [](const Tree& tree) {
             // Four records and one brick left: the read goes on to the next brick after a bad
             // one, then stops before the group systems.
             ASSERT_EQ(tree.bricks.GetSize(), 1u);
             EXPECT_EQ(tree.bricks[0]->designID, 3001u);
         }},
        {"part-errors.qbzml", false, ModelLoader::partError,
         {"partError error detail missingRefID", "partError error detail reusedRefID",
          "partError error detail missingDesignID"},
         false,
         [](const Tree& tree) {
             // A bad part costs itself, not its brick: the brick stays with the one part that was
             // good.
             ASSERT_EQ(tree.bricks.GetSize(), 1u);
             EXPECT_EQ(tree.bricks[0]->parts.GetSize(), 1u);
         }},
        {"wrong-material.qbzml", true, ModelLoader::partError, {"partError error detail wrongMaterial design id 3001"},
         true,
         [](const Tree& tree) {
             ASSERT_EQ(tree.bricks.GetSize(), 1u);
             ASSERT_EQ(tree.bricks[0]->parts.GetSize(), 1u);
             // The list keeps its three places, with 0 in the middle, so 5 is still found at index
             // 2. Closing the gap would move it to index 1.
             EXPECT_EQ(tree.bricks[0]->parts[0]->materials, (BasicArray<u32>{21, 0, 5}));
         }},
        {"missing-material.qbzml", false, ModelLoader::partError,
         {"partError error detail missingMaterial design id 3001",
          "partError error detail missingMaterial design id 3002"},
         false,
         [](const Tree& tree) {
             ASSERT_EQ(tree.bricks.GetSize(), 1u);
             // Unlike a wrong material, a missing one costs the whole part and fails the read. The
             // brick stays, without parts.
             EXPECT_TRUE(tree.bricks[0]->parts.IsEmpty());
         }},
        {"wrong-decoration.qbzml", true, ModelLoader::partError,
         {"partError error detail wrongDecoration design id 3001"}, true,
         [](const Tree& tree) {
             ASSERT_EQ(tree.bricks.GetSize(), 1u);
             ASSERT_EQ(tree.bricks[0]->parts.GetSize(), 1u);
             // Decorations follow the same rule as materials: a wrong entry does not shorten the
             // list or fail the read.
             EXPECT_EQ(tree.bricks[0]->parts[0]->decorations, (BasicArray<u32>{0, 7, 0}));
         }},
        {"bone-errors.qbzml", false, ModelLoader::boneError,
         {"boneError error detail missingRefID", "boneError error detail reusedRefID"}, false,
         [](const Tree& tree) {
             ASSERT_EQ(tree.bricks.GetSize(), 1u);
             ASSERT_EQ(tree.bricks[0]->parts.GetSize(), 1u);
             // Both bad bones are dropped while their part and brick stay, but the result is still
             // false and the later sections are not read.
             EXPECT_EQ(tree.bricks[0]->parts[0]->bones.GetSize(), 1u);
         }},
        {"rigid-errors.qbzml", false, ModelLoader::rigidError,
         {"rigidError error detail missingRefID", "rigidError error detail reusedRefID"}, true,
         [](const Tree& tree) {
             ASSERT_EQ(tree.rigidSystems.GetSize(), 1u);
             ASSERT_EQ(tree.rigidSystems[0].rigids.GetSize(), 1u);
             // Errors in rigids make the result false without stopping the read, so the group
             // system of this fixture is there, unlike after a bone error.
             EXPECT_EQ(tree.rigidSystems[0].rigids[0]->bones.GetSize(), 1u);
         }},
        {"joint-errors.qbzml", false, ModelLoader::jointError, {"jointError", "jointError", "jointError"}, true,
         [](const Tree& tree) {
             ASSERT_EQ(tree.rigidSystems.GetSize(), 1u);
             const Tree::RigidSystem& system = tree.rigidSystems[0];
             // Three joints are refused and one stays. Its sides must be the very rigid objects of
             // the system, so pointers are compared rather than contents.
             ASSERT_EQ(system.joints.GetSize(), 1u);
             EXPECT_EQ(system.joints[0].type, Tree::Joint::Ball);
             EXPECT_EQ(system.joints[0].rigid1.Get(), system.rigids[0].Get());
             EXPECT_EQ(system.joints[0].rigid2.Get(), system.rigids[1].Get());
         }},
        {"bi-errors.qbzml", false, ModelLoader::biError,
         {"biError error detail nonExistingCamera", "biError error detail nonExistingPart",
          "biError error detail nonExistingPart"},
         true,
         [](const Tree& tree) {
             ASSERT_EQ(tree.buildingInstructions.GetSize(), 1u);
             const Tree::BI& instruction = tree.buildingInstructions[0];
             ASSERT_EQ(instruction.events.GetSize(), 1u);
             // The kind is asserted first because the static_cast below is only valid for a step.
             ASSERT_EQ(instruction.events[0]->kind, Tree::BIEvent::StepKind);
             const auto& step = static_cast<const Tree::BIStep&>(*instruction.events[0]);
             // The step survives its bad references and holds just the two events that resolved,
             // in the order part, camera.
             ASSERT_EQ(step.events.GetSize(), 2u);
             EXPECT_EQ(step.events[0]->kind, Tree::BIEvent::PartKind);
             EXPECT_EQ(step.events[1]->kind, Tree::BIEvent::CameraKind);
         }},
        {"behavior-errors.qbzml", false, ModelLoader::contentError,
         {"unknown error detail missingBehaviorName", "unknown error detail emptyAttributeKey"}, true,
         [](const Tree& tree) {
             // A behaviour without a name stays in the list with an empty name, while an attribute
             // with an empty key is dropped. Both make the result false.
             ASSERT_EQ(tree.behaviors.GetSize(), 2u);
             EXPECT_TRUE(tree.behaviors[0].name.IsEmpty());
             EXPECT_TRUE(tree.behaviors[0].attributes.IsEmpty());
             EXPECT_EQ(tree.behaviors[1].name, String("Spin"));
             ASSERT_EQ(tree.behaviors[1].attributes.GetSize(), 1u);
             EXPECT_EQ(tree.behaviors[1].attributes[0].key, String("speed"));
         }},
        {"brick-behavior-error.qbzml", false, ModelLoader::contentError, {"unknown error detail missingBehaviorName"},
         false, [](const Tree& tree) { EXPECT_EQ(tree.bricks.GetSize(), 1u); }},
        {"dangling-refs.qbzml", true, 0, {}, true,
         [](const Tree& tree) {
             // Bone and part references that lead nowhere are no error. They keep their place in
             // the list as null, so the entries after them do not move: the group's good part is
             // still at index 1.
             const Tree::Part* part = tree.bricks[0]->parts[0].Get();
             const auto& bones = tree.rigidSystems[0].rigids[0]->bones;
             ASSERT_EQ(bones.GetSize(), 3u);
             EXPECT_EQ(bones[0].Get(), part->bones[0].Get());
             EXPECT_TRUE(bones[1].IsNull() && bones[2].IsNull());
             const auto& parts = tree.groupSystems[0].groups[0]->parts;
             ASSERT_EQ(parts.GetSize(), 2u);
             EXPECT_TRUE(parts[0].IsNull());
             EXPECT_EQ(parts[1].Get(), part);
         }},
        {"bad-values.qbzml", true, 0, {}, true,
         [](const Tree& tree) {
             // Values that cannot be used are replaced without a record or a flag. The comparisons
             // here are exact, so they fix the replacement values, such as 80 for the field of
             // view.
             const Tree::Camera& camera = *tree.cameras[0];
             EXPECT_EQ(camera.distance, 0.0f);
             EXPECT_EQ(camera.fieldOfView, 80.0f);
             EXPECT_FALSE(camera.orthographic);
             EXPECT_TRUE(camera.transformation.IsIdentity());
             const Matrix3D& bone = tree.bricks[0]->parts[0]->bones[0]->transformation;
             // The tolerance is 0: a component that cannot be used gives exactly 0 and leaves its
             // neighbours as written.
             EXPECT_TRUE(bone.GetTranslation().IsEqual(Vector3(0.0f, 2.0f, 0.0f), 0.0f));
             const Tree::Group& group = *tree.groupSystems[0].groups[0];
             EXPECT_TRUE(group.pivot.IsEqual(Vector3(1.0f, 0.0f, 3.0f), 0.0f));
             EXPECT_TRUE(group.transformation.IsIdentity());
         }},
    };
    return cases;
}

TEST(ModelLoaderQBZML5FailureTest, EveryFixtureGivesItsRecordsFlagsResultAndTree)
{
    for (const Version5FailureCase& entry : Version5FailureCases())
    {
        // Adds the fixture name to each failure below, including those raised inside the row's
        // check.
        SCOPED_TRACE(entry.file);
        // A new loader and a new tree for each row, so no record, flag or ID of one fixture can
        // reach the next.
        RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
        RefPointer<Tree> tree = Make<Tree>();
        EXPECT_EQ(loader->Load(FixturePath(std::string("Failures/") + entry.file), *tree, 0), entry.result);
        EXPECT_EQ(loader->GetErrorFlags(), entry.flags);
        EXPECT_EQ(RecordTexts(*loader), entry.records);
        // The group systems stand for all that is read after the bricks: one if the read got that
        // far, none if it stopped.
        EXPECT_EQ(tree->groupSystems.GetSize(), entry.laterSectionsRead ? 1u : 0u);
        entry.check(*tree);
    }
}

// Records stay usable after the loader and the tree that the read filled are gone.
TEST(ModelLoaderQBZML5FailureTest, RecordsOutliveTheLoaderAndTheTree)
{
    // Holds a counted reference to each record, which is all that keeps the records alive once
    // their loader has gone.
    BasicArray<RefPointer<ModelLoader::Error>> kept;
    std::vector<std::string> expected;
    for (const Version5FailureCase& entry : Version5FailureCases())
    {
        RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
        RefPointer<Tree> tree = Make<Tree>();
        loader->Load(FixturePath(std::string("Failures/") + entry.file), *tree, 0);
        // The tree is released before the records are even collected, and the loader follows at
        // the end of the loop body.
        tree = nullptr;
        for (const RefPointer<ModelLoader::Error>& record : loader->GetErrors())
            kept.Append(record);
        expected.insert(expected.end(), entry.records.begin(), entry.records.end());
    }
    // The texts are built only now, after the last loader has gone, so a record that pointed into
    // its loader or tree would show here.
    std::vector<std::string> texts;
    for (const RefPointer<ModelLoader::Error>& record : kept)
        texts.push_back(RecordText(*record));
    EXPECT_EQ(texts, expected);
}

} // namespace
} // namespace VARO
