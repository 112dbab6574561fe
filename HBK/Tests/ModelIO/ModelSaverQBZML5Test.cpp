/*
 * Checks the writer of version 5 documents by exact text, by single attributes and by reading the
 * result back with the loader. Small builders put trees together in memory, and a helper writes a
 * tree to a string with a new saver each time. For round trips, a class turns a tree into text
 * with addresses replaced by numbers, so that two trees can be compared; compile-time checks tie
 * that class to the layout of the records. The last tests save to a scratch folder and into an
 * archive, covering replacement, failure and repeated use of one saver.
 */
#include "ModelIO/ModelSaverQBZML5.h"

#include "ModelIO/ModelLoaderQBZML5.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"
#include "Storage/Descriptor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Tree = StorageScene2;

// The document as one string of lines, each ended by CR LF.
std::string LinesOfModelSaverQBZML5(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text.append(line).append("\r\n");
    return text;
}

// Because the saver is new on each call, its output also serves as the reference for tests that
// use one saver several times.
std::string WriteOfModelSaverQBZML5(const Tree& tree)
{
    RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
    AString bytes;
    saver->WriteDocument(bytes, tree);
    return std::string(bytes.GetData(), bytes.GetLength());
}

// The value of the first attribute `name` in `document`.
std::string AttributeValue(const std::string& document, const std::string& name)
{
    // The space before and the `="` after the name make it match only as a whole: `name` does not
    // match inside `BehaviorName`. The value is returned still escaped. A quote inside a value is
    // written as `&quot;`, so the next plain quote ends it. `<absent>` cannot be mistaken for a
    // written value, since `<` is escaped there.
    const std::string start = " " + name + "=\"";
    const size_t position = document.find(start);
    if (position == std::string::npos)
        return "<absent>";
    const size_t first = position + start.size();
    return document.substr(first, document.find('"', first) - first);
}

// A quarter turn about z (x goes to y) and a translation; every element is exact.
Matrix3D QuarterTurn(float x, float y, float z)
{
    Matrix3D matrix = Translation(x, y, z);
    // The matrix keeps four floats per axis. Elements 0 and 1 send x to (0, 1, 0), and elements 4
    // and 5 send y to (-1, 0, 0).
    matrix.m[0] = 0.0f;
    matrix.m[1] = 1.0f;
    matrix.m[4] = -1.0f;
    matrix.m[5] = 0.0f;
    return matrix;
}

// Building blocks of trees.
RefPointer<Tree::Brick> AddBrick(Tree& tree, u32 designID)
{
    RefPointer<Tree::Brick> brick = Make<Tree::Brick>();
    brick->designID = designID;
    tree.bricks.Append(brick);
    return brick;
}

// Links the part and the brick in both directions. The brick's list leads the writer to the part,
// and the pointer back is compared in the round trip, so a builder that skipped it would make the
// trees differ.
RefPointer<Tree::Part> AddPart(Tree::Brick& brick, u32 designID, BasicArray<u32> materials)
{
    RefPointer<Tree::Part> part = Make<Tree::Part>(designID);
    part->materials = materials;
    part->brick = &brick;
    brick.parts.Append(part);
    return part;
}

// Sets the bone's pointer to its part as well as the part's list, for the same reason as in
// AddPart.
RefPointer<Tree::Bone> AddBone(Tree::Part& part, const Matrix3D& transformation)
{
    RefPointer<Tree::Bone> bone = Make<Tree::Bone>();
    bone->transformation = transformation;
    bone->part = &part;
    part.bones.Append(bone);
    return bone;
}

// The camera's place in the list becomes its refID. It does not become the view camera; a test
// that wants one sets `tree.camera` itself.
RefPointer<Tree::Camera> AddCamera(Tree& tree, const char* name)
{
    RefPointer<Tree::Camera> camera = Make<Tree::Camera>();
    camera->name = name;
    tree.cameras.Append(camera);
    return camera;
}

// Attributes go into a list in the given order, so a key may occur twice and both entries are
// kept.
Tree::Behavior MakeBehavior(const char* name,
                             std::initializer_list<std::pair<const char*, const char*>> attributes = {})
{
    Tree::Behavior behavior;
    behavior.name = name;
    for (const auto& [key, value] : attributes)
        behavior.attributes.Append(Tree::Attribute{String(key), String(value)});
    return behavior;
}

// Gives steps, cameras and parts the common pointer type that a braced event list needs. It is
// called with new objects and with ones another RefPointer already holds, which requires the
// reference count to live in the object itself.
RefPointer<Tree::BIEvent> AsEvent(Tree::BIEvent* event)
{
    return RefPointer<Tree::BIEvent>(event);
}

// A small tree with one record of every kind, for the exact text.
RefPointer<Tree> OrderTree()
{
    RefPointer<Tree> tree = Make<Tree>();
    tree->name = "M";
    Tree::Meta application("Application", "name", "Kivmaker");
    // The number is stored as text, so it appears as `versionMajor="1"` after the name attribute,
    // in the order of adding.
    application.AddAttribute("versionMajor", 1u);
    tree->metas.Append(application);
    // A meta with a value but no attributes. Its text starts on a new line after the opening tag,
    // and the closing tag follows the text directly.
    Tree::Meta notes;
    notes.name = "Notes";
    notes.value = "a<b";
    tree->metas.Append(notes);

    RefPointer<Tree::Camera> camera = AddCamera(*tree, "v");
    camera->distance = 2.0f;
    // Orthographic and distance appear in the document because they are set here; the field of
    // view of 80 is the default.
    camera->orthographic = true;
    tree->camera = camera;
    tree->behaviors.Append(MakeBehavior("S", {{"k", "v"}}));

    RefPointer<Tree::Brick> brick = AddBrick(*tree, 3001);
    brick->itemNos = "x";
    brick->behaviors.Append(MakeBehavior("B"));
    RefPointer<Tree::Part> part = AddPart(*brick, 3001, {21, 5});
    // The entry for surface 0 is not written, so {0, 7} becomes `decoration="7"`. Materials have
    // no such rule: {21, 5} is written in full.
    part->decorations = {0, 7};
    part->behaviors.Append(MakeBehavior("P"));
    RefPointer<Tree::Bone> bone = AddBone(*part, Translation(1, 2, 3));
    bone->behaviors.Append(MakeBehavior("N"));

    Tree::RigidSystem system;
    RefPointer<Tree::Rigid> rigid = Make<Tree::Rigid>();
    rigid->bones.Append(bone);
    system.rigids.Append(rigid);
    Tree::Joint joint;
    joint.name = "j";
    joint.type = Tree::Joint::Hinge;
    // Only the first rigid is set. The second RigidRef element is still written, with its vectors
    // but without a rigidRef attribute.
    joint.rigid1 = rigid;
    system.joints.Append(joint);
    tree->rigidSystems.Append(system);

    RefPointer<Tree::Group> group = Make<Tree::Group>();
    group->name = "g";
    group->parts.Append(part);
    // The nested group is empty and unnamed: it gets no name attribute, but an empty partRefs is
    // still written.
    group->groups.Append(Make<Tree::Group>());
    tree->groupSystems.Append(Tree::GroupSystem{{group}});

    RefPointer<Tree::BIStep> step = Make<Tree::BIStep>();
    step->name = "s";
    step->exploded = true;
    step->explodeDirection = Vector3(0, 0, 1);
    RefPointer<Tree::BIPart> shown = Make<Tree::BIPart>(part.Get());
    // Being exploded is enough to have the transformation written, even though it is the identity.
    shown->exploded = true;
    step->events.Append(AsEvent(shown.Get()));
    // The empty name is replaced in the document by a numbered one, BuildingGuide1. The camera
    // event comes before the step and must stay there.
    tree->buildingInstructions.Append(
        Tree::BI{String(), {AsEvent(new Tree::BICamera(camera.Get())), AsEvent(step.Get())}});
    return tree;
}

