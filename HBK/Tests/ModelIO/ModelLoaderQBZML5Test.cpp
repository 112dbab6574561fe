/*
 * Feeds model texts, most of them built in place, to ModelLoaderQBZML5 and checks the tree, the
 * records and the flags that come out. The fixture holds one loader and one tree, and its two read
 * helpers pass both on, so a second read in the same test meets whatever the first one left. One
 * long document covers every section and the references between them; the tests after it take
 * single rules, from the root check to nesting, step counts and far-off bricks. The limit tests
 * take their sizes from the loader's own constants and so follow a change to them. Records are
 * compared as texts, in order.
 */
#include "ModelIO/ModelLoaderQBZML5.h"

#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Tree = StorageScene2;

// GoogleTest builds a new object of this class for each test, so loader and tree are fresh at the
// start of a test but shared by all reads within it.
class ModelLoaderQBZML5Test : public ::testing::Test
{
protected:
    // Looks up the tree at each call, so a test may put another tree in its place between two
    // reads and keep the same loader.
    bool Read(const AString& document, u32 options = 0) { return loader->Read(document, *tree, options); }
    // For bodies without a root element. Tests of the root itself, or of text that is not XML,
    // call Read with the whole document instead.
    bool ReadBody(const std::string& body, u32 options = 0) { return Read(Model(body), options); }

    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    RefPointer<Tree> tree = Make<Tree>();
};

// Uses EXPECT because ASSERT only works in functions that return void. A wrong kind is reported
// but the cast still runs, so pass only events that are steps. The reference is valid as long as
// the event lives.
const Tree::BIStep& AsStep(const RefPointer<Tree::BIEvent>& event)
{
    EXPECT_EQ(event->kind, Tree::BIEvent::StepKind);
    return static_cast<const Tree::BIStep&>(*event);
}

// Every section, written in the reverse of the order they are read in, so every reference
// points to a section that stands later in the text.
const char* const CompleteModelBody = R"(
  <BuildingInstructions>
    <BuildingInstruction name="Build">
      <Camera cameraRef="7"/>
      <Step name="first" exploded="true" a="0,1,0">
        <PartRef partRef="20" exploded="yes" transformation="1,0,0,0,1,0,0,0,1,0,3,0"/>
        <Step name="inner"><Camera/></Step>
      </Step>
    </BuildingInstruction>
  </BuildingInstructions>
  <RigidSystems>
    <RigidSystem>
      <Rigid refID="40" boneRefs="30,31" transformation="1,0,0,0,1,0,0,0,1,1,2,3"/>
      <Rigid refID="41" boneRefs="32"/>
      <Joint name="axle" type="hinge">
        <RigidRef rigidRef="40" a="1,0,0" z="0,1,0" t="0.5,0,0"/>
        <RigidRef rigidRef="41"/>
        <RigidRef rigidRef="40" t="9,9,9"/>
      </Joint>
    </RigidSystem>
  </RigidSystems>
  <GroupSystems>
    <GroupSystem>
      <Group name="outer" partRefs="21,20" pivotx="1" pivoty="2" pivotz="3">
        <Group name="inner" partRefs="22"><Behavior BehaviorName="Glow"/></Group>
      </Group>
    </GroupSystem>
  </GroupSystems>
  <Bricks cameraRef="7">
    <Brick refID="10" designID="3001" itemNos="300121">
      <Behavior BehaviorName="Motor"><Attribute Key="speed" Value="2"/><Attribute Key="speed"/></Behavior>
      <Part refID="20" designID="3001" materials="21" decoration="7,0,12">
        <Bone refID="30" transformation="1,0,0,0,1,0,0,0,1,10,20,30"/>
      </Part>
    </Brick>
    <Brick refID="11" designID="5000">
      <Part refID="21" designID="5000" materials="1,2,">
        <Behavior BehaviorName="Bend"/>
        <Bone refID="31"/>
        <Bone refID="32" angle="90" a="0,1,0" t="1,2,3"><Behavior BehaviorName="Tip"/></Bone>
      </Part>
      <Part refID="22" designID="3002" materials="5" decoration=""/>
    </Brick>
  </Bricks>
  <Behaviors><Behavior BehaviorName="Scene"/></Behaviors>
  <Cameras>
    <Camera refID="7" name="view" distance="12.5" fieldOfView="45" orthographic="TRUE"/>
  </Cameras>
  <Meta>
    <Application name="Kivmaker" versionMajor="1" versionMinor="2"/>
    <BrickSet version="300">
      first line
      second line
    </BrickSet>
  </Meta>
)";

