/*
 * Checks the LDraw text that ModelSaverLDraw writes from a model tree, and what it reports about
 * parts it left out or changed. The fixture holds a StorageScene with one model and one rigid;
 * tests add parts, write the tree and split the text into lines and fields. The last two tests
 * call Save with a StorageScene2 instead: one loads the file back through ModelLoaderLDraw and
 * compares both trees, the other counts flexible parts whose bent shape is lost. The mapping
 * decides colours and which designs can be written, so it must be in place before a write.
 */
#include "ModelIO/ModelSaverLDraw.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "FlexibleDesignDatabase.h"
#include "LDrawTestSupport.h"
#include "ModelIO/ModelLoaderLDraw.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::ModelIOTest;

namespace {

using Old = StorageScene;
using New = StorageScene2;

// Splits at runs of white space. A part line gives 15 fields: the line type at 0, the colour at 1,
// the position at 2 to 4, the matrix rows at 5 to 13 and the part's file name at 14.
std::vector<std::string> Fields(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

// Splits at CR LF and drops the separators. Text after the last CR LF is not returned but fails
// the check: for "a\r\nb" the search stops at start 3 while the size is 4. An empty text gives no
// lines and passes.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

class ModelSaverLDrawTest : public LDrawTest
{
protected:
    void SetUp() override
    {
        LDrawTest::SetUp();
        UseFixtureMapping();
        // AddPart appends to models[0].rigids[0] without looking whether they exist, so both are
        // made here.
        tree->models.Append(Old::Model());
        tree->models[0].rigids.Append(Make<Old::Rigid>());
    }

    // The tree holds the part, so the returned reference is good only until the rigid's parts are
    // cleared. An empty list of materials is allowed and gives a part without one.
    Old::Part& AddPart(u32 designID, std::initializer_list<u32> materials,
                       const Vector3& position = Vector3())
    {
        RefPointer<Old::Part> part = Make<Old::Part>();
        part->designID = designID;
        for (u32 material : materials)
            part->materials.Append(material);
        part->transformation.SetTranslation(position);
        tree->models[0].rigids[0]->parts.Append(part);
        return *part;
    }

    // Each call writes the whole tree again with the same saver, so its counts and left-out parts
    // afterwards are those of the latest call.
    std::string Text()
    {
        String text;
        EXPECT_TRUE(saver->WriteText(*tree, text));
        return ToStd(text);
    }

    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>();
    RefPointer<Old> tree = Make<Old>();
};

// The position (1, 2, 3) becomes 25 -50 -75: 25 LDraw units to one model unit, with y and z
// mirrored. The identity matrix looks the same after the mirroring. The title line comes from the
// tree's name; the later tests leave the name empty and get no such line.
TEST_F(ModelSaverLDrawTest, TitleAuthorAndOneLinePerPart)
{
    tree->name = "My model";
    New::Meta application;
    application.name = "Application";
    application.AddAttribute(String("name"), String("X"));
    application.AddAttribute(String("versionMajor"), String("4"));
    application.AddAttribute(String("versionMinor"), String("3"));
    tree->metas.Append(application);
    AddPart(3001, {21}, Vector3(1, 2, 3));
    EXPECT_EQ(Text(), "0 My model\r\n0 Author: X 4.3\r\n1 4 25 -50 -75 1 0 0 0 1 0 0 0 1 3001.DAT\r\n");
}

TEST_F(ModelSaverLDrawTest, TheAuthorLineTakesTheLastValuesOfEveryApplicationRecord)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        const char* author;
    };
    // The name is what makes an author line: versions without it write nothing, and a minor
    // version without a major one is dropped. Of two equal keys the later value counts, and keys
    // are compared by case, so "NAME" does not replace "Y".
    const Case cases[] = {
        {{{"name", "X"}, {"versionMinor", "3"}}, "0 Author: X\r\n"},
        {{{"name", "X"}, {"versionMajor", "4"}}, "0 Author: X 4\r\n"},
        {{{"versionMajor", "4"}, {"versionMinor", "3"}}, ""},
        {{{"name", "X"}, {"name", "Y"}, {"NAME", "Z"}}, "0 Author: Y\r\n"},
    };
    for (const Case& c : cases)
    {
        // The tree is shared by all cases, so the records of the previous case have to go first.
        tree->metas.Clear();
        // Has the right attribute in a record of another name, so its value must not turn up in
        // the author line.
        New::Meta other("Other", String("name"), String("not me"));
        tree->metas.Append(other);
        New::Meta application;
        application.name = "Application";
        for (const auto& [key, value] : c.attributes)
            application.AddAttribute(String(key), String(value));
        tree->metas.Append(application);
        EXPECT_EQ(Text(), c.author);
    }
}

