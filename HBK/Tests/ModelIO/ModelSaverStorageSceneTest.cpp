// Building the old tree that the older writers write from a stored model tree.

#include "ModelIO/ModelSaverStorageScene.h"

#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using ModelIOTest::Translation;
using Old = StorageScene;
using New = StorageScene2;

// A writer that keeps the old tree it was handed instead of writing it.
class KeepingSaver : public ModelSaverStorageScene
{
public:
    // Stands in for the writing step: the base class's Save builds the old tree and hands it here,
    // and what this returns becomes Save's own result.
    bool SaveStorageScene(const Path&, const StorageScene& scene) override
    {
        // The cast is needed because the counted pointer takes a non-const object. Counting the
        // tree here keeps it alive after Save has let go of it, so that a test can look at it
        // afterwards.
        kept = const_cast<StorageScene*>(&scene);
        return result;
    }

    // Null until the first save, and replaced by each later one, which ends the life of the
    // earlier tree unless something else holds it.
    RefPointer<StorageScene> kept;
    // Set to false to play a writer that fails; the tree is kept either way.
    bool result = true;
};
// Gives the brick one more part with the asked number of bones, each placed differently. The
// returned reference stays valid as long as the brick holds the part. A boneCount of 0 leaves the
// bone list empty.
New::Part& AddPartWithBones(New::Brick& brick, u32 designID, u32 boneCount = 1)
{
    RefPointer<New::Part> part = Make<New::Part>(designID);
    part->materials.Append(21);
    // A plain back pointer that counts nothing, so brick and part do not keep each other alive.
    part->brick = &brick;
    for (u32 i = 0; i < boneCount; ++i)
    {
        RefPointer<New::Bone> bone = Make<New::Bone>();
        // The part is appended only after this loop, so the size is still the part's own index.
        // The third bone of a brick's second part therefore lands at (1, 2, 0).
        bone->transformation = Translation(float(brick.parts.GetSize()), float(i), 0.0f);
        bone->part = part.Get();
        part->bones.Append(bone);
    }
    brick.parts.Append(part);
    return *part;
}

// The brick starts without parts and item numbers. The reference is good while the tree holds the
// brick.
New::Brick& AddBareBrick(New& tree, u32 designID)
{
    RefPointer<New::Brick> brick = Make<New::Brick>();
    brick->designID = designID;
    tree.bricks.Append(brick);
    return *brick;
}

// For saves that must succeed. The returned tree belongs to the saver's kept pointer, so it must
// not be used after another save with the same saver or after that pointer is reset.
const Old& Save(KeepingSaver& saver, const New& tree)
{
    EXPECT_TRUE(saver.Save(Path(), tree));
    return *saver.kept;
}

// The step starts without events; the name is what tells steps apart in the saved tree.
RefPointer<New::BIStep> MakeNewTreeStep(const char* name)
{
    RefPointer<New::BIStep> step = Make<New::BIStep>();
    step->name = String(name);
    return step;
}

