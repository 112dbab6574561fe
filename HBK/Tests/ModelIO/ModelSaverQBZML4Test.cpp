// Writing the old stored model tree as a version 4 document, and saving a stored model
// tree that way.

#include "ModelIO/ModelSaverQBZML4.h"

#include "ModelIO/ModelLoaderQBZML4.h"
#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Old = StorageScene;
using New = StorageScene2;

// The placement attributes expected for an untransformed record: no angle, with y as the axis. The
// leading space lets it follow the last attribute of a line directly.
const std::string Identity = R"( angle="0" ax="0" ay="1" az="0" tx="0" ty="0" tz="0")";
// Ends each line, the last one too, with CR LF. The tests compare whole documents, so a missing
// final line end counts as a difference.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Writes to memory with a new saver on each call, so reference numbers from one document cannot
// reach the next. The bytes are copied by length, not up to a first zero.
std::string Write(const Old& tree)
{
    RefPointer<ModelSaverQBZML4> saver = Make<ModelSaverQBZML4>();
    AString bytes;
    saver->WriteDocument(bytes, tree);
    return std::string(bytes.GetData(), bytes.GetLength());
}

// Makes a part that belongs to no rigid yet. Until the caller appends it to one that is written,
// references to it are left out of the document. The position in `materials` is the surface
// number.
RefPointer<Old::Part> MakePartModelSaverQBZML4(u32 designID, std::initializer_list<u32> materials)
{
    RefPointer<Old::Part> part = Make<Old::Part>();
    part->designID = designID;
    part->materials = BasicArray<u32>(materials);
    return part;
}

RefPointer<Old::BIStep> MakeOldTreeStep(const char* name)
{
    RefPointer<Old::BIStep> step = Make<Old::BIStep>();
    step->name = String(name);
    return step;
}