// Bricks is the one section written even when it is empty; the other sections appear only when the
// tree has something for them.
TEST(ModelSaverQBZML5Test, AnEmptyTreeIsTheDeclarationTheRootAndAnEmptyBricksSection)
{
    RefPointer<Tree> tree = Make<Tree>();
    EXPECT_EQ(WriteOfModelSaverQBZML5(*tree),
              LinesOfModelSaverQBZML5({
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>",
                  "<QBZML versionMajor=\"5\" versionMinor=\"0\">",
                  "  <Bricks>",
                  "  </Bricks>",
                  "</QBZML>",
              }));
}

// The exact text fixes some details that are easy to lose. A behavior without attributes still has
// its own closing line, while a rigid or a camera closes itself. The PartRef line is indented four
// spaces deeper than its step, where other children are indented two.
TEST(ModelSaverQBZML5Test, EveryElementIsWrittenWithItsAttributesInOrderAndIndentedByLevel)
{
    EXPECT_EQ(
        WriteOfModelSaverQBZML5(*OrderTree()),
        LinesOfModelSaverQBZML5({
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>",
            "<QBZML versionMajor=\"5\" versionMinor=\"0\" name=\"M\">",
            "  <Meta>",
            "    <Application name=\"Kivmaker\" versionMajor=\"1\"/>",
            "    <Notes>",
            "a&lt;b</Notes>",
            "  </Meta>",
            "  <Cameras>",
            "    <Camera refID=\"0\" name=\"v\" fieldOfView=\"80\" orthographic=\"true\" distance=\"2\" "
            "transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\"/>",
            "  </Cameras>",
            "  <Behaviors>",
            "    <Behavior BehaviorName=\"S\">",
            "      <Attribute Key=\"k\" Value=\"v\"/>",
            "    </Behavior>",
            "  </Behaviors>",
            "  <Bricks cameraRef=\"0\">",
            "    <Brick refID=\"0\" designID=\"3001\" itemNos=\"x\">",
            "      <Behavior BehaviorName=\"B\">",
            "      </Behavior>",
            "      <Part refID=\"0\" designID=\"3001\" materials=\"21,5\" decoration=\"7\">",
            "        <Behavior BehaviorName=\"P\">",
            "        </Behavior>",
            "        <Bone refID=\"0\" transformation=\"1,0,0,0,1,0,0,0,1,1,2,3\">",
            "          <Behavior BehaviorName=\"N\">",
            "          </Behavior>",
            "        </Bone>",
            "      </Part>",
            "    </Brick>",
            "  </Bricks>",
            "  <RigidSystems>",
            "    <RigidSystem>",
            "      <Rigid refID=\"0\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\" boneRefs=\"0\"/>",
            "      <Joint name=\"j\" type=\"hinge\">",
            "        <RigidRef rigidRef=\"0\" a=\"0,1,0\" z=\"0,0,1\" t=\"0,0,0\"/>",
            "        <RigidRef a=\"0,1,0\" z=\"0,0,1\" t=\"0,0,0\"/>",
            "      </Joint>",
            "    </RigidSystem>",
            "  </RigidSystems>",
            "  <GroupSystems>",
            "    <GroupSystem>",
            "      <Group name=\"g\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\" pivot=\"0,0,0\" "
            "partRefs=\"0\">",
            "        <Group transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\" pivot=\"0,0,0\" partRefs=\"\"/>",
            "      </Group>",
            "    </GroupSystem>",
            "  </GroupSystems>",
            "  <BuildingInstructions>",
            "    <BuildingInstruction name=\"BuildingGuide1\">",
            "      <Camera cameraRef=\"0\"/>",
            "      <Step name=\"s\" exploded=\"true\" a=\"0,0,1\">",
            "          <PartRef partRef=\"0\" exploded=\"true\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\"/>",
            "      </Step>",
            "    </BuildingInstruction>",
            "  </BuildingInstructions>",
            "</QBZML>",
        }));
}

// A float is written as its exact binary value, with up to 30 significant digits and no trailing
// zeros, so 0.1f becomes 0.100000001490116119384765625. 0.0001f lies just below 1e-4 and therefore
// takes the exponent form. The bound is inclusive: 1e-5f is written, while -0.000009f becomes 0.
// Negative zero loses its sign.
TEST(ModelSaverQBZML5Test, FloatsAreExactOrZeroBelowTheSmallestWrittenMagnitude)
{
    const struct
    {
        float value;
        const char* written;
    } cases[] = {
        {1.0f, "1"},
        {-2.5f, "-2.5"},
        {0.1f, "0.100000001490116119384765625"},
        {0.0001f, "9.99999974737875163555145263672E-05"},
        {0.00002f, "1.99999994947575032711029052734E-05"},
        {1e-5f, "9.99999974737875163555145263672E-06"},
        {-0.0f, "0"},
        {0.000001f, "0"},
        {-0.000009f, "0"},
        {1e30f, "1.00000001504746621987668885504E+30"},
    };
    for (const auto& entry : cases)
    {
        RefPointer<Tree> tree = Make<Tree>();
        // The field of view carries the number because it is written whatever its value, so even 0
        // can be seen in the document.
        AddCamera(*tree, "")->fieldOfView = entry.value;
        EXPECT_EQ(AttributeValue(WriteOfModelSaverQBZML5(*tree), "fieldOfView"), entry.written)
            << entry.value;
    }
}

// Each case builds a small tree and looks at the first attribute of the given name, so the tree
// must not hold an earlier one of that name. An empty `written` means the attribute is present
// without content, which is different from `<absent>`. A distance must be greater than 1e-5f to
// appear, unlike a plain float, which is still written at that value.
TEST(ModelSaverQBZML5Test, OptionalAttributesAreWrittenOnlyWhenTheyHoldSomething)
{
    const struct
    {
        const char* what;
        // Receives an empty tree and fills it. Each case gets a new tree, so the cases do not
        // affect each other.
        std::function<void(Tree&)> build;
        const char* attribute;
        const char* written;
    } cases[] = {
        {"no distance", [](Tree& tree) { AddCamera(tree, ""); }, "distance", "<absent>"},
        {"the smallest distance", [](Tree& tree) { AddCamera(tree, "")->distance = 1e-5f; }, "distance",
         "<absent>"},
        {"a negative distance", [](Tree& tree) { AddCamera(tree, "")->distance = -3.0f; }, "distance",
         "<absent>"},
        {"a distance", [](Tree& tree) { AddCamera(tree, "")->distance = 12.5f; }, "distance", "12.5"},
        {"a perspective camera", [](Tree& tree) { AddCamera(tree, ""); }, "orthographic", "<absent>"},
        {"an unnamed camera", [](Tree& tree) { AddCamera(tree, ""); }, "name", "<absent>"},
        {"no item numbers", [](Tree& tree) { AddBrick(tree, 1); }, "itemNos", "<absent>"},
        {"no materials", [](Tree& tree) { AddPart(*AddBrick(tree, 1), 1, {}); }, "materials", ""},
        {"no decorations", [](Tree& tree) { AddPart(*AddBrick(tree, 1), 1, {4}); }, "decoration",
         "<absent>"},
        {"surface 0 alone", [](Tree& tree) { AddPart(*AddBrick(tree, 1), 1, {4})->decorations = {0}; },
         "decoration", "<absent>"},
        {"decorations",
         [](Tree& tree) {
             // Only the entry for surface 0 is dropped: the written list starts at surface 1.
             AddPart(*AddBrick(tree, 1), 1, {4})->decorations = {0, 5, 7};
         },
         "decoration", "5,7"},
        {"large numbers",
         [](Tree& tree) {
             // The largest u32 must be written without a sign, and the 0 at the end of the
             // materials must not be trimmed.
             AddPart(*AddBrick(tree, 1), 4294967295u, {4294967295u, 0});
         },
         "materials", "4294967295,0"},
        {"a joint of no known kind",
         [](Tree& tree) {
             // The type 2 has no name in the document, so the attribute is left out and no number
             // is written in its place.
             Tree::RigidSystem system;
             system.joints.Append(Tree::Joint());
             system.joints[0].type = 2;
             tree.rigidSystems.Append(system);
         },
         "type", "<absent>"},
        {"a ball joint",
         [](Tree& tree) {
             // The joint's type is not set, so this also fixes the ball joint as the default.
             Tree::RigidSystem system;
             system.joints.Append(Tree::Joint());
             tree.rigidSystems.Append(system);
         },
         "type", "ball"},
        {"a step that is not exploded",
         [](Tree& tree) {
             // The step keeps its defaults, and an unexploded step shows no exploded attribute
             // rather than a false one.
             tree.buildingInstructions.Append(Tree::BI{"b", {AsEvent(new Tree::BIStep())}});
         },
         "exploded", "<absent>"},
        {"a view camera that is not among the cameras",
         [](Tree& tree) { tree.camera = new Tree::Camera(); }, "cameraRef", "<absent>"},
    };
    for (const auto& entry : cases)
    {
        RefPointer<Tree> tree = Make<Tree>();
        entry.build(*tree);
        EXPECT_EQ(AttributeValue(WriteOfModelSaverQBZML5(*tree), entry.attribute), entry.written)
            << entry.what;
    }
}