TEST_F(ModelSaverLDrawTest, NamesColoursAndLeftOutParts)
{
    AddPart(32, {21});       // unmapped design with a transformation row: "32.dat"
    AddPart(3001, {99, 21}); // first material without a colour: the fallback colour
    AddPart(3003, {21, 99}); // only the first material counts
    AddPart(3003, {});       // no material: the main colour
    AddPart(777, {21});      // no transformation row for "777.dat": left out
    AddPart(3003, {98});     // another material without a colour
    // Six parts were added and 777 is left out, so lines[4] belongs to the sixth part, not the
    // fifth.
    const std::vector<std::string> lines = Lines(Text());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Fields(lines[0])[1], "4");
    EXPECT_EQ(Fields(lines[0])[14], "32.dat");
    EXPECT_EQ(Fields(lines[1])[1], "71");
    EXPECT_EQ(Fields(lines[1])[14], "3001.DAT");
    EXPECT_EQ(Fields(lines[2])[1], "4");
    EXPECT_EQ(Fields(lines[2])[14], "3003.dat");
    EXPECT_EQ(Fields(lines[3])[1], "16");
    EXPECT_EQ(Fields(lines[4])[1], "71");
    // Counts the parts whose first material has no colour, here 99 and 98. The 99 in second place
    // is not looked at, and a part without materials takes colour 16 without being counted.
    EXPECT_EQ(saver->GetFallbackColourCount(), 2u);

    const BasicArray<ModelSaverLDraw::LeftOutPart>& leftOut = saver->GetLeftOutParts();
    ASSERT_EQ(leftOut.GetSize(), 1u);
    EXPECT_EQ(leftOut[0].designID, 777u);
    EXPECT_EQ(ToStd(leftOut[0].reason), "no LDraw transformation for 777.dat");

    // Each write counts afresh.
    tree->models[0].rigids[0]->parts.Clear();
    AddPart(3003, {21});
    // Written only for its effect on the saver's count; the text is not needed.
    Text();
    EXPECT_EQ(saver->GetFallbackColourCount(), 0u);
}

