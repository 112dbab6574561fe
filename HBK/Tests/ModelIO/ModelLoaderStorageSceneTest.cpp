// Converting old trees, built here by hand, into stored model trees.

#include "ModelIO/ModelLoaderStorageScene.h"

#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Old = StorageScene;
using New = StorageScene2;

// A reader whose "file" is a function that fills the old tree.
class ScriptedStorageSceneLoader : public ModelLoaderStorageScene
{
public:
    // The returned bool becomes the result of the read, so a script can fill the tree and still
    // report failure. Tests that call only Conversion::Convert leave this unset, since that path
    // never reads; an empty std::function would throw when called.
    std::function<bool(StorageScene&)> fill;
    // Recorded by the read before it returns, when not null.
    std::function<ModelLoader::Error*()> fault;

    bool ReadStorageScene(const AString&, StorageScene& scene, u32) override
    {
        // The reset has to come before the fault is recorded, or the record that Read is meant to
        // find would be cleared again.
        ResetErrors();
        if (fault)
            RecordError(fault());
        return fill(scene);
    }
};
// The part belongs to no rigid, assembly or flex yet; the caller links it. Its one material serves
// as a mark by which a test can tell later which old part supplied the converted values.
RefPointer<Old::Part> MakePart(u32 designID, u32 material, const Matrix3D& placement = Matrix3D())
{
    RefPointer<Old::Part> part = Make<Old::Part>();
    part->designID = designID;
    part->materials.Append(material);
    part->transformation = placement;
    return part;
}

// An old tree of one model with one rigid, and the conversion of it.
struct Conversion
{
    // The tree pointers below are initialised before this body runs, so source can be filled here.
    // The rigid is shared between the model's list and the member, so changes made through the
    // member show up in the tree.
    Conversion()
    {
        source->models.Append(Old::Model());
        rigid = new Old::Rigid();
        source->models[0].rigids.Append(rigid);
    }

    // Callers pass a temporary pointer and go on using the returned reference, so they rely on the
    // rigid's list to keep the part alive.
    Old::Part& Add(const RefPointer<Old::Part>& part)
    {
        rigid->parts.Append(part);
        return *part;
    }

    // Calls the conversion step directly and so bypasses Read and its decision on whether to
    // convert. The source tree must be complete before the call, and the returned reference lasts
    // only as long as this fixture.
    New& Convert()
    {
        loader->ConvertToStorageScene2(*source, *target);
        return *target;
    }

    // Kept as a member so that a test can look at the recorded errors after the conversion.
    RefPointer<ScriptedStorageSceneLoader> loader = Make<ScriptedStorageSceneLoader>();
    RefPointer<Old> source = Make<Old>();
    RefPointer<Old::Rigid> rigid;
    RefPointer<New> target = Make<New>();
};
TEST(ModelLoaderStorageSceneTest, APlainPartBecomesABrickOfOnePartWithOneBonePlacedByRigidTimesPart)
{
    Conversion conversion;
    conversion.rigid->transformation = Translation(10.0f, 0.0f, 0.0f);
    Matrix3D turned;
    // The quarter turn makes the order of the matrix product matter. With two plain translations,
    // rigid times part and part times rigid would give the same sum, and a swapped product would
    // pass unnoticed.
    turned.SetRotationY(1.5707964f);
    turned.SetTranslation(Vector3(0.0f, 2.0f, 0.0f));
    Old::Part& part = conversion.Add(MakePart(3001, 21, turned));
    part.itemNos = String("300121");
    part.name = String("dropped");

    const New& tree = conversion.Convert();

    ASSERT_EQ(tree.bricks.GetSize(), 1u);
    const New::Brick& brick = *tree.bricks[0];
    EXPECT_EQ(brick.designID, 3001u);
    // The item number moves up from the old part to the brick, because the brick now stands for
    // the whole element.
    EXPECT_EQ(brick.itemNos, String("300121"));
    ASSERT_EQ(brick.parts.GetSize(), 1u);
    const New::Part& converted = *brick.parts[0];
    EXPECT_EQ(converted.designID, 3001u);
    EXPECT_EQ(converted.brick, &brick);
    EXPECT_EQ(converted.materials, (BasicArray<u32>{21}));
    ASSERT_EQ(converted.bones.GetSize(), 1u);
    EXPECT_EQ(converted.bones[0]->part, &converted);
    // The bone's placement already includes that of its rigid, so it must not be multiplied by the
    // rigid's transformation a second time. The small tolerance covers rounding in the product,
    // whereas the rigid's own matrix below is compared with a tolerance of zero.
    EXPECT_TRUE(converted.bones[0]->transformation.IsEqual(Translation(10.0f, 0.0f, 0.0f) * turned, 1e-6f));
    ASSERT_EQ(tree.rigidSystems.GetSize(), 1u);
    ASSERT_EQ(tree.rigidSystems[0].rigids.GetSize(), 1u);
    const New::Rigid& rigid = *tree.rigidSystems[0].rigids[0];
    EXPECT_TRUE(rigid.transformation.IsEqual(Translation(10.0f, 0.0f, 0.0f), 0.0f));
    ASSERT_EQ(rigid.bones.GetSize(), 1u);
    // Compares pointers, not values: the part and the rigid share one bone object.
    EXPECT_EQ(rigid.bones[0].Get(), converted.bones[0].Get());
}