// Parts are listed in an attribute and need no closing tag. Only child elements, which are
// behaviors and subgroups, force the long form.
TEST(ModelSaverQBZML5Test, AGroupWithoutBehaviorsOrSubGroupsIsSelfClosingEvenWithParts)
{
    RefPointer<Tree> tree = Make<Tree>();
    RefPointer<Tree::Part> part = AddPart(*AddBrick(*tree, 1), 1, {4});
    RefPointer<Tree::Group> group = Make<Tree::Group>();
    group->parts.Append(part);
    RefPointer<Tree::Group> withBehavior = Make<Tree::Group>();
    withBehavior->behaviors.Append(MakeBehavior("Glow"));
    tree->groupSystems.Append(Tree::GroupSystem{{group, withBehavior}});

    const std::string document = WriteOfModelSaverQBZML5(*tree);
    EXPECT_NE(
        document.find(
            "      <Group transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\" pivot=\"0,0,0\" partRefs=\"0\"/>\r\n"
            "      <Group transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\" pivot=\"0,0,0\" partRefs=\"\">\r\n"
            "        <Behavior BehaviorName=\"Glow\">\r\n"
            "        </Behavior>\r\n"
            "      </Group>\r\n"),
        std::string::npos)
        << document;
}

// Mixes valid references with null ones and with ones to records outside the tree. Lists simply
// skip the bad entries. A part event without a written part disappears, while a camera event stays
// as an empty element.
TEST(ModelSaverQBZML5Test, ReferencesToRecordsThatWereNotWrittenAreLeftOut)
{
    RefPointer<Tree> tree = Make<Tree>();
    RefPointer<Tree::Part> written = AddPart(*AddBrick(*tree, 1), 1, {4});
    RefPointer<Tree::Bone> bone = AddBone(*written, Matrix3D());
    RefPointer<Tree::Part> elsewhere = Make<Tree::Part>(2);
    RefPointer<Tree::Bone> strayBone = Make<Tree::Bone>();
    RefPointer<Tree::Camera> strayCamera = Make<Tree::Camera>();

    Tree::RigidSystem system;
    RefPointer<Tree::Rigid> rigid = Make<Tree::Rigid>();
    // The one valid bone comes last, so `boneRefs="0"` also shows that skipped entries leave no
    // gap or extra comma.
    rigid->bones = {strayBone, RefPointer<Tree::Bone>(), bone};
    system.rigids.Append(rigid);
    Tree::Joint joint;
    // This rigid is in no system and the joint's second rigid is null, so no rigidRef may appear
    // anywhere in the document.
    joint.rigid1 = new Tree::Rigid();
    system.joints.Append(joint);
    tree->rigidSystems.Append(system);

    RefPointer<Tree::Group> group = Make<Tree::Group>();
    group->parts = {elsewhere, written, RefPointer<Tree::Part>()};
    tree->groupSystems.Append(Tree::GroupSystem{{group}});

    RefPointer<Tree::BIStep> step = Make<Tree::BIStep>();
    // The camera event must stay ahead of the valid part event once the two events before it have
    // gone.
    step->events = {AsEvent(new Tree::BIPart(elsewhere.Get())), AsEvent(new Tree::BIPart(nullptr)),
                    AsEvent(new Tree::BICamera(strayCamera.Get())),
                    AsEvent(new Tree::BIPart(written.Get()))};
    tree->buildingInstructions.Append(Tree::BI{"b", {AsEvent(step.Get())}});

    const std::string document = WriteOfModelSaverQBZML5(*tree);
    EXPECT_EQ(AttributeValue(document, "boneRefs"), "0");
    EXPECT_EQ(AttributeValue(document, "partRefs"), "0");
    EXPECT_EQ(document.find("rigidRef"), std::string::npos);
    EXPECT_EQ(document.find("cameraRef"), std::string::npos);
    EXPECT_NE(document.find("\r\n        <Camera/>\r\n          <PartRef partRef=\"0\"/>\r\n      </Step>"),
              std::string::npos)
        << document;

    // What was written reads back without an error.
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    RefPointer<Tree> read = Make<Tree>();
    EXPECT_TRUE(loader->Read(AString(document.c_str()), *read, 0))
        << ::testing::PrintToString(RecordTexts(*loader));
}

// Written twice, a record would take two IDs, the second shared with the next record.
TEST(ModelSaverQBZML5Test, ARecordListedTwiceIsWrittenOnce)
{
    RefPointer<Tree> tree = Make<Tree>();
    RefPointer<Tree::Camera> camera = AddCamera(*tree, "twice");
    // The repeated camera sits before another one, so numbering it twice would shift or double the
    // number of the camera that follows.
    tree->cameras.Append(camera);
    AddCamera(*tree, "after");
    RefPointer<Tree::Brick> brick = AddBrick(*tree, 1);
    RefPointer<Tree::Part> part = AddPart(*brick, 1, {4});
    RefPointer<Tree::Bone> bone = AddBone(*part, Matrix3D());
    // The bone, the part and the brick are each listed a second time, which checks the rule at all
    // three levels of nesting.
    brick->parts.Append(part);
    part->bones.Append(bone);
    tree->bricks.Append(brick);
    // A second full brick follows so that a doubled number among bricks, parts or bones would hit
    // a later record.
    AddBone(*AddPart(*AddBrick(*tree, 2), 2, {4}), Matrix3D());
    Tree::RigidSystem system;
    RefPointer<Tree::Rigid> rigid = Make<Tree::Rigid>();
    system.rigids = {rigid, rigid, Make<Tree::Rigid>()};
    tree->rigidSystems.Append(system);

    const std::string document = WriteOfModelSaverQBZML5(*tree);
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    RefPointer<Tree> read = Make<Tree>();
    ASSERT_TRUE(loader->Read(AString(document.c_str()), *read, 0))
        << ::testing::PrintToString(RecordTexts(*loader));
    // Two distinct cameras, two bricks, and one part with one bone in the first brick remain. The
    // three rigid entries shrink to the two different ones.
    EXPECT_EQ(read->cameras.GetSize(), 2u);
    ASSERT_EQ(read->bricks.GetSize(), 2u);
    EXPECT_EQ(read->bricks[0]->parts.GetSize(), 1u);
    EXPECT_EQ(read->bricks[0]->parts[0]->bones.GetSize(), 1u);
    EXPECT_EQ(read->rigidSystems[0].rigids.GetSize(), 2u);
}

