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
using Scene = StorageScene2;

// The document as one string of lines, each ended by CR LF.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text.append(line).append("\r\n");
    return text;
}

std::string Write(const Scene& tree)
{
    RefPointer<ModelSaverQBZML5> saver(new ModelSaverQBZML5());
    AString bytes;
    saver->WriteDocument(bytes, tree);
    return std::string(bytes.GetData(), bytes.GetLength());
}

// The value of the first attribute `name` in `document`.
std::string AttributeValue(const std::string& document, const std::string& name)
{
    const std::string start = " " + name + "=\"";
    const size_t position = document.find(start);
    if (position == std::string::npos)
        return "<absent>";
    const size_t first = position + start.size();
    return document.substr(first, document.find('"', first) - first);
}

Matrix3D Translation(float x, float y, float z)
{
    Matrix3D matrix;
    matrix.SetTranslation(Vector3(x, y, z));
    return matrix;
}

// A quarter turn about z (x goes to y) and a translation; every element is exact.
Matrix3D QuarterTurn(float x, float y, float z)
{
    Matrix3D matrix = Translation(x, y, z);
    matrix.m[0] = 0.0f;
    matrix.m[1] = 1.0f;
    matrix.m[4] = -1.0f;
    matrix.m[5] = 0.0f;
    return matrix;
}

// Building blocks of trees.
RefPointer<Scene::Brick> AddBrick(Scene& tree, u32 designID)
{
    RefPointer<Scene::Brick> brick(new Scene::Brick());
    brick->designID = designID;
    tree.bricks.Append(brick);
    return brick;
}

RefPointer<Scene::Part> AddPart(Scene::Brick& brick, u32 designID, BasicArray<u32> materials)
{
    RefPointer<Scene::Part> part(new Scene::Part(designID));
    part->materials = materials;
    part->brick = &brick;
    brick.parts.Append(part);
    return part;
}

RefPointer<Scene::Bone> AddBone(Scene::Part& part, const Matrix3D& transformation)
{
    RefPointer<Scene::Bone> bone(new Scene::Bone());
    bone->transformation = transformation;
    bone->part = &part;
    part.bones.Append(bone);
    return bone;
}

RefPointer<Scene::Camera> AddCamera(Scene& tree, const char* name)
{
    RefPointer<Scene::Camera> camera(new Scene::Camera());
    camera->name = name;
    tree.cameras.Append(camera);
    return camera;
}

Scene::Behavior MakeBehavior(const char* name,
                             std::initializer_list<std::pair<const char*, const char*>> attributes = {})
{
    Scene::Behavior behavior;
    behavior.name = name;
    for (const auto& [key, value] : attributes)
        behavior.attributes.Append(Scene::Attribute{String(key), String(value)});
    return behavior;
}

RefPointer<Scene::BIEvent> AsEvent(Scene::BIEvent* event)
{
    return RefPointer<Scene::BIEvent>(event);
}

// A small tree with one record of every kind, for the exact text.
RefPointer<Scene> OrderTree()
{
    RefPointer<Scene> tree(new Scene());
    tree->name = "M";
    Scene::Meta application("Application", "name", "Kivmaker");
    application.AddAttribute("versionMajor", 1u);
    tree->metas.Append(application);
    Scene::Meta notes;
    notes.name = "Notes";
    notes.value = "a<b";
    tree->metas.Append(notes);

    RefPointer<Scene::Camera> camera = AddCamera(*tree, "v");
    camera->distance = 2.0f;
    camera->orthographic = true;
    tree->camera = camera;
    tree->behaviors.Append(MakeBehavior("S", {{"k", "v"}}));

    RefPointer<Scene::Brick> brick = AddBrick(*tree, 3001);
    brick->itemNos = "x";
    brick->behaviors.Append(MakeBehavior("B"));
    RefPointer<Scene::Part> part = AddPart(*brick, 3001, {21, 5});
    part->decorations = {0, 7};
    part->behaviors.Append(MakeBehavior("P"));
    RefPointer<Scene::Bone> bone = AddBone(*part, Translation(1, 2, 3));
    bone->behaviors.Append(MakeBehavior("N"));

    Scene::RigidSystem system;
    RefPointer<Scene::Rigid> rigid(new Scene::Rigid());
    rigid->bones.Append(bone);
    system.rigids.Append(rigid);
    Scene::Joint joint;
    joint.name = "j";
    joint.type = Scene::Joint::Hinge;
    joint.rigid1 = rigid;
    system.joints.Append(joint);
    tree->rigidSystems.Append(system);

    RefPointer<Scene::Group> group(new Scene::Group());
    group->name = "g";
    group->parts.Append(part);
    group->groups.Append(RefPointer<Scene::Group>(new Scene::Group()));
    tree->groupSystems.Append(Scene::GroupSystem{{group}});

    RefPointer<Scene::BIStep> step(new Scene::BIStep());
    step->name = "s";
    step->exploded = true;
    step->explodeDirection = Vector3(0, 0, 1);
    RefPointer<Scene::BIPart> shown(new Scene::BIPart(part.Get()));
    shown->exploded = true;
    step->events.Append(AsEvent(shown.Get()));
    tree->buildingInstructions.Append(
        Scene::BI{String(), {AsEvent(new Scene::BICamera(camera.Get())), AsEvent(step.Get())}});
    return tree;
}