// Walks the tree section by section. Most references are checked by comparing addresses: a copy
// with the same content would not pass.
TEST_F(ModelLoaderQBZML5Test, ACompleteModelReadsWhateverTheOrderOfItsSections)
{
    // Calls Read directly because the root needs an extra attribute, the model's name. Everything
    // below indexes into the tree, so a failed read must end the test here.
    ASSERT_TRUE(Read(Model(CompleteModelBody, " name=\"Garage\"")));
    EXPECT_EQ(loader->GetErrorFlags(), 0u);
    EXPECT_TRUE(loader->GetErrors().IsEmpty());

    EXPECT_EQ(tree->name, String("Garage"));
    ASSERT_EQ(tree->metas.GetSize(), 2u);
    EXPECT_EQ(tree->metas[0].name, String("Application"));
    ASSERT_EQ(tree->metas[0].attributes.GetSize(), 3u);
    // Attributes keep their order in the text: name, versionMajor, versionMinor, which puts the
    // last at index 2.
    EXPECT_EQ(tree->metas[0].attributes[2].key, String("versionMinor"));
    EXPECT_EQ(tree->metas[0].attributes[2].value, String("2"));
    // The text of an element loses its indentation and its outer blank lines; the line break
    // between the two lines stays.
    EXPECT_EQ(tree->metas[1].value, String("first line\nsecond line"));
    // The version comes from the BrickSet element. It is written as "300", and the parts not
    // written count as 0.
    EXPECT_EQ(loader->GetBrickSetVersion(), (Version{300, 0, 0, 0}));

    ASSERT_EQ(tree->cameras.GetSize(), 1u);
    const Tree::Camera* camera = tree->cameras[0].Get();
    EXPECT_EQ(camera->name, String("view"));
    EXPECT_EQ(camera->distance, 12.5f);
    EXPECT_EQ(camera->fieldOfView, 45.0f);
    // Written as "TRUE" in the text, so the case of the letters does not matter.
    EXPECT_TRUE(camera->orthographic);
    // Bricks names camera 7 although Cameras stands after it in the text. This works only if
    // cameras are read before the bricks, whatever their place.
    EXPECT_EQ(tree->camera.Get(), camera);
    ASSERT_EQ(tree->behaviors.GetSize(), 1u);
    EXPECT_EQ(tree->behaviors[0].name, String("Scene"));

    ASSERT_EQ(tree->bricks.GetSize(), 2u);
    const Tree::Brick& first = *tree->bricks[0];
    EXPECT_EQ(first.itemNos, String("300121"));
    ASSERT_EQ(first.behaviors.GetSize(), 1u);
    // The same key twice is kept twice; the second has no Value and reads as an empty one.
    ASSERT_EQ(first.behaviors[0].attributes.GetSize(), 2u);
    EXPECT_EQ(first.behaviors[0].attributes[1].key, String("speed"));
    EXPECT_TRUE(first.behaviors[0].attributes[1].value.IsEmpty());
    const Tree::Part& part20 = *first.parts[0];
    // Parts point back to the brick that holds them, and bones to their part. Both must lead to
    // the objects in this tree.
    EXPECT_EQ(part20.brick, &first);
    EXPECT_EQ(part20.materials, (BasicArray<u32>{21}));
    // The list starts with a 0 that the text does not have: "7,0,12" becomes 0, 7, 0, 12, so the
    // first written decoration is at index 1. Materials are stored as written.
    EXPECT_EQ(part20.decorations, (BasicArray<u32>{0, 7, 0, 12}));
    // In the form with twelve numbers the last three are the translation, here 10, 20, 30.
    EXPECT_TRUE(part20.bones[0]->transformation.GetTranslation().IsEqual(Vector3(10, 20, 30), 0.0f));
    EXPECT_EQ(part20.bones[0]->part, &part20);

    const Tree::Brick& second = *tree->bricks[1];
    ASSERT_EQ(second.parts.GetSize(), 2u);
    const Tree::Part& part21 = *second.parts[0];
    // Written as "1,2,": the trailing comma adds no third entry.
    EXPECT_EQ(part21.materials, (BasicArray<u32>{1, 2}));
    // Part 21 has no decoration attribute and part 22 has an empty one. Both give an empty list,
    // without the leading 0 that a filled one gets.
    EXPECT_TRUE(part21.decorations.IsEmpty());
    EXPECT_TRUE(second.parts[1]->decorations.IsEmpty());
    ASSERT_EQ(part21.bones.GetSize(), 2u);
    // This bone uses the angle form: 90 degrees about 0,1,0, then t. The vector is turned first
    // and moved after: 1,0,0 becomes 0,0,-1, and adding 1,2,3 gives 1,2,2. The tolerance is there
    // because the sine and cosine of the angle are rounded.
    const Matrix3D& turned = part21.bones[1]->transformation;
    // A quarter turn about y takes x to -z.
    EXPECT_TRUE((Vector3(1, 0, 0) * turned).IsEqual(Vector3(1, 2, 2), 1e-5f));
    EXPECT_EQ(part21.bones[1]->behaviors[0].name, String("Tip"));

    const Tree::Group& outer = *tree->groupSystems[0].groups[0];
    EXPECT_EQ(outer.name, String("outer"));
    EXPECT_TRUE(outer.pivot.IsEqual(Vector3(1, 2, 3), 0.0f));
    ASSERT_EQ(outer.parts.GetSize(), 2u);
    // The group lists "21,20", and its parts follow that order rather than the order of the
    // bricks.
    EXPECT_EQ(outer.parts[0].Get(), &part21);
    EXPECT_EQ(outer.parts[1].Get(), &part20);
    ASSERT_EQ(outer.groups.GetSize(), 1u);
    // Part 22 is the second part of the second brick: a nested group resolves its references as
    // the outer one does.
    EXPECT_EQ(outer.groups[0]->parts[0].Get(), second.parts[1].Get());
    EXPECT_EQ(outer.groups[0]->behaviors[0].name, String("Glow"));

    const Tree::RigidSystem& system = tree->rigidSystems[0];
    ASSERT_EQ(system.rigids.GetSize(), 2u);
    // The rigid's "30,31" spans two bricks: bone 30 belongs to part 20 and bone 31 to part 21.
    EXPECT_EQ(system.rigids[0]->bones[1].Get(), part21.bones[0].Get());
    ASSERT_EQ(system.joints.GetSize(), 1u);
    const Tree::Joint& joint = system.joints[0];
    EXPECT_EQ(joint.type, Tree::Joint::Hinge);
    // The sides are filled in the order of the RigidRef elements, 40 first and 41 second.
    EXPECT_EQ(joint.rigid1.Get(), system.rigids[0].Get());
    EXPECT_EQ(joint.rigid2.Get(), system.rigids[1].Get());
    EXPECT_TRUE(joint.a1.IsEqual(Vector3(1, 0, 0), 0.0f));
    EXPECT_TRUE(joint.t1.IsEqual(Vector3(0.5f, 0, 0), 0.0f));
    // The third "RigidRef" is not read.
    EXPECT_TRUE(joint.t2.IsEqual(Vector3(0, 0, 0), 0.0f));
    // The second RigidRef gives no vectors. Its a is then 0,1,0 and its t is zero; nothing is
    // taken over from the first side, whose a is 1,0,0.
    EXPECT_TRUE(joint.a2.IsEqual(Vector3(0, 1, 0), 0.0f));

    const Tree::BI& instruction = tree->buildingInstructions[0];
    EXPECT_EQ(instruction.name, String("Build"));
    ASSERT_EQ(instruction.events.GetSize(), 2u);
    // A camera may stand directly in an instruction, beside the steps, and events keep the order
    // of the text.
    ASSERT_EQ(instruction.events[0]->kind, Tree::BIEvent::CameraKind);
    EXPECT_EQ(static_cast<const Tree::BICamera&>(*instruction.events[0]).camera.Get(), camera);
    const Tree::BIStep& step = AsStep(instruction.events[1]);
    EXPECT_TRUE(step.exploded);
    // The step's attribute "a" ends up as its explode direction.
    EXPECT_TRUE(step.explodeDirection.IsEqual(Vector3(0, 1, 0), 0.0f));
    ASSERT_EQ(step.events.GetSize(), 2u);
    ASSERT_EQ(step.events[0]->kind, Tree::BIEvent::PartKind);
    const auto& shown = static_cast<const Tree::BIPart&>(*step.events[0]);
    EXPECT_EQ(shown.part.Get(), &part20);
    // Written as "yes", while the step above says "true": both count as set.
    EXPECT_TRUE(shown.exploded);
    EXPECT_TRUE(shown.transformation.GetTranslation().IsEqual(Vector3(0, 3, 0), 0.0f));
    const Tree::BIStep& inner = AsStep(step.events[1]);
    ASSERT_EQ(inner.events.GetSize(), 1u);
    // A camera event without a cameraRef is kept with a null camera and gives no record. A
    // reference to a camera that does not exist is an error instead, as the fixture
    // "bi-errors.qbzml" shows.
    EXPECT_TRUE(static_cast<const Tree::BICamera&>(*inner.events[0]).camera.IsNull());
}