// Only unnamed instructions that are written use up a number. The first one has no events and
// takes none, and the named one does not count either, so the last becomes BuildingGuide2, not 3.
TEST(ModelSaverQBZML5Test, UnnamedInstructionsAreNumberedAndThoseWithoutEventsLeftOut)
{
    RefPointer<Tree> tree = Make<Tree>();
    auto instruction = [](const char* name) { return Tree::BI{name, {AsEvent(new Tree::BIStep())}}; };
    tree->buildingInstructions = {Tree::BI{"", {}}, instruction(""), instruction("Named"),
                                  Tree::BI{"Empty", {}}, instruction("")};
    const std::string document = WriteOfModelSaverQBZML5(*tree);
    std::vector<std::string> names;
    // The space after the element name keeps the enclosing `<BuildingInstructions>` from matching.
    // Cutting the text at the match makes AttributeValue return the name of this element.
    for (size_t at = document.find("<BuildingInstruction "); at != std::string::npos;
         at = document.find("<BuildingInstruction ", at + 1))
        names.push_back(AttributeValue(document.substr(at), "name"));
    EXPECT_EQ(names, (std::vector<std::string>{"BuildingGuide1", "Named", "BuildingGuide2"}));
}

// Element text keeps tabs and newlines as they are, while attributes write them as character
// references. An XML parser turns plain white space characters in an attribute into spaces, so
// they would not read back.
TEST(ModelSaverQBZML5Test, TextIsEscapedSoThatItReadsBackAsItWas)
{
    RefPointer<Tree> tree = Make<Tree>();
    tree->name = "a&b<c>d'e\"f";
    Tree::Meta notes;
    notes.name = "Notes";
    notes.value = "if a < b && c > d\nthen\t\"e\"";
    tree->metas.Append(notes);
    AddCamera(*tree, "tab\there\nline\rreturn");
    // A zero-terminated string with a control character and half of a surrogate pair. Each is
    // written as U+FFFD, the bytes EF BF BD. The original characters are lost by this, so the item
    // numbers are not among the values compared after reading.
    const UniChar control[] = {u'x', 0x01, u'y', 0xD800, u'z', 0};
    AddBrick(*tree, 1)->itemNos = String(control);

    const std::string document = WriteOfModelSaverQBZML5(*tree);
    EXPECT_EQ(AttributeValue(document, "name"), "a&amp;b&lt;c&gt;d&apos;e&quot;f");
    EXPECT_NE(document.find("\r\nif a &lt; b &amp;&amp; c &gt; d\nthen\t&quot;e&quot;</Notes>\r\n"),
              std::string::npos);
    EXPECT_NE(document.find("name=\"tab&#9;here&#10;line&#13;return\""), std::string::npos);
    // Characters XML cannot hold at all would make the whole file unreadable.
    EXPECT_EQ(AttributeValue(document, "itemNos"), "x\xEF\xBF\xBDy\xEF\xBF\xBDz");

    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    RefPointer<Tree> read = Make<Tree>();
    ASSERT_TRUE(loader->Read(AString(document.c_str()), *read, 0));
    EXPECT_EQ(read->name, tree->name);
    EXPECT_EQ(read->metas[0].value, notes.value);
    EXPECT_EQ(read->cameras[0]->name, tree->cameras[0]->name);
}

// The three characters take two, three and four bytes. The last is a surrogate pair in UTF-16 and
// must become one four-byte sequence, not two of three bytes.
TEST(ModelSaverQBZML5Test, NonASCIITextIsWrittenAsUTF8WithoutAByteOrderMark)
{
    RefPointer<Tree> tree = Make<Tree>();
    tree->name = String(u"gr\u00FCn \u2013 \U0001F682");
    const std::string document = WriteOfModelSaverQBZML5(*tree);
    EXPECT_EQ(document.substr(0, 5), "<?xml");
    EXPECT_EQ(AttributeValue(document, "name"), "gr\xC3\xBCn \xE2\x80\x93 \xF0\x9F\x9A\x82");
}

// Every field of every record is listed below, once. The structs are taken
// apart by structured bindings and the records are measured against copies
// of their fields, tail padding included (a member of a derived class may
// sit in it), so a field added to the stored tree stops the build here until
// it is written out too.
template <class Base, size_t Bytes> struct Extended : Base
{
    // A small probe fits into the padding at the end of Base, where the compiler allows that, and
    // leaves the size unchanged. With 9 bytes of data in 16 bytes, a probe of 7 fits and one of 8
    // makes the type larger. One more bool would already stop the 7 from fitting.
    char probe[Bytes];
};

// Tries probes of one byte up to the alignment. Padding at the end is always shorter than the
// alignment, so this finds the point at which each type grows.
template <class Record, class Fields, size_t... Extra>
constexpr bool SameDataSize(std::index_sequence<Extra...>)
{
    return ((sizeof(Extended<Record, Extra + 1>) == sizeof(Extended<Fields, Extra + 1>)) && ...);
}

// True when both types have the same size and the same amount of data before the padding. It
// compares sizes, not names, so a mirror struct must list the fields with the same types and in
// the same order. When it stops the build, extend both the mirror and the lines printed for the
// record.
template <class Record, class Fields>
constexpr bool HasFields = sizeof(Record) == sizeof(Fields) &&
                           SameDataSize<Record, Fields>(std::make_index_sequence<alignof(Record)>());

// Mirrors the base of the events. The mirrors in Events derive from it, so their own fields start
// where those of the real event types do.
struct BIEventFields : Object
{
    u32 kind;
};
static_assert(HasFields<Tree::BIEvent, BIEventFields>);

// The stored tree as text: one line per field, records referred to by their
// position in writing order. Two trees are equal when their texts are.
class StoredTreeText
{
public:
    // Numbering must be complete before anything is described, because a joint may refer to a
    // rigid of a later system.
    explicit StoredTreeText(const Tree& tree)
    {
        Index(tree);
        Describe(tree);
    }

    const std::string& Get() const { return text; }

private:
    // One counter runs through cameras, then bricks with their parts and bones, then rigids. With
    // three bricks of one part and one bone each, the second brick is #3. Groups and events get no
    // number because nothing is printed as a reference to them.
    void Index(const Tree& tree)
    {
        for (const RefPointer<Tree::Camera>& camera : tree.cameras)
            Enter(camera.Get());
        for (const RefPointer<Tree::Brick>& brick : tree.bricks)
        {
            Enter(brick.Get());
            for (const RefPointer<Tree::Part>& part : brick->parts)
            {
                Enter(part.Get());
                for (const RefPointer<Tree::Bone>& bone : part->bones)
                    Enter(bone.Get());
            }
        }
        for (const Tree::RigidSystem& system : tree.rigidSystems)
        {
            for (const RefPointer<Tree::Rigid>& rigid : system.rigids)
                Enter(rigid.Get());
        }
    }

    // A record met a second time keeps its first number, since emplace does not overwrite. A null
    // bone is entered too, but Ref answers for null before it looks in the map.
    void Enter(const void* record) { ordinals.emplace(record, ordinals.size()); }

    // Tells three cases apart: no record, a numbered one, and one that is set but not listed in
    // the tree. A reference lost in reading therefore differs from one that was never set.
    std::string Ref(const void* record) const
    {
        if (record == nullptr)
            return "null";
        const auto found = ordinals.find(record);
        return found == ordinals.end() ? "outside the tree" : "#" + std::to_string(found->second);
    }