// Compares a whole document, so order, indentation and left-out attributes are all checked at
// once. Reference numbers start at 0 for each kind of record: camera 0, groups 0 and 1, parts 0 to
// 4, assembly 0 and flex 0 appear side by side.
TEST(ModelSaverQBZML4Test, EveryRecordOfTheOldTreeIsWrittenInTheFixedLayout)
{
    RefPointer<Old> tree = Make<Old>();
    tree->name = String("Golden");
    // The two forms of a meta record: one with an attribute becomes `<Application name="..."/>`,
    // while one with only a value becomes an element with text, where `<` is escaped.
    tree->metas.Append(New::Meta(String("Application"), String("name"), String("Kivmaker")));
    tree->metas.Append(New::Meta());
    tree->metas.GetLast().name = String("Note");
    tree->metas.GetLast().value = String("a<b");
    // The field of view is not set here, so the 80 in the expected line is the camera's default.
    RefPointer<New::Camera> camera = Make<New::Camera>();
    camera->orthographic = true;
    camera->distance = 2.5f;
    tree->cameras.Append(camera);
    tree->camera = camera;

    tree->models.Append(Old::Model());
    tree->models.Append(Old::Model());
    // Both models are appended before the reference is taken, since a growing array may move its
    // elements. The second model stays empty and has no element in the expected text.
    Old::Model& model = tree->models[0];
    model.name = String("M");
    RefPointer<Old::Rigid> first = Make<Old::Rigid>();
    // The first rigid is unnamed and gets no name attribute. The second name holds four characters
    // that must be escaped inside an attribute.
    RefPointer<Old::Rigid> second = Make<Old::Rigid>();
    second->name = String("R&<\"'");
    // These numbers are exact in binary, so they are written as the short texts 0.5, -2 and 8.
    second->transformation = Translation(0.5f, -2.0f, 8.0f);
    model.rigids.Append(first);
    model.rigids.Append(second);

    RefPointer<Old::Part> plain = MakePartModelSaverQBZML4(3001, {21});
    plain->transformation = Translation(1.0f, 2.0f, 3.0f);
    // Surface 0 becomes the part's own materialID 3. Surface 1 holds 0 and is skipped, and surface
    // 2 becomes a SubMaterial element with material 5, so the surface number keeps the gap.
    RefPointer<Old::Part> painted = MakePartModelSaverQBZML4(3002, {3, 0, 5});
    painted->decorations.Append(Old::Decoration{1, 77});
    RefPointer<Old::Assembly> assembly = Make<Old::Assembly>(73200);
    RefPointer<Old::Part> member1 = MakePartModelSaverQBZML4(3815, {1});
    RefPointer<Old::Part> member2 = MakePartModelSaverQBZML4(3816, {1});
    member1->itemNos = String("4567");
    // The link is set in both directions: the member points to the assembly and the assembly lists
    // the member. Both members then carry assemblyID 73200 and the same assemblyRefID 0.
    for (Old::Part* member : {member1.Get(), member2.Get()})
    {
        member->assembly = assembly;
        assembly->parts.Append(member);
    }
    // A control point is written with the design of its flex, so 90003 is expected as its
    // designID. Its place in the flex's list, after the null entry, and its own design number are
    // both 1, the value expected as controlPoint.
    RefPointer<Old::Flex> flex = Make<Old::Flex>(90003);
    RefPointer<Old::Part> controlPoint = MakePartModelSaverQBZML4(1, {5});
    controlPoint->name = String("hose");
    controlPoint->flex = flex;
    flex->parts.Append(nullptr);
    flex->parts.Append(controlPoint.Get());
    // The order of appending sets the part numbers: plain 0, painted 1, the assembly members 2 and
    // 3, the control point 4. The instructions below refer to 0 and 1.
    for (const RefPointer<Old::Part>& part : {plain, painted, member1, member2, controlPoint})
        first->parts.Append(part);

    // Only the name, the type and the two rigids are set. The axes and positions in both GroupRef
    // lines are the joint's defaults.
    Old::Joint joint;
    joint.name = String("J");
    joint.type = Old::Joint::Hinge;
    joint.rigid1 = first;
    joint.rigid2 = second;
    model.joints.Append(joint);

    tree->buildingInstructions.Append(Old::BI());
    tree->buildingInstructions.Append(Old::BI());
    // Taken after both instructions are appended, for the same reason as the model above. The
    // second one gets a name but no steps and is left out.
    Old::BI& instruction = tree->buildingInstructions[0];
    instruction.camera = camera;
    // An empty step name is still written as `name=""`, whereas the unnamed instruction around it
    // gets no name attribute.
    RefPointer<Old::BIStep> outer = MakeOldTreeStep("");
    RefPointer<Old::BIStep> inner = MakeOldTreeStep("Inner");
    inner->camera = camera;
    // A part that is not exploded is written as a bare reference; its identity transformation does
    // not appear.
    inner->parts.Append(Old::BIPart{plain, false, Matrix3D()});
    outer->steps.Append(inner);
    // An exploded part carries its own placement, here 4 up along y. In the document the inner
    // step comes before this reference, because steps are written ahead of parts.
    outer->parts.Append(Old::BIPart{painted, true, Translation(0.0f, 4.0f, 0.0f)});
    outer->exploded = true;
    outer->explodeDirection = Vector3(0.0f, 0.0f, -1.0f);
    instruction.steps.Append(outer);
    tree->buildingInstructions[1].name = String("without steps");
    // Selections have no place in the document. The comparison with the whole text would show it
    // if one were written.
    tree->selections.Append(Old::Selection{String("never written"), {plain}});

    const std::string expected = Lines({
        R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>)",
        R"(<QBZML versionMajor="4" versionMinor="0" name="Golden">)",
        R"(  <Meta>)",
        R"(    <Application name="Kivmaker"/>)",
        R"(    <Note>a&lt;b</Note>)",
        R"(  </Meta>)",
        R"(  <Cameras>)",
        R"(    <Camera refID="0" fieldOfView="80" orthographic="true" distance="2.5")" + Identity + "/>",
        R"(  </Cameras>)",
        R"(  <Scene cameraRefID="0">)",
        R"(    <Model name="M">)",
        R"(      <Group refID="0")" + Identity + ">",
        R"(        <Part refID="0" designID="3001" materialID="21" angle="0" ax="0" ay="1" az="0" tx="1" ty="2" tz="3"/>)",
        R"(        <Part refID="1" designID="3002" materialID="3")" + Identity + ">",
        R"(          <Decoration surfaceID="1" decorationID="77"/>)",
        R"(          <SubMaterial surfaceID="2" materialID="5"/>)",
        R"(        </Part>)",
        R"(        <Part refID="2" designID="3815" materialID="1" itemNos="4567" assemblyID="73200" assemblyRefID="0")" +
            Identity + "/>",
        R"(        <Part refID="3" designID="3816" materialID="1" assemblyID="73200" assemblyRefID="0")" +
            Identity + "/>",
        R"(        <Part refID="4" name="hose" designID="90003" materialID="5" flexRefID="0" controlPoint="1")" +
            Identity + "/>",
        R"(      </Group>)",
        R"(      <Group refID="1" name="R&amp;&lt;&quot;&apos;" angle="0" ax="0" ay="1" az="0" tx="0.5" ty="-2" tz="8">)",
        R"(      </Group>)",
        R"(      <Joint name="J" type="hinge">)",
        R"(        <GroupRef groupRef="0" ax="0" ay="1" az="0" zx="0" zy="0" zz="1" tx="0" ty="0" tz="0"/>)",
        R"(        <GroupRef groupRef="1" ax="0" ay="1" az="0" zx="0" zy="0" zz="1" tx="0" ty="0" tz="0"/>)",
        R"(      </Joint>)",
        R"(    </Model>)",
        R"(  </Scene>)",
        R"(  <BuildingInstructions>)",
        R"(    <BuildingInstruction cameraRefID="0">)",
        R"(      <Step name="" exploded="true" ax="0" ay="0" az="-1">)",
        R"(        <Step name="Inner" cameraRefID="0">)",
        R"(          <PartRef partRefID="0"/>)",
        R"(        </Step>)",
        R"(        <PartRef partRefID="1" exploded="true" angle="0" ax="0" ay="1" az="0" tx="0" ty="4" tz="0"/>)",
        R"(      </Step>)",
        R"(    </BuildingInstruction>)",
        R"(  </BuildingInstructions>)",
        R"(</QBZML>)",
    });
    EXPECT_EQ(Write(*tree), expected);
}