TEST_F(ModelLoaderQBZML5Test, TheRootTesterStopsAtAForeignRootBeforeTheBody)
{
    // The bodies are not well formed: a parse that went on would record a parser error.
    struct RootCase
    {
        // The whole document with its root, since the root is what is tested.
        const char* document;
        u32 flags;
        const char* record;
    };
    // Name and version are both checked exactly. The name is case-sensitive, so "qbzml" is
    // foreign; 5.1 is refused as 4 is; and a root without any version counts as version 0. The
    // name comes first: the "Model" root says version 5 and is still reported for its tag.
    const RootCase cases[] = {
        {"<Model versionMajor=\"5\"><Bricks><</Model>", ModelLoader::contentError,
         "unknown error detail missingQBZMLTag"},
        {"<QBZML versionMajor=\"4\" versionMinor=\"0\"><Bricks><</QBZML>", ModelLoader::versionError,
         "versionError expected Version 5 actual Version 4"},
        {"<QBZML versionMajor=\"5\" versionMinor=\"1\"><Bricks><</QBZML>", ModelLoader::versionError,
         "versionError expected Version 5 actual Version 5.1"},
        {"<QBZML><Bricks><</QBZML>", ModelLoader::versionError, "versionError expected Version 5 actual Version 0"},
        {"<qbzml versionMajor=\"5\"><Bricks><</qbzml>", ModelLoader::contentError,
         "unknown error detail missingQBZMLTag"},
    };
    for (const RootCase& entry : cases)
    {
        SCOPED_TRACE(entry.document);
        EXPECT_FALSE(Read(AString(entry.document)));
        EXPECT_EQ(loader->GetErrorFlags(), entry.flags);
        // Exactly one record: a parser error beside it would mean that the parse had gone on into
        // the broken body.
        EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{entry.record});
        EXPECT_TRUE(tree->IsEmpty());
    }
}

// Shows the other side of the version check: a missing minor version counts as 0 and passes. The
// empty Bricks element is needed, since a model without one is an error.
TEST_F(ModelLoaderQBZML5Test, AVersionFiveRootWithoutMinorVersionIsRead)
{
    EXPECT_TRUE(Read(AString("<QBZML versionMajor=\"5\"><Bricks/></QBZML>")));
    EXPECT_EQ(loader->GetErrorFlags(), 0u);
}

