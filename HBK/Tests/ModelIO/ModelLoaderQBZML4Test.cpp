/*
 * Feeds small handwritten QBZML 4 documents to the loader and checks the tree and the error
 * records that come back. Text goes one of two ways: OldRead stops at the tree the format reader
 * fills, which shows single values, references and hot fixes, while NewRead runs the whole read
 * and shows the converted bricks, rigid systems and instruction events. Both read in their
 * constructor, so a test builds one and then looks at its result, tree and loader. Each read makes
 * its own loader and tree, so no state passes from one case to the next.
 */
#include "ModelIO/ModelLoaderQBZML4.h"

#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Old = StorageScene;
using New = StorageScene2;

// The second argument replaces all the version attributes at once, so a test that wants one left
// out passes the remaining ones in full. The body goes in as it is, without escaping, so it must
// be well-formed XML already.
AString Model4(const std::string& body, const std::string& root = "versionMajor=\"4\" versionMinor=\"0\"")
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QBZML " + root + ">" + body + "</QBZML>";
    return AString(text.c_str());
}

// A scene of one model with one group around `parts`.
std::string Group(const std::string& parts, const std::string& meta = "")
{
    // The metas go in front of the scene because a part is corrected by the brick set read before
    // it; placed behind the scene they would leave the part alone.
    return meta + "<Scene><Model><Group refID=\"0\">" + parts + "</Group></Model></Scene>";
}

// The version stays text, so that a test can pass forms of different length, such as 38, 38.0 and
// 37.9.9.9.
std::string BrickSet(const std::string& version)
{
    return "<Meta><BrickSet version=\"" + version + "\"/></Meta>";
}

// Reads into the old tree, as the format reader leaves it before the conversion.
struct OldRead
{
    // The member initialisers below have built the loader and the tree by the time this body runs,
    // so the read can use both. The result is stored and not asserted, since many tests expect it
    // to be false.
    OldRead(const AString& text, u32 options = 0) { result = loader->ReadStorageScene(text, *scene, options); }

    RefPointer<ModelLoaderQBZML4> loader = Make<ModelLoaderQBZML4>();
    RefPointer<Old> scene = Make<Old>();
    bool result = false;
};

// Goes on through the conversion, so the records of its loader also cover problems that show up
// there, such as a control point named twice.
struct NewRead
{
    NewRead(const AString& text, u32 options = 0) { result = loader->Read(text, *tree, options); }

    RefPointer<ModelLoaderQBZML4> loader = Make<ModelLoaderQBZML4>();
    RefPointer<New> tree = Make<New>();
    bool result = false;
};
// Some orders in here carry the checks. The control points of the flexible element come as 1, 0,
// 2, so the order of the file differs from the order of the bones, and the second step names part
// 5 after the first step named part 3 of the same element. Changing a refID, a material or the
// order of the parts changes what the test below must expect.
const char* const CompleteModel = R"(
  <Meta>
    <Application name="Kivmaker" versionMajor="1" versionMinor="2"/>
    <Brand name="Kivmaker">Line one
line two</Brand>
    <BrickSet version="39.0"/>
  </Meta>
  <Cameras>
    <Camera refID="0" name="front" fieldOfView="60" distance="25" orthographic="true" ax="0" ay="1" az="0" angle="90" tx="1" ty="2" tz="3"/>
    <Camera refID="1" name="side"/>
  </Cameras>
  <Scene cameraRefID="1">
    <Model name="house">
      <Group refID="0" name="base" tx="10">
        <Part refID="0" designID="3001" materialID="21" itemNos="300121" name="brick" ty="1">
          <SubMaterial surfaceID="2" materialID="5"/>
          <Decoration surfaceID="3" decorationID="77"/>
        </Part>
        <Part refID="1" designID="101" materialID="1" assemblyRefID="0" assemblyID="6000" itemNos="600001"/>
        <Part refID="2" designID="102" materialID="2" assemblyRefID="0" assemblyID="6000"/>
      </Group>
      <Group refID="1" name="arm">
        <Part refID="3" designID="5000" materialID="11" flexRefID="4" controlPoint="1" ty="1"/>
        <Part refID="4" designID="5000" materialID="10" flexRefID="4" controlPoint="0" ty="0"/>
        <Part refID="5" designID="5000" materialID="12" flexRefID="4" controlPoint="2" ty="2"/>
      </Group>
      <Joint name="pivot" type="hinge">
        <GroupRef groupRef="0" ax="1" ay="0" az="0" tx="0.5"/>
        <GroupRef groupRef="1" zx="0" zy="1" zz="0"/>
      </Joint>
    </Model>
  </Scene>
  <BuildingInstructions>
    <BuildingInstruction name="guide" cameraRefID="0">
      <Step name="first" cameraRefID="0" exploded="true" ax="0" ay="1" az="0">
        <Step name="inner"><PartRef partRefID="1"/></Step>
        <PartRef partRefID="0" exploded="true" ty="4"/>
        <PartRef partRefID="3"/>
      </Step>
      <Step name="second">
        <PartRef partRefID="5"/>
        <PartRef partRefID="2"/>
      </Step>
    </BuildingInstruction>
  </BuildingInstructions>
)";