// Without a model there is no Scene element, and the instructions go with it even though one has a
// step. What remains is the declaration and the empty root element.
TEST(ModelSaverQBZML4Test, ATreeWithoutModelsWritesNoInstructions)
{
    RefPointer<Old> tree = Make<Old>();
    tree->buildingInstructions.Append(Old::BI());
    tree->buildingInstructions[0].steps.Append(MakeOldTreeStep("lost"));
    EXPECT_EQ(Write(*tree), Lines({R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>)",
                                   R"(<QBZML versionMajor="4" versionMinor="0">)", R"(</QBZML>)"}));
}

// A reference to a record that is not in the file would name another record or none.
TEST(ModelSaverQBZML4Test, ReferencesToRecordsThatAreNotWrittenAreLeftOut)
{
    RefPointer<Old> tree = Make<Old>();
    // This camera is never appended to `tree->cameras`, so it gets no reference number. The scene
    // and the step both point to it.
    RefPointer<New::Camera> stray = Make<New::Camera>();
    tree->camera = stray;
    tree->models.Append(Old::Model());
    tree->models[0].rigids.Append(Make<Old::Rigid>());
    tree->buildingInstructions.Append(Old::BI());
    RefPointer<Old::BIStep> step = MakeOldTreeStep("s");
    step->camera = stray;
    // The part exists only in this step and belongs to no rigid, so its reference must vanish and
    // leave the step empty.
    step->parts.Append(Old::BIPart{MakePartModelSaverQBZML4(3001, {1}), false, Matrix3D()});
    tree->buildingInstructions[0].steps.Append(step);
    const std::string text = Write(*tree);
    EXPECT_NE(text.find("  <Scene>\r\n"), std::string::npos);
    EXPECT_NE(text.find("      <Step name=\"s\">\r\n      </Step>\r\n"), std::string::npos);
    // Searching the whole text covers the scene, the instruction and the step with one check.
    EXPECT_EQ(text.find("cameraRefID"), std::string::npos);
    EXPECT_EQ(text.find("PartRef"), std::string::npos);
}