TEST(ModelSaverQBZML5Test, AnEmptyTreeIsTheDeclarationTheRootAndAnEmptyBricksSection)
{
    RefPointer<Scene> tree(new Scene());
    EXPECT_EQ(Write(*tree), Lines({
                                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>",
                                "<QBZML versionMajor=\"5\" versionMinor=\"0\">",
                                "  <Bricks>",
                                "  </Bricks>",
                                "</QBZML>",
                            }));
}

TEST(ModelSaverQBZML5Test, EveryElementIsWrittenWithItsAttributesInOrderAndIndentedByLevel)
{
    EXPECT_EQ(
        Write(*OrderTree()),
        Lines({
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
        RefPointer<Scene> tree(new Scene());
        AddCamera(*tree, "")->fieldOfView = entry.value;
        EXPECT_EQ(AttributeValue(Write(*tree), "fieldOfView"), entry.written) << entry.value;
    }
}

TEST(ModelSaverQBZML5Test, OptionalAttributesAreWrittenOnlyWhenTheyHoldSomething)
{
    const struct
    {
        const char* what;
        std::function<void(Scene&)> build;
        const char* attribute;
        const char* written;
    } cases[] = {
        {"no distance", [](Scene& tree) { AddCamera(tree, ""); }, "distance", "<absent>"},
        {"the smallest distance", [](Scene& tree) { AddCamera(tree, "")->distance = 1e-5f; }, "distance",
         "<absent>"},
        {"a negative distance", [](Scene& tree) { AddCamera(tree, "")->distance = -3.0f; }, "distance",
         "<absent>"},
        {"a distance", [](Scene& tree) { AddCamera(tree, "")->distance = 12.5f; }, "distance", "12.5"},
        {"a perspective camera", [](Scene& tree) { AddCamera(tree, ""); }, "orthographic", "<absent>"},
        {"an unnamed camera", [](Scene& tree) { AddCamera(tree, ""); }, "name", "<absent>"},
        {"no item numbers", [](Scene& tree) { AddBrick(tree, 1); }, "itemNos", "<absent>"},
        {"no materials", [](Scene& tree) { AddPart(*AddBrick(tree, 1), 1, {}); }, "materials", ""},
        {"no decorations", [](Scene& tree) { AddPart(*AddBrick(tree, 1), 1, {4}); }, "decoration",
         "<absent>"},
        {"surface 0 alone", [](Scene& tree) { AddPart(*AddBrick(tree, 1), 1, {4})->decorations = {0}; },
         "decoration", "<absent>"},
        {"decorations",
         [](Scene& tree) {
             AddPart(*AddBrick(tree, 1), 1, {4})->decorations = {0, 5, 7};
         },
         "decoration", "5,7"},
        {"large numbers",
         [](Scene& tree) {
             AddPart(*AddBrick(tree, 1), 4294967295u, {4294967295u, 0});
         },
         "materials", "4294967295,0"},
        {"a joint of no known kind",
         [](Scene& tree) {
             Scene::RigidSystem system;
             system.joints.Append(Scene::Joint());
             system.joints[0].type = 2;
             tree.rigidSystems.Append(system);
         },
         "type", "<absent>"},
        {"a ball joint",
         [](Scene& tree) {
             Scene::RigidSystem system;
             system.joints.Append(Scene::Joint());
             tree.rigidSystems.Append(system);
         },
         "type", "ball"},
        {"a step that is not exploded",
         [](Scene& tree) {
             tree.buildingInstructions.Append(Scene::BI{"b", {AsEvent(new Scene::BIStep())}});
         },
         "exploded", "<absent>"},
        {"a view camera that is not among the cameras",
         [](Scene& tree) { tree.camera = new Scene::Camera(); }, "cameraRef", "<absent>"},
    };
    for (const auto& entry : cases)
    {
        RefPointer<Scene> tree(new Scene());
        entry.build(*tree);
        EXPECT_EQ(AttributeValue(Write(*tree), entry.attribute), entry.written) << entry.what;
    }
}

TEST(ModelSaverQBZML5Test, AGroupWithoutBehaviorsOrSubGroupsIsSelfClosingEvenWithParts)
{
    RefPointer<Scene> tree(new Scene());
    RefPointer<Scene::Part> part = AddPart(*AddBrick(*tree, 1), 1, {4});
    RefPointer<Scene::Group> group(new Scene::Group());
    group->parts.Append(part);
    RefPointer<Scene::Group> withBehavior(new Scene::Group());
    withBehavior->behaviors.Append(MakeBehavior("Glow"));
    tree->groupSystems.Append(Scene::GroupSystem{{group, withBehavior}});

    const std::string document = Write(*tree);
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

TEST(ModelSaverQBZML5Test, ReferencesToRecordsThatWereNotWrittenAreLeftOut)
{
    RefPointer<Scene> tree(new Scene());
    RefPointer<Scene::Part> written = AddPart(*AddBrick(*tree, 1), 1, {4});
    RefPointer<Scene::Bone> bone = AddBone(*written, Matrix3D());
    RefPointer<Scene::Part> elsewhere(new Scene::Part(2));
    RefPointer<Scene::Bone> strayBone(new Scene::Bone());
    RefPointer<Scene::Camera> strayCamera(new Scene::Camera());

    Scene::RigidSystem system;
    RefPointer<Scene::Rigid> rigid(new Scene::Rigid());
    rigid->bones = {strayBone, RefPointer<Scene::Bone>(), bone};
    system.rigids.Append(rigid);
    Scene::Joint joint;
    joint.rigid1 = new Scene::Rigid();
    system.joints.Append(joint);
    tree->rigidSystems.Append(system);

    RefPointer<Scene::Group> group(new Scene::Group());
    group->parts = {elsewhere, written, RefPointer<Scene::Part>()};
    tree->groupSystems.Append(Scene::GroupSystem{{group}});

    RefPointer<Scene::BIStep> step(new Scene::BIStep());
    step->events = {AsEvent(new Scene::BIPart(elsewhere.Get())), AsEvent(new Scene::BIPart(nullptr)),
                    AsEvent(new Scene::BICamera(strayCamera.Get())),
                    AsEvent(new Scene::BIPart(written.Get()))};
    tree->buildingInstructions.Append(Scene::BI{"b", {AsEvent(step.Get())}});

    const std::string document = Write(*tree);
    EXPECT_EQ(AttributeValue(document, "boneRefs"), "0");
    EXPECT_EQ(AttributeValue(document, "partRefs"), "0");
    EXPECT_EQ(document.find("rigidRef"), std::string::npos);
    EXPECT_EQ(document.find("cameraRef"), std::string::npos);
    EXPECT_NE(document.find("\r\n        <Camera/>\r\n          <PartRef partRef=\"0\"/>\r\n      </Step>"),
              std::string::npos)
        << document;

    // What was written reads back without an error.
    RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5());
    RefPointer<Scene> read(new Scene());
    EXPECT_TRUE(loader->Read(AString(document.c_str()), *read, 0))
        << ::testing::PrintToString(RecordTexts(*loader));
}

// Written twice, a record would take two IDs, the second shared with the next record.
TEST(ModelSaverQBZML5Test, ARecordListedTwiceIsWrittenOnce)
{
    RefPointer<Scene> tree(new Scene());
    RefPointer<Scene::Camera> camera = AddCamera(*tree, "twice");
    tree->cameras.Append(camera);
    AddCamera(*tree, "after");
    RefPointer<Scene::Brick> brick = AddBrick(*tree, 1);
    RefPointer<Scene::Part> part = AddPart(*brick, 1, {4});
    RefPointer<Scene::Bone> bone = AddBone(*part, Matrix3D());
    brick->parts.Append(part);
    part->bones.Append(bone);
    tree->bricks.Append(brick);
    AddBone(*AddPart(*AddBrick(*tree, 2), 2, {4}), Matrix3D());
    Scene::RigidSystem system;
    RefPointer<Scene::Rigid> rigid(new Scene::Rigid());
    system.rigids = {rigid, rigid, RefPointer<Scene::Rigid>(new Scene::Rigid())};
    tree->rigidSystems.Append(system);

    const std::string document = Write(*tree);
    RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5());
    RefPointer<Scene> read(new Scene());
    ASSERT_TRUE(loader->Read(AString(document.c_str()), *read, 0))
        << ::testing::PrintToString(RecordTexts(*loader));
    EXPECT_EQ(read->cameras.GetSize(), 2u);
    ASSERT_EQ(read->bricks.GetSize(), 2u);
    EXPECT_EQ(read->bricks[0]->parts.GetSize(), 1u);
    EXPECT_EQ(read->bricks[0]->parts[0]->bones.GetSize(), 1u);
    EXPECT_EQ(read->rigidSystems[0].rigids.GetSize(), 2u);
}

TEST(ModelSaverQBZML5Test, UnnamedInstructionsAreNumberedAndThoseWithoutEventsLeftOut)
{
    RefPointer<Scene> tree(new Scene());
    auto instruction = [](const char* name) { return Scene::BI{name, {AsEvent(new Scene::BIStep())}}; };
    tree->buildingInstructions = {Scene::BI{"", {}}, instruction(""), instruction("Named"),
                                  Scene::BI{"Empty", {}}, instruction("")};
    const std::string document = Write(*tree);
    std::vector<std::string> names;
    for (size_t at = document.find("<BuildingInstruction "); at != std::string::npos;
         at = document.find("<BuildingInstruction ", at + 1))
        names.push_back(AttributeValue(document.substr(at), "name"));
    EXPECT_EQ(names, (std::vector<std::string>{"BuildingGuide1", "Named", "BuildingGuide2"}));
}

TEST(ModelSaverQBZML5Test, TextIsEscapedSoThatItReadsBackAsItWas)
{
    RefPointer<Scene> tree(new Scene());
    tree->name = "a&b<c>d'e\"f";
    Scene::Meta notes;
    notes.name = "Notes";
    notes.value = "if a < b && c > d\nthen\t\"e\"";
    tree->metas.Append(notes);
    AddCamera(*tree, "tab\there\nline\rreturn");
    const UniChar control[] = {u'x', 0x01, u'y', 0xD800, u'z', 0};
    AddBrick(*tree, 1)->itemNos = String(control);

    const std::string document = Write(*tree);
    EXPECT_EQ(AttributeValue(document, "name"), "a&amp;b&lt;c&gt;d&apos;e&quot;f");
    EXPECT_NE(document.find("\r\nif a &lt; b &amp;&amp; c &gt; d\nthen\t&quot;e&quot;</Notes>\r\n"),
              std::string::npos);
    EXPECT_NE(document.find("name=\"tab&#9;here&#10;line&#13;return\""), std::string::npos);
    // Characters XML cannot hold at all would make the whole file unreadable.
    EXPECT_EQ(AttributeValue(document, "itemNos"), "x\xEF\xBF\xBDy\xEF\xBF\xBDz");

    RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5());
    RefPointer<Scene> read(new Scene());
    ASSERT_TRUE(loader->Read(AString(document.c_str()), *read, 0));
    EXPECT_EQ(read->name, tree->name);
    EXPECT_EQ(read->metas[0].value, notes.value);
    EXPECT_EQ(read->cameras[0]->name, tree->cameras[0]->name);
}