TEST(ModelLoaderQBZML4Test, ACompleteModelConvertsIntoTheExpectedStoredModelTree)
{
    NewRead read(Model4(CompleteModel));
    ASSERT_TRUE(read.result);
    EXPECT_TRUE(read.loader->GetErrors().IsEmpty());
    const New& tree = *read.tree;

    // Each child of the Meta element gives one entry, in the order of the file; the enclosing
    // element itself gives none.
    ASSERT_EQ(tree.metas.GetSize(), 3u);
    EXPECT_EQ(tree.metas[0].name, String("Application"));
    ASSERT_EQ(tree.metas[0].attributes.GetSize(), 3u);
    // Attributes keep the order of the file too: name, versionMajor, versionMinor, so index 2 is
    // the last one.
    EXPECT_EQ(tree.metas[0].attributes[2].key, String("versionMinor"));
    EXPECT_EQ(tree.metas[0].attributes[2].value, String("2"));
    EXPECT_EQ(tree.metas[1].value, String("Line one\nline two"));

    ASSERT_EQ(tree.cameras.GetSize(), 2u);
    const New::Camera& front = *tree.cameras[0];
    EXPECT_EQ(front.name, String("front"));
    EXPECT_FLOAT_EQ(front.fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(front.distance, 25.0f);
    EXPECT_TRUE(front.orthographic);
    EXPECT_TRUE(front.transformation.GetTranslation().IsEqual(Vector3(1.0f, 2.0f, 3.0f), 0.0f));
    // The quarter turn about y takes (1, 0, 0) to (0, 0, -1), and the move by (1, 2, 3) then gives
    // (1, 2, 2). The order matters: moving first and turning afterwards would land elsewhere.
    EXPECT_TRUE((Vector3(1.0f, 0.0f, 0.0f) * front.transformation).IsEqual(Vector3(1.0f, 2.0f, 2.0f), 1e-5f));
    // The scene names camera 1, and the tree points to the very object in its camera list, so the
    // pointers are compared and not the contents.
    EXPECT_EQ(tree.camera.Get(), tree.cameras[1].Get());

    // Bricks in the order of their first part: the plain part, the assembly, the flex.
    ASSERT_EQ(tree.bricks.GetSize(), 3u);
    const New::Brick& plain = *tree.bricks[0];
    EXPECT_EQ(plain.designID, 3001u);
    EXPECT_EQ(plain.itemNos, String("300121"));
    ASSERT_EQ(plain.parts.GetSize(), 1u);
    // The index is the surface: the part's own material 21 takes index 0, the SubMaterial puts 5
    // at index 2, and the unnamed surface 1 between them is filled with 0.
    EXPECT_EQ(plain.parts[0]->materials, (BasicArray<u32>{21, 0, 5}));
    // Decorations are spread out by surface in the same way, so ID 77 on surface 3 needs three
    // zeros before it.
    EXPECT_EQ(plain.parts[0]->decorations, (BasicArray<u32>{0, 0, 0, 77}));
    // The converted bone holds the placement in the model: the group's move of 10 along x and the
    // part's move of 1 along y add up to (10, 1, 0).
    EXPECT_TRUE(plain.parts[0]->bones[0]->transformation.GetTranslation().IsEqual(Vector3(10.0f, 1.0f, 0.0f), 0.0f));

    const New::Brick& assembly = *tree.bricks[1];
    EXPECT_EQ(assembly.designID, 6000u);
    // Of the two parts of the assembly just the first has an item number, and it becomes that of
    // the whole brick.
    EXPECT_EQ(assembly.itemNos, String("600001"));
    ASSERT_EQ(assembly.parts.GetSize(), 2u);
    EXPECT_EQ(assembly.parts[0]->designID, 101u);
    EXPECT_EQ(assembly.parts[1]->designID, 102u);

    const New::Brick& flexible = *tree.bricks[2];
    EXPECT_EQ(flexible.designID, 5000u);
    ASSERT_EQ(flexible.parts.GetSize(), 1u);
    const New::Part& flexPart = *flexible.parts[0];
    // Three parts with materials 11, 10 and 12 became one. Its material is that of the part that
    // comes first in the file, not that of control point 0, which would be 10.
    EXPECT_EQ(flexPart.materials, (BasicArray<u32>{11}));
    ASSERT_EQ(flexPart.bones.GetSize(), 3u);
    // Each stored part has a ty equal to its control point, so this shows that the bones are
    // ordered by control point although the file lists 1, 0, 2.
    for (u32 controlPoint = 0; controlPoint < 3; ++controlPoint)
        EXPECT_FLOAT_EQ(flexPart.bones[controlPoint]->transformation.GetTranslation().y, float(controlPoint));

    ASSERT_EQ(tree.rigidSystems.GetSize(), 1u);
    const New::RigidSystem& system = tree.rigidSystems[0];
    ASSERT_EQ(system.rigids.GetSize(), 2u);
    // One rigid comes from each group, and its bones from the group's parts: the plain part and
    // the two of the assembly here, the three control points of the flexible element in the other.
    EXPECT_EQ(system.rigids[0]->bones.GetSize(), 3u);
    EXPECT_EQ(system.rigids[1]->bones.GetSize(), 3u);
    ASSERT_EQ(system.joints.GetSize(), 1u);
    const New::Joint& joint = system.joints[0];
    EXPECT_EQ(joint.name, String("pivot"));
    EXPECT_EQ(joint.type, New::Joint::Hinge);
    // The first GroupRef gives the first side of the joint and the second the other, so the a1 and
    // t1 checked below come from the reference to group 0 and z2 from that to group 1.
    EXPECT_EQ(joint.rigid1.Get(), system.rigids[0].Get());
    EXPECT_EQ(joint.rigid2.Get(), system.rigids[1].Get());
    EXPECT_TRUE(joint.a1.IsEqual(Vector3(1.0f, 0.0f, 0.0f), 0.0f));
    EXPECT_TRUE(joint.t1.IsEqual(Vector3(0.5f, 0.0f, 0.0f), 0.0f));
    EXPECT_TRUE(joint.z2.IsEqual(Vector3(0.0f, 1.0f, 0.0f), 0.0f));

    // The step camera comes as an event before its step; the instruction's own is dropped.
    ASSERT_EQ(tree.buildingInstructions.GetSize(), 1u);
    const New::BI& instruction = tree.buildingInstructions[0];
    EXPECT_EQ(instruction.name, String("guide"));
    ASSERT_EQ(instruction.events.GetSize(), 3u);
    // The kind has to be asserted before the cast in the next line, because a static_cast checks
    // nothing and would read a step as a camera.
    ASSERT_EQ(instruction.events[0]->kind, New::BIEvent::CameraKind);
    EXPECT_EQ(static_cast<const New::BICamera&>(*instruction.events[0]).camera.Get(), tree.cameras[0].Get());
    const New::BIStep& first = StepAt(instruction.events, 1);
    EXPECT_EQ(first.name, String("first"));
    EXPECT_TRUE(first.exploded);
    EXPECT_TRUE(first.explodeDirection.IsEqual(Vector3(0.0f, 1.0f, 0.0f), 0.0f));
    // Nested steps and part references share one list of events: the inner step first, then parts
    // 0 and 3.
    ASSERT_EQ(first.events.GetSize(), 3u);
    EXPECT_EQ(StepAt(first.events, 0).name, String("inner"));
    const auto& exploded = static_cast<const New::BIPart&>(*first.events[1]);
    EXPECT_EQ(exploded.part.Get(), plain.parts[0].Get());
    EXPECT_TRUE(exploded.exploded);
    EXPECT_TRUE(exploded.transformation.GetTranslation().IsEqual(Vector3(0.0f, 4.0f, 0.0f), 0.0f));
    // Part 3 was one control point in the file; its reference now leads to the whole converted
    // part, which is why a later reference to part 5 would show the same thing again.
    EXPECT_EQ(static_cast<const New::BIPart&>(*first.events[2]).part.Get(), &flexPart);
    // The flexible element was shown in the first step already.
    const New::BIStep& second = StepAt(instruction.events, 2);
    // Two references were stored in this step. The one to part 5 falls away, so the one to part 2,
    // the second part of the assembly, is the single event left.
    ASSERT_EQ(second.events.GetSize(), 1u);
    EXPECT_EQ(static_cast<const New::BIPart&>(*second.events[0]).part.Get(), assembly.parts[1].Get());
}

TEST(ModelLoaderQBZML4Test, ARootWithoutVersionMinorReadsAsFourZero)
{
    // The second argument stands in for the default root attributes, so versionMinor is absent
    // here and not merely empty.
    NewRead read(Model4(Group("<Part refID=\"0\" designID=\"3001\" materialID=\"21\"/>"), "versionMajor=\"4\""));
    EXPECT_TRUE(read.result);
    EXPECT_EQ(read.tree->bricks.GetSize(), 1u);
}

TEST(ModelLoaderQBZML4Test, AnEmptyTextIsAParserError)
{
    // The braces are needed: with parentheses the line would declare a function instead of
    // building an object.
    NewRead read{AString()};
    EXPECT_FALSE(read.result);
    EXPECT_EQ(RecordTexts(*read.loader), std::vector<std::string>{"parserError"});
}

TEST(ModelLoaderQBZML4Test, ALaterCameraWithTheSameIDIsTheOneLaterReferencesReach)
{
    // Both cameras stay in the list in spite of the shared ID; the duplicate changes just where
    // the ID leads, and it is no error.
    OldRead read(Model4("<Cameras><Camera refID=\"0\" name=\"a\"/><Camera refID=\"0\" name=\"b\"/></Cameras>"
                        "<Scene cameraRefID=\"0\"/>"));
    ASSERT_TRUE(read.result);
    ASSERT_EQ(read.scene->cameras.GetSize(), 2u);
    EXPECT_EQ(read.scene->camera.Get(), read.scene->cameras[1].Get());
}

TEST(ModelLoaderQBZML4Test, OnlyHingeGivesAHingeJoint)
{
    // The value is compared with its case, so "Hinge" is as unknown as any other word, and both an
    // unknown and a missing type fall back to a ball joint.
    const std::vector<std::pair<std::string, u32>> cases = {
        {" type=\"hinge\"", Old::Joint::Hinge},
        {" type=\"ball\"", Old::Joint::Ball},
        {" type=\"Hinge\"", Old::Joint::Ball},
        {"", Old::Joint::Ball},
    };
    for (const auto& [attribute, type] : cases)
    {
        SCOPED_TRACE(attribute);
        OldRead read(Model4("<Scene><Model><Group refID=\"0\"/><Group refID=\"1\"/><Joint" + attribute +
                            "><GroupRef groupRef=\"0\"/><Other><GroupRef groupRef=\"1\"/></Other></Joint>"
                            "</Model></Scene>"));
        EXPECT_TRUE(read.result);
        const Old::Joint& joint = read.scene->models[0].joints[0];
        EXPECT_EQ(joint.type, type);
        // A "GroupRef" counts at any depth inside its joint.
        EXPECT_EQ(joint.rigid2.Get(), read.scene->models[0].rigids[1].Get());
    }
}

TEST(ModelLoaderQBZML4Test, JointAxesMustHaveUnitLengthWithinATolerance)
{
    // The file gives an axis component by component, so its length is what counts: 0.6 and 0.8
    // give exactly 1 and pass. A length off by 0.000005 passes too, while one off by 0.00002
    // fails, whether too long or too short. The zz case shows that the second axis is held to the
    // same rule.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"ay=\"1.00002\"", false},
        {"ay=\"1.000005\"", true},
        {"ay=\"0.99998\"", false},
        {"zz=\"1.00002\"", false},
        {"ax=\"0.6\" ay=\"0.8\"", true},
    };
    for (const auto& [axes, accepted] : cases)
    {
        SCOPED_TRACE(axes);
        // The second reference gives no axes at all, so the accepted cases also show that the
        // default axes pass the check.
        OldRead read(Model4("<Scene><Model><Group refID=\"0\"/><Group refID=\"1\"/><Joint>"
                            "<GroupRef groupRef=\"0\" " +
                            axes + "/><GroupRef groupRef=\"1\"/></Joint></Model></Scene>"));
        EXPECT_EQ(read.result, accepted);
        EXPECT_EQ(read.loader->GetErrorFlags(), accepted ? 0u : ModelLoader::jointError);
    }
}