    // The quotes make an empty text and spaces at the ends visible in a comparison. The content is
    // not escaped, as this text is only compared and never parsed.
    static std::string Text(const String& value)
    {
        const AString utf8 = value.ToUTF8();
        return "\"" + std::string(utf8.GetData(), utf8.GetLength()) + "\"";
    }

    static std::string Number(float value)
    {
        char digits[32];
        // Nine significant digits are enough to tell any two different floats apart, so a change
        // in the last bit shows in the text. The longest result is well within 32 characters.
        std::snprintf(digits, sizeof digits, "%.9g", static_cast<double>(value));
        return digits;
    }

    static std::string Numbers(std::initializer_list<float> values)
    {
        std::string out;
        for (float value : values)
            out += (out.empty() ? "" : " ") + Number(value);
        return out;
    }

    static std::string Matrix(const Matrix3D& matrix)
    {
        std::string out;
        // Prints each element the matrix stores, so the loader must restore those as well as the
        // writer wrote them.
        for (float value : matrix.m)
            out += (out.empty() ? "" : " ") + Number(value);
        return out;
    }

    static std::string Vector(const Vector3& vector) { return Numbers({vector.x, vector.y, vector.z}); }

    static std::string List(const BasicArray<u32>& numbers)
    {
        std::string out;
        for (u32 number : numbers)
            out += (out.empty() ? "" : " ") + std::to_string(number);
        return out;
    }

    void Line(const std::string& field, const std::string& value)
    {
        text.append(2 * depth, ' ').append(field).append(": ").append(value).append("\n");
    }

    // Opens a level of indentation for the record's fields.
    template <class Body> void Record(const std::string& title, Body body)
    {
        text.append(2 * depth, ' ').append(title).append("\n");
        ++depth;
        // The body runs before Record returns, so the lambdas passed in may capture local
        // variables by reference.
        body();
        --depth;
    }

    void Attributes(const BasicArray<Tree::Attribute>& attributes)
    {
        for (const Tree::Attribute& attribute : attributes)
        {
            const auto& [key, value] = attribute;
            Line("attribute", Text(key) + " = " + Text(value));
        }
    }

    void Behaviors(const BasicArray<Tree::Behavior>& behaviors)
    {
        for (const Tree::Behavior& behavior : behaviors)
        {
            // The binding must name exactly as many members as the struct has, which is how a new
            // field stops the build for the records without a mirror struct.
            const auto& [name, attributes] = behavior;
            Record("behavior " + Text(name), [&] { Attributes(attributes); });
        }
    }

    void Describe(const Tree& tree)
    {
        // Used only for its size and never created. It derives from Object as the tree does, so
        // both begin with the same base.
        struct Fields : Object
        {
            String name;
            BasicArray<RefPointer<Tree::Camera>> cameras;
            BasicArray<RefPointer<Tree::Brick>> bricks;
            BasicArray<Tree::RigidSystem> rigidSystems;
            BasicArray<Tree::GroupSystem> groupSystems;
            BasicArray<Tree::BI> buildingInstructions;
            BasicArray<Tree::Meta> metas;
            RefPointer<Tree::Camera> camera;
            BasicArray<Tree::Behavior> behaviors;
            // What a reader left out: a report of the read, never written.
            ModelLoadCounts loadCounts;
        };
        static_assert(HasFields<Tree, Fields>);
        Line("name", Text(tree.name));
        for (const Tree::Meta& meta : tree.metas)
        {
            const auto& [attributes, name, value] = meta;
            Record("meta " + Text(name), [&] {
                Line("value", Text(value));
                Attributes(attributes);
            });
        }
        for (const RefPointer<Tree::Camera>& camera : tree.cameras)
            Camera(*camera);
        // The view camera is one of the cameras already described, so its number is enough;
        // printing it again would not show whether it is the same object.
        Line("view camera", Ref(tree.camera.Get()));
        Behaviors(tree.behaviors);
        for (const RefPointer<Tree::Brick>& brick : tree.bricks)
            Brick(*brick);
        for (const Tree::RigidSystem& system : tree.rigidSystems)
        {
            // Rigids are described in full here, since the systems own them, while joints name
            // them by number.
            const auto& [rigids, joints] = system;
            Record("rigid system", [&] {
                for (const RefPointer<Tree::Rigid>& rigid : rigids)
                    Rigid(*rigid);
                for (const Tree::Joint& joint : joints)
                    Joint(joint);
            });
        }
        for (const Tree::GroupSystem& system : tree.groupSystems)
        {
            const auto& [groups] = system;
            Record("group system", [&] { Groups(groups); });
        }
        for (const Tree::BI& instruction : tree.buildingInstructions)
        {
            const auto& [name, events] = instruction;
            Record("building instruction " + Text(name), [&] { Events(events); });
        }
    }

    // The field of view, the distance and the matrix are compared to the last digit, so a camera
    // that was turned must come back without rounding.
    void Camera(const Tree::Camera& camera)
    {
        struct Fields : Object
        {
            String name;
            float distance;
            Matrix3D transformation;
            float fieldOfView;
            bool orthographic;
        };
        static_assert(HasFields<Tree::Camera, Fields>);
        Record("camera " + Ref(&camera), [&] {
            Line("name", Text(camera.name));
            Line("distance", Number(camera.distance));
            Line("transformation", Matrix(camera.transformation));
            Line("field of view", Number(camera.fieldOfView));
            Line("orthographic", std::to_string(camera.orthographic));
        });
    }

    // Describes the parts inside their brick, so a part that moved to another brick or changed its
    // place would alter the text.
    void Brick(const Tree::Brick& brick)
    {
        struct Fields : Object
        {
            u32 designID;
            String itemNos;
            BasicArray<RefPointer<Tree::Part>> parts;
            BasicArray<Tree::Behavior> behaviors;
        };
        static_assert(HasFields<Tree::Brick, Fields>);
        Record("brick " + Ref(&brick), [&] {
            Line("design", std::to_string(brick.designID));
            Line("item numbers", Text(brick.itemNos));
            Behaviors(brick.behaviors);
            for (const RefPointer<Tree::Part>& part : brick.parts)
                Part(*part);
        });
    }

    // Prints the pointer to the brick as a number. Describing the brick here would lead back to
    // this part without end.
    void Part(const Tree::Part& part)
    {
        struct Fields : Object
        {
            u32 designID;
            BasicArray<u32> materials;
            BasicArray<u32> decorations;
            Tree::Brick* brick;
            BasicArray<RefPointer<Tree::Bone>> bones;
            BasicArray<Tree::Behavior> behaviors;
        };
        static_assert(HasFields<Tree::Part, Fields>);
        Record("part " + Ref(&part), [&] {
            Line("design", std::to_string(part.designID));
            Line("materials", List(part.materials));
            Line("decorations", List(part.decorations));
            Line("brick", Ref(part.brick));
            Behaviors(part.behaviors);
            // A part may hold a null bone; it gets a line of its own because Bone needs a
            // reference to a real one.
            for (const RefPointer<Tree::Bone>& bone : part.bones)
                bone ? Bone(*bone) : Line("bone", "null");
        });
    }

    // The owning part is printed as a reference, which also checks that the loader set the bone's
    // pointer back to it.
    void Bone(const Tree::Bone& bone)
    {
        struct Fields : Object
        {
            Matrix3D transformation;
            Tree::Part* part;
            BasicArray<Tree::Behavior> behaviors;
        };
        static_assert(HasFields<Tree::Bone, Fields>);
        Record("bone " + Ref(&bone), [&] {
            Line("transformation", Matrix(bone.transformation));
            Line("part", Ref(bone.part));
            Behaviors(bone.behaviors);
        });
    }