TEST(ModelSaverQBZML5Test, NonASCIITextIsWrittenAsUTF8WithoutAByteOrderMark)
{
    RefPointer<Scene> tree(new Scene());
    tree->name = String(u"gr\u00FCn \u2013 \U0001F682");
    const std::string document = Write(*tree);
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
    char probe[Bytes];
};

template <class Record, class Fields, size_t... Extra>
constexpr bool SameDataSize(std::index_sequence<Extra...>)
{
    return ((sizeof(Extended<Record, Extra + 1>) == sizeof(Extended<Fields, Extra + 1>)) && ...);
}

template <class Record, class Fields>
constexpr bool HasFields = sizeof(Record) == sizeof(Fields) &&
                           SameDataSize<Record, Fields>(std::make_index_sequence<alignof(Record)>());

struct BIEventFields : Object
{
    u32 kind;
};
static_assert(HasFields<Scene::BIEvent, BIEventFields>);

// The stored tree as text: one line per field, records referred to by their
// position in writing order. Two trees are equal when their texts are.
class StoredTreeText
{
public:
    explicit StoredTreeText(const Scene& tree)
    {
        Index(tree);
        Tree(tree);
    }

    const std::string& Get() const { return text; }

private:
    void Index(const Scene& tree)
    {
        for (const RefPointer<Scene::Camera>& camera : tree.cameras)
            Enter(camera.Get());
        for (const RefPointer<Scene::Brick>& brick : tree.bricks)
        {
            Enter(brick.Get());
            for (const RefPointer<Scene::Part>& part : brick->parts)
            {
                Enter(part.Get());
                for (const RefPointer<Scene::Bone>& bone : part->bones)
                    Enter(bone.Get());
            }
        }
        for (const Scene::RigidSystem& system : tree.rigidSystems)
        {
            for (const RefPointer<Scene::Rigid>& rigid : system.rigids)
                Enter(rigid.Get());
        }
    }