TEST_F(ModelLoaderQBZML5Test, TextThatIsNotXMLGivesOneParserErrorAndAnEmptyTree)
{
    // The last text is good XML as far as it goes, but its root is never closed, so the fault
    // shows only at the end.
    for (const char* text : {"not xml at all", "\x01\x02\x03", "<QBZML versionMajor=\"5\"><Bricks/>"})
    {
        SCOPED_TRACE(text);
        // Gives the tree some content before each read, so the check for an empty tree proves that
        // a failed read clears it and not merely that nothing was added.
        tree->name = String("before");
        EXPECT_FALSE(Read(AString(text)));
        EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"parserError"});
        EXPECT_TRUE(tree->IsEmpty());
    }
}

TEST_F(ModelLoaderQBZML5Test, SkippingJointsLeavesEveryRigidSystemWithoutJointsOrJointErrors)
{
    RefPointer<Tree> skipped = Make<Tree>();
    // With options 0 this fixture gives three joint errors and keeps one joint. With joints
    // skipped, the same file succeeds without a record.
    EXPECT_TRUE(loader->Load(FixturePath("Failures/joint-errors.qbzml"), *skipped, ModelLoader::LoadSkipJoints));
    EXPECT_EQ(loader->GetErrorFlags(), 0u);
    ASSERT_EQ(skipped->rigidSystems.GetSize(), 1u);
    // Only the joints are left out; the rigids of the system are still read.
    EXPECT_EQ(skipped->rigidSystems[0].rigids.GetSize(), 2u);
    EXPECT_TRUE(skipped->rigidSystems[0].joints.IsEmpty());
}