    // Bones were already described under their parts, so a rigid lists only their numbers, in
    // order.
    void Rigid(const Tree::Rigid& rigid)
    {
        struct Fields : Object
        {
            Matrix3D transformation;
            BasicArray<RefPointer<Tree::Bone>> bones;
        };
        static_assert(HasFields<Tree::Rigid, Fields>);
        Record("rigid " + Ref(&rigid), [&] {
            Line("transformation", Matrix(rigid.transformation));
            for (const RefPointer<Tree::Bone>& bone : rigid.bones)
                Line("bone", Ref(bone.Get()));
        });
    }

    void Joint(const Tree::Joint& joint)
    {
        // The names bind by position, so they must follow the order in which Joint declares its
        // members. Two swapped names would compile and mislabel the values.
        const auto& [name, rigid1, rigid2, a1, z1, t1, a2, z2, t2, type] = joint;
        Record("joint " + Text(name), [&] {
            Line("type", std::to_string(type));
            Line("rigid 1", Ref(rigid1.Get()));
            Line("rigid 2", Ref(rigid2.Get()));
            Line("a1 z1 t1", Vector(a1) + ", " + Vector(z1) + ", " + Vector(t1));
            Line("a2 z2 t2", Vector(a2) + ", " + Vector(z2) + ", " + Vector(t2));
        });
    }

    // Calls itself for subgroups, which then appear one level deeper. It ends because the groups
    // form a tree; a group that contained itself would never finish.
    void Groups(const BasicArray<RefPointer<Tree::Group>>& groups)
    {
        struct Fields : Object
        {
            String name;
            Matrix3D transformation;
            Vector3 pivot;
            BasicArray<RefPointer<Tree::Part>> parts;
            BasicArray<Tree::Behavior> behaviors;
            BasicArray<RefPointer<Tree::Group>> groups;
        };
        static_assert(HasFields<Tree::Group, Fields>);
        for (const RefPointer<Tree::Group>& group : groups)
        {
            Record("group " + Text(group->name), [&] {
                Line("transformation", Matrix(group->transformation));
                Line("pivot", Vector(group->pivot));
                for (const RefPointer<Tree::Part>& part : group->parts)
                    Line("part", Ref(part.Get()));
                Behaviors(group->behaviors);
                Groups(group->groups);
            });
        }
    }

    // Picks the type of each event by its kind and calls itself for steps, so the order of parts,
    // cameras and inner steps is kept at each level. The last branch casts whatever is not a step
    // or a camera to a part, so a new kind of event needs a branch before it.
    void Events(const BasicArray<RefPointer<Tree::BIEvent>>& events)
    {
        struct PartFields : BIEventFields
        {
            RefPointer<Tree::Part> part;
            bool exploded;
            Matrix3D transformation;
        };
        struct CameraFields : BIEventFields
        {
            RefPointer<Tree::Camera> camera;
        };
        struct StepFields : BIEventFields
        {
            String name;
            BasicArray<RefPointer<Tree::BIEvent>> events;
            bool exploded;
            Vector3 explodeDirection;
        };
        static_assert(HasFields<Tree::BIStep, StepFields>);
        static_assert(HasFields<Tree::BIPart, PartFields>);
        static_assert(HasFields<Tree::BICamera, CameraFields>);
        for (const RefPointer<Tree::BIEvent>& event : events)
        {
            if (event->kind == Tree::BIEvent::StepKind)
            {
                const auto& step = static_cast<const Tree::BIStep&>(*event);
                Record("step " + Text(step.name), [&] {
                    Line("exploded", std::to_string(step.exploded));
                    Line("explode direction", Vector(step.explodeDirection));
                    Events(step.events);
                });
            }
            else if (event->kind == Tree::BIEvent::CameraKind)
            {
                Line("camera event", Ref(static_cast<const Tree::BICamera&>(*event).camera.Get()));
            }
            else
            {
                const auto& shown = static_cast<const Tree::BIPart&>(*event);
                Record("part event", [&] {
                    Line("part", Ref(shown.part.Get()));
                    Line("exploded", std::to_string(shown.exploded));
                    Line("transformation", Matrix(shown.transformation));
                });
            }
        }
    }

    // Addresses serve only as keys within one tree. The text shows the numbers, which is what
    // makes a tree in memory comparable to a separately loaded one.
    std::map<const void*, size_t> ordinals;
    std::string text;
    size_t depth = 0;
};