    void Enter(const void* record) { ordinals.emplace(record, ordinals.size()); }

    std::string Ref(const void* record) const
    {
        if (record == nullptr)
            return "null";
        const auto found = ordinals.find(record);
        return found == ordinals.end() ? "outside the tree" : "#" + std::to_string(found->second);
    }

    static std::string Text(const String& value)
    {
        const AString utf8 = value.ToUTF8();
        return "\"" + std::string(utf8.GetData(), utf8.GetLength()) + "\"";
    }

    static std::string Number(float value)
    {
        char digits[32];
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
        body();
        --depth;
    }

    void Attributes(const BasicArray<Scene::Attribute>& attributes)
    {
        for (const Scene::Attribute& attribute : attributes)
        {
            const auto& [key, value] = attribute;
            Line("attribute", Text(key) + " = " + Text(value));
        }
    }

    void Behaviors(const BasicArray<Scene::Behavior>& behaviors)
    {
        for (const Scene::Behavior& behavior : behaviors)
        {
            const auto& [name, attributes] = behavior;
            Record("behavior " + Text(name), [&] { Attributes(attributes); });
        }
    }

    void Tree(const Scene& tree)
    {
        struct Fields : Object
        {
            String name;
            BasicArray<RefPointer<Scene::Camera>> cameras;
            BasicArray<RefPointer<Scene::Brick>> bricks;
            BasicArray<Scene::RigidSystem> rigidSystems;
            BasicArray<Scene::GroupSystem> groupSystems;
            BasicArray<Scene::BI> buildingInstructions;
            BasicArray<Scene::Meta> metas;
            RefPointer<Scene::Camera> camera;
            BasicArray<Scene::Behavior> behaviors;
        };
        static_assert(HasFields<Scene, Fields>);
        Line("name", Text(tree.name));
        for (const Scene::Meta& meta : tree.metas)
        {
            const auto& [attributes, name, value] = meta;
            Record("meta " + Text(name), [&] {
                Line("value", Text(value));
                Attributes(attributes);
            });
        }
        for (const RefPointer<Scene::Camera>& camera : tree.cameras)
            Camera(*camera);
        Line("view camera", Ref(tree.camera.Get()));
        Behaviors(tree.behaviors);
        for (const RefPointer<Scene::Brick>& brick : tree.bricks)
            Brick(*brick);
        for (const Scene::RigidSystem& system : tree.rigidSystems)
        {
            const auto& [rigids, joints] = system;
            Record("rigid system", [&] {
                for (const RefPointer<Scene::Rigid>& rigid : rigids)
                    Rigid(*rigid);
                for (const Scene::Joint& joint : joints)
                    Joint(joint);
            });
        }
        for (const Scene::GroupSystem& system : tree.groupSystems)
        {
            const auto& [groups] = system;
            Record("group system", [&] { Groups(groups); });
        }
        for (const Scene::BI& instruction : tree.buildingInstructions)
        {
            const auto& [name, events] = instruction;
            Record("building instruction " + Text(name), [&] { Events(events); });
        }
    }