TEST(ModelLoaderStorageSceneTest, ThePartsOfOneAssemblyBecomeOneBrickInReadingOrder)
{
    Conversion conversion;
    RefPointer<Old::Assembly> assembly = Make<Old::Assembly>(6000);
    for (u32 design : {101u, 102u, 103u})
    {
        Old::Part& part = conversion.Add(MakePart(design, 1));
        // Only the first part carries "first", which shows that the brick takes its item number
        // from the part read first and that later parts do not overwrite it.
        part.itemNos = String(design == 101 ? "first" : "later");
        // The link is made in both directions: the part names its assembly and the assembly lists
        // the part.
        part.assembly = assembly;
        assembly->parts.Append(&part);
    }
    // A loose part after the assembly must open a brick of its own instead of joining the one
    // before it.
    conversion.Add(MakePart(3001, 1));

    const New& tree = conversion.Convert();

    ASSERT_EQ(tree.bricks.GetSize(), 2u);
    const New::Brick& brick = *tree.bricks[0];
    EXPECT_EQ(brick.designID, 6000u);
    EXPECT_EQ(brick.itemNos, String("first"));
    ASSERT_EQ(brick.parts.GetSize(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(brick.parts[i]->designID, 101u + i);
        EXPECT_EQ(brick.parts[i]->bones.GetSize(), 1u);
        EXPECT_EQ(brick.parts[i]->brick, &brick);
    }
    EXPECT_EQ(tree.bricks[1]->designID, 3001u);
}

TEST(ModelLoaderStorageSceneTest, ControlPointsReadOneZeroTwoBecomeOnePartWithBonesInControlPointOrder)
{
    Conversion conversion;
    RefPointer<Old::Flex> flex = Make<Old::Flex>(5000);
    // The list has one slot per control point, filled by index below, so the slots must exist
    // before the parts arrive in mixed order.
    flex->parts.Resize(3, nullptr);
    // Reading order 1, 0, 2 differs from control point order, so the two orders can be told apart
    // in the results. Each part is marked by its number: control point 1 gets material 11, height
    // 1 and decoration 71.
    for (u32 controlPoint : {1u, 0u, 2u})
    {
        Old::Part& part = conversion.Add(MakePart(5000, 10 + controlPoint, Translation(0.0f, float(controlPoint), 0.0f)));
        part.decorations.Append(Old::Decoration{1, 70 + controlPoint});
        part.flex = flex;
        flex->parts[controlPoint] = &part;
    }

    const New& tree = conversion.Convert();

    ASSERT_EQ(tree.bricks.GetSize(), 1u);
    EXPECT_EQ(tree.bricks[0]->designID, 5000u);
    ASSERT_EQ(tree.bricks[0]->parts.GetSize(), 1u);
    const New::Part& part = *tree.bricks[0]->parts[0];
    EXPECT_EQ(part.designID, 5000u);
    // The part read first (control point 1) gives the materials and decorations.
    EXPECT_EQ(part.materials, (BasicArray<u32>{11}));
    // The record {1, 71} puts 71 at index 1, and the undecorated surface 0 before it is filled
    // with 0.
    EXPECT_EQ(part.decorations, (BasicArray<u32>{0, 71}));
    ASSERT_EQ(part.bones.GetSize(), 3u);
    for (u32 controlPoint = 0; controlPoint < 3; ++controlPoint)
    {
        // Stops the test on an empty slot before the lines below dereference it.
        ASSERT_TRUE(part.bones[controlPoint]);
        EXPECT_EQ(part.bones[controlPoint]->part, &part);
        EXPECT_FLOAT_EQ(part.bones[controlPoint]->transformation.GetTranslation().y, float(controlPoint));
    }
    // The rigid holds the bones in reading order.
    const auto& rigidBones = tree.rigidSystems[0].rigids[0]->bones;
    ASSERT_EQ(rigidBones.GetSize(), 3u);
    // Control point 1 was read first, so the rigid's first bone is the part's second one, and the
    // other way round on the next line.
    EXPECT_EQ(rigidBones[0].Get(), part.bones[1].Get());
    EXPECT_EQ(rigidBones[1].Get(), part.bones[0].Get());
}

TEST(ModelLoaderStorageSceneTest, AFlexibleElementInAnAssemblyJoinsTheAssemblysBrick)
{
    Conversion conversion;
    RefPointer<Old::Assembly> assembly = Make<Old::Assembly>(6000);
    RefPointer<Old::Flex> flex = Make<Old::Flex>(5000);
    flex->parts.Resize(2, nullptr);
    for (u32 controlPoint : {0u, 1u})
    {
        Old::Part& part = conversion.Add(MakePart(5000, 1));
        part.assembly = assembly;
        part.flex = flex;
        // Both control points are listed in the assembly as separate old parts, although they
        // describe one flexible element. Three old parts therefore give two new ones, and the
        // brick takes the assembly's 6000, not the flex's 5000.
        assembly->parts.Append(&part);
        flex->parts[controlPoint] = &part;
    }
    Old::Part& plain = conversion.Add(MakePart(3001, 1));
    plain.assembly = assembly;
    assembly->parts.Append(&plain);

    const New& tree = conversion.Convert();

    ASSERT_EQ(tree.bricks.GetSize(), 1u);
    EXPECT_EQ(tree.bricks[0]->designID, 6000u);
    ASSERT_EQ(tree.bricks[0]->parts.GetSize(), 2u);
    EXPECT_EQ(tree.bricks[0]->parts[0]->designID, 5000u);
    EXPECT_EQ(tree.bricks[0]->parts[0]->bones.GetSize(), 2u);
    EXPECT_EQ(tree.bricks[0]->parts[1]->designID, 3001u);
}

TEST(ModelLoaderStorageSceneTest, DecorationsAreIndexedBySurface)
{
    struct Case
    {
        BasicArray<Old::Decoration> records;
        BasicArray<u32> expected;
    };
    // The first case shows the gap rule: surface 3 needs four entries, and 0 to 2 are filled with
    // 0. In the third case two records name surface 2 and the later one, 6, wins. No records give
    // an empty list, not a list of zeros.
    const Case cases[] = {
        {{{3, 9}}, {0, 0, 0, 9}},
        {{{0, 9}}, {9}},
        {{{2, 5}, {2, 6}}, {0, 0, 6}},
        {{}, {}},
    };
    for (const Case& entry : cases)
    {
        // Runs each case for a plain part and for a control point, since both kinds must give the
        // same decoration list.
        for (bool flexible : {false, true})
        {
            SCOPED_TRACE(flexible ? "flexible" : "plain");
            Conversion conversion;
            Old::Part& part = conversion.Add(MakePart(3001, 1));
            part.decorations = entry.records;
            RefPointer<Old::Flex> flex = Make<Old::Flex>(5000);
            if (flexible)
            {
                part.flex = flex;
                flex->parts.Append(&part);
            }
            const New& tree = conversion.Convert();
            EXPECT_EQ(tree.bricks[0]->parts[0]->decorations, entry.expected);
            EXPECT_TRUE(conversion.loader->GetErrors().IsEmpty());
        }
    }
}

// The list grows to the surface number plus one entries, so a hostile number is refused
// rather than allowed to ask for gigabytes.
TEST(ModelLoaderStorageSceneTest, ADecorationOfASurfaceBeyondTheLimitIsDroppedWithARecord)
{
    // MaximumSurfaceCount itself is the first number refused. The last value matters because
    // adding one to 0xFFFFFFFF wraps to 0 in 32 bits, so a comparison made after the addition
    // would let it through.
    for (u32 surface : {ModelLoaderStorageScene::MaximumSurfaceCount, 0xFFFFFFFEu, 0xFFFFFFFFu})
    {
        Conversion conversion;
        Old::Part& part = conversion.Add(MakePart(3001, 1));
        // The valid record beside the refused one must survive: only the bad decoration is
        // dropped, not the part or its whole list.
        part.decorations = {{1, 4}, {surface, 8}};
        const New& tree = conversion.Convert();
        EXPECT_EQ(tree.bricks[0]->parts[0]->decorations, (BasicArray<u32>{0, 4}));
        EXPECT_EQ(RecordTexts(*conversion.loader),
                  std::vector<std::string>{"partError error detail wrongDecoration design id 3001"});
    }
    Conversion conversion;
    // One below the limit is the highest surface accepted, and it gives a list of exactly
    // MaximumSurfaceCount entries.
    conversion.Add(MakePart(3001, 1)).decorations = {{ModelLoaderStorageScene::MaximumSurfaceCount - 1, 4}};
    EXPECT_EQ(conversion.Convert().bricks[0]->parts[0]->decorations.GetSize(),
              ModelLoaderStorageScene::MaximumSurfaceCount);
}

// A later part naming the same control point replaced the earlier one in the flexible
// element's list; the earlier one has no bone slot left.
TEST(ModelLoaderStorageSceneTest, AControlPointPartThatItsFlexNoLongerListsIsDroppedWithARecord)
{
    Conversion conversion;
    RefPointer<Old::Flex> flex = Make<Old::Flex>(5000);
    Old::Part& replaced = conversion.Add(MakePart(5000, 1));
    Old::Part& kept = conversion.Add(MakePart(5000, 2));
    replaced.flex = flex;
    kept.flex = flex;
    // Both parts name the flex, but the flex lists only the second. That mismatch is what the
    // conversion has to notice.
    flex->parts.Append(&kept);
    conversion.source->buildingInstructions.Append(Old::BI());
    RefPointer<Old::BIStep> step = Make<Old::BIStep>();
    // A step that names the dropped part has nothing to show for it. The step itself stays, with
    // no part event, and the reference adds no second error record.
    step->parts.Append(Old::BIPart{&replaced, false, Matrix3D()});
    conversion.source->buildingInstructions[0].steps.Append(step);

    const New& tree = conversion.Convert();

    ASSERT_EQ(tree.bricks.GetSize(), 1u);
    ASSERT_EQ(tree.bricks[0]->parts.GetSize(), 1u);
    EXPECT_EQ(tree.bricks[0]->parts[0]->materials, (BasicArray<u32>{2}));
    // The dropped part must not leave a bone behind in the rigid either, as that bone would belong
    // to no converted part.
    EXPECT_EQ(tree.rigidSystems[0].rigids[0]->bones.GetSize(), 1u);
    EXPECT_TRUE(StepAt(tree.buildingInstructions[0].events, 0).events.IsEmpty());
    EXPECT_EQ(RecordTexts(*conversion.loader), std::vector<std::string>{"partError error detail flex"});
}

TEST(ModelLoaderStorageSceneTest, EveryModelBecomesARigidSystemAndJointsKeepTheirValues)
{
    Conversion conversion;
    RefPointer<Old::Rigid> second = Make<Old::Rigid>();
    conversion.source->models[0].rigids.Append(second);
    conversion.source->models.Append(Old::Model());
    RefPointer<Old::Rigid> elsewhere = Make<Old::Rigid>();
    conversion.source->models[1].rigids.Append(elsewhere);

    Old::Joint hinge;
    hinge.name = String("axle");
    hinge.type = Old::Joint::Hinge;
    hinge.rigid1 = conversion.rigid;
    hinge.rigid2 = second;
    hinge.a1 = Vector3(1.0f, 0.0f, 0.0f);
    hinge.t2 = Vector3(0.0f, 0.0f, 3.0f);
    Old::Joint across;
    // A number outside the known joint kinds, to exercise the fallback.
    across.type = 7;
    across.rigid1 = second;
    // This rigid belongs to the second model, while a joint can refer only to rigids of its own
    // system. The joint is still kept, with that side null.
    across.rigid2 = elsewhere;
    conversion.source->models[0].joints = {hinge, across};

    const New& tree = conversion.Convert();

    ASSERT_EQ(tree.rigidSystems.GetSize(), 2u);
    const New::RigidSystem& system = tree.rigidSystems[0];
    ASSERT_EQ(system.rigids.GetSize(), 2u);
    ASSERT_EQ(system.joints.GetSize(), 2u);
    const New::Joint& first = system.joints[0];
    EXPECT_EQ(first.name, String("axle"));
    EXPECT_EQ(first.type, New::Joint::Hinge);
    EXPECT_EQ(first.rigid1.Get(), system.rigids[0].Get());
    EXPECT_EQ(first.rigid2.Get(), system.rigids[1].Get());
    EXPECT_TRUE(first.a1.IsEqual(Vector3(1.0f, 0.0f, 0.0f), 0.0f));
    EXPECT_TRUE(first.t2.IsEqual(Vector3(0.0f, 0.0f, 3.0f), 0.0f));
    // The test never sets z1, so this checks that the default axis arrives unchanged.
    EXPECT_TRUE(first.z1.IsEqual(Vector3(0.0f, 0.0f, 1.0f), 0.0f));
    // A rigid of another model gives a null side; an unknown kind is a ball joint.
    EXPECT_EQ(system.joints[1].rigid1.Get(), system.rigids[1].Get());
    EXPECT_TRUE(system.joints[1].rigid2.IsNull());
    EXPECT_EQ(system.joints[1].type, New::Joint::Ball);
    EXPECT_EQ(tree.rigidSystems[1].rigids.GetSize(), 1u);
}

TEST(ModelLoaderStorageSceneTest, MatricesThatCannotBeNormalisedKeepOnlyTheirTranslation)
{
    Conversion conversion;
    Matrix3D flat = Translation(1.0f, 2.0f, 3.0f);
    // With these three entries at zero, one axis has no length and so no direction to restore. The
    // rotation is given up and only the position (1, 2, 3) is kept.
    flat.m[0] = flat.m[1] = flat.m[2] = 0.0f;
    conversion.rigid->transformation = flat;
    Matrix3D stretched;
    // Stretches one axis to length 4 without changing its direction.
    stretched.m[5] = 4.0f;
    conversion.Add(MakePart(3001, 1, stretched));

    const New& tree = conversion.Convert();

    EXPECT_TRUE(tree.rigidSystems[0].rigids[0]->transformation.IsEqual(Translation(1.0f, 2.0f, 3.0f), 0.0f));
    // The bone is built from the repaired rigid matrix, not the raw one, which would carry its
    // zero axis into the product. Nothing of the stretch by 4 remains.
    EXPECT_TRUE(tree.bricks[0]->parts[0]->bones[0]->transformation.IsEqual(Translation(1.0f, 2.0f, 3.0f), 1e-6f));
}

TEST(ModelLoaderStorageSceneTest, CamerasAndMetaRecordsMoveIntoTheTarget)
{
    Conversion conversion;
    RefPointer<New::Camera> camera = Make<New::Camera>();
    conversion.source->name = String("house");
    conversion.source->cameras.Append(camera);
    conversion.source->camera = camera;
    conversion.source->metas.Append(New::Meta(String("Brand"), String("name"), String("Kivmaker")));
    // A record already in the target, which must be gone afterwards: the metas are replaced, not
    // appended to.
    conversion.target->metas.Append(New::Meta(String("Old"), String("k"), String("v")));

    const New& tree = conversion.Convert();

    EXPECT_EQ(tree.name, String("house"));
    ASSERT_EQ(tree.cameras.GetSize(), 1u);
    EXPECT_EQ(tree.cameras[0].Get(), camera.Get());
    EXPECT_EQ(tree.camera.Get(), camera.Get());
    ASSERT_EQ(tree.metas.GetSize(), 1u);
    EXPECT_EQ(tree.metas[0].name, String("Brand"));
    // The cameras are moved out, not copied, so the source tree must not be relied on after a
    // conversion.
    EXPECT_TRUE(conversion.source->cameras.IsEmpty());
}

TEST(ModelLoaderStorageSceneTest, StepsBecomeEventsWithTheirCameraBeforeThemAndSubStepsBeforeParts)
{
    Conversion conversion;
    Old::Part& part = conversion.Add(MakePart(3001, 1));
    RefPointer<New::Camera> camera = Make<New::Camera>();
    Old::BI instruction;
    instruction.name = String("guide");
    instruction.camera = camera;
    RefPointer<Old::BIStep> step = Make<Old::BIStep>();
    step->name = String("one");
    step->camera = camera;
    step->exploded = true;
    step->explodeDirection = Vector3(0.0f, 1.0f, 0.0f);
    step->parts.Append(Old::BIPart{&part, true, Translation(0.0f, 5.0f, 0.0f)});
    // An empty sub-step still becomes a step event. It is added here after the part, yet must come
    // first in the converted events.
    step->steps.Append(Make<Old::BIStep>());
    instruction.steps.Append(step);
    conversion.source->buildingInstructions.Append(instruction);

    const New& tree = conversion.Convert();

    ASSERT_EQ(tree.buildingInstructions.GetSize(), 1u);
    EXPECT_EQ(tree.buildingInstructions[0].name, String("guide"));
    const auto& events = tree.buildingInstructions[0].events;
    // The instruction and the step both name the camera, yet the list holds one camera event
    // followed by the step.
    ASSERT_EQ(events.GetSize(), 2u);
    // The kind must be asserted before the static_cast below, which checks nothing itself.
    ASSERT_EQ(events[0]->kind, New::BIEvent::CameraKind);
    EXPECT_EQ(static_cast<const New::BICamera&>(*events[0]).camera.Get(), camera.Get());
    const New::BIStep& converted = StepAt(events, 1);
    EXPECT_EQ(converted.name, String("one"));
    EXPECT_TRUE(converted.exploded);
    EXPECT_TRUE(converted.explodeDirection.IsEqual(Vector3(0.0f, 1.0f, 0.0f), 0.0f));
    ASSERT_EQ(converted.events.GetSize(), 2u);
    EXPECT_EQ(converted.events[0]->kind, New::BIEvent::StepKind);
    ASSERT_EQ(converted.events[1]->kind, New::BIEvent::PartKind);
    const auto& shown = static_cast<const New::BIPart&>(*converted.events[1]);
    // The event points to the converted part, so the steps depend on the mapping from old parts to
    // new ones made earlier in the conversion.
    EXPECT_EQ(shown.part.Get(), tree.bricks[0]->parts[0].Get());
    EXPECT_TRUE(shown.exploded);
    EXPECT_TRUE(shown.transformation.IsEqual(Translation(0.0f, 5.0f, 0.0f), 0.0f));
}

TEST(ModelLoaderStorageSceneTest, AFlexibleElementGetsAPartEventOnlyInTheFirstStepThatNamesIt)
{
    Conversion conversion;
    RefPointer<Old::Flex> flex = Make<Old::Flex>(5000);
    flex->parts.Resize(2, nullptr);
    Old::Part* controlPoints[2];
    for (u32 i = 0; i < 2; ++i)
    {
        Old::Part& part = conversion.Add(MakePart(5000, 1));
        part.flex = flex;
        flex->parts[i] = &part;
        controlPoints[i] = &part;
    }
    for (u32 i = 0; i < 2; ++i)
    {
        Old::BI instruction;
        RefPointer<Old::BIStep> step = Make<Old::BIStep>();
        // The first instruction names control point 1 and then 0, the second 0 and then 1. The
        // element's single event therefore goes to the first step that names either point, not to
        // the one that names control point 0.
        step->parts.Append(Old::BIPart{controlPoints[1 - i], false, Matrix3D()});
        step->parts.Append(Old::BIPart{controlPoints[i], false, Matrix3D()});
        instruction.steps.Append(step);
        conversion.source->buildingInstructions.Append(instruction);
    }

    const New& tree = conversion.Convert();

    EXPECT_EQ(StepAt(tree.buildingInstructions[0].events, 0).events.GetSize(), 1u);
    // The memory of what has been shown spans instructions: the second one gets no event, though
    // it is a separate list of steps.
    EXPECT_TRUE(StepAt(tree.buildingInstructions[1].events, 0).events.IsEmpty());
}

TEST(ModelLoaderStorageSceneTest, StepsNestedBeyondTheLimitAreNotConvertedAndAreRecorded)
{
    Conversion conversion;
    Old::BI instruction;
    RefPointer<Old::BIStep> outer = Make<Old::BIStep>();
    instruction.steps.Append(outer);
    Old::BIStep* innermost = outer.Get();
    // The outer step is depth 1, so the chain ends five levels beyond the limit.
    for (u32 depth = 2; depth <= ModelLoaderStorageScene::MaximumNestingDepth + 5; ++depth)
    {
        RefPointer<Old::BIStep> inner = Make<Old::BIStep>();
        innermost->steps.Append(inner);
        innermost = inner.Get();
    }
    conversion.source->buildingInstructions.Append(instruction);

    const New& tree = conversion.Convert();

    u32 depth = 0;
    const BasicArray<RefPointer<New::BIEvent>>* events = &tree.buildingInstructions[0].events;
    // Each level holds at most one step, so following the first event down to an empty list counts
    // the converted depth.
    while (!events->IsEmpty())
    {
        ++depth;
        events = &StepAt(*events, 0).events;
    }
    EXPECT_EQ(depth, ModelLoaderStorageScene::MaximumNestingDepth);
    // One record for the whole cut-off branch, not one for each of the five lost levels.
    EXPECT_EQ(RecordTexts(*conversion.loader), std::vector<std::string>{"biError error detail nestingTooDeep"});
}

TEST(ModelLoaderStorageSceneTest, ReadConvertsOnlyWhatTheFormatReaderAccepted)
{
    RefPointer<ScriptedStorageSceneLoader> loader = Make<ScriptedStorageSceneLoader>();
    RefPointer<New> target = Make<New>();
    target->name = String("before");
    loader->fill = [](StorageScene& scene) {
        scene.name = String("read");
        return false;
    };
    // A failed read that recorded no error leaves the target untouched, even though the script had
    // already written to the old tree.
    EXPECT_FALSE(loader->Read(AString("x"), *target, 0));
    EXPECT_EQ(target->name, String("before"));

    loader->fill = [](StorageScene& scene) {
        scene.name = String("read");
        scene.models.Append(Old::Model());
        return true;
    };
    EXPECT_TRUE(loader->Read(AString("x"), *target, 0));
    EXPECT_EQ(target->name, String("read"));
    EXPECT_EQ(target->rigidSystems.GetSize(), 1u);
}

// A fault of one part or of the instruction costs what it names: the rest of the model is
// kept. A fault of the document as a whole keeps nothing.
TEST(ModelLoaderStorageSceneTest, AFailedReadIsConvertedUnlessTheWholeDocumentIsAtFault)
{
    using Fault = std::function<ModelLoader::Error*()>;
    const struct
    {
        const char* name;
        Fault fault;
        bool kept;
    } cases[] = {
        {"part", [] { return new ModelLoader::PartError(nullptr, ModelLoader::PartError::flex); }, true},
        {"instruction", [] { return new ModelLoader::BIError(ModelLoader::BIError::nonExistingPart); }, true},
        {"content", [] { return new ModelLoader::ContentError(ModelLoader::ContentError::nestingTooDeep); }, false},
        {"version", [] { return new ModelLoader::VersionError(Version{4, 0, 0, 0}, Version{3, 0, 0, 0}); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RefPointer<ScriptedStorageSceneLoader> loader = Make<ScriptedStorageSceneLoader>();
        RefPointer<New> target = Make<New>();
        // A value that survives only if the conversion did not run.
        target->name = String("before");
        loader->fault = c.fault;
        loader->fill = [](StorageScene& scene) {
            scene.name = String("read");
            scene.models.Append(Old::Model());
            return false;
        };
        // Read reports failure even where the tree was converted, so a false result alone does not
        // tell a caller that the target is unchanged.
        EXPECT_FALSE(loader->Read(AString("x"), *target, 0));
        EXPECT_EQ(target->name, String(c.kept ? "read" : "before"));
        EXPECT_EQ(target->rigidSystems.GetSize(), c.kept ? 1u : 0u);
    }
}

} // namespace
} // namespace VARO