TEST(ModelSaverQBZML4Test, PlacementsAreWrittenAsAngleInDegreesAxisAndTranslation)
{
    struct Case
    {
        Vector3 axis;
        float angle;
        std::string expected;
    };
    const Case cases[] = {
        {Vector3(0.0f, 1.0f, 0.0f), 3.14159274f, R"( angle="180" ax="0" ay="1" az="0")"},
        {Vector3(1.0f, 0.0f, 0.0f), 3.14159274f, R"( angle="180" ax="1" ay="0" az="0")"},
        {Vector3(0.0f, 0.0f, 1.0f), 1.57079637f, R"( angle="90" ax="0" ay="0" az="1")"},
        {Vector3(0.0f, 1.0f, 0.0f), 0.000001f, R"( angle="0" ax="0" ay="1" az="0")"},
    };
    for (const Case& entry : cases)
    {
        RefPointer<Old> tree = Make<Old>();
        tree->models.Append(Old::Model());
        RefPointer<Old::Rigid> rigid = Make<Old::Rigid>();
        rigid->transformation.SetRotation(entry.axis, entry.angle);
        tree->models[0].rigids.Append(rigid);
        const std::string text = Write(*tree);
        // The search text runs from the group's number to its closing bracket, so nothing may
        // stand between the placement attributes.
        EXPECT_NE(text.find("<Group refID=\"0\"" + entry.expected + R"( tx="0" ty="0" tz="0">)"),
                  std::string::npos)
            << text;
    }
}

// The materialID attribute is always present on a part here: an empty list gives 0 instead of
// leaving the attribute out.
TEST(ModelSaverQBZML4Test, APartWithoutMaterialsIsWrittenWithMaterialZero)
{
    RefPointer<Old> tree = Make<Old>();
    tree->models.Append(Old::Model());
    RefPointer<Old::Rigid> rigid = Make<Old::Rigid>();
    rigid->parts.Append(MakePartModelSaverQBZML4(3001, {}));
    tree->models[0].rigids.Append(rigid);
    EXPECT_NE(Write(*tree).find(R"(<Part refID="0" designID="3001" materialID="0")" + Identity + "/>"),
              std::string::npos);
}

// Characters XML cannot hold would make the whole file unreadable.
TEST(ModelSaverQBZML4Test, NamesAreEscapedSoThatTheFileReadsBack)
{
    RefPointer<Old> tree = Make<Old>();
    // The name mixes a tab, a control character that XML 1.0 forbids, and a quote. The literal has
    // seven characters, so the length 8 passes its closing zero as well.
    tree->name = String(u"a\tb\u0001c\"d", 8);
    RefPointer<ModelLoaderQBZML4> loader = Make<ModelLoaderQBZML4>();
    RefPointer<New> read = Make<New>();
    ASSERT_TRUE(loader->Read(AString(Write(*tree).c_str()), *read, 0)) << RecordTexts(*loader).size();
}

// GoogleTest builds a new fixture for each test, so the folder starts out fresh and no error text
// or list of omissions carries over in the saver.
class ModelSaverQBZML4FileTest : public ::testing::Test
{
protected:
    ScratchFolder folder;
    RefPointer<ModelSaverQBZML4> saver = Make<ModelSaverQBZML4>();
};

TEST_F(ModelSaverQBZML4FileTest, SaveReplacesTheWholeFile)
{
    // The old content is far longer than the document of an empty tree, so bytes left behind after
    // the new end would show in the comparison.
    const Path path = folder.Write("model.qbzml", std::string(5000, 'x'));
    RefPointer<Old> tree = Make<Old>();
    ASSERT_TRUE(saver->SaveStorageScene(path, *tree));
    // Binary mode keeps the CR LF line ends as they are on platforms that translate them in text
    // mode.
    std::ifstream in(folder.Native() + "/model.qbzml", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, Write(*tree));
    EXPECT_TRUE(saver->GetErrorText().IsEmpty());
}