    void Camera(const Scene::Camera& camera)
    {
        struct Fields : Object
        {
            String name;
            float distance;
            Matrix3D transformation;
            float fieldOfView;
            bool orthographic;
        };
        static_assert(HasFields<Scene::Camera, Fields>);
        Record("camera " + Ref(&camera), [&] {
            Line("name", Text(camera.name));
            Line("distance", Number(camera.distance));
            Line("transformation", Matrix(camera.transformation));
            Line("field of view", Number(camera.fieldOfView));
            Line("orthographic", std::to_string(camera.orthographic));
        });
    }

    void Brick(const Scene::Brick& brick)
    {
        struct Fields : Object
        {
            u32 designID;
            String itemNos;
            BasicArray<RefPointer<Scene::Part>> parts;
            BasicArray<Scene::Behavior> behaviors;
        };
        static_assert(HasFields<Scene::Brick, Fields>);
        Record("brick " + Ref(&brick), [&] {
            Line("design", std::to_string(brick.designID));
            Line("item numbers", Text(brick.itemNos));
            Behaviors(brick.behaviors);
            for (const RefPointer<Scene::Part>& part : brick.parts)
                Part(*part);
        });
    }

    void Part(const Scene::Part& part)
    {
        struct Fields : Object
        {
            u32 designID;
            BasicArray<u32> materials;
            BasicArray<u32> decorations;
            Scene::Brick* brick;
            BasicArray<RefPointer<Scene::Bone>> bones;
            BasicArray<Scene::Behavior> behaviors;
        };
        static_assert(HasFields<Scene::Part, Fields>);
        Record("part " + Ref(&part), [&] {
            Line("design", std::to_string(part.designID));
            Line("materials", List(part.materials));
            Line("decorations", List(part.decorations));
            Line("brick", Ref(part.brick));
            Behaviors(part.behaviors);
            for (const RefPointer<Scene::Bone>& bone : part.bones)
                bone ? Bone(*bone) : Line("bone", "null");
        });
    }

    void Bone(const Scene::Bone& bone)
    {
        struct Fields : Object
        {
            Matrix3D transformation;
            Scene::Part* part;
            BasicArray<Scene::Behavior> behaviors;
        };
        static_assert(HasFields<Scene::Bone, Fields>);
        Record("bone " + Ref(&bone), [&] {
            Line("transformation", Matrix(bone.transformation));
            Line("part", Ref(bone.part));
            Behaviors(bone.behaviors);
        });
    }

    void Rigid(const Scene::Rigid& rigid)
    {
        struct Fields : Object
        {
            Matrix3D transformation;
            BasicArray<RefPointer<Scene::Bone>> bones;
        };
        static_assert(HasFields<Scene::Rigid, Fields>);
        Record("rigid " + Ref(&rigid), [&] {
            Line("transformation", Matrix(rigid.transformation));
            for (const RefPointer<Scene::Bone>& bone : rigid.bones)
                Line("bone", Ref(bone.Get()));
        });
    }

    void Joint(const Scene::Joint& joint)
    {
        const auto& [name, rigid1, rigid2, a1, z1, t1, a2, z2, t2, type] = joint;
        Record("joint " + Text(name), [&] {
            Line("type", std::to_string(type));
            Line("rigid 1", Ref(rigid1.Get()));
            Line("rigid 2", Ref(rigid2.Get()));
            Line("a1 z1 t1", Vector(a1) + ", " + Vector(z1) + ", " + Vector(t1));
            Line("a2 z2 t2", Vector(a2) + ", " + Vector(z2) + ", " + Vector(t2));
        });
    }

    void Groups(const BasicArray<RefPointer<Scene::Group>>& groups)
    {
        struct Fields : Object
        {
            String name;
            Matrix3D transformation;
            Vector3 pivot;
            BasicArray<RefPointer<Scene::Part>> parts;
            BasicArray<Scene::Behavior> behaviors;
            BasicArray<RefPointer<Scene::Group>> groups;
        };
        static_assert(HasFields<Scene::Group, Fields>);
        for (const RefPointer<Scene::Group>& group : groups)
        {
            Record("group " + Text(group->name), [&] {
                Line("transformation", Matrix(group->transformation));
                Line("pivot", Vector(group->pivot));
                for (const RefPointer<Scene::Part>& part : group->parts)
                    Line("part", Ref(part.Get()));
                Behaviors(group->behaviors);
                Groups(group->groups);
            });
        }
    }