TEST(ModelLoaderQBZML4Test, SkippingJointsReadsNoJointHoweverItIsFormed)
{
    // Neither joint could be read: the first has a single reference, to a group that does not
    // exist, and the second has none.
    const AString text = Model4("<Scene><Model><Group refID=\"0\"/><Joint><GroupRef groupRef=\"9\"/></Joint>"
                                "<Joint/></Model></Scene>");
    OldRead read(text, ModelLoader::LoadSkipJoints);
    EXPECT_TRUE(read.result);
    EXPECT_TRUE(read.loader->GetErrors().IsEmpty());
    EXPECT_TRUE(read.scene->models[0].joints.IsEmpty());
    // The same text fails without the option, which proves that the success above comes from
    // skipping the joints and not from the text being acceptable.
    EXPECT_FALSE(OldRead(text).result);
}

TEST(ModelLoaderQBZML4Test, QuietInstructionCamerasSilenceOnlyUnknownCameras)
{
    const std::string parts = "<Part refID=\"0\" designID=\"3001\" materialID=\"21\"/>";
    // The document has no cameras, so both the instruction's reference to 4 and the step's
    // reference to 5 lead nowhere, while the part reference is good.
    const std::string cameraOnly = "<BuildingInstructions><BuildingInstruction cameraRefID=\"4\">"
                                   "<Step cameraRefID=\"5\"><PartRef partRefID=\"0\"/></Step>"
                                   "</BuildingInstruction></BuildingInstructions>";
    OldRead quiet(Model4(Group(parts) + cameraOnly), ModelLoader::LoadQuietInstructionCameras);
    EXPECT_TRUE(quiet.result);
    EXPECT_TRUE(quiet.loader->GetErrors().IsEmpty());
    // A silenced reference leaves the pointer null, so whoever uses the instruction must still
    // expect it to have no camera.
    EXPECT_TRUE(quiet.scene->buildingInstructions[0].camera.IsNull());

    OldRead loud(Model4(Group(parts) + cameraOnly));
    // One record for the instruction and one for its step: each unknown reference is reported for
    // itself.
    EXPECT_EQ(RecordTexts(*loud.loader), (std::vector<std::string>{"biError error detail nonExistingCamera",
                                                                    "biError error detail nonExistingCamera"}));

    // The same option is set, but the fault is now a part that does not exist, and that is still
    // recorded.
    OldRead missingPart(Model4(Group(parts) + "<BuildingInstructions><BuildingInstruction><Step>"
                                              "<PartRef partRefID=\"3\"/></Step></BuildingInstruction>"
                                              "</BuildingInstructions>"),
                        ModelLoader::LoadQuietInstructionCameras);
    EXPECT_EQ(RecordTexts(*missingPart.loader), std::vector<std::string>{"biError error detail nonExistingPart"});
}