TEST_F(ModelSaverQBZML4FileTest, AFileThatCannotBeReplacedIsReportedAndLeftAlone)
{
    // A folder that already has the target's name is something a file cannot replace, which makes
    // the save fail without changing access rights.
    std::filesystem::create_directory(std::filesystem::path(folder.Native()) / "taken.qbzml");
    const Path path = PathIn(folder.Native(), "taken.qbzml");
    RefPointer<Old> tree = Make<Old>();
    EXPECT_FALSE(saver->SaveStorageScene(path, *tree));
    EXPECT_EQ(ToStd(saver->GetErrorText()), "Unable to write to file: " + ToStd(path.GetString(true)));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder.Native()) / "taken.qbzml"));

    // A path without a folder names nothing to open.
    EXPECT_FALSE(saver->SaveStorageScene(Path(), *tree));
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the rest open.
    EXPECT_EQ(ToStd(saver->GetErrorText()).rfind("Unable to open file: ", 0), 0u);
}

// Builds a brick whose bones each have a different position: x is 8 times the brick's index, y the
// part's index and z the bone's index. The second part of the second brick is at (8, 1, 0). More
// than one bone makes a part flexible. The returned reference stays valid because the tree holds
// the brick.
New::Brick& AddBrickWithParts(New& tree, u32 designID, std::initializer_list<u32> partDesigns, u32 boneCount = 1)
{
    RefPointer<New::Brick> brick = Make<New::Brick>();
    brick->designID = designID;
    for (u32 partDesign : partDesigns)
    {
        RefPointer<New::Part> part = Make<New::Part>(partDesign);
        part->materials = BasicArray<u32>{21, 0, 5};
        part->decorations = BasicArray<u32>{0, 0, 9};
        part->brick = brick.Get();
        for (u32 i = 0; i < boneCount; ++i)
        {
            RefPointer<New::Bone> bone = Make<New::Bone>();
            bone->transformation.SetRotation(Vector3(0.0f, 0.0f, 1.0f), 1.57079637f);
            bone->transformation.SetTranslation(
                Vector3(float(tree.bricks.GetSize()) * 8.0f, float(brick->parts.GetSize()), float(i)));
            bone->part = part.Get();
            part->bones.Append(bone);
        }
        brick->parts.Append(part);
    }
    tree.bricks.Append(brick);
    return *brick;
}

// Adds one part event per argument in the given order, which is the order the test later expects
// to read back.
RefPointer<New::BIStep> StepShowing(std::initializer_list<New::Part*> parts)
{
    RefPointer<New::BIStep> step = Make<New::BIStep>();
    step->name = String("step");
    for (New::Part* part : parts)
        step->events.Append(Make<New::BIPart>(part));
    return step;
}