    void Events(const BasicArray<RefPointer<Scene::BIEvent>>& events)
    {
        struct PartFields : BIEventFields
        {
            RefPointer<Scene::Part> part;
            bool exploded;
            Matrix3D transformation;
        };
        struct CameraFields : BIEventFields
        {
            RefPointer<Scene::Camera> camera;
        };
        struct StepFields : BIEventFields
        {
            String name;
            BasicArray<RefPointer<Scene::BIEvent>> events;
            bool exploded;
            Vector3 explodeDirection;
        };
        static_assert(HasFields<Scene::BIStep, StepFields>);
        static_assert(HasFields<Scene::BIPart, PartFields>);
        static_assert(HasFields<Scene::BICamera, CameraFields>);
        for (const RefPointer<Scene::BIEvent>& event : events)
        {
            if (event->kind == Scene::BIEvent::StepKind)
            {
                const auto& step = static_cast<const Scene::BIStep&>(*event);
                Record("step " + Text(step.name), [&] {
                    Line("exploded", std::to_string(step.exploded));
                    Line("explode direction", Vector(step.explodeDirection));
                    Events(step.events);
                });
            }
            else if (event->kind == Scene::BIEvent::CameraKind)
            {
                Line("camera event", Ref(static_cast<const Scene::BICamera&>(*event).camera.Get()));
            }
            else
            {
                const auto& shown = static_cast<const Scene::BIPart&>(*event);
                Record("part event", [&] {
                    Line("part", Ref(shown.part.Get()));
                    Line("exploded", std::to_string(shown.exploded));
                    Line("transformation", Matrix(shown.transformation));
                });
            }
        }
    }

    std::map<const void*, size_t> ordinals;
    std::string text;
    size_t depth = 0;
};

// Every record kind, references across sections and systems, and values that need care.
RefPointer<Scene> RichTree()
{
    RefPointer<Scene> tree(new Scene());
    tree->name = String(u"Garage & <Werkstatt> \u00FC");
    Scene::Meta application("Application", "name", "Kivmaker");
    application.AddAttribute("versionMajor", 1u);
    application.AddAttribute("versionMinor", 2u);
    tree->metas.Append(application);
    tree->metas.Append(Scene::Meta("Brand", "name", "Basic"));
    tree->metas.Append(Scene::Meta("BrickSet", "version", "1000.2"));
    Scene::Meta notes;
    notes.name = "Notes";
    notes.value = "first line\nsecond < line";
    tree->metas.Append(notes);

    RefPointer<Scene::Camera> front = AddCamera(*tree, "front");
    front->fieldOfView = 45.0f;
    front->distance = 12.5f;
    front->orthographic = true;
    front->transformation = QuarterTurn(1, 2, 3);
    RefPointer<Scene::Camera> top = AddCamera(*tree, "");
    top->transformation.SetRotationX(0.5f);
    tree->camera = top;
    tree->behaviors.Append(MakeBehavior("Scene", {{"gravity", "off"}, {"gravity", ""}}));

    RefPointer<Scene::Brick> wall = AddBrick(*tree, 3001);
    wall->itemNos = "300121, 300101";
    wall->behaviors.Append(MakeBehavior("Motor", {{"speed", "2.5"}}));
    RefPointer<Scene::Part> wallPart = AddPart(*wall, 3001, {21});
    wallPart->decorations = {0, 7, 0, 12};
    RefPointer<Scene::Bone> wallBone = AddBone(*wallPart, Translation(10, 20.5f, -30));
    wallBone->behaviors.Append(MakeBehavior("Tip"));

    RefPointer<Scene::Brick> hose = AddBrick(*tree, 5000);
    RefPointer<Scene::Part> hosePart = AddPart(*hose, 5000, {1, 2});
    hosePart->behaviors.Append(MakeBehavior("Bend", {{"stiff", "yes"}}));
    RefPointer<Scene::Bone> hoseStart = AddBone(*hosePart, QuarterTurn(0, 0, 0.25f));
    RefPointer<Scene::Bone> hoseEnd = AddBone(*hosePart, Translation(0, 0, 1e-3f));
    RefPointer<Scene::Part> cap = AddPart(*hose, 3002, {5, 0, 4294967295u});
    RefPointer<Scene::Bone> capBone = AddBone(*cap, Matrix3D());
    AddBrick(*tree, 4);

    Scene::RigidSystem first;
    RefPointer<Scene::Rigid> body(new Scene::Rigid());
    body->transformation = Translation(1, 2, 3);
    body->bones = {wallBone, hoseStart};
    RefPointer<Scene::Rigid> arm(new Scene::Rigid());
    arm->bones = {hoseEnd};
    first.rigids = {body, arm};
    Scene::Joint axle;
    axle.name = "axle";
    axle.type = Scene::Joint::Hinge;
    axle.rigid1 = body;
    axle.rigid2 = arm;
    axle.a1 = Vector3(1, 0, 0);
    axle.z1 = Vector3(0, 1, 0);
    axle.t1 = Vector3(0.5f, 0, 0);
    axle.t2 = Vector3(-0.5f, 0.1f, 0);
    Scene::Joint loose;
    loose.rigid1 = arm;
    first.joints = {axle, loose};
    Scene::RigidSystem second;
    RefPointer<Scene::Rigid> lid(new Scene::Rigid());
    lid->bones = {capBone};
    second.rigids = {lid, RefPointer<Scene::Rigid>(new Scene::Rigid())};
    Scene::Joint across;
    across.rigid1 = lid;
    across.rigid2 = body;
    second.joints = {across};
    tree->rigidSystems = {first, second, Scene::RigidSystem()};

    RefPointer<Scene::Group> outer(new Scene::Group());
    outer->name = "outer";
    outer->parts = {hosePart, wallPart};
    outer->pivot = Vector3(1, 2, 3);
    outer->transformation = QuarterTurn(-1, 0, 0);
    RefPointer<Scene::Group> inner(new Scene::Group());
    inner->name = "inner";
    inner->parts = {cap};
    inner->behaviors.Append(MakeBehavior("Glow"));
    outer->groups.Append(inner);
    outer->behaviors.Append(MakeBehavior("Sway"));
    tree->groupSystems = {Scene::GroupSystem{{outer, RefPointer<Scene::Group>(new Scene::Group())}},
                          Scene::GroupSystem()};

    RefPointer<Scene::BIStep> firstStep(new Scene::BIStep());
    firstStep->name = "first";
    firstStep->exploded = true;
    firstStep->explodeDirection = Vector3(0, 1, 0);
    RefPointer<Scene::BIPart> explodedWall(new Scene::BIPart(wallPart.Get()));
    explodedWall->exploded = true;
    explodedWall->transformation = Translation(0, 3, 0);
    RefPointer<Scene::BIStep> innerStep(new Scene::BIStep());
    innerStep->name = "inner";
    innerStep->events = {AsEvent(new Scene::BICamera(nullptr)), AsEvent(new Scene::BIPart(cap.Get()))};
    firstStep->events = {AsEvent(explodedWall.Get()), AsEvent(innerStep.Get()),
                         AsEvent(new Scene::BICamera(front.Get()))};
    tree->buildingInstructions = {
        Scene::BI{"Build", {AsEvent(new Scene::BICamera(top.Get())), AsEvent(firstStep.Get())}},
        Scene::BI{"Again", {AsEvent(new Scene::BIStep())}},
    };
    return tree;
}