// An instruction names each part once, so a few steps per part are all it can need; one with
// more (a hostile file may hold millions) is read no further, as a fault of the instruction
// alone: the bricks are kept.
TEST(ModelLoaderQBZML4Test, AnInstructionOfMoreStepsThanItsModelCanNeedIsNotReadOn)
{
    // The model has one part, so the share per part counts once. With more parts in the text
    // below, that share would have to be multiplied, or the boundary would be missed.
    const u32 allowed = ModelLoaderQBZML4::StepAllowance + ModelLoaderQBZML4::MaximumStepsPerPart;
    const std::string parts = "<Part refID=\"0\" designID=\"3001\" materialID=\"21\"/>";
    auto model = [&](u32 count, const std::string& step) {
        std::string steps;
        for (u32 i = 0; i < count; ++i)
            steps += step;
        return Model4(Group(parts) + "<BuildingInstructions><BuildingInstruction>" + steps +
                      "</BuildingInstruction></BuildingInstructions>");
    };
    // Steps count at every depth.
    const struct
    {
        const char* step;
        // Says how many Step elements one copy of the text holds, so that the number of copies can
        // be worked out from the allowance.
        u32 steps;
    } cases[] = {{"<Step/>", 1}, {"<Step><Step><PartRef partRefID=\"0\"/></Step></Step>", 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        // The division rounds down, so the nested case stays within the limit even if the
        // allowance is odd. For an allowance of 7, three copies make 6 steps, and the one copy
        // more used below makes 8, which is past it.
        NewRead within(model(allowed / c.steps, c.step));
        EXPECT_TRUE(within.result);

        NewRead past(model(allowed / c.steps + 1, c.step));
        EXPECT_FALSE(past.result);
        // Exactly one record is expected, however many steps follow the one that went too far.
        EXPECT_EQ(RecordTexts(*past.loader), std::vector<std::string>{"biError error detail tooManySteps"});
        EXPECT_EQ(past.loader->GetErrorFlags(), ModelLoader::biError);
        EXPECT_EQ(past.tree->bricks.GetSize(), 1u);
        ASSERT_EQ(past.tree->buildingInstructions.GetSize(), 1u);
        // What was read before the limit stays in the tree. The top level can hold fewer events
        // than the allowance, since nested steps use it up as well, hence an upper bound and no
        // exact count.
        EXPECT_LE(past.tree->buildingInstructions[0].events.GetSize(), allowed);
    }
}

// Files that name their brick set get the fixes of that set; others are left alone.
TEST(ModelLoaderQBZML4Test, HotFixesHoldAtTheirVersionBoundaries)
{
    struct Case
    {
        // A null brickSet means a document without any BrickSet element, which is different from
        // an old version.
        u32 design;
        const char* brickSet;
        u32 expectedDesign;
        bool shifted;
    };
    const Case cases[] = {
        {46212, "1", 2454, false},     {46212, nullptr, 46212, false}, {71842, "200", 22667, false},
        {30363, "37.9", 30363, true},  {30363, "38.0", 30363, false},  {30499, "37.9.9.9", 30499, true},
        {30499, "38", 30499, false},   {2460, "38.2.9", 2460, true},   {2460, "38.3", 2460, false},
        {3788, "38.99", 3788, true},   {3788, "39", 3788, false},      {30363, nullptr, 30363, false},
        {3001, "1", 3001, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.design) + " " + (entry.brickSet ? entry.brickSet : "none"));
        const std::string part = "<Part refID=\"0\" designID=\"" + std::to_string(entry.design) +
                                 "\" materialID=\"21\" ay=\"0\" az=\"1\" angle=\"90\" tx=\"5\"/>";
        OldRead read(Model4(Group(part, entry.brickSet ? BrickSet(entry.brickSet) : "")));
        ASSERT_TRUE(read.result);
        const Old::Part& readPart = *read.scene->models[0].rigids[0]->parts[0];
        EXPECT_EQ(readPart.designID, entry.expectedDesign);
        // A quarter turn about z takes the part's own -x axis to the model's -y axis.
        const Vector3 expected(5.0f, entry.shifted ? -0.8f : 0.0f, 0.0f);
        // The fix moves the part by -0.8 along its own x axis before the part is turned, so it
        // shows as (5, -0.8, 0). A move along the model's x axis would give (4.2, 0, 0) instead,
        // which is what the quarter turn in the text tells apart.
        EXPECT_TRUE(readPart.transformation.GetTranslation().IsEqual(expected, 1e-5f));
    }
}