TEST_F(ModelSaverLDrawTest, PlacementsUndoTheCorrectionAndMirrorYAndZ)
{
    // A quarter turn about the model's y axis, in a rigid moved along x.
    Old::Part& part = AddPart(3003, {21});
    part.transformation.SetRotation(Vector3(0, 1, 0), 1.5707964f);
    part.transformation.SetTranslation(Vector3(0, 0.96f, 0));
    // With the rigid's move the part stands at (2, 0.96, 0). Taking off the correction leaves (2,
    // 0, 0), which is x = 50 at 25 units each. The turn is about y, so it does not change the
    // direction of the correction; left in, it would give y = -24.
    tree->models[0].rigids[0]->transformation.SetTranslation(Vector3(2, 0, 0));
    const std::vector<std::string> fields = Fields(Lines(Text()).at(0));
    ASSERT_EQ(fields.size(), 15u);
    float numbers[12];
    // Skips the line type and the colour: numbers[0] to [2] are the position, [3] to [11] the
    // matrix.
    for (u32 i = 0; i < 12; ++i)
        numbers[i] = std::stof(fields[2 + i]);
    // The correction of 3003.dat (0.96 up its own y axis) is taken off before the placement.
    EXPECT_NEAR(numbers[0], 50.0f, 1e-3f);
    EXPECT_NEAR(numbers[1], 0.0f, 1e-3f);
    EXPECT_NEAR(numbers[2], 0.0f, 1e-3f);
    // The rows as LDraw reads them form F R F: (0 0 -1), (0 1 0), (1 0 0) for R's rows
    // (0 0 1), (0 1 0), (-1 0 0).
    const float expected[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    // An entry changes sign when exactly one of its row and column is y or z. So the 1 in R's x
    // row and z column becomes -1, the -1 in its z row and x column becomes 1, and the 1 in the
    // middle stays.
    for (u32 i = 0; i < 9; ++i)
        EXPECT_NEAR(numbers[3 + i], expected[i], 1e-5f) << "number " << i;
}

TEST_F(ModelSaverLDrawTest, SavingWritesTheFileWholeOrNotAtAll)
{
    AddPart(3001, {21});
    // The new text is 38 bytes long, so if the old 1000 bytes were only written over, a tail of x
    // would remain and the comparison below would fail.
    const Path target = resources.Write("model.ldr", std::string(1000, 'x'));
    ASSERT_TRUE(saver->SaveStorageScene(target, *tree)) << ToStd(saver->GetErrorText());
    // Opened as binary, so that CR LF reaches the comparison unchanged on platforms that translate
    // line ends.
    std::ifstream in(resources.Native() + "/model.ldr", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.DAT\r\n") << "the longer old file is replaced";

    // Without a mapping file the target is not touched.
    resources.Write("ldraw.xml", "<LDrawMapping versionMajor=\"2\"/>");
    const Path kept = resources.Write("kept.ldr", "old");
    EXPECT_FALSE(saver->SaveStorageScene(kept, *tree));
    EXPECT_EQ(ToStd(saver->GetErrorText()), "Invalid XML version");
    std::ifstream keptIn(resources.Native() + "/kept.ldr", std::ios::binary);
    const std::string keptText((std::istreambuf_iterator<char>(keptIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(keptText, "old");
}

// A stored model tree of plain, multi-part and flexible bricks.
RefPointer<New> MakeModel()
{
    RefPointer<New> model = Make<New>();
    model->name = "Round trip";
    // Builds one brick whose parts all take the same material. Each part gets `bonesPerPart` bones
    // at one and the same placement, and the links from part to brick and from bone to part are
    // set by hand.
    auto addBrick = [&](u32 design, const std::vector<std::pair<u32, Matrix3D>>& parts, u32 material,
                        u32 bonesPerPart = 1) {
        RefPointer<New::Brick> brick = Make<New::Brick>();
        brick->designID = design;
        for (const auto& [partDesign, placement] : parts)
        {
            RefPointer<New::Part> part = Make<New::Part>(partDesign);
            part->materials.Append(material);
            part->brick = brick.Get();
            for (u32 bone = 0; bone < bonesPerPart; ++bone)
            {
                RefPointer<New::Bone> made = Make<New::Bone>();
                made->transformation = placement;
                made->part = part.Get();
                part->bones.Append(made);
            }
            brick->parts.Append(part);
        }
        model->bricks.Append(brick);
    };
    Matrix3D turned;
    turned.SetRotation(Vector3(1, 2, 3), 0.7f);
    turned.SetTranslation(Vector3(0.4f, -1.2f, 3.2f));
    Matrix3D moved;
    moved.SetTranslation(Vector3(5, 0.96f, -2));
    // One unit above `moved`, at (5, 1.96, -2), so the two parts of brick 4000 have different
    // places and the import must keep them apart.
    Matrix3D top(moved);
    top.Translate(Vector3(0, 1, 0));
    addBrick(3001, {{3001, turned}}, 21);
    addBrick(3003, {{3003, moved}}, 23);
    addBrick(4000, {{4001, moved}, {4002, top}}, 21);
    // Two bones make this the flexible brick. It comes last, so that leaving it out does not shift
    // the indexes of the bricks before it.
    addBrick(9999, {{9999, moved}}, 21, 2);
    return model;
}

TEST_F(ModelSaverLDrawTest, AnExportedModelImportsBackToTheSameBricksColoursAndPlaces)
{
    const RefPointer<New> model = MakeModel();
    const Path target = PathIn(resources.Native(), "round.ldr");
    ASSERT_TRUE(saver->Save(target, *model)) << ToStd(saver->GetErrorText());
    // The flexible brick has no single placement that LDraw could hold.
    ASSERT_EQ(saver->GetLeftOutParts().GetSize(), 1u);
    EXPECT_EQ(saver->GetLeftOutParts()[0].designID, 9999u);

    RefPointer<ModelLoaderLDraw> loader = Make<ModelLoaderLDraw>();
    RefPointer<New> read = Make<New>();
    ASSERT_TRUE(loader->Load(target, *read, 0))
        << (RecordTexts(*loader).empty() ? "" : RecordTexts(*loader)[0]);
    EXPECT_TRUE(loader->GetErrors().IsEmpty());
    // The three bricks that remain are compared by index, so the import must also keep their
    // order. The size checks here and below are ASSERTs because the loops index both trees.
    ASSERT_EQ(read->bricks.GetSize(), 3u);
    for (u32 b = 0; b < 3; ++b)
    {
        const New::Brick& expected = *model->bricks[b];
        const New::Brick& actual = *read->bricks[b];
        EXPECT_EQ(actual.designID, expected.designID) << "brick " << b;
        ASSERT_EQ(actual.parts.GetSize(), expected.parts.GetSize()) << "brick " << b;
        for (u32 p = 0; p < actual.parts.GetSize(); ++p)
        {
            const New::Part& expectedPart = *expected.parts[p];
            const New::Part& actualPart = *actual.parts[p];
            EXPECT_EQ(actualPart.designID, expectedPart.designID);
            EXPECT_EQ(actualPart.materials[0], expectedPart.materials[0]);
            ASSERT_EQ(actualPart.bones.GetSize(), 1u);
            // The placement went through scaling, mirroring, the correction and decimal text and
            // back, so it is compared within 1e-4 and not exactly.
            EXPECT_TRUE(
                actualPart.bones[0]->transformation.IsEqual(expectedPart.bones[0]->transformation, 1e-4f))
                << "brick " << b << " part " << p;
        }
    }
}

// A flexible part is written in its rest shape; one that the model had bent is counted, once
// it is written, so that the user hears of the change.
TEST_F(ModelSaverLDrawTest, BentFlexiblePartsWrittenInTheirRestShapeAreCounted)
{
    FlexibleDesignDatabase database;
    // Replaces the fixture's saver, which was made without a database, by one that can look up the
    // rest shape of a design.
    saver = Make<ModelSaverLDraw>(database.Get());
    // With these rows only parts written as 90003.dat have a transformation; parts of the other
    // designs used here are left out.
    WriteMappingRows(R"(<Material ldraw="4" varo="21"/><Transformation ldraw="90003.dat"/>)");
    constexpr u32 Flexible = FlexibleDesignDatabase::FlexibleDesign;
    constexpr u32 Unmapped = FlexibleDesignDatabase::TwoBoneDesign;
    constexpr u32 Unknown = 3002;
    // Equals no bone index, so no bone of such a part is changed.
    constexpr u32 NoBone = ~0u;
    Matrix3D placement;
    placement.SetRotation(Vector3(1, 2, 3), 0.7f);
    placement.SetTranslation(Vector3(3, 1.2f, -2));
    Matrix3D moved;
    // Well beyond the tolerance, while the 0.002 of `nudged` lies within it; the cases pin the
    // limit down only to somewhere between the two.
    moved.SetTranslation(Vector3(0, 0, 0.3f));
    Matrix3D nudged;
    nudged.SetTranslation(Vector3(0.002f, 0, 0));
    Matrix3D turned;
    turned.SetRotationX(0.2f);

    // A part whose bones stand where its design's rest shape puts them, but for one bone
    // changed in its own frame.
    struct FlexPart
    {
        u32 design;
        u32 bones;
        u32 changedBone;
        Matrix3D change;
    };
    struct Case
    {
        const char* label;
        std::vector<std::vector<FlexPart>> bricks;
        u32 lines;
        u32 leftOut;
        u32 restShaped;
    };
    // The numbers are lines written, parts left out and parts counted as rest-shaped. In the case
    // with a brick left out whole, the unknown part takes its bent neighbour with it: two parts
    // left out, one line, and only the bent part of the other brick counted. A change to bone 0
    // counts as bent like a change to any later bone.
    const Case cases[] = {
        {"in its rest shape", {{{Flexible, 3, NoBone, Matrix3D()}}}, 1, 0, 0},
        {"its last bone moved", {{{Flexible, 3, 2, moved}}}, 1, 0, 1},
        {"its last bone moved within the tolerance", {{{Flexible, 3, 2, nudged}}}, 1, 0, 0},
        {"its middle bone turned", {{{Flexible, 3, 1, turned}}}, 1, 0, 1},
        {"two bent and one not",
         {{{Flexible, 3, 1, turned}}, {{Flexible, 3, NoBone, Matrix3D()}}, {{Flexible, 3, 0, moved}}},
         3,
         0,
         2},
        {"one bent in a brick left out whole beside one bent and written",
         {{{Flexible, 3, 2, moved}, {Unknown, 2, NoBone, Matrix3D()}}, {{Flexible, 3, 2, moved}}},
         1,
         2,
         1},
        {"bent but of a design without an LDraw transformation", {{{Unmapped, 2, 1, moved}}}, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        RefPointer<New> model = Make<New>();
        for (const std::vector<FlexPart>& parts : c.bricks)
        {
            RefPointer<New::Brick> brick = Make<New::Brick>();
            brick->designID = parts[0].design;
            for (const FlexPart& flex : parts)
            {
                RefPointer<New::Part> part = Make<New::Part>(flex.design);
                part->materials.Append(21u);
                part->brick = brick.Get();
                // Null when the database has no such design; the bones then simply stay at the
                // placement.
                const Primitive* primitive = database.Get()->GetPrimitive(flex.design);
                for (u32 index = 0; index < flex.bones; ++index)
                {
                    RefPointer<New::Bone> bone = Make<New::Bone>();
                    // All bones share a turned and moved placement, so a part in its rest shape is
                    // recognised only if its bones are compared relative to each other and not by
                    // where they stand in the model.
                    bone->transformation = placement;
                    if (primitive)
                        bone->transformation *= primitive->GetBone(index).transformation;
                    // Multiplied in after the rest transformation, so the change applies in the
                    // bone's own frame.
                    if (index == flex.changedBone)
                        bone->transformation *= flex.change;
                    bone->part = part.Get();
                    part->bones.Append(bone);
                }
                brick->parts.Append(part);
            }
            model->bricks.Append(brick);
        }
        // Every case writes to the same file, so each save must replace the previous text. The
        // last case writes no part at all, yet Save still has to succeed and leave a file without
        // lines.
        const Path target = PathIn(resources.Native(), "flexible.ldr");
        ASSERT_TRUE(saver->Save(target, *model)) << ToStd(saver->GetErrorText());
        std::ifstream in(resources.Native() + "/flexible.ldr", std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Lines(written).size(), c.lines);
        EXPECT_EQ(saver->GetLeftOutParts().GetSize(), c.leftOut);
        EXPECT_EQ(saver->GetRestShapeCount(), c.restShaped);
    }
}

} // namespace