TEST_F(ModelLoaderQBZML5Test, AJointWithoutASecondRigidKeepsANullSide)
{
    // Holds both ways to lack a second rigid: a RigidRef without a rigidRef, and no second
    // RigidRef at all. Neither is an error. The rigid's ID is 0, which is an ordinary ID and does
    // not mean "none".
    ASSERT_TRUE(ReadBody(R"(<Bricks/><RigidSystems><RigidSystem><Rigid refID="0"/>
        <Joint type="ball"><RigidRef rigidRef="0"/><RigidRef t="1,2,3"/></Joint>
        <Joint type="hinge"><RigidRef rigidRef="0"/></Joint>
      </RigidSystem></RigidSystems>)"));
    const Tree::RigidSystem& system = tree->rigidSystems[0];
    ASSERT_EQ(system.joints.GetSize(), 2u);
    EXPECT_TRUE(system.joints[0].rigid2.IsNull());
    // A side without a rigid still keeps the vectors written for it.
    EXPECT_TRUE(system.joints[0].t2.IsEqual(Vector3(1, 2, 3), 0.0f));
    EXPECT_EQ(system.joints[1].rigid1.Get(), system.rigids[0].Get());
    EXPECT_TRUE(system.joints[1].rigid2.IsNull());
}

TEST_F(ModelLoaderQBZML5Test, ARigidMayNameARigidOfAnEarlierSystem)
{
    // The joint in the second system names rigid 1 of its own system and rigid 0 of the first.
    // Rigid IDs are therefore looked up across the whole model, not within one system.
    ASSERT_TRUE(ReadBody(R"(<Bricks/><RigidSystems>
        <RigidSystem><Rigid refID="0"/></RigidSystem>
        <RigidSystem><Rigid refID="1"/><Joint type="ball"><RigidRef rigidRef="1"/><RigidRef rigidRef="0"/></Joint></RigidSystem>
      </RigidSystems>)"));
    EXPECT_EQ(tree->rigidSystems[1].joints[0].rigid2.Get(), tree->rigidSystems[0].rigids[0].Get());
}

TEST_F(ModelLoaderQBZML5Test, OnlyTheFirstOfARepeatedSectionIsRead)
{
    // The second sections hold IDs and a design of their own, so reading them as well would show
    // in the sizes below. The repetition is not an error.
    ASSERT_TRUE(ReadBody(R"(<Cameras><Camera refID="0" name="a"/></Cameras><Cameras><Camera refID="1"/></Cameras>
        <Bricks><Brick refID="0" designID="3001"/></Bricks><Bricks><Brick refID="1" designID="3002"/></Bricks>)"));
    ASSERT_EQ(tree->cameras.GetSize(), 1u);
    EXPECT_EQ(tree->cameras[0]->name, String("a"));
    ASSERT_EQ(tree->bricks.GetSize(), 1u);
    EXPECT_EQ(tree->bricks[0]->designID, 3001u);
}

TEST_F(ModelLoaderQBZML5Test, APartEventOutsideEveryStepIsNotRead)
{
    // Part 9 does not exist. The read still succeeds, which shows that references outside a step
    // are passed over before they are looked up; inside a step this one would be recorded as
    // nonExistingPart.
    ASSERT_TRUE(ReadBody(R"(<Bricks><Brick refID="0" designID="3001"><Part refID="0" designID="3001" materials="1"/></Brick></Bricks>
        <BuildingInstructions><BuildingInstruction><PartRef partRef="0"/><PartRef partRef="9"/></BuildingInstruction></BuildingInstructions>)"));
    ASSERT_EQ(tree->buildingInstructions.GetSize(), 1u);
    EXPECT_TRUE(tree->buildingInstructions[0].events.IsEmpty());
}

TEST_F(ModelLoaderQBZML5Test, EveryReadStartsAfresh)
{
    // Camera, brick, part, bone and rigid all have the ID 1. That is allowed because IDs need to
    // be unique only among elements of the same kind.
    const AString withEverything = Model(R"(<Meta><BrickSet version="68.2"/></Meta>
        <Behaviors><Behavior BehaviorName="Scene"/></Behaviors>
        <Cameras><Camera refID="1"/></Cameras>
        <Bricks cameraRef="1"><Brick refID="1" designID="3001"><Part refID="1" designID="3001" materials="1"><Bone refID="1"/></Part></Brick></Bricks>
        <RigidSystems><RigidSystem><Rigid refID="1" boneRefs="1"/></RigidSystem></RigidSystems>)");
    ASSERT_TRUE(Read(withEverything));
    // "68.2" fills the first two parts of the version; the others are 0.
    EXPECT_EQ(loader->GetBrickSetVersion(), (Version{68, 2, 0, 0}));
    // The same IDs again are not reused, and the model-level behaviours do not pile up.
    ASSERT_TRUE(Read(withEverything));
    // If the IDs of the first read were still known, each element of the second would be reported
    // as reusing one.
    EXPECT_EQ(loader->GetErrorFlags(), 0u);
    EXPECT_EQ(tree->behaviors.GetSize(), 1u);
    EXPECT_EQ(tree->bricks.GetSize(), 1u);

    // The smallest model that reads. Whatever is still in the tree or the loader after it would
    // have to come from the read before.
    ASSERT_TRUE(ReadBody("<Bricks/>"));
    EXPECT_EQ(loader->GetBrickSetVersion(), (Version{0, 0, 0, 0}));
    EXPECT_TRUE(tree->behaviors.IsEmpty());
    EXPECT_TRUE(tree->bricks.IsEmpty() && tree->cameras.IsEmpty() && tree->metas.IsEmpty());
    EXPECT_TRUE(tree->camera.IsNull());

    // A failing read empties the records of the last one before it records its own.
    ASSERT_FALSE(ReadBody(R"(<Cameras><Camera/></Cameras><Bricks/>)"));
    ASSERT_FALSE(Read(AString("<QBZML")));
    // The read before this one recorded a camera without an ID; that record must be gone.
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"parserError"});
}

// The first read defines a camera, a part and a bone with ID 1. The second defines none of them
// but refers to all three, so an entry left in the loader's lookups would resolve.
TEST_F(ModelLoaderQBZML5Test, ReferencesNeverReachIntoTheTreeOfAnEarlierRead)
{
    ASSERT_TRUE(ReadBody(R"(<Cameras><Camera refID="1"/></Cameras>
        <Bricks><Brick refID="1" designID="3001"><Part refID="1" designID="3001" materials="1"><Bone refID="1"/></Part></Brick></Bricks>)"));
    // Replaces the tree while the loader stays the same, so a leftover entry would lead into a
    // tree that this test no longer holds.
    tree = new Tree();
    EXPECT_FALSE(ReadBody(R"(<Bricks cameraRef="1"/>
        <GroupSystems><GroupSystem><Group partRefs="1"/></GroupSystem></GroupSystems>
        <RigidSystems><RigidSystem><Rigid refID="0" boneRefs="1"/></RigidSystem></RigidSystems>
        <BuildingInstructions><BuildingInstruction><Step><PartRef partRef="1"/></Step></BuildingInstruction></BuildingInstructions>)"));
    // Two records for four unresolved references: those from the bricks to a camera and from a
    // step to a part are reported, while those in the group and the rigid just stay null.
    EXPECT_EQ(RecordTexts(*loader), (std::vector<std::string>{"cameraError error detail nonExistingCamera",
                                                               "biError error detail nonExistingPart"}));
    EXPECT_TRUE(tree->camera.IsNull());
    EXPECT_TRUE(tree->groupSystems[0].groups[0]->parts[0].IsNull());
    EXPECT_TRUE(tree->rigidSystems[0].rigids[0]->bones[0].IsNull());
}

// The attributes are raw text that is pasted into a Rigid tag, so they must bring their own
// quotes.
struct TransformationCase
{
    const char* attributes;
    Matrix3D expected;
};

TEST_F(ModelLoaderQBZML5Test, TransformationsReadInBothFormsWithUnitAxes)
{
    Matrix3D quarterTurn;
    // The arc cosine of 0 is half of pi, a quarter turn in radians. The attribute "angle" gives
    // the same turn as 90, in degrees.
    quarterTurn.SetRotation(Vector3(0, 0, 1), static_cast<float>(std::acos(0.0)));
    quarterTurn.SetTranslation(Vector3(1, 2, 3));
    // Twelve numbers are three axes and a translation; the matrix puts 0 after each axis and 1 at
    // the end. Axes are brought to length 1, so 2,0,0 becomes 1,0,0, and an axis of zero length
    // becomes its unit axis. Numbers missing at the end count as 0: ten numbers ending in 4 move
    // by 4,0,0. A turn about a zero axis turns nothing but keeps its t. If both forms are present,
    // the twelve numbers win.
    const TransformationCase cases[] = {
        {R"(transformation="1,0,0,0,1,0,0,0,1,10,20,30")", Matrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1)},
        {R"(transformation="2,0,0,0,2,0,0,0,2,0,0,0")", Matrix3D()},
        {R"(transformation="0,0,0,0,1,0,0,0,1,5,5,5")", Matrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1)},
        {R"(transformation="1,0,0,0,1,0,0,0,1,1e-5,2.5E1,-3")",
         Matrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e-5f, 25, -3, 1)},
        {R"(transformation="1,0,0,0,1,0,0,0,1,4")", Matrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1)},
        {R"(angle="30" a="0,0,0" t="1,2,3")", Matrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1)},
        {R"(angle="90" ax="0" ay="0" az="1" tx="1" ty="2" tz="3")", quarterTurn},
        {R"(angle="90" a="0,0,1" t="1,2,3" transformation="1,0,0,0,1,0,0,0,1,0,0,0")", Matrix3D()},
        {R"(t="7,8,9")", Matrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1)},
    };
    for (const TransformationCase& entry : cases)
    {
        SCOPED_TRACE(entry.attributes);
        ASSERT_TRUE(ReadBody(std::string("<Bricks/><RigidSystems><RigidSystem><Rigid refID=\"0\" ") + entry.attributes +
                             "/></RigidSystem></RigidSystems>"));
        const Matrix3D& read = tree->rigidSystems[0].rigids[0]->transformation;
        // The tolerance is smaller than the 1e-5 in one of the rows, so reading that number as 0
        // would fail.
        EXPECT_TRUE(read.IsEqual(entry.expected, 1e-6f));
    }
}