RefPointer<Scene> BricksOnly()
{
    RefPointer<Scene> tree(new Scene());
    for (u32 i = 1; i <= 3; ++i)
    {
        RefPointer<Scene::Brick> brick = AddBrick(*tree, 3000 + i);
        AddBone(*AddPart(*brick, 3000 + i, {i}), Translation(static_cast<float>(i), 0.25f, -0.125f));
    }
    return tree;
}

RefPointer<Scene> CamerasWithoutAViewCamera()
{
    RefPointer<Scene> tree(new Scene());
    AddCamera(*tree, "a")->fieldOfView = 0.1f;
    AddCamera(*tree, "b")->distance = 1e20f;
    return tree;
}

RefPointer<Scene> HardTexts()
{
    RefPointer<Scene> tree(new Scene());
    tree->name = "tab\tline\ncarriage\rquote\"apostrophe'";
    Scene::Meta meta("Note", "text", "a\tb\nc");
    meta.value = "x\ty\nz\r&";
    tree->metas.Append(meta);
    RefPointer<Scene::Brick> brick = AddBrick(*tree, 1);
    brick->itemNos = String(u"\u00E9\u4E2D\U0001F600");
    brick->behaviors.Append(MakeBehavior("<&>", {{"\"", "'"}}));
    return tree;
}

TEST(ModelSaverQBZML5RoundTripTest, ReadingWhatWasWrittenGivesTheSameTree)
{
    const struct
    {
        const char* what;
        std::function<RefPointer<Scene>()> make;
    } cases[] = {
        {"an empty tree", [] { return RefPointer<Scene>(new Scene()); }},
        {"bricks only", BricksOnly},
        {"cameras without a view camera", CamerasWithoutAViewCamera},
        {"texts that need escapes", HardTexts},
        {"every kind of record", RichTree},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        RefPointer<Scene> tree = entry.make();
        const std::string document = Write(*tree);
        RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5());
        RefPointer<Scene> read(new Scene());
        ASSERT_TRUE(loader->Read(AString(document.c_str(), static_cast<u32>(document.size())), *read, 0))
            << ::testing::PrintToString(RecordTexts(*loader));
        EXPECT_EQ(loader->GetErrorFlags(), 0u);
        EXPECT_EQ(StoredTreeText(*tree).Get(), StoredTreeText(*read).Get());
        // What was read writes the same bytes again.
        EXPECT_EQ(Write(*read), document);
    }
}

std::string ReadAndWrite(const std::string& document)
{
    RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5());
    RefPointer<Scene> read(new Scene());
    EXPECT_TRUE(loader->Read(AString(document.c_str(), static_cast<u32>(document.size())), *read, 0))
        << ::testing::PrintToString(RecordTexts(*loader));
    return Write(*read);
}