// Three parts from two bricks must end up in one list, in brick order and then part order: 3001,
// 101, 102. A brick with a single part gives a plain part, while one with several parts also gives
// an assembly.
TEST(ModelSaverStorageSceneTest, EveryPartGoesIntoOneIdentityRigidWithItsBonesPlacement)
{
    RefPointer<New> tree = Make<New>();
    tree->name = String("house");
    RefPointer<New::Camera> camera = Make<New::Camera>();
    tree->cameras.Append(camera);
    tree->camera = camera;
    tree->metas.Append(New::Meta(String("BrickSet"), String("version"), String("39")));
    New::Brick& single = AddBareBrick(*tree, 3001);
    single.itemNos = String("300121");
    New::Part& part = AddPartWithBones(single, 3001);
    // The index in this list is the surface and the value is the decoration, with 0 for none. Only
    // the entries 5 and 7 survive, as the pairs (1, 5) and (3, 7).
    part.decorations = {0, 5, 0, 7};
    New::Brick& multi = AddBareBrick(*tree, 6000);
    multi.itemNos = String("600001");
    AddPartWithBones(multi, 101);
    AddPartWithBones(multi, 102);

    RefPointer<KeepingSaver> saver = Make<KeepingSaver>();
    const Old& scene = Save(*saver, *tree);

    EXPECT_EQ(scene.name, String("house"));
    // The camera is the same object in both trees, not a copy, which is why pointers are compared.
    EXPECT_EQ(scene.camera.Get(), camera.Get());
    ASSERT_EQ(scene.cameras.GetSize(), 1u);
    EXPECT_EQ(scene.cameras[0].Get(), camera.Get());
    EXPECT_EQ(scene.metas.GetSize(), 1u);
    ASSERT_EQ(scene.models.GetSize(), 1u);
    ASSERT_EQ(scene.models[0].rigids.GetSize(), 1u);
    const Old::Rigid& rigid = *scene.models[0].rigids[0];
    // With an identity rigid, a part's own transformation is already its place in the model, so
    // the bone's matrix can be taken over unchanged.
    EXPECT_TRUE(rigid.transformation.IsIdentity());
    ASSERT_EQ(rigid.parts.GetSize(), 3u);

    const Old::Part& plain = *rigid.parts[0];
    EXPECT_EQ(plain.designID, 3001u);
    EXPECT_EQ(plain.itemNos, String("300121"));
    EXPECT_TRUE(plain.assembly.IsNull());
    EXPECT_EQ(plain.materials, (BasicArray<u32>{21}));
    ASSERT_EQ(plain.decorations.GetSize(), 2u);
    EXPECT_EQ(plain.decorations[0].surfaceID, 1u);
    EXPECT_EQ(plain.decorations[0].decorationID, 5u);
    EXPECT_EQ(plain.decorations[1].surfaceID, 3u);
    EXPECT_EQ(plain.decorations[1].decorationID, 7u);
    EXPECT_TRUE(plain.transformation.IsEqual(part.bones[0]->transformation, 0.0f));

    ASSERT_TRUE(rigid.parts[1]->assembly);
    // The assembly takes its ID from the brick, 6000, and both parts must point to one shared
    // record rather than to equal ones.
    const Old::Assembly& assembly = *rigid.parts[1]->assembly;
    EXPECT_EQ(assembly.assemblyID, 6000u);
    EXPECT_EQ(rigid.parts[2]->assembly.Get(), &assembly);
    EXPECT_EQ(assembly.parts, (BasicArray<Old::Part*>{rigid.parts[1].Get(), rigid.parts[2].Get()}));
    EXPECT_EQ(rigid.parts[2]->itemNos, String("600001"));
}

// A part of the old tree has one placement, so a part is usable only with exactly one bone that is
// not null. One unusable part drops its entire brick, and events for dropped parts go as well.
TEST(ModelSaverStorageSceneTest, ABrickWithAPartOfNoBoneOrSeveralBonesIsLeftOutWithItsPartEvents)
{
    RefPointer<New> tree = Make<New>();
    New::Part& kept = AddPartWithBones(AddBareBrick(*tree, 3001), 3001);
    New::Brick& flexible = AddBareBrick(*tree, 6000);
    // This part has one good bone and could be saved alone, but it is left out because the next
    // part of the same brick has three.
    New::Part& before = AddPartWithBones(flexible, 101);
    New::Part& bent = AddPartWithBones(flexible, 5000, 3);
    New::Part& boneless = AddPartWithBones(AddBareBrick(*tree, 3002), 3002, 0);
    New::Part& nullBone = AddPartWithBones(AddBareBrick(*tree, 3003), 3003);
    // The list still has one entry, so counting bones is not enough to catch this case.
    nullBone.bones[0] = nullptr;
    RefPointer<New::BIStep> step = MakeNewTreeStep("all");
    for (New::Part* part : {&kept, &before, &bent, &boneless, &nullBone})
        step->events.Append(Make<New::BIPart>(part));
    tree->buildingInstructions.Append(New::BI{String("guide"), {RefPointer<New::BIEvent>(step)}});

    RefPointer<KeepingSaver> saver = Make<KeepingSaver>();
    const Old& scene = Save(*saver, *tree);

    const Old::Rigid& rigid = *scene.models[0].rigids[0];
    ASSERT_EQ(rigid.parts.GetSize(), 1u);
    EXPECT_EQ(rigid.parts[0]->designID, 3001u);
    ASSERT_EQ(scene.buildingInstructions.GetSize(), 1u);
    // The step stays although four of its five part events are gone; the remaining one must point
    // to the very part stored in the rigid.
    const Old::BIStep& saved = *scene.buildingInstructions[0].steps[0];
    ASSERT_EQ(saved.parts.GetSize(), 1u);
    EXPECT_EQ(saved.parts[0].part.Get(), rigid.parts[0].Get());
}