// Tries the limit itself, one level more, and a depth far beyond it. The accepted case comes
// first, so a limit that is one too low fails as well.
TEST_F(ModelLoaderQBZML5Test, GroupsAndStepsNestedPastTheLimitAreRefused)
{
    const u32 limit = ModelLoaderQBZML5::MaximumNestingDepth;
    // Puts all opening tags first and all closing tags after them: depth 2 gives two groups, one
    // inside the other.
    auto nested = [](const char* open, const char* close, u32 depth) {
        std::string text;
        for (u32 i = 0; i < depth; ++i)
            text += open;
        for (u32 i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    // Follows the first sub-group down and counts. That measures the whole depth because the texts
    // here have one child at each level.
    auto groupDepth = [](const Tree& read) {
        u32 depth = 0;
        for (const Tree::Group* group = read.groupSystems[0].groups[0].Get(); group != nullptr;
             group = group->groups.IsEmpty() ? nullptr : group->groups[0].Get())
            ++depth;
        return depth;
    };
    // The same walk for steps. The cast needs no check of the kind because these texts hold
    // nothing but steps.
    auto stepDepth = [](const Tree& read) {
        u32 depth = 0;
        for (const Tree::BIEvent* event = read.buildingInstructions[0].events[0].Get(); event != nullptr;)
        {
            ++depth;
            const auto& step = static_cast<const Tree::BIStep&>(*event);
            event = step.events.IsEmpty() ? nullptr : step.events[0].Get();
        }
        return depth;
    };

    const std::string groupsAtLimit = "<GroupSystems><GroupSystem>" + nested("<Group>", "</Group>", limit) +
                                      "</GroupSystem></GroupSystems>";
    const std::string stepsAtLimit = "<BuildingInstructions><BuildingInstruction>" + nested("<Step>", "</Step>", limit) +
                                     "</BuildingInstruction></BuildingInstructions>";
    // Groups and steps at the limit are read in one model, which shows that each kind has the full
    // depth for itself.
    ASSERT_TRUE(ReadBody("<Bricks/>" + groupsAtLimit + stepsAtLimit));
    EXPECT_EQ(groupDepth(*tree), limit);
    EXPECT_EQ(stepDepth(*tree), limit);

    // One level more: the deepest group is left out (a sub-group's result does not count)
    // and the deepest step fails the read as a fault of the instruction, which costs only
    // the instruction; both say why.
    const std::string groupsPastLimit = "<GroupSystems><GroupSystem>" + nested("<Group>", "</Group>", limit + 1) +
                                        "</GroupSystem></GroupSystems>";
    const std::string stepsPastLimit = "<BuildingInstructions><BuildingInstruction>" +
                                       nested("<Step>", "</Step>", limit + 1) + "</BuildingInstruction></BuildingInstructions>";
    // Groups and steps past the limit are read separately, so each result and record belongs to
    // one of them.
    EXPECT_TRUE(ReadBody("<Bricks/>" + groupsPastLimit));
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"unknown error detail nestingTooDeep"});
    EXPECT_EQ(groupDepth(*tree), limit);
    EXPECT_FALSE(ReadBody("<Bricks/>" + stepsPastLimit));
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"biError error detail nestingTooDeep"});
    EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::biError);
    // The refused step is not in the tree, but the levels above it are kept although the read
    // failed.
    EXPECT_EQ(stepDepth(*tree), limit);

    // As deep as the XML parser goes: refused once, without running out of stack.
    EXPECT_FALSE(ReadBody("<Bricks/><BuildingInstructions><BuildingInstruction>" +
                          nested("<Step>", "</Step>", 1000) + "</BuildingInstruction></BuildingInstructions>"));
    // One record for the whole chain, not one for each level below the limit.
    EXPECT_EQ(loader->GetErrors().GetSize(), 1u);
}