// A model saved without edits saves the same bytes again: turned cameras and bones, whose
// axes are of unit length only within float rounding, keep every digit.
TEST(ModelSaverQBZML5RoundTripTest, AModelSavedWithoutEditsDoesNotChange)
{
    std::string bones;
    const char* const turns[] = {
        "0.965925812721252,0,-0.258819043636322,0,1,0,0.258819043636322,0,0.965925812721252,1,2,3",
        "0.707106769084930,0.707106769084930,0,-0.707106769084930,0.707106769084930,0,0,0,1,0,0.96,0",
        "0.866025388240814,0.5,0,-0.5,0.866025388240814,0,0,0,1,4,5,6",
        "0.936293363571167,0.289629459381104,-0.198669329285622,-0.275095462799072,0.956425309181213,"
        "0.0978433266282082,0.218350648880005,-0.0369570478796959,0.975170314311981,7,8,9",
        "2,0,0,0,2,0,0,0,2,0,0,0"};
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
    const std::string once = ReadAndWrite(model);
    const std::string twice = ReadAndWrite(once);
    EXPECT_EQ(twice, once);
    EXPECT_NE(once.find("0.258819043636322021484375"), std::string::npos) << once;
}

// A meta name or key that is no XML name would make a file that cannot be opened again.
TEST(ModelSaverQBZML5Test, AMetaNameThatIsNoXMLNameIsRefusedWithAReason)
{
    ScratchFolder folder;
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
        RefPointer<Scene> tree(new Scene());
        tree->metas.Append(Scene::Meta(String(entry.name), String(entry.key), String("x")));
        RefPointer<ModelSaverQBZML5> saver(new ModelSaverQBZML5());
        EXPECT_FALSE(saver->Save(PathIn(folder.Native(), "meta.qbzml"), *tree)) << entry.name;
        EXPECT_EQ(ToStd(saver->GetErrorText()), entry.reason);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.Native()) / "meta.qbzml"));
    }
}

class ModelSaverQBZML5SaveTest : public ::testing::Test
{
protected:
    std::string FileBytes(const std::string& name) const
    {
        std::ifstream in(std::filesystem::path(folder.Native()) / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ScratchFolder folder;
    RefPointer<ModelSaverQBZML5> saver{new ModelSaverQBZML5()};
};

TEST_F(ModelSaverQBZML5SaveTest, SavingOverALongerFileLeavesExactlyTheNewBytes)
{
    const Path path = folder.Write("model.qbzml", std::string(100000, 'x'));
    RefPointer<Scene> tree = RichTree();
    ASSERT_TRUE(saver->Save(path, *tree));
    EXPECT_TRUE(saver->GetErrorText().IsEmpty());
    EXPECT_EQ(FileBytes("model.qbzml"), Write(*tree));
    const AString kept = saver->GetText().ToUTF8();
    EXPECT_EQ(std::string(kept.GetData(), kept.GetLength()), Write(*tree));

    // The same tree saved again by the same writer gives the same bytes.
    ASSERT_TRUE(saver->Save(path, *tree));
    EXPECT_EQ(FileBytes("model.qbzml"), Write(*tree));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Native()), {}), 1);
}

TEST_F(ModelSaverQBZML5SaveTest, AFileThatCannotBeReplacedIsReportedAndLeftAlone)
{
    std::filesystem::create_directory(std::filesystem::path(folder.Native()) / "taken.qbzml");
    const Path path = PathIn(folder.Native(), "taken.qbzml");
    RefPointer<Scene> tree(new Scene());
    EXPECT_FALSE(saver->Save(path, *tree));
    EXPECT_EQ(ToStd(saver->GetErrorText()), "Unable to write to file: " + ToStd(path.GetString(true)));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder.Native()) / "taken.qbzml"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Native()), {}), 1);

    // A path without a folder names nothing to open.
    EXPECT_FALSE(saver->Save(Path(), *tree));
    EXPECT_EQ(ToStd(saver->GetErrorText()).rfind("Unable to open file: ", 0), 0u);

    // The next save that succeeds forgets the message.
    EXPECT_TRUE(saver->Save(PathIn(folder.Native(), "free.qbzml"), *tree));
    EXPECT_TRUE(saver->GetErrorText().IsEmpty());
}

// The application saves a QBZ file as the member "IMAGE100.QBZML" of a zip volume.
TEST_F(ModelSaverQBZML5SaveTest, AModelIsSavedAsTheMemberOfAnArchive)
{
    auto memberOf = [this](bool create) {
        RefPointer<Directory> archive =
            OpenNativeFolder(folder.Native())->OpenDirectory(String("model.qbz"), create);
        EXPECT_TRUE(archive);
        Path path;
        path.SetFromElement(archive.Get());
        EXPECT_TRUE(path.Append(String("IMAGE100.QBZML")));
        return path;
    };
    RefPointer<Scene> tree = RichTree();
    {
        const Path member = memberOf(true);
        ASSERT_TRUE(saver->Save(member, *tree)) << ToStd(saver->GetErrorText());
        ASSERT_TRUE(saver->Save(member, *tree)) << ToStd(saver->GetErrorText());
        BasicSet<Descriptor> members;
        member.GetDirectory()->ListElements(String("*"), members);
        ASSERT_EQ(members.GetSize(), 1u);
        EXPECT_EQ(members.begin()->name, String("IMAGE100.QBZML"));
    }
    RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5());
    RefPointer<Scene> read(new Scene());
    ASSERT_TRUE(loader->Load(memberOf(false), *read, 0));
    EXPECT_EQ(StoredTreeText(*tree).Get(), StoredTreeText(*read).Get());
}

} // namespace
} // namespace VARO