// A brick set named after a part does not fix it; a later entry overrides an earlier one.
TEST(ModelLoaderQBZML4Test, HotFixesUseTheBrickSetReadBeforeThePart)
{
    // Both parts have the same design and no placement. Reading goes in the order of the file: the
    // first part meets version 37, below the limit of 38, and the second meets 40. Each Scene
    // element adds its own model, hence the two indices below.
    OldRead read(Model4(BrickSet("37") + "<Scene><Model><Group refID=\"0\">"
                        "<Part refID=\"0\" designID=\"30363\" materialID=\"21\"/></Group></Model></Scene>" +
                        BrickSet("40") +
                        "<Scene><Model><Group refID=\"1\">"
                        "<Part refID=\"1\" designID=\"30363\" materialID=\"21\"/></Group></Model></Scene>"));
    ASSERT_TRUE(read.result);
    EXPECT_FLOAT_EQ(read.scene->models[0].rigids[0]->parts[0]->transformation.GetTranslation().x, -0.8f);
    EXPECT_FLOAT_EQ(read.scene->models[1].rigids[0]->parts[0]->transformation.GetTranslation().x, 0.0f);
}

// The fixes come after the flexible element took its design number.
TEST(ModelLoaderQBZML4Test, AFlexibleElementKeepsItsPartsDesignFromBeforeTheFixes)
{
    OldRead read(Model4(Group("<Part refID=\"0\" designID=\"46212\" materialID=\"21\" flexRefID=\"0\" "
                              "controlPoint=\"0\"/>",
                              BrickSet("40"))));
    ASSERT_TRUE(read.result);
    const Old::Part& part = *read.scene->models[0].rigids[0]->parts[0];
    EXPECT_EQ(part.designID, 2454u);
    // The element still holds the number the file gave, while the part itself was replaced, so
    // code that compares the two must not expect them to be equal.
    EXPECT_EQ(part.flex->designID, 46212u);
}