// Saves a version 2 tree through the version 4 writer and reads it back. Of the three bricks, the
// one whose part has three bones cannot be held; it must be named in the report, and the other two
// must survive.
TEST_F(ModelSaverQBZML4FileTest, ATreeSavedAndReadBackKeepsWhatVersion4CanHoldAndReportsTheRest)
{
    RefPointer<New> tree = Make<New>();
    tree->name = String("round trip");
    tree->metas.Append(New::Meta(String("Application"), String("version"), String("4.3")));
    New::Brick& plain = AddBrickWithParts(*tree, 3001, {3001});
    New::Brick& multi = AddBrickWithParts(*tree, 73200, {3815, 3816, 3817});
    New::Brick& flexible = AddBrickWithParts(*tree, 90003, {90003}, 3);
    plain.behaviors.Append(New::Behavior{String("Swing"), {}});
    tree->rigidSystems.Append(New::RigidSystem());
    tree->rigidSystems[0].joints.Append(New::Joint());
    tree->groupSystems.Append(New::GroupSystem());
    tree->groupSystems[0].groups.Append(Make<New::Group>());
    tree->buildingInstructions.Append(New::BI());
    // The part of the brick that is left out stands in the middle, so its reference must drop out
    // and the two around it must close up.
    tree->buildingInstructions[0].events.Append(
        StepShowing({plain.parts[0].Get(), flexible.parts[0].Get(), multi.parts[1].Get()}));

    const Path path = PathIn(folder.Native(), "round.qbzml");
    ASSERT_TRUE(saver->Save(path, *tree));
    EXPECT_EQ(ToStd(saver->GetOmissionText()), "Left out of the version 4 file: bricks with flexible or "
                                               "unplaced parts: 1 (designs 90003); joints: 1; "
                                               "groups: 1; behaviours: 1.");
    ASSERT_EQ(saver->GetOmittedBricks().GetSize(), 1u);
    // The list holds the caller's own brick and not a copy, so the tree must stay alive while it
    // is compared.
    EXPECT_EQ(saver->GetOmittedBricks()[0].Get(), &flexible);

    RefPointer<ModelLoaderQBZML4> loader = Make<ModelLoaderQBZML4>();
    RefPointer<New> read = Make<New>();
    ASSERT_TRUE(loader->Load(path, *read, 0)) << RecordTexts(*loader).size();
    ASSERT_EQ(read->metas.GetSize(), 1u);
    EXPECT_EQ(ToStd(read->metas[0].attributes[0].value), "4.3");
    ASSERT_EQ(read->bricks.GetSize(), 2u);
    // The brick that was left out was added last, so the same index still names the same brick in
    // both trees.
    for (u32 b = 0; b < 2; ++b)
    {
        const New::Brick& original = *tree->bricks[b];
        const New::Brick& copy = *read->bricks[b];
        EXPECT_EQ(copy.designID, original.designID);
        ASSERT_EQ(copy.parts.GetSize(), original.parts.GetSize());
        for (u32 p = 0; p < copy.parts.GetSize(); ++p)
        {
            const New::Part& part = *copy.parts[p];
            EXPECT_EQ(part.designID, original.parts[p]->designID);
            EXPECT_EQ(std::vector<u32>(part.materials.begin(), part.materials.end()),
                      (std::vector<u32>{21, 0, 5}));
            EXPECT_EQ(std::vector<u32>(part.decorations.begin(), part.decorations.end()),
                      (std::vector<u32>{0, 0, 9}));
            ASSERT_EQ(part.bones.GetSize(), 1u);
            // The rotation passes through an angle in degrees and an axis on its way, so it
            // returns with rounding errors and is compared with a tolerance.
            EXPECT_TRUE(
                part.bones[0]->transformation.IsEqual(original.parts[p]->bones[0]->transformation, 1e-5f));
        }
    }
    // One step, showing the parts that were saved, in their order.
    ASSERT_EQ(read->buildingInstructions.GetSize(), 1u);
    ASSERT_EQ(read->buildingInstructions[0].events.GetSize(), 1u);
    // The cast does not check the type; it relies on the first event being the step that was
    // saved.
    const auto& step = static_cast<const New::BIStep&>(*read->buildingInstructions[0].events[0]);
    ASSERT_EQ(step.events.GetSize(), 2u);
    EXPECT_EQ(static_cast<const New::BIPart&>(*step.events[0]).part.Get(), read->bricks[0]->parts[0].Get());
    EXPECT_EQ(static_cast<const New::BIPart&>(*step.events[1]).part.Get(), read->bricks[1]->parts[1].Get());
}

// One brick with a single one-bone part is fully covered by version 4, so both the text and the
// list must stay empty.
TEST_F(ModelSaverQBZML4FileTest, ASaveThatLosesNothingReportsNothing)
{
    RefPointer<New> tree = Make<New>();
    AddBrickWithParts(*tree, 3001, {3001});
    ASSERT_TRUE(saver->Save(PathIn(folder.Native(), "plain.qbzml"), *tree));
    EXPECT_TRUE(saver->GetOmissionText().IsEmpty());
    EXPECT_TRUE(saver->GetOmittedBricks().IsEmpty());
}

} // namespace
} // namespace VARO