// An instruction names each part once, so a few steps per part are all it can need; one
// with more (a hostile file may hold millions) is read no further, as a fault of the
// instruction alone: the bricks are read.
TEST_F(ModelLoaderQBZML5Test, AnInstructionOfMoreStepsThanItsModelCanNeedIsNotReadOn)
{
    // The allowance is a fixed number plus a share for each part. The model below has a single
    // part, so the share is added once; another part in it would make this number too small.
    const u32 allowed = ModelLoaderQBZML5::StepAllowance + ModelLoaderQBZML5::MaximumStepsPerPart;
    const std::string oneBrick = "<Bricks><Brick refID=\"1\" designID=\"3001\"><Part refID=\"2\" designID=\"3001\" "
                                 "materials=\"21\"><Bone refID=\"3\"/></Part></Brick></Bricks>";
    auto instruction = [](u32 count, const std::string& step) {
        std::string text = "<BuildingInstruction name=\"many\">";
        for (u32 i = 0; i < count; ++i)
            text += step;
        return text + "</BuildingInstruction>";
    };
    auto model = [&](const std::string& instructions) {
        return oneBrick + "<BuildingInstructions>" + instructions + "</BuildingInstructions>";
    };
    // Steps count at every depth.
    const struct
    {
        // The text that is repeated, and below it the number of steps in one copy, counting nested
        // ones.
        const char* step;
        u32 steps;
    } cases[] = {{"<Step/>", 1}, {"<Step><Step><PartRef partRef=\"2\"/></Step></Step>", 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        // The division rounds down, so this many copies never exceed the allowance, and one copy
        // more always does. With an allowance of 11 and two steps per copy, 5 copies make 10 steps
        // and 6 make 12.
        ASSERT_TRUE(ReadBody(model(instruction(allowed / c.steps, c.step))));
        EXPECT_TRUE(loader->GetErrors().IsEmpty());

        EXPECT_FALSE(ReadBody(model(instruction(allowed / c.steps + 1, c.step))));
        EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"biError error detail tooManySteps"});
        EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::biError);
        EXPECT_EQ(tree->bricks.GetSize(), 1u);
        // The instruction is kept, cut off where the allowance ran out, even though the read
        // fails.
        ASSERT_EQ(tree->buildingInstructions.GetSize(), 1u);
        // Only an upper bound, because this list holds the outer steps alone: with nested steps it
        // reaches about half of the allowance.
        EXPECT_LE(tree->buildingInstructions[0].events.GetSize(), allowed);
    }

    // The allowance is each instruction's own.
    const std::string full = instruction(allowed, "<Step/>");
    // Together the two instructions hold twice the allowance. A count that ran on from one to the
    // next would refuse the second.
    ASSERT_TRUE(ReadBody(model(full + full)));
    EXPECT_EQ(tree->buildingInstructions.GetSize(), 2u);
}

// What follows the first step past the allowance is never read, wherever the instruction
// stands and whatever it holds after that step; only text that is not XML fails the read
// otherwise.
TEST_F(ModelLoaderQBZML5Test, WhatFollowsTheRefusedStepDoesNotChangeTheRead)
{
    const u32 allowed = ModelLoaderQBZML5::StepAllowance + ModelLoaderQBZML5::MaximumStepsPerPart;
    const std::string oneBrick = "<Bricks><Brick refID=\"1\" designID=\"3001\"><Part refID=\"2\" designID=\"3001\" "
                                 "materials=\"21\"><Bone refID=\"3\"/></Part></Brick></Bricks>";
    // A step inside a part reference is no step of the instruction.
    std::string steps;
    // Each copy has a second Step inside its part reference. If those counted, the allowance would
    // be used up halfway and the sizes below would not match.
    for (u32 i = 0; i < allowed; ++i)
        steps += "<Step><PartRef partRef=\"2\"><Step/></PartRef></Step>";
    // Read, each of these would add a record of its own.
    const std::string tails[] = {
        "<Step/>",
        "<Step><PartRef partRef=\"99\"/></Step><Step><Camera cameraRef=\"7\"/></Step>",
        "<Step/><Camera cameraRef=\"7\"/><Step><PartRef partRef=\"99\"/></Step>",
        "<Step name=\"past\">" + std::string(200, ' ') + "<Step><Step><PartRef partRef=\"99\"/></Step></Step></Step>",
    };
    for (const std::string& tail : tails)
    {
        const std::string instructions = "<BuildingInstructions><BuildingInstruction>" + steps + tail +
                                         "</BuildingInstruction></BuildingInstructions>";
        // Tries the instructions after the bricks and before them. The allowance depends on the
        // number of parts, which in the second order stand later in the text.
        for (const std::string& body : {oneBrick + instructions, instructions + oneBrick})
        {
            // Traces only the end of the body, where the tail or the order differs; the repeated
            // steps would flood the message. The body must be at least 300 characters long for
            // this subtraction.
            SCOPED_TRACE(body.substr(body.size() - 300));
            EXPECT_FALSE(ReadBody(body));
            EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"biError error detail tooManySteps"});
            EXPECT_EQ(tree->bricks.GetSize(), 1u);
            ASSERT_EQ(tree->buildingInstructions.GetSize(), 1u);
            // Exactly the allowance: the refused step is not added, and nothing of the tail is.
            EXPECT_EQ(tree->buildingInstructions[0].events.GetSize(), allowed);
        }
    }

    // A step that misses its end tag past the allowance is still text that is not XML.
    EXPECT_FALSE(ReadBody(oneBrick + "<BuildingInstructions><BuildingInstruction>" + steps +
                          "<Step/><Step><Step></Step></BuildingInstruction></BuildingInstructions>"));
    // Two steps are opened at the end and only one is closed. The parser error stands alone,
    // without a record of too many steps, and no instruction is left in the tree.
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"parserError"});
    EXPECT_TRUE(tree->buildingInstructions.IsEmpty());
}