TEST(ModelLoaderQBZML4Test, MetaTextStopsAtANestedElement)
{
    OldRead read(Model4("<Meta><Application name=\"K\">before<Nested>inside</Nested>after</Application></Meta>"));
    ASSERT_TRUE(read.result);
    ASSERT_EQ(read.scene->metas.GetSize(), 1u);
    // The text behind the nested element is lost as well, not just the text inside it.
    EXPECT_EQ(read.scene->metas[0].value, String("before"));
    EXPECT_EQ(read.scene->metas[0].attributes[0].value, String("K"));
}

TEST(ModelLoaderQBZML4Test, ValuesAreReadAsTheGrammarSays)
{
    OldRead read(Model4(R"(<Cameras>
        <Camera refID="0" orthographic="TRUE"/><Camera refID="1" orthographic="1"/>
        <Camera refID="2" distance="inf" fieldOfView="nan" tx="inf" ty="2"/>
      </Cameras>
      <Scene><Model><Group refID="0" ax="0" ay="0" az="0" angle="90" tx="7">
        <Part refID="0" designID=" 3001x" materialID="21" itemNos="a&amp;b"><SubMaterial surfaceID="3" materialID="9"/>
          <SubMaterial surfaceID="2"/><SubMaterial/><Decoration/><Decoration surfaceID="1" decorationID="4"/></Part>
        <Part refID="1" designID="-5" materialID="99999999999" name="&#x00E9;"/>
      </Group></Model></Scene>
      <BuildingInstructions><BuildingInstruction><Step exploded="false" ax="1">
        <PartRef partRefID="0" tx="3"/><PartRef partRefID="1" exploded="" tx="3"/>
      </Step></BuildingInstruction></BuildingInstructions>)"));
    ASSERT_TRUE(read.result);
    const Old& scene = *read.scene;
    // A flag of this kind is true for the exact text "true"; other spellings and the number 1
    // count as false.
    EXPECT_FALSE(scene.cameras[0]->orthographic);
    EXPECT_FALSE(scene.cameras[1]->orthographic);
    // Values that are not finite leave the defaults.
    EXPECT_EQ(scene.cameras[2]->distance, 0.0f);
    // Each value falls back on its own: the infinite tx becomes 0, while the ty beside it keeps
    // its 2.
    EXPECT_EQ(scene.cameras[2]->fieldOfView, 80.0f);
    EXPECT_TRUE(scene.cameras[2]->transformation.GetTranslation().IsEqual(Vector3(0.0f, 2.0f, 0.0f), 0.0f));
    // A zero axis gives a pure translation whatever the angle.
    const Old::Rigid& group = *scene.models[0].rigids[0];
    // The expected matrix is built separately and compared without tolerance, so even a slight
    // turn left over from the 90 degrees would fail.
    Matrix3D translation;
    translation.SetTranslationMatrix(Vector3(7.0f, 0.0f, 0.0f));
    EXPECT_TRUE(group.transformation.IsEqual(translation, 0.0f));
    const Old::Part& first = *group.parts[0];
    // Blanks before a number are skipped and reading stops at the first character that is no
    // digit, so " 3001x" gives 3001.
    EXPECT_EQ(first.designID, 3001u);
    EXPECT_EQ(first.itemNos, String("a&b"));
    // Surface 3 sets the length to 4. Surface 2 has no material and gives 0, and the SubMaterial
    // without any attribute leaves the part's own 21 at index 0 untouched.
    EXPECT_EQ(first.materials, (BasicArray<u32>{21, 0, 0, 9}));
    ASSERT_EQ(first.decorations.GetSize(), 2u);
    // In contrast to the empty SubMaterial, an empty Decoration is kept as an entry of its own,
    // with zeros in it.
    EXPECT_EQ(first.decorations[0].surfaceID, 0u);
    EXPECT_EQ(first.decorations[0].decorationID, 0u);
    const Old::Part& second = *group.parts[1];
    // A negative number does not wrap around, which would give 0xFFFFFFFB for -5; it ends at the
    // largest value, as does a number too large for 32 bits in the next check.
    EXPECT_EQ(second.designID, 0xFFFFFFFFu);
    EXPECT_EQ(second.materials, (BasicArray<u32>{0xFFFFFFFFu}));
    EXPECT_EQ(second.name, String(u"\u00E9"));
    const Old::BIStep& step = *scene.buildingInstructions[0].steps[0];
    // Here the presence of the attribute counts and not its text: "false" and the empty text both
    // mean exploded, and a reference without the attribute is not. This differs from the camera's
    // orthographic flag.
    EXPECT_TRUE(step.exploded);
    EXPECT_FLOAT_EQ(step.explodeDirection.x, 1.0f);
    // The placement of a part reference counts only when it is exploded.
    EXPECT_TRUE(step.parts[0].transformation.IsIdentity());
    EXPECT_FALSE(step.parts[0].exploded);
    EXPECT_TRUE(step.parts[1].exploded);
    EXPECT_FLOAT_EQ(step.parts[1].transformation.GetTranslation().x, 3.0f);
}

// Unknown elements are skipped with all they hold, at every level.
TEST(ModelLoaderQBZML4Test, UnknownElementsAreSkippedWithTheirContent)
{
    OldRead read(Model4(R"(<Unknown><Scene><Model/></Scene></Unknown>
      <Scene><Extra><Model/></Extra><Model>
        <Group refID="0"><Group refID="1"><Part refID="9" designID="1" materialID="1"/></Group>
          <Part refID="0" designID="3001" materialID="21"><Part refID="8" designID="1" materialID="1"/></Part>
        </Group>
      </Model></Scene>)"));
    ASSERT_TRUE(read.result);
    // The text holds three Model elements, but two of them lie inside unknown elements and must
    // not be counted.
    ASSERT_EQ(read.scene->models.GetSize(), 1u);
    ASSERT_EQ(read.scene->models[0].rigids.GetSize(), 1u);
    ASSERT_EQ(read.scene->models[0].rigids[0]->parts.GetSize(), 1u);
    // The part nested in a part that was kept is skipped with its content, so neither its design 1
    // nor that of the part in the nested group appears.
    EXPECT_EQ(read.scene->models[0].rigids[0]->parts[0]->designID, 3001u);
}

// A part dropped for a problem pushes nothing: its children reach the group, which reads
// only parts.
TEST(ModelLoaderQBZML4Test, TheChildrenOfADroppedPartReachItsGroup)
{
    // The outer part lacks its refID. Its SubMaterial then stands directly in the group and is
    // ignored there, while the inner part is read as if it were the group's own.
    OldRead read(Model4(Group("<Part designID=\"1\" materialID=\"1\"><SubMaterial surfaceID=\"1\" materialID=\"2\"/>"
                              "<Part refID=\"5\" designID=\"2\" materialID=\"1\"/></Part>")));
    EXPECT_FALSE(read.result);
    EXPECT_EQ(RecordTexts(*read.loader), std::vector<std::string>{"partError error detail missingRefID"});
    const Old::Rigid& group = *read.scene->models[0].rigids[0];
    ASSERT_EQ(group.parts.GetSize(), 1u);
    EXPECT_EQ(group.parts[0]->designID, 2u);
    // The material 2 of the dropped part must not end up on the inner one, which would give a
    // second entry here.
    EXPECT_EQ(group.parts[0]->materials, (BasicArray<u32>{1}));
}

// The later part replaces the earlier one in the list of its flexible element; the
// earlier one then has no bone of the converted part to fill.
TEST(ModelLoaderQBZML4Test, ATwiceNamedControlPointKeepsTheLaterPartAndRecordsTheEarlier)
{
    NewRead read(Model4(Group("<Part refID=\"0\" designID=\"5000\" materialID=\"1\" flexRefID=\"0\" controlPoint=\"0\"/>"
                              "<Part refID=\"1\" designID=\"5000\" materialID=\"2\" flexRefID=\"0\" controlPoint=\"0\"/>")));
    // The read succeeds in spite of the record, so an empty list of errors and a true result are
    // not the same thing.
    EXPECT_TRUE(read.result);
    EXPECT_EQ(RecordTexts(*read.loader), std::vector<std::string>{"partError error detail flex"});
    ASSERT_EQ(read.tree->bricks.GetSize(), 1u);
    ASSERT_EQ(read.tree->bricks[0]->parts.GetSize(), 1u);
    const New::Part& part = *read.tree->bricks[0]->parts[0];
    ASSERT_EQ(part.bones.GetSize(), 1u);
    EXPECT_TRUE(part.bones[0]);
    // The group had two parts, but the replaced one adds no empty bone to the rigid.
    EXPECT_EQ(read.tree->rigidSystems[0].rigids[0]->bones.GetSize(), 1u);
}

TEST(ModelLoaderQBZML4Test, AFlexibleElementWithAllItsControlPointsInOneAssemblyIsAccepted)
{
    // The control points come in falling order and the parts disagree on the assembly's number,
    // 6000 against 1. What joins them is the shared assemblyRefID.
    NewRead read(Model4(Group(
        "<Part refID=\"0\" designID=\"5000\" materialID=\"1\" flexRefID=\"0\" controlPoint=\"1\" assemblyRefID=\"3\" "
        "assemblyID=\"6000\"/>"
        "<Part refID=\"1\" designID=\"5000\" materialID=\"1\" flexRefID=\"0\" controlPoint=\"0\" assemblyRefID=\"3\" "
        "assemblyID=\"1\"/>"
        "<Part refID=\"2\" designID=\"3001\" materialID=\"1\" assemblyRefID=\"3\" assemblyID=\"1\"/>")));
    ASSERT_TRUE(read.result);
    ASSERT_EQ(read.tree->bricks.GetSize(), 1u);
    // The first part that names an assembly gives its design number.
    EXPECT_EQ(read.tree->bricks[0]->designID, 6000u);
    // Three stored parts give two: the control points merge into one part with two bones, and the
    // rigid part 3001 follows it.
    ASSERT_EQ(read.tree->bricks[0]->parts.GetSize(), 2u);
    EXPECT_EQ(read.tree->bricks[0]->parts[0]->bones.GetSize(), 2u);
}

} // namespace
} // namespace VARO