// Camera events are items in the new event list but a field of the step in the old tree. The saver
// has to carry a camera forward until a step takes it, at the top level and inside steps alike.
TEST(ModelSaverStorageSceneTest, ACameraEventBecomesTheCameraOfTheStepThatFollowsIt)
{
    RefPointer<New> tree = Make<New>();
    New::Part& part = AddPartWithBones(AddBareBrick(*tree, 3001), 3001);
    RefPointer<New::Camera> first = Make<New::Camera>();
    RefPointer<New::Camera> second = Make<New::Camera>();
    RefPointer<New::Camera> trailing = Make<New::Camera>();
    RefPointer<New::BIStep> outer = MakeNewTreeStep("outer");
    outer->exploded = true;
    outer->explodeDirection = Vector3(0.0f, 0.0f, 1.0f);
    RefPointer<New::BIStep> inner = MakeNewTreeStep("inner");
    RefPointer<New::BIPart> shown = Make<New::BIPart>(&part);
    shown->exploded = true;
    shown->transformation = Translation(0.0f, 4.0f, 0.0f);
    inner->events.Append(RefPointer<New::BIEvent>(shown));
    outer->events.Append(Make<New::BICamera>(second.Get()));
    outer->events.Append(RefPointer<New::BIEvent>(inner));
    New::BI instruction{String("guide"), {}};
    instruction.events.Append(Make<New::BICamera>(first.Get()));
    // Two cameras in a row before one step: the later one wins, so the outer step gets second and
    // first is lost.
    instruction.events.Append(Make<New::BICamera>(second.Get()));
    instruction.events.Append(RefPointer<New::BIEvent>(outer));
    instruction.events.Append(RefPointer<New::BIEvent>(MakeNewTreeStep("plain")));
    // No step follows this camera, so it appears nowhere in the saved instruction.
    instruction.events.Append(Make<New::BICamera>(trailing.Get()));
    tree->buildingInstructions.Append(instruction);

    RefPointer<KeepingSaver> saver = Make<KeepingSaver>();
    const Old& scene = Save(*saver, *tree);

    const Old::BI& saved = scene.buildingInstructions[0];
    EXPECT_EQ(saved.name, String("guide"));
    // Cameras go to steps only; the one at the start of the list does not become the camera of the
    // instruction.
    EXPECT_TRUE(saved.camera.IsNull());
    ASSERT_EQ(saved.steps.GetSize(), 2u);
    const Old::BIStep& savedOuter = *saved.steps[0];
    EXPECT_EQ(savedOuter.name, String("outer"));
    EXPECT_EQ(savedOuter.camera.Get(), second.Get());
    EXPECT_TRUE(savedOuter.exploded);
    EXPECT_TRUE(savedOuter.explodeDirection.IsEqual(Vector3(0.0f, 0.0f, 1.0f), 0.0f));
    ASSERT_EQ(savedOuter.steps.GetSize(), 1u);
    const Old::BIStep& savedInner = *savedOuter.steps[0];
    EXPECT_EQ(savedInner.camera.Get(), second.Get());
    ASSERT_EQ(savedInner.parts.GetSize(), 1u);
    EXPECT_TRUE(savedInner.parts[0].exploded);
    EXPECT_TRUE(savedInner.parts[0].transformation.IsEqual(Translation(0.0f, 4.0f, 0.0f), 0.0f));
    // The outer step used up the waiting camera, so the next step does not inherit it.
    EXPECT_TRUE(saved.steps[1]->camera.IsNull());
}