// A brick that a bone places at no place a scene can hold is left out with a record and
// counted for the load's report; the others stay.
TEST_F(ModelLoaderQBZML5Test, BricksPlacedBeyondAnyModelAreLeftOutAndCounted)
{
    // The position in this list is also the ID of the brick. Bricks 0 and 5 stay; 1 to 4 go. The
    // last two rows set the bounds: 50000 is still a place, 200000 is not. The fourth row has huge
    // axes as well, and the square of 1e20 is beyond what a float can hold.
    const char* const placements[] = {
        "1,0,0,0,1,0,0,0,1,0,0,0",
        "1,0,0,0,1,0,0,0,1,1e20,0,0",
        "1,0,0,0,1,0,0,0,1,0,0,-1e20",
        "1e20,0,0,0,1e20,0,0,0,1e20,1e20,1e20,1e20",
        "1,0,0,0,1,0,0,0,1,0,200000,0",
        "1,0,0,0,1,0,0,0,1,0,50000,0",
    };
    std::string bricks;
    u32 id = 0;
    for (const char* placement : placements)
    {
        // One number serves as the ID of the brick, its part and its bone, so the references below
        // can be read as positions in the list.
        const std::string number = std::to_string(id++);
        bricks += "<Brick refID=\"" + number + "\" designID=\"3001\"><Part refID=\"" + number +
                  "\" designID=\"3001\" materials=\"21\"><Bone refID=\"" + number + "\" transformation=\"" +
                  placement + "\"/></Part></Brick>";
    }
    // The read succeeds although four bricks are left out. The references name kept and dropped
    // bricks in mixed order, some of them inside a nested group and a nested step.
    ASSERT_TRUE(ReadBody("<Bricks>" + bricks +
                         "</Bricks><RigidSystems><RigidSystem>"
                         "<Rigid refID=\"0\" boneRefs=\"0,1,2,3,4,5\"/></RigidSystem></RigidSystems>"
                         "<GroupSystems><GroupSystem><Group partRefs=\"1,0\"><Group partRefs=\"3,5,4\"/>"
                         "</Group></GroupSystem></GroupSystems><BuildingInstructions><BuildingInstruction>"
                         "<Step><PartRef partRef=\"2\"/><PartRef partRef=\"5\"/></Step>"
                         "<Step><Step><PartRef partRef=\"1\"/></Step></Step>"
                         "</BuildingInstruction></BuildingInstructions>"));
    ASSERT_EQ(tree->bricks.GetSize(), 2u);
    // The second brick left is the one with ID 5, so positions in the tree no longer match the IDs
    // in the text.
    EXPECT_EQ(tree->bricks[1]->parts[0]->bones[0]->transformation.GetTranslation().y, 50000.0f);
    EXPECT_EQ(tree->loadCounts.leftOut, 4u);
    // One record for each brick left out, the same number as in the count above.
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>(4, "brickError error detail badPlacement"));
    // The rigid keeps the bones of the bricks that stay; the others went with their bricks.
    const BasicArray<RefPointer<Tree::Bone>>& bones = tree->rigidSystems[0].rigids[0]->bones;
    // Of six references two remain. Those to dropped bones are taken out of the list, whereas a
    // reference to an ID that never existed stays as null.
    ASSERT_EQ(bones.GetSize(), 2u);
    EXPECT_EQ(bones[0].Get(), tree->bricks[0]->parts[0]->bones[0].Get());
    EXPECT_EQ(bones[1].Get(), tree->bricks[1]->parts[0]->bones[0].Get());
    // Groups and instructions keep only the parts that stayed, at any depth.
    const Tree::Part* kept[] = {tree->bricks[0]->parts[0].Get(), tree->bricks[1]->parts[0].Get()};
    const Tree::Group& outer = *tree->groupSystems[0].groups[0];
    ASSERT_EQ(outer.parts.GetSize(), 1u);
    // The group lists "1,0"; with 1 gone, part 0 moves up to the front.
    EXPECT_EQ(outer.parts[0].Get(), kept[0]);
    ASSERT_EQ(outer.groups[0]->parts.GetSize(), 1u);
    // From "3,5,4" only 5 is left.
    EXPECT_EQ(outer.groups[0]->parts[0].Get(), kept[1]);
    const auto& steps = tree->buildingInstructions[0].events;
    // Both steps stay. Only part references are removed, not the steps that held them.
    ASSERT_EQ(steps.GetSize(), 2u);
    const auto& firstStep = static_cast<const Tree::BIStep&>(*steps[0]).events;
    ASSERT_EQ(firstStep.GetSize(), 1u);
    EXPECT_EQ(static_cast<const Tree::BIPart&>(*firstStep[0]).part.Get(), kept[1]);
    const auto& innerStep =
        static_cast<const Tree::BIStep&>(*static_cast<const Tree::BIStep&>(*steps[1]).events[0]);
    // The inner step held nothing but part 1, so it is now empty but still there.
    EXPECT_TRUE(innerStep.events.IsEmpty());
}

} // namespace
} // namespace VARO