// Every record kind, references across sections and systems, and values that need care.
RefPointer<Tree> RichTree()
{
    RefPointer<Tree> tree = Make<Tree>();
    tree->name = String(u"Garage & <Werkstatt> \u00FC");
    Tree::Meta application("Application", "name", "Kivmaker");
    application.AddAttribute("versionMajor", 1u);
    application.AddAttribute("versionMinor", 2u);
    tree->metas.Append(application);
    tree->metas.Append(Tree::Meta("Brand", "name", "Basic"));
    tree->metas.Append(Tree::Meta("BrickSet", "version", "1000.2"));
    Tree::Meta notes;
    notes.name = "Notes";
    notes.value = "first line\nsecond < line";
    tree->metas.Append(notes);

    RefPointer<Tree::Camera> front = AddCamera(*tree, "front");
    front->fieldOfView = 45.0f;
    front->distance = 12.5f;
    front->orthographic = true;
    front->transformation = QuarterTurn(1, 2, 3);
    RefPointer<Tree::Camera> top = AddCamera(*tree, "");
    // The sine and cosine of 0.5 have no short decimal form, so this matrix checks that the digits
    // survive.
    top->transformation.SetRotationX(0.5f);
    // The second camera is the view camera, so a reader that simply took the first would be
    // noticed.
    tree->camera = top;
    // The same key twice, once with an empty value: both entries must return, in this order.
    tree->behaviors.Append(MakeBehavior("Scene", {{"gravity", "off"}, {"gravity", ""}}));

    RefPointer<Tree::Brick> wall = AddBrick(*tree, 3001);
    wall->itemNos = "300121, 300101";
    wall->behaviors.Append(MakeBehavior("Motor", {{"speed", "2.5"}}));
    RefPointer<Tree::Part> wallPart = AddPart(*wall, 3001, {21});
    // The 0 between 7 and 12 must be written, because it keeps 12 on surface 3. Only the leading
    // entry is left out.
    wallPart->decorations = {0, 7, 0, 12};
    RefPointer<Tree::Bone> wallBone = AddBone(*wallPart, Translation(10, 20.5f, -30));
    wallBone->behaviors.Append(MakeBehavior("Tip"));

    RefPointer<Tree::Brick> hose = AddBrick(*tree, 5000);
    RefPointer<Tree::Part> hosePart = AddPart(*hose, 5000, {1, 2});
    hosePart->behaviors.Append(MakeBehavior("Bend", {{"stiff", "yes"}}));
    // One part with two bones, which are later put into different rigids: the start into the body
    // and the end into the arm.
    RefPointer<Tree::Bone> hoseStart = AddBone(*hosePart, QuarterTurn(0, 0, 0.25f));
    RefPointer<Tree::Bone> hoseEnd = AddBone(*hosePart, Translation(0, 0, 1e-3f));
    RefPointer<Tree::Part> cap = AddPart(*hose, 3002, {5, 0, 4294967295u});
    RefPointer<Tree::Bone> capBone = AddBone(*cap, Matrix3D());
    // A brick without parts must survive as well.
    AddBrick(*tree, 4);

    Tree::RigidSystem first;
    RefPointer<Tree::Rigid> body = Make<Tree::Rigid>();
    body->transformation = Translation(1, 2, 3);
    // The rigid joins bones from two different bricks, so bone numbers must be unique across the
    // whole document and not only within a brick.
    body->bones = {wallBone, hoseStart};
    RefPointer<Tree::Rigid> arm = Make<Tree::Rigid>();
    arm->bones = {hoseEnd};
    first.rigids = {body, arm};
    Tree::Joint axle;
    axle.name = "axle";
    axle.type = Tree::Joint::Hinge;
    axle.rigid1 = body;
    axle.rigid2 = arm;
    axle.a1 = Vector3(1, 0, 0);
    axle.z1 = Vector3(0, 1, 0);
    axle.t1 = Vector3(0.5f, 0, 0);
    axle.t2 = Vector3(-0.5f, 0.1f, 0);
    Tree::Joint loose;
    // With only one rigid set, the second side is written without a reference and must read back
    // as null.
    loose.rigid1 = arm;
    first.joints = {axle, loose};
    Tree::RigidSystem second;
    RefPointer<Tree::Rigid> lid = Make<Tree::Rigid>();
    lid->bones = {capBone};
    second.rigids = {lid, Make<Tree::Rigid>()};
    Tree::Joint across;
    across.rigid1 = lid;
    // This joint of the second system refers to a rigid of the first. Numbers that started again
    // in each system would make body and lid the same.
    across.rigid2 = body;
    second.joints = {across};
    // The third system is empty and must still be there after reading.
    tree->rigidSystems = {first, second, Tree::RigidSystem()};

    RefPointer<Tree::Group> outer = Make<Tree::Group>();
    outer->name = "outer";
    // The parts are listed against their order in the document, so the order of partRefs itself is
    // checked.
    outer->parts = {hosePart, wallPart};
    outer->pivot = Vector3(1, 2, 3);
    outer->transformation = QuarterTurn(-1, 0, 0);
    RefPointer<Tree::Group> inner = Make<Tree::Group>();
    inner->name = "inner";
    inner->parts = {cap};
    inner->behaviors.Append(MakeBehavior("Glow"));
    outer->groups.Append(inner);
    outer->behaviors.Append(MakeBehavior("Sway"));
    tree->groupSystems = {Tree::GroupSystem{{outer, Make<Tree::Group>()}},
                          Tree::GroupSystem()};

    RefPointer<Tree::BIStep> firstStep = Make<Tree::BIStep>();
    firstStep->name = "first";
    firstStep->exploded = true;
    firstStep->explodeDirection = Vector3(0, 1, 0);
    RefPointer<Tree::BIPart> explodedWall = Make<Tree::BIPart>(wallPart.Get());
    explodedWall->exploded = true;
    // The event of an exploded part carries a transformation. The unexploded event for the cap
    // below keeps the identity, which the document leaves out.
    explodedWall->transformation = Translation(0, 3, 0);
    RefPointer<Tree::BIStep> innerStep = Make<Tree::BIStep>();
    innerStep->name = "inner";
    innerStep->events = {AsEvent(new Tree::BICamera(nullptr)), AsEvent(new Tree::BIPart(cap.Get()))};
    // A part, a step and a camera in turn: writing them grouped by type would change the order and
    // fail the comparison.
    firstStep->events = {AsEvent(explodedWall.Get()), AsEvent(innerStep.Get()),
                         AsEvent(new Tree::BICamera(front.Get()))};
    // Both instructions are named, because an unnamed one would be written with a numbered name
    // and would not read back equal.
    tree->buildingInstructions = {
        Tree::BI{"Build", {AsEvent(new Tree::BICamera(top.Get())), AsEvent(firstStep.Get())}},
        Tree::BI{"Again", {AsEvent(new Tree::BIStep())}},
    };
    return tree;
}

// Holds bricks but no cameras or rigid systems, so the optional sections must be absent and read
// back as empty. The offsets are exact in binary.
RefPointer<Tree> BricksOnly()
{
    RefPointer<Tree> tree = Make<Tree>();
    for (u32 i = 1; i <= 3; ++i)
    {
        RefPointer<Tree::Brick> brick = AddBrick(*tree, 3000 + i);
        AddBone(*AddPart(*brick, 3000 + i, {i}), Translation(static_cast<float>(i), 0.25f, -0.125f));
    }
    return tree;
}

// The view camera stays null and must not turn into the first camera on reading. The values need
// the long decimal form and the exponent form.
RefPointer<Tree> CamerasWithoutAViewCamera()
{
    RefPointer<Tree> tree = Make<Tree>();
    AddCamera(*tree, "a")->fieldOfView = 0.1f;
    AddCamera(*tree, "b")->distance = 1e20f;
    return tree;
}

RefPointer<Tree> HardTexts()
{
    RefPointer<Tree> tree = Make<Tree>();
    tree->name = "tab\tline\ncarriage\rquote\"apostrophe'";
    // This meta has an attribute and a value at the same time. The carriage return in the value
    // matters because an XML parser turns a plain one into a newline.
    Tree::Meta meta("Note", "text", "a\tb\nc");
    meta.value = "x\ty\nz\r&";
    tree->metas.Append(meta);
    RefPointer<Tree::Brick> brick = AddBrick(*tree, 1);
    brick->itemNos = String(u"\u00E9\u4E2D\U0001F600");
    brick->behaviors.Append(MakeBehavior("<&>", {{"\"", "'"}}));
    return tree;
}

// Checks each tree in two ways. The described original and the described copy must be equal, which
// catches lost or changed fields. Writing the copy must then give the same bytes, which catches
// differences in numbering and form.
TEST(ModelSaverQBZML5RoundTripTest, ReadingWhatWasWrittenGivesTheSameTree)
{
    const struct
    {
        const char* what;
        std::function<RefPointer<Tree>()> make;
    } cases[] = {
        {"an empty tree", [] { return Make<Tree>(); }},
        {"bricks only", BricksOnly},
        {"cameras without a view camera", CamerasWithoutAViewCamera},
        {"texts that need escapes", HardTexts},
        {"every kind of record", RichTree},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        RefPointer<Tree> tree = entry.make();
        const std::string document = WriteOfModelSaverQBZML5(*tree);
        RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
        RefPointer<Tree> read = Make<Tree>();
        ASSERT_TRUE(loader->Read(AString(document.c_str(), static_cast<u32>(document.size())), *read, 0))
            << ::testing::PrintToString(RecordTexts(*loader));
        EXPECT_EQ(loader->GetErrorFlags(), 0u);
        // Both sides are multi-line texts, so on a mismatch GoogleTest prints which lines differ.
        EXPECT_EQ(StoredTreeText(*tree).Get(), StoredTreeText(*read).Get());
        // What was read writes the same bytes again.
        EXPECT_EQ(WriteOfModelSaverQBZML5(*read), document);
    }
}

std::string ReadAndWrite(const std::string& document)
{
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    RefPointer<Tree> read = Make<Tree>();
    // EXPECT is used because the ASSERT macros cannot stand in a function that returns a value.
    // After a failed read the function still returns what was loaded.
    EXPECT_TRUE(loader->Read(AString(document.c_str(), static_cast<u32>(document.size())), *read, 0))
        << ::testing::PrintToString(RecordTexts(*loader));
    return WriteOfModelSaverQBZML5(*read);
}