// The old formats hold parts only inside steps.
TEST(ModelSaverStorageSceneTest, APartEventOutsideAnyStepIsLeftOut)
{
    RefPointer<New> tree = Make<New>();
    New::Part& part = AddPartWithBones(AddBareBrick(*tree, 3001), 3001);
    New::BI instruction{String("guide"), {}};
    // Unlike a camera, this part is not carried forward into the step that follows; that step must
    // stay empty.
    instruction.events.Append(Make<New::BIPart>(&part));
    instruction.events.Append(RefPointer<New::BIEvent>(MakeNewTreeStep("after")));
    tree->buildingInstructions.Append(instruction);

    RefPointer<KeepingSaver> saver = Make<KeepingSaver>();
    const Old& scene = Save(*saver, *tree);

    ASSERT_EQ(scene.buildingInstructions[0].steps.GetSize(), 1u);
    EXPECT_TRUE(scene.buildingInstructions[0].steps[0]->parts.IsEmpty());
}

// A second save must not find the parts of the first in its map.
TEST(ModelSaverStorageSceneTest, EachSaveStartsWithAnEmptyPartMap)
{
    RefPointer<New> first = Make<New>();
    New::Part& earlier = AddPartWithBones(AddBareBrick(*first, 3001), 3001);
    RefPointer<KeepingSaver> saver = Make<KeepingSaver>();
    saver->Save(Path(), *first);
    // Lets go of the first saved tree, so only the saver's own map could still lead to its parts.
    saver->kept = nullptr;

    RefPointer<New> second = Make<New>();
    AddPartWithBones(AddBareBrick(*second, 3002), 3002);
    RefPointer<New::BIStep> step = MakeNewTreeStep("step");
    // The event points into the first tree, which is still alive here. A map left over from the
    // first save would find this part and put it into the second tree's step.
    step->events.Append(Make<New::BIPart>(&earlier));
    second->buildingInstructions.Append(New::BI{String(), {RefPointer<New::BIEvent>(step)}});

    const Old& scene = Save(*saver, *second);

    EXPECT_TRUE(scene.buildingInstructions[0].steps[0]->parts.IsEmpty());
}

// The chain is five steps deeper than the limit. The saver must keep exactly the outer
// MaximumNestingDepth steps and still report success.
TEST(ModelSaverStorageSceneTest, StepsNestedBeyondTheLimitAreLeftOut)
{
    RefPointer<New> tree = Make<New>();
    RefPointer<New::BIStep> outer = MakeNewTreeStep("1");
    // A plain pointer is enough, since each step is held by the event list of the one around it.
    New::BIStep* innermost = outer.Get();
    // Starts at 2 because the outer step is already the first level.
    for (u32 depth = 2; depth <= ModelSaverStorageScene::MaximumNestingDepth + 5; ++depth)
    {
        RefPointer<New::BIStep> inner = MakeNewTreeStep("n");
        innermost->events.Append(RefPointer<New::BIEvent>(inner));
        innermost = inner.Get();
    }
    tree->buildingInstructions.Append(New::BI{String(), {RefPointer<New::BIEvent>(outer)}});

    RefPointer<KeepingSaver> saver = Make<KeepingSaver>();
    const Old& scene = Save(*saver, *tree);

    u32 depth = 0;
    // A pointer and not a reference, because it moves down one level per round.
    const BasicArray<RefPointer<Old::BIStep>>* steps = &scene.buildingInstructions[0].steps;
    while (!steps->IsEmpty())
    {
        ++depth;
        steps = &(*steps)[0]->steps;
    }
    EXPECT_EQ(depth, ModelSaverStorageScene::MaximumNestingDepth);
}

// Calls Save directly, as the helper above expects success.
TEST(ModelSaverStorageSceneTest, SaveGivesTheWritersResult)
{
    RefPointer<New> tree = Make<New>();
    RefPointer<KeepingSaver> saver = Make<KeepingSaver>();
    saver->result = false;
    EXPECT_FALSE(saver->Save(Path(), *tree));
}

} // namespace
} // namespace VARO