// A model saved without edits saves the same bytes again: turned cameras and bones, whose
// axes are of unit length only within float rounding, keep every digit.
TEST(ModelSaverQBZML5RoundTripTest, AModelSavedWithoutEditsDoesNotChange)
{
    std::string bones;
    // Each entry has twelve numbers, three axes and a translation, with more digits than a float
    // holds. The last one scales by 2, so a step that brought axes to unit length would change it.
    const char* const turns[] = {
        "0.965925812721252,0,-0.258819043636322,0,1,0,0.258819043636322,0,0.965925812721252,1,2,3",
        "0.707106769084930,0.707106769084930,0,-0.707106769084930,0.707106769084930,0,0,0,1,0,0.96,0",
        "0.866025388240814,0.5,0,-0.5,0.866025388240814,0,0,0,1,4,5,6",
        "0.936293363571167,0.289629459381104,-0.198669329285622,-0.275095462799072,0.956425309181213,"
        "0.0978433266282082,0.218350648880005,-0.0369570478796959,0.975170314311981,7,8,9",
        "2,0,0,0,2,0,0,0,2,0,0,0"};
    // A brick, its part and its bone may share one number because each kind of record is numbered
    // separately.
    for (u32 i = 0; i < std::size(turns); ++i)
    {
        const std::string id = std::to_string(i);
        bones += "<Brick refID=\"" + id + "\" designID=\"3001\"><Part refID=\"" + id +
                 "\" designID=\"3001\" materials=\"21\"><Bone refID=\"" + id + "\" transformation=\"" +
                 turns[i] + "\"/></Part></Brick>";
    }
    const std::string model = "<QBZML versionMajor=\"5\" versionMinor=\"0\"><Cameras><Camera refID=\"0\" "
                              "fieldOfView=\"80\" distance=\"30\" transformation=\"" +
                              std::string(turns[0]) + "\"/></Cameras><Bricks cameraRef=\"0\">" + bones +
                              "</Bricks></QBZML>";
    // The input itself is not compared, since its layout and digits are not the writer's. The
    // first pass brings it into the written form, and the second must leave that unchanged.
    const std::string once = ReadAndWrite(model);
    const std::string twice = ReadAndWrite(once);
    EXPECT_EQ(twice, once);
    // The exact value of the float nearest to the given 0.258819043636322, so this fails if an
    // axis is recomputed on the way.
    EXPECT_NE(once.find("0.258819043636322021484375"), std::string::npos) << once;
}

// A meta name or key that is no XML name would make a file that cannot be opened again.
TEST(ModelSaverQBZML5Test, AMetaNameThatIsNoXMLNameIsRefusedWithAReason)
{
    ScratchFolder folder;
    // An XML name may not contain a space, start with a digit or be empty. The cases check one of
    // these each and expect the message to say whether the name or the key is at fault.
    const struct
    {
        const char* name;
        const char* key;
        const char* reason;
    } cases[] = {
        {"Brand new", "name", "The meta name \"Brand new\" is not an XML name"},
        {"Brand", "1st", "The meta key \"1st\" is not an XML name"},
        {"", "name", "The meta name \"\" is not an XML name"},
    };
    for (const auto& entry : cases)
    {
        RefPointer<Tree> tree = Make<Tree>();
        tree->metas.Append(Tree::Meta(String(entry.name), String(entry.key), String("x")));
        RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
        EXPECT_FALSE(saver->Save(PathIn(folder.Native(), "meta.qbzml"), *tree)) << entry.name;
        EXPECT_EQ(ToStd(saver->GetErrorText()), entry.reason);
        // The refusal must leave no file behind, not even an empty one. This also lets the next
        // case use the same name.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.Native()) / "meta.qbzml"));
    }
}

class ModelSaverQBZML5SaveTest : public ::testing::Test
{
protected:
    // Reads in binary mode so that line ends arrive unchanged. A file that cannot be opened gives
    // an empty string, which then fails the comparison.
    std::string FileBytes(const std::string& name) const
    {
        std::ifstream in(std::filesystem::path(folder.Native()) / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ScratchFolder folder;
    RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
};

TEST_F(ModelSaverQBZML5SaveTest, SavingOverALongerFileLeavesExactlyTheNewBytes)
{
    // Far more bytes than the new document has, so a save that did not shorten the file would
    // leave some of them at its end.
    const Path path = folder.Write("model.qbzml", std::string(100000, 'x'));
    RefPointer<Tree> tree = RichTree();
    ASSERT_TRUE(saver->Save(path, *tree));
    EXPECT_TRUE(saver->GetErrorText().IsEmpty());
    EXPECT_EQ(FileBytes("model.qbzml"), WriteOfModelSaverQBZML5(*tree));
    // After a save, the saver keeps the document as text; in UTF-8 it must match the bytes in the
    // file.
    const AString kept = saver->GetText().ToUTF8();
    EXPECT_EQ(std::string(kept.GetData(), kept.GetLength()), WriteOfModelSaverQBZML5(*tree));

    // The same tree saved again by the same writer gives the same bytes.
    ASSERT_TRUE(saver->Save(path, *tree));
    EXPECT_EQ(FileBytes("model.qbzml"), WriteOfModelSaverQBZML5(*tree));
    // Only the model is in the folder, so no temporary file was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Native()), {}), 1);
}

TEST_F(ModelSaverQBZML5SaveTest, AFileThatCannotBeReplacedIsReportedAndLeftAlone)
{
    // A folder with the target's name blocks the save on any platform and shows whether a failed
    // save damages what was there.
    std::filesystem::create_directory(std::filesystem::path(folder.Native()) / "taken.qbzml");
    const Path path = PathIn(folder.Native(), "taken.qbzml");
    RefPointer<Tree> tree = Make<Tree>();
    EXPECT_FALSE(saver->Save(path, *tree));
    EXPECT_EQ(ToStd(saver->GetErrorText()), "Unable to write to file: " + ToStd(path.GetString(true)));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder.Native()) / "taken.qbzml"));
    // The blocking folder must be the single entry left, so a failed save also cleans up after
    // itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Native()), {}), 1);

    // A path without a folder names nothing to open.
    EXPECT_FALSE(saver->Save(Path(), *tree));
    // Checks only how the message begins, as the path that follows is empty here.
    EXPECT_EQ(ToStd(saver->GetErrorText()).rfind("Unable to open file: ", 0), 0u);

    // The next save that succeeds forgets the message.
    EXPECT_TRUE(saver->Save(PathIn(folder.Native(), "free.qbzml"), *tree));
    EXPECT_TRUE(saver->GetErrorText().IsEmpty());
}

// The application saves a QBZ file as the member "IMAGE100.QBZML" of a zip volume.
TEST_F(ModelSaverQBZML5SaveTest, AModelIsSavedAsTheMemberOfAnArchive)
{
    // Opens the archive as if it were a folder and returns the path of the model in it. With
    // `create` set, the archive is made if needed; without it, it must already exist, as it should
    // when reading.
    auto memberOf = [this](bool create) {
        RefPointer<Directory> archive =
            OpenNativeFolder(folder.Native())->OpenDirectory(String("model.qbz"), create);
        EXPECT_TRUE(archive);
        Path path;
        path.SetFromElement(archive.Get());
        EXPECT_TRUE(path.Append(String("IMAGE100.QBZML")));
        return path;
    };
    RefPointer<Tree> tree = RichTree();
    {
        const Path member = memberOf(true);
        ASSERT_TRUE(saver->Save(member, *tree)) << ToStd(saver->GetErrorText());
        // The second save must replace the member. The count of 1 below fails if it adds another
        // entry of the same name.
        ASSERT_TRUE(saver->Save(member, *tree)) << ToStd(saver->GetErrorText());
        BasicSet<Descriptor> members;
        member.GetDirectory()->ListElements(String("*"), members);
        ASSERT_EQ(members.GetSize(), 1u);
        EXPECT_EQ(members.begin()->name, String("IMAGE100.QBZML"));
    }
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    RefPointer<Tree> read = Make<Tree>();
    // The path from the block above is gone by now, so the archive is opened anew and the model
    // comes from what was stored.
    ASSERT_TRUE(loader->Load(memberOf(false), *read, 0));
    EXPECT_EQ(StoredTreeText(*tree).Get(), StoredTreeText(*read).Get());
}

} // namespace
} // namespace VARO
