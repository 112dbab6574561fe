#include "ModelIO/ModelLoaderLDraw.h"
#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "LDrawTestSupport.h"

#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::ModelIOTest;

namespace {

using Old = StorageScene;

// Row r of the 3x3 part.
Vector3 Row(const Matrix3D& matrix, u32 r)
{
    return Vector3(matrix.m[r], matrix.m[4 + r], matrix.m[8 + r]);
}

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class ModelLoaderLDrawTest : public LDrawTest
{
protected:
    void SetUp() override
    {
        LDrawTest::SetUp();
        UseFixtureMapping();
    }

    bool Read(const std::string& text)
    {
        scene = new Old();
        return loader->ReadStorageScene(AString(text.c_str()), *scene, 0);
    }

    // The parts of the one rigid of the one model.
    const BasicArray<RefPointer<Old::Part>>& Parts() const
    {
        static const BasicArray<RefPointer<Old::Part>> none;
        if (scene->models.GetSize() != 1 || scene->models[0].rigids.GetSize() != 1)
        {
            ADD_FAILURE() << "not one model of one rigid";
            return none;
        }
        return scene->models[0].rigids[0]->parts;
    }

    std::vector<u32> Designs() const
    {
        std::vector<u32> designs;
        for (const RefPointer<Old::Part>& part : Parts())
            designs.push_back(part->designID);
        return designs;
    }

    RefPointer<ModelLoaderLDraw> loader = Make<ModelLoaderLDraw>();
    RefPointer<Old> scene = Make<Old>();
};

TEST_F(ModelLoaderLDrawTest, APartLineBecomesAPartInModelCoordinates)
{
    ASSERT_TRUE(Read("0 A model\r\n1 4 25 50 75 1 0 0 0 1 0 0 0 1 3001.dat\r\n"));
    EXPECT_TRUE(loader->GetErrors().IsEmpty());
    EXPECT_EQ(loader->GetErrorFlags(), 0u);
    ASSERT_EQ(scene->models.GetSize(), 1u);
    EXPECT_TRUE(scene->models[0].name.IsEmpty());
    EXPECT_TRUE(scene->models[0].joints.IsEmpty());
    ASSERT_EQ(Parts().GetSize(), 1u);
    const Old::Part& part = *Parts()[0];
    EXPECT_EQ(part.designID, 3001u) << "the brick map ignores case";
    ASSERT_EQ(part.materials.GetSize(), 1u);
    EXPECT_EQ(part.materials[0], 21u);
    EXPECT_FALSE(part.assembly);
    ExpectNear(part.transformation.GetTranslation(), Vector3(1, -2, -3), "translation");
    EXPECT_TRUE(part.transformation.IsRotationEqual(Matrix3D(), 1e-6f));
}

TEST_F(ModelLoaderLDrawTest, RotationsAreMirroredInYAndZAndTheCorrectionActsFirst)
{
    // LDraw's quarter turn about its y axis: (u, v, w) goes to (w, v, -u).
    ASSERT_TRUE(Read("1 4 0 0 0 0 0 1 0 1 0 -1 0 0 3003.dat\n"));
    ASSERT_EQ(Parts().GetSize(), 1u);
    const Matrix3D& m = Parts()[0]->transformation;
    // F R F with F = diag(1, -1, -1): rows (0 0 -1), (0 1 0), (1 0 0).
    ExpectNear(Row(m, 0), Vector3(0, 0, -1), "row 0");
    ExpectNear(Row(m, 1), Vector3(0, 1, 0), "row 1");
    ExpectNear(Row(m, 2), Vector3(1, 0, 0), "row 2");
    // The correction of 3003.dat moves the part by 0.96 along its own y axis.
    ExpectNear(m.GetTranslation(), Vector3(0, 0.96f, 0), "corrected translation");
    EXPECT_EQ(Parts()[0]->designID, 3003u);
}

TEST_F(ModelLoaderLDrawTest, LineKindsFieldsAndColours)
{
    const std::string text = "0 CLEAR foo\n"                                          // 0
                             "1\t4\t0\t0\t0\t1\t0\t0\t0\t1\t0\t0\t0\t1\t3001.dat\n"   // 1: tabs
                             "1 4 0 0 0 1 0 0 0 1 0 0 0 1\n"                          // 2: 13 fields
                             "   1  4 0 0   0 1 0 0 0 1 0 0 0 1 3001.dat extra\n"     // 3: read
                             "1 0x2FF0000 0 0 0 1 0 0 0 1 0 0 0 1 32.dat\n"           // 4: colour 0
                             "1 -1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"                // 5: unparsed
                             "1 red 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"               // 6: unparsed
                             "1 15 0 0 0 1 0 0 0 1 0 0 0 1 nodigits.dat with space\n" // 7
                             "2 4 0 0 0 1 1 1\n"                                      // 8: skipped
                             "clear\n";                                               // 9: skipped
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(Designs(), (std::vector<u32>{3001, 32, 0}));
    EXPECT_EQ(Parts()[1]->materials[0], 26u) << "a hexadecimal colour reads as 0";
    EXPECT_EQ(RecordTexts(*loader),
              (std::vector<std::string>{
                  "partError Description: Unparsed LDraw line: 1 - Wrong part format or unknown part: "
                  "1\t4\t0\t0\t0\t1\t0\t0\t0\t1\t0\t0\t0\t1\t3001.dat error detail misc",
                  "partError Description: Unparsed LDraw line: 2 - Wrong part format or unknown part: "
                  "1 4 0 0 0 1 0 0 0 1 0 0 0 1 error detail misc",
                  "partError Description: Unparsed LDraw line: 5 - Wrong part format or unknown part: "
                  "1 -1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat error detail misc",
                  "partError Description: Unparsed LDraw line: 6 - Wrong part format or unknown part: "
                  "1 red 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat error detail misc",
              }));
    EXPECT_EQ(loader->GetErrorFlags(), static_cast<u32>(ModelLoader::partError));
}

TEST_F(ModelLoaderLDrawTest, ClearLinesDiscardThePartsBeforeThem)
{
    struct Case
    {
        const char* clear;
        bool clears;
    };
    const Case cases[] = {
        {"0 CLEAR", true},     {"0 clear", true}, {"0 Clear more words", true}, {"  0   cLeAr", true},
        {"0 CLEARING", false}, {"CLEAR", false},  {"0 // CLEAR", false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Read(std::string("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n") + c.clear +
                         "\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 32.dat\n"))
            << c.clear;
        EXPECT_EQ(Designs(), (c.clears ? std::vector<u32>{32} : std::vector<u32>{3001, 32})) << c.clear;
    }
}

TEST_F(ModelLoaderLDrawTest, PartsThatCannotBeMappedAreLeftOut)
{
    ASSERT_TRUE(Read("1 99 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"));
    EXPECT_TRUE(Parts().IsEmpty());
    EXPECT_EQ(ToStd(loader->GetLastError()), "Could not find LDraw color: 99");
    EXPECT_TRUE(loader->GetErrors().IsEmpty());

    ASSERT_TRUE(Read("1 4 0 0 0 1 0 0 0 1 0 0 0 1 unknown.dat\n"));
    EXPECT_TRUE(Parts().IsEmpty());
    EXPECT_EQ(ToStd(loader->GetLastError()), "Could not find transformation for part: unknown.dat");

    EXPECT_TRUE(Read("1 4 nan inf 0 1 0 0 0 1 0 0 0 1 3001.dat\n"));
    EXPECT_EQ(Designs(), (std::vector<u32>{3001}));
    EXPECT_TRUE(Parts()[0]->transformation.GetTranslation().IsZero())
        << "numbers that are not finite count as 0";
}

TEST_F(ModelLoaderLDrawTest, AnAssemblyLineGivesTheAssemblysPartsInTheirOwnColours)
{
    // Half a turn about LDraw's y axis, at LDraw (50, 0, 0).
    ASSERT_TRUE(Read("1 15 50 0 0 -1 0 0 0 1 0 0 0 -1 hinge.dat\n"));
    ASSERT_EQ(Designs(), (std::vector<u32>{4001, 4002}));
    const Old::Part& base = *Parts()[0];
    const Old::Part& top = *Parts()[1];
    EXPECT_EQ(base.materials[0], 21u);
    EXPECT_EQ(top.materials[0], 23u);
    ASSERT_TRUE(base.assembly);
    EXPECT_EQ(base.assembly.Get(), top.assembly.Get());
    // The line's own assembly names the record, although another one sorts before it and
    // begins with the same part.
    EXPECT_EQ(base.assembly->assemblyID, 4000u);
    ASSERT_EQ(base.assembly->parts.GetSize(), 2u);
    EXPECT_EQ(base.assembly->parts[0], &base);
    EXPECT_EQ(base.assembly->parts[1], &top);
    ExpectNear(base.transformation.GetTranslation(), Vector3(2, 0, 0), "base");
    ExpectNear(top.transformation.GetTranslation(), Vector3(2, 1, 0),
               "top: the member's placement after the line's");
    ExpectNear(Row(top.transformation, 0), Vector3(-1, 0, 0), "turned");

    // A member whose colour has no material is left out; the others stay.
    ASSERT_TRUE(Read("1 15 0 0 0 1 0 0 0 1 0 0 0 1 badcolour.dat\n"));
    ASSERT_EQ(Designs(), (std::vector<u32>{4001}));
    EXPECT_EQ(Parts()[0]->assembly->assemblyID, 6000u);
    EXPECT_EQ(Parts()[0]->assembly->parts.GetSize(), 1u);

    // An assembly without parts adds nothing.
    ASSERT_TRUE(Read("1 15 0 0 0 1 0 0 0 1 0 0 0 1 emptyassembly.dat\n"));
    EXPECT_TRUE(Parts().IsEmpty());

    // Names ignore case, as LDraw's file names do: older editors write them in capitals.
    ASSERT_TRUE(Read("1 4 0 0 0 1 0 0 0 1 0 0 0 1 HINGE.DAT\n"));
    ASSERT_EQ(Designs(), (std::vector<u32>{4001, 4002}));
    ASSERT_TRUE(Parts()[0]->assembly);
    EXPECT_EQ(Parts()[0]->assembly->assemblyID, 4000u);
    EXPECT_EQ(Parts()[1]->assembly.Get(), Parts()[0]->assembly.Get());
}

// Parts that stand as a larger assembly make that one, even where a smaller assembly of
// some of them comes first; a part under a former name of its design joins its assembly as
// the current name does, and alone stays a part of its own.
TEST_F(ModelLoaderLDrawTest, TheLargestAssemblyWinsAndFormerNamesJoinTheirAssemblies)
{
    WriteMappingRows(R"(<Material ldraw="4" varo="21"/>
        <Brick ldraw="old-a.dat" varo="101"/><Brick ldraw="a.dat" varo="101"/>
        <Brick ldraw="b.dat" varo="102"/><Brick ldraw="c.dat" varo="103"/>
        <Transformation ldraw="a.dat"/><Transformation ldraw="old-a.dat"/>
        <Transformation ldraw="b.dat"/><Transformation ldraw="c.dat"/>
        <Assembly ldraw="pair.dat" varo="200">
          <Part ldraw="a.dat" color="4" m3="1" m7="1" m11="1"/>
          <Part ldraw="b.dat" color="4" m0="1" m3="1" m7="1" m11="1"/>
        </Assembly>
        <Assembly ldraw="triple.dat" varo="300">
          <Part ldraw="a.dat" color="4" m3="1" m7="1" m11="1"/>
          <Part ldraw="b.dat" color="4" m0="1" m3="1" m7="1" m11="1"/>
          <Part ldraw="c.dat" color="4" m0="2" m3="1" m7="1" m11="1"/>
        </Assembly>)");
    const struct
    {
        const char* text;
        std::vector<u32> designs;
        std::vector<u32> assemblies;
    } cases[] = {
        {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n1 4 25 0 0 1 0 0 0 1 0 0 0 1 b.dat\n"
         "1 4 50 0 0 1 0 0 0 1 0 0 0 1 c.dat\n",
         {101, 102, 103},
         {300, 300, 300}},
        {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n1 4 25 0 0 1 0 0 0 1 0 0 0 1 b.dat\n", {101, 102}, {200, 200}},
        {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 old-a.dat\n1 4 25 0 0 1 0 0 0 1 0 0 0 1 b.dat\n",
         {101, 102},
         {200, 200}},
        {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 old-a.dat\n", {101}, {0}},
        // Names in other letter case are the same names.
        {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 A.DAT\n1 4 25 0 0 1 0 0 0 1 0 0 0 1 B.Dat\n", {101, 102}, {200, 200}},
        {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 OLD-A.DAT\n1 4 25 0 0 1 0 0 0 1 0 0 0 1 b.dat\n",
         {101, 102},
         {200, 200}},
        {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 Old-A.dat\n", {101}, {0}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.text);
        ASSERT_TRUE(Read(test.text));
        EXPECT_EQ(Designs(), test.designs);
        std::vector<u32> assemblies;
        for (const RefPointer<Old::Part>& part : Parts())
            assemblies.push_back(part->assembly ? part->assembly->assemblyID : 0u);
        EXPECT_EQ(assemblies, test.assemblies);
    }
}

// The LDraw library moved a part's old file to the assembly that holds it (a stand to the
// stand with its wheel): older files name the part so beside the assembly's other parts,
// newer ones alone for the whole assembly.
TEST_F(ModelLoaderLDrawTest, ANameMovedToAnAssemblyIsThePartBesideItsPartsAndElseTheAssembly)
{
    const std::string parts = R"(<Part ldraw="standa.dat" color="4" m3="1" m7="1" m11="1"/>
          <Part ldraw="wheel.dat" color="0" m1="1" m3="1" m7="1" m11="1"/>)";
    WriteMappingRows(R"(<Material ldraw="4" varo="21"/><Material ldraw="0" varo="26"/>
        <Brick ldraw="stand.dat" varo="101"/><Brick ldraw="standa.dat" varo="101"/>
        <Brick ldraw="wheel.dat" varo="102"/>
        <Transformation ldraw="stand.dat"/><Transformation ldraw="standa.dat"/>
        <Transformation ldraw="wheel.dat"/><Transformation ldraw="standc01.dat"/>
        <Assembly ldraw="standc01.dat" varo="200">)" +
                     parts + R"(</Assembly><Assembly ldraw="stand.dat" varo="200">)" + parts + "</Assembly>");
    const std::string wheelOnStand = "1 0 50 -25 0 1 0 0 0 1 0 0 0 1 wheel.dat\n";
    const struct
    {
        const char* name;
        std::string text;
        std::vector<u32> designs;
        u32 leftOut;
    } cases[] = {
        {"the moved name alone", "1 4 50 0 0 1 0 0 0 1 0 0 0 1 stand.dat\n", {101, 102}, 0},
        {"the moved name alone, in capitals", "1 4 50 0 0 1 0 0 0 1 0 0 0 1 STAND.DAT\n", {101, 102}, 0},
        {"the assembly's current name", "1 4 50 0 0 1 0 0 0 1 0 0 0 1 StandC01.dat\n", {101, 102}, 0},
        {"the moved name beside the wheel",
         "1 4 50 0 0 1 0 0 0 1 0 0 0 1 stand.dat\n" + wheelOnStand,
         {101, 102},
         0},
        {"the moved name far from a wheel",
         "1 4 50 0 0 1 0 0 0 1 0 0 0 1 stand.dat\n1 0 50 -25 900 1 0 0 0 1 0 0 0 1 wheel.dat\n",
         {101, 102},
         1},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(Read(test.text));
        EXPECT_EQ(Designs(), test.designs);
        // The wheel far off is a part of the assembly alone.
        EXPECT_EQ(loader->GetLeftOutCount(), test.leftOut);
        EXPECT_EQ(loader->GetReadCounts().assemblyOnlyParts, test.leftOut);
        if (Parts().GetSize() != 2)
            continue;
        const Old::Part& stand = *Parts()[0];
        const Old::Part& wheel = *Parts()[1];
        ASSERT_TRUE(stand.assembly);
        EXPECT_EQ(stand.assembly->assemblyID, 200u);
        EXPECT_EQ(wheel.assembly.Get(), stand.assembly.Get());
        EXPECT_EQ(wheel.materials[0], 26u);
        ExpectNear(stand.transformation.GetTranslation(), Vector3(2, 0, 0),
                   "the stand where the line puts it");
        ExpectNear(wheel.transformation.GetTranslation(), Vector3(2, 1, 0), "the wheel on the stand");
    }
}

TEST_F(ModelLoaderLDrawTest, PartsListedOneByOneAreGroupedIntoTheAssembliesTheyMake)
{
    // Two hinges ten units apart, listed part by part and interleaved; a third far away
    // whose base is named in capitals; and a lone top that completes nothing.
    const std::string text = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 hingebase.dat\n"
                             "1 4 250 0 0 1 0 0 0 1 0 0 0 1 hingebase.dat\n"
                             "1 1 250 -25 0 1 0 0 0 1 0 0 0 1 hingetop.dat\n"
                             "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                             "1 1 0 -25 0 1 0 0 0 1 0 0 0 1 hingetop.dat\n"
                             "1 1 0 -25 5000 1 0 0 0 1 0 0 0 1 HINGETOP.DAT\n"
                             "1 1 0 0 5000 1 0 0 0 1 0 0 0 1 HingeBase.Dat\n"
                             "1 1 0 -25 -5000 1 0 0 0 1 0 0 0 1 HingeTop.DAT\n";
    ASSERT_TRUE(Read(text));
    // The plain brick first, then each assembly as it was formed, its parts in the order
    // they were listed.
    ASSERT_EQ(Designs(), (std::vector<u32>{3001, 4001, 4002, 4001, 4002, 4002, 4001}));
    const BasicArray<RefPointer<Old::Part>>& parts = Parts();
    EXPECT_FALSE(parts[0]->assembly);
    for (u32 first : {1u, 3u, 5u})
    {
        const RefPointer<Old::Assembly>& assembly = parts[first]->assembly;
        ASSERT_TRUE(assembly);
        EXPECT_EQ(assembly->assemblyID, 4000u);
        EXPECT_EQ(parts[first + 1]->assembly.Get(), assembly.Get());
        ASSERT_EQ(assembly->parts.GetSize(), 2u);
        EXPECT_EQ(assembly->parts[0], parts[first].Get());
        const bool baseFirst = parts[first]->designID == 4001;
        const Vector3 base = parts[baseFirst ? first : first + 1]->transformation.GetTranslation();
        const Vector3 top = parts[baseFirst ? first + 1 : first]->transformation.GetTranslation();
        ExpectNear(top - base, Vector3(0, 1, 0), "the members of one assembly lie together");
    }
    EXPECT_NE(parts[1]->assembly.Get(), parts[3]->assembly.Get());
    EXPECT_NE(parts[3]->assembly.Get(), parts[5]->assembly.Get());
    EXPECT_EQ(loader->GetLeftOutCount(), 1u) << "the lone top";
    EXPECT_EQ(loader->GetReadCounts().assemblyOnlyParts, 1u);
}

TEST_F(ModelLoaderLDrawTest, LineNumbersCountEveryKindOfLineEnd)
{
    ASSERT_TRUE(Read("0 a\n\r0 b\r\n0 c\r1 4\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"));
    EXPECT_EQ(RecordTexts(*loader),
              (std::vector<std::string>{"partError Description: Unparsed LDraw line: 3 - "
                                        "Wrong part format or unknown part: 1 4 error detail "
                                        "misc"}));
    EXPECT_EQ(Designs(), (std::vector<u32>{3001}));
}

TEST_F(ModelLoaderLDrawTest, TextWithoutAnyLDrawStatementIsNoModel)
{
    const char* const notModels[] = {
        "",
        "Dear reader,\nthis is a letter.\n",
        "<?xml version=\"1.0\"?>\n<QBZML versionMajor=\"3\"/>\n",
        "1\t4\t0\t0\t0\t1\t0\t0\t0\t1\t0\t0\t0\t1\t3001.dat\n",
    };
    for (const char* text : notModels)
    {
        EXPECT_FALSE(Read(text)) << text;
        ASSERT_FALSE(loader->GetErrors().IsEmpty());
        EXPECT_EQ(RecordText(*loader->GetErrors().GetLast()), "unknown error detail empty") << text;
        EXPECT_TRUE(scene->models.IsEmpty()) << text;
    }
    EXPECT_EQ(loader->GetErrorFlags(), static_cast<u32>(ModelLoader::partError | ModelLoader::contentError));

    // Comments alone are a model without parts.
    ASSERT_TRUE(Read("0 Untitled\r\n0 Author: someone\r\n"));
    EXPECT_TRUE(Parts().IsEmpty());
    EXPECT_TRUE(loader->GetErrors().IsEmpty()) << "a new read starts without records";
}

TEST_F(ModelLoaderLDrawTest, AMappingThatCannotBeLoadedFailsTheRead)
{
    resources.Write("ldraw.xml", "<LDrawMapping versionMajor=\"3\"/>");
    EXPECT_FALSE(Read("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"));
    EXPECT_EQ(RecordTexts(*loader), (std::vector<std::string>{"miscError Description: Invalid XML version"}));
    EXPECT_EQ(loader->GetErrorFlags(), static_cast<u32>(ModelLoader::miscError));
    EXPECT_TRUE(scene->models.IsEmpty());

    Platform::Get().SetSpecialDirectoryProvider(Platform::SpecialDirectoryProvider());
    EXPECT_FALSE(Read("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"));
    EXPECT_EQ(RecordTexts(*loader),
              (std::vector<std::string>{"miscError Description: Could not open assets directory"}));
}

TEST_F(ModelLoaderLDrawTest, ThePreferenceChoosesTheMappingFile)
{
    resources.Write("ldraw.xml", "");
    preferences->values["LDrawMapFile"] = "../elsewhere/other.xml";
    WriteMapping("<LDrawMapping versionMajor=\"1\"><Material ldraw=\"4\" varo=\"77\"/>"
                 "<Transformation ldraw=\"3001.dat\"/></LDrawMapping>",
                 "other.xml");
    ASSERT_TRUE(Read("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"));
    ASSERT_EQ(Parts().GetSize(), 1u);
    EXPECT_EQ(Parts()[0]->materials[0], 77u);
}

TEST_F(ModelLoaderLDrawTest, SectionsOfAMultiPartDocumentArePlacedWhereTheyAreNamed)
{
    const std::string text = "0 FILE main.ldr\n"
                             "1 4 0 0 0 1 0 0 0 1 0 0 0 1 Sub.ldr\n"
                             "1 1 250 0 0 0 0 1 0 1 0 -1 0 0 sub.ldr\n"
                             "1 15 0 0 0 1 0 0 0 1 0 0 0 1 loop.ldr\n"
                             "0 NOFILE\n"
                             "1 4 0 0 0 1 0 0 0 1 0 0 0 1 32.dat\n"
                             "0 FILE sub.ldr\n"
                             "1 16 25 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                             "1 15 0 0 0 1 0 0 0 1 0 0 0 1 3003.dat\n"
                             "0 FILE loop.ldr\n"
                             "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                             "1 16 0 0 0 1 0 0 0 1 0 0 0 1 main.ldr\n";
    ASSERT_TRUE(Read(text));
    ASSERT_EQ(Designs(), (std::vector<u32>{3001, 3003, 3001, 3003, 3001}));
    const BasicArray<RefPointer<Old::Part>>& parts = Parts();
    // Colour 16 takes the colour of the line that places the section.
    EXPECT_EQ(parts[0]->materials[0], 21u);
    EXPECT_EQ(parts[1]->materials[0], 1u);
    EXPECT_EQ(parts[2]->materials[0], 23u);
    ExpectNear(parts[0]->transformation.GetTranslation(), Vector3(1, 0, 0), "first placement");
    // The second placement turns the section a quarter about LDraw's y axis: its x becomes -z.
    ExpectNear(parts[2]->transformation.GetTranslation(), Vector3(10, 0, 1), "second placement");
    ExpectNear(Row(parts[2]->transformation, 0), Vector3(0, 0, -1), "turned with its section");
    // The section that places the main model again is read once; the nesting is recorded.
    EXPECT_EQ(RecordTexts(*loader), (std::vector<std::string>{"unknown error detail nestingTooDeep"}));
}

TEST_F(ModelLoaderLDrawTest, SectionsThatPlaceEachOtherExponentiallyAreCut)
{
    // Forty sections, each placing the next twice: 2^40 placements if nothing stopped them.
    std::string text;
    for (int section = 0; section < 40; ++section)
    {
        text += "0 FILE s" + std::to_string(section) + ".ldr\n";
        const std::string next = section == 39 ? "3001.dat" : "s" + std::to_string(section + 1) + ".ldr";
        text += "1 4 0 0 0 1 0 0 0 1 0 0 0 1 " + next + "\n1 4 25 0 0 1 0 0 0 1 0 0 0 1 " + next + "\n";
    }
    ASSERT_TRUE(Read(text));
    EXPECT_LE(Parts().GetSize(), ModelLoaderLDraw::MaximumExpandedParts);
    EXPECT_TRUE(loader->IsTruncated());
    EXPECT_EQ(
        RecordTexts(*loader),
        (std::vector<std::string>{"partError Description: Too many parts placed by sub-models; the rest is "
                                  "left out error detail misc"}));
}

// Ten levels of sections, each placing the next three times: 59,049 copies of one brick from
// a few lines, within the bound on all placements but far beyond any real model. The
// main model's own lines are read whatever its sections place.
TEST_F(ModelLoaderLDrawTest, SubModelsThatFanOutAreCutWithARecord)
{
    std::string text = "0 FILE main.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 s0.ldr\n";
    text += "1 15 100 0 0 1 0 0 0 1 0 0 0 1 3003.dat\n";
    for (int section = 0; section < 10; ++section)
    {
        text += "0 FILE s" + std::to_string(section) + ".ldr\n";
        const std::string next = section == 9 ? "3001.dat" : "s" + std::to_string(section + 1) + ".ldr";
        for (int copy = 0; copy < 3; ++copy)
            text += "1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + next + "\n";
    }
    ASSERT_TRUE(Read(text));
    EXPECT_LE(Parts().GetSize(), ModelLoaderLDraw::MaximumExpandedParts + 1);
    EXPECT_GT(Parts().GetSize(), ModelLoaderLDraw::MaximumExpandedParts / 2);
    EXPECT_EQ(Designs().back(), 3003u) << "the main model's own line after the fan-out";
    EXPECT_TRUE(loader->IsTruncated());
    EXPECT_EQ(
        RecordTexts(*loader),
        (std::vector<std::string>{"partError Description: Too many parts placed by sub-models; the rest is "
                                  "left out error detail misc"}));
}

// What the reader leaves out never fails the read, but it is counted, and the count (and a
// bound that stopped the read) reaches the converted tree, which carries it to the load's
// report; everything else of the model is there.
TEST_F(ModelLoaderLDrawTest, PartsLeftOutAreCountedForTheLoadsReport)
{
    const std::string brick = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
    const std::string base = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 hingebase.dat\n";
    const auto top = [](const char* x, const char* z) {
        return std::string("1 1 ") + x + " -25 " + z + " 1 0 0 0 1 0 0 0 1 hingetop.dat\n";
    };
    const struct
    {
        const char* name;
        std::string text;
        std::vector<u32> bricks;
        u32 leftOut;
        // Of those, parts of an assembly without the rest of it.
        u32 assemblyOnly = 0;
    } cases[] = {
        {"nothing left out", brick + base + top("0", "0"), {3001, 4000}, 0},
        {"an unknown part", brick + "1 4 0 0 0 1 0 0 0 1 0 0 0 1 unknown.dat\n", {3001}, 1},
        {"a colour without a material", brick + "1 99 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n", {3001}, 1},
        {"a part line that cannot be read", brick + "1 4 0 0\n", {3001}, 1},
        {"one part of an assembly, alone", brick + top("0", "0"), {3001}, 1, 1},
        // Nor has the default colour, which the member would take.
        {"an assembly member whose colour has no material",
         brick + "1 4 0 0 0 1 0 0 0 1 0 0 0 1 badcolour.dat\n",
         {3001, 6000},
         1},
        {"the parts of one assembly far apart", brick + base + top("0", "5000"), {3001}, 2, 2},
        {"the parts of one assembly just beyond the tolerance", brick + base + top("3", "0"), {3001}, 2, 2},
        {"the parts of one assembly within the tolerance", brick + base + top("1", "0"), {3001, 4000}, 0},
        {"a section that places itself",
         "0 FILE a.ldr\n" + brick + "1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\n",
         {3001},
         1},
        {"a part placed beyond any model", brick + "1 4 0 1e20 0 1 0 0 0 1 0 0 0 1 3001.dat\n", {3001}, 1},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        RefPointer<StorageScene2> tree = Make<StorageScene2>();
        ASSERT_TRUE(loader->Read(AString(test.text.c_str()), *tree, 0));
        std::vector<u32> bricks;
        for (const RefPointer<StorageScene2::Brick>& stored : tree->bricks)
            bricks.push_back(stored->designID);
        EXPECT_EQ(bricks, test.bricks);
        EXPECT_EQ(tree->loadCounts.leftOut, test.leftOut);
        EXPECT_EQ(tree->loadCounts.assemblyOnlyParts, test.assemblyOnly);
        EXPECT_FALSE(tree->loadCounts.truncated);
    }
}

TEST_F(ModelLoaderLDrawTest, ABoundThatStopsTheReadReachesTheTree)
{
    // One sub-model placed more often than sub-models may place parts.
    std::string text = "0 FILE main.ldr\n";
    for (u32 line = 0; line <= ModelLoaderLDraw::MaximumExpandedParts; ++line)
        text += "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n";
    text += "0 FILE sub.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    ASSERT_TRUE(loader->Read(AString(text.c_str()), *tree, 0));
    EXPECT_EQ(tree->bricks.GetSize(), ModelLoaderLDraw::MaximumExpandedParts);
    EXPECT_TRUE(tree->loadCounts.truncated);
    EXPECT_EQ(RecordTexts(*loader).size(), 1u);
}

// A file of unreadable lines keeps a record for the first of them and counts the others in
// one more, so the records cannot grow with a hostile file.
TEST_F(ModelLoaderLDrawTest, UnreadableLinesBeyondTheBoundShareOneRecord)
{
    std::string text;
    for (u32 line = 0; line < ModelLoaderLDraw::MaximumLineRecords + 50; ++line)
        text += "1 4 0 0\n";
    text += "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(Designs(), (std::vector<u32>{3001}));
    const std::vector<std::string> records = RecordTexts(*loader);
    ASSERT_EQ(records.size(), ModelLoaderLDraw::MaximumLineRecords + 1);
    EXPECT_EQ(records.back(),
              "partError Description: Unparsed LDraw lines beyond the first 100: 50 error detail misc");
    EXPECT_EQ(loader->GetLeftOutCount(), ModelLoaderLDraw::MaximumLineRecords + 50);
}

// Many parts of one assembly on one spot, and many that complete nothing, are grouped
// pair by pair without looking at every other part for each.
TEST_F(ModelLoaderLDrawTest, ManyAssemblyPartsOnOneSpotAreJoinedInPairs)
{
    std::string text;
    for (u32 pair = 0; pair < 3000; ++pair)
        text += "1 4 0 0 0 1 0 0 0 1 0 0 0 1 hingebase.dat\n1 1 0 -25 0 1 0 0 0 1 0 0 0 1 hingetop.dat\n";
    for (u32 lone = 0; lone < 3000; ++lone)
        text += "1 4 0 0 500 1 0 0 0 1 0 0 0 1 hingebase.dat\n";
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    ASSERT_TRUE(loader->Read(AString(text.c_str()), *tree, 0));
    EXPECT_EQ(tree->bricks.GetSize(), 3000u);
    EXPECT_EQ(tree->loadCounts.leftOut, 3000u);
    EXPECT_EQ(tree->loadCounts.assemblyOnlyParts, 3000u);
}

} // namespace

namespace {

// A part line that puts a part at `placement` (our axes and units), colour 4.
std::string LineAt(const Matrix3D& placement, const char* name)
{
    static constexpr float Flip[3] = {1.0f, -1.0f, -1.0f};
    std::string line = "1 4";
    char number[32];
    for (u32 row = 0; row < 3; ++row)
    {
        std::snprintf(number, sizeof(number), " %.9g",
                      static_cast<double>(Flip[row] * placement.m[12 + row] * 25.0f));
        line += number;
    }
    for (u32 row = 0; row < 3; ++row)
    {
        for (u32 column = 0; column < 3; ++column)
        {
            std::snprintf(number, sizeof(number), " %.9g",
                          static_cast<double>(Flip[row] * Flip[column] * placement.m[4 * column + row]));
            line += number;
        }
    }
    return line + " " + name + "\n";
}

Matrix3D MovedBy(const Vector3& move)
{
    Matrix3D matrix;
    matrix.SetTranslation(move);
    return matrix;
}

Matrix3D TurnedAbout(const Vector3& axis, float angle, const Vector3& pivot)
{
    Matrix3D matrix;
    matrix.SetRotation(axis, angle, Vector3(), pivot);
    return matrix;
}

void ExpectSamePlacement(const Matrix3D& actual, const Matrix3D& expected, const char* what)
{
    for (u32 element = 0; element < 16; ++element)
        EXPECT_NEAR(actual.m[element], expected.m[element], 1e-3f) << what << ", element " << element;
}

// A base with a hinged arm (turning about x at the arm's joint, a radian either way), a rigid
// foot, and a rigid hand on the arm.
class ModelLoaderLDrawPoseTest : public ModelLoaderLDrawTest
{
protected:
    void SetUp() override
    {
        LDrawTest::SetUp();
        WriteMappingRows(R"(<Material ldraw="4" varo="21"/>
            <Brick ldraw="base.dat" varo="101"/><Brick ldraw="arm.dat" varo="102"/>
            <Brick ldraw="foot.dat" varo="103"/><Brick ldraw="hand.dat" varo="104"/>
            <Transformation ldraw="base.dat"/><Transformation ldraw="arm.dat"/>
            <Transformation ldraw="foot.dat"/><Transformation ldraw="hand.dat"/>
            <Assembly ldraw="posable.dat" varo="200">
              <Part ldraw="base.dat" color="4" m3="1" m7="1" m11="1"/>
              <Part ldraw="arm.dat" color="4" m0="1" m3="1" m7="1" m11="1"
                    on="0" jx="0.5" jy="0" jz="0" ax="1" ay="0" az="0" min="-1" max="1"/>
              <Part ldraw="foot.dat" color="4" m0="-1" m3="1" m7="1" m11="1" on="0" jx="-0.5" jy="0" jz="0"/>
              <Part ldraw="hand.dat" color="4" m0="1" m1="-1" m3="1" m7="1" m11="1" on="1" jx="1" jy="-0.5" jz="0"/>
            </Assembly>)");
    }

    // The assembly's rest placements at `at`, in the order of its parts.
    static std::vector<Matrix3D> Rest(const Vector3& at)
    {
        return {MovedBy(at), MovedBy(at + Vector3(1, 0, 0)), MovedBy(at + Vector3(-1, 0, 0)),
                MovedBy(at + Vector3(1, -1, 0))};
    }

    // The file's lines for the placements, listed from the hand back to the base.
    static std::string Lines(const std::vector<Matrix3D>& placements)
    {
        return LineAt(placements[3], "hand.dat") + LineAt(placements[1], "arm.dat") +
               LineAt(placements[2], "foot.dat") + LineAt(placements[0], "base.dat");
    }

    // The read parts by design, in the order of the assembly's parts.
    std::vector<Matrix3D> ReadPlacements(u32 copy = 0) const
    {
        std::vector<Matrix3D> placements(4);
        u32 seen[4] = {};
        for (const RefPointer<Old::Part>& part : Parts())
        {
            const u32 index = part->designID - 101;
            if (index < 4 && seen[index]++ == copy)
                placements[index] = part->transformation;
        }
        return placements;
    }
};

// A part turned about its hinge keeps the turn, and the part on it is found where that turn
// took it; a turn the joint does not allow ends at the nearest one it does, counted. The part
// on it goes along without a count: its own pose on its joint did not change.
TEST_F(ModelLoaderLDrawPoseTest, APosedAssemblyKeepsTheTurnsItsJointsAllowAndTheRestIsUndone)
{
    const Vector3 at(2, 0, 0);
    const Vector3 shoulder = at + Vector3(0.5f, 0, 0);
    const Vector3 ankle = at + Vector3(-0.5f, 0, 0);
    const Vector3 x(1, 0, 0);
    const Vector3 y(0, 1, 0);
    const Vector3 z(0, 0, 1);
    const struct
    {
        const char* name;
        // Turns of the arm (the hand following it) and of the foot as the file has them ...
        Matrix3D arm;
        Matrix3D foot;
        // ... and as the read should leave them.
        Matrix3D keptArm;
        u32 reposed;
    } cases[] = {
        {"at rest", Matrix3D(), Matrix3D(), Matrix3D(), 0},
        {"the arm raised about its hinge", TurnedAbout(x, 0.5f, shoulder), Matrix3D(),
         TurnedAbout(x, 0.5f, shoulder), 0},
        {"the arm raised beyond its limit", TurnedAbout(x, 1.5f, shoulder), Matrix3D(),
         TurnedAbout(x, 1.0f, shoulder), 1},
        {"the arm raised and swung sideways", TurnedAbout(z, 0.3f, shoulder) * TurnedAbout(x, 0.5f, shoulder),
         Matrix3D(), TurnedAbout(x, 0.5f, shoulder), 1},
        {"the rigid foot turned at its joint", Matrix3D(), TurnedAbout(y, 0.4f, ankle), Matrix3D(), 1},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<Matrix3D> placements = Rest(at);
        placements[1] = test.arm * placements[1];
        placements[3] = test.arm * placements[3];
        placements[2] = test.foot * placements[2];
        ASSERT_TRUE(Read(Lines(placements)));
        EXPECT_EQ(loader->GetLeftOutCount(), 0u);
        EXPECT_EQ(loader->GetReposedCount(), test.reposed);
        ASSERT_EQ(Parts().GetSize(), 4u);
        ASSERT_TRUE(Parts()[0]->assembly);
        for (const RefPointer<Old::Part>& part : Parts())
            EXPECT_EQ(part->assembly.Get(), Parts()[0]->assembly.Get());
        const std::vector<Matrix3D> read = ReadPlacements();
        const std::vector<Matrix3D> rest = Rest(at);
        ExpectSamePlacement(read[0], rest[0], "the base");
        ExpectSamePlacement(read[1], test.keptArm * rest[1], "the arm");
        ExpectSamePlacement(read[2], rest[2], "the foot");
        ExpectSamePlacement(read[3], test.keptArm * rest[3], "the hand on the arm");
    }
}

// Two assemblies posed differently, their lines interleaved, each keep their own pose.
TEST_F(ModelLoaderLDrawPoseTest, TwoPosedAssembliesInterleavedKeepTheirOwnPoses)
{
    const Vector3 first(0, 0, 0);
    const Vector3 second(10, 0, 0);
    std::vector<Matrix3D> one = Rest(first);
    std::vector<Matrix3D> two = Rest(second);
    const Matrix3D turnOne = TurnedAbout(Vector3(1, 0, 0), 0.7f, first + Vector3(0.5f, 0, 0));
    const Matrix3D turnTwo = TurnedAbout(Vector3(1, 0, 0), -0.4f, second + Vector3(0.5f, 0, 0));
    for (const u32 moved : {1u, 3u})
    {
        one[moved] = turnOne * one[moved];
        two[moved] = turnTwo * two[moved];
    }
    const char* names[] = {"base.dat", "arm.dat", "foot.dat", "hand.dat"};
    std::string text;
    for (const u32 part : {3u, 1u, 2u, 0u})
        text += LineAt(one[part], names[part]) + LineAt(two[part], names[part]);
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(loader->GetLeftOutCount(), 0u);
    EXPECT_EQ(loader->GetReposedCount(), 0u);
    ASSERT_EQ(Parts().GetSize(), 8u);
    for (const u32 copy : {0u, 1u})
    {
        SCOPED_TRACE(copy);
        const std::vector<Matrix3D> read = ReadPlacements(copy);
        const std::vector<Matrix3D>& expected = read[0].GetTranslation().x < 5.0f ? one : two;
        for (u32 part = 0; part < 4; ++part)
            ExpectSamePlacement(read[part], expected[part], names[part]);
    }
}

// Printed parts of a few designs, one name of the mapping that holds a "p" itself, a torso
// with arms and hands, and a figure of hips, that torso, arms and hands. Colour 16 has no
// row; the default colour 71 has one.
class ModelLoaderLDrawPrintTest : public ModelLoaderLDrawTest
{
protected:
    void SetUp() override
    {
        LDrawTest::SetUp();
        WriteMappingRows(R"(<Material ldraw="1" varo="23"/><Material ldraw="4" varo="21"/>
            <Material ldraw="14" varo="24"/><Material ldraw="71" varo="194"/>
            <Brick ldraw="3626b.dat" varo="3626"/><Brick ldraw="3626c.dat" varo="36260"/>
            <Brick ldraw="3069b.dat" varo="3069"/><Brick ldraw="4.dat" varo="4"/>
            <Brick ldraw="4p2.dat" varo="402"/><Brick ldraw="973.dat" varo="3814"/>
            <Brick ldraw="3815.dat" varo="3815"/><Brick ldraw="3818.dat" varo="3818"/>
            <Brick ldraw="3819.dat" varo="3819"/><Brick ldraw="3820.dat" varo="3820"/>
            <Transformation ldraw="3626b.dat"/><Transformation ldraw="3626c.dat"/>
            <Transformation ldraw="3069b.dat" ty="0.32"/><Transformation ldraw="4.dat"/>
            <Transformation ldraw="4p2.dat"/><Transformation ldraw="973.dat"/>
            <Transformation ldraw="3815.dat"/><Transformation ldraw="3818.dat"/>
            <Transformation ldraw="3819.dat"/><Transformation ldraw="3820.dat"/>
            <Transformation ldraw="76382.dat"/><Transformation ldraw="75107.dat"/>
            <Assembly ldraw="76382.dat" varo="76382">
              <Part ldraw="973.dat" color="4" m3="1" m7="1" m11="1"/>
              <Part ldraw="3818.dat" color="4" m0="-1" m3="1" m7="1" m11="1"
                    on="0" jx="-0.6" jy="0" jz="0" ax="1" ay="0" az="0"/>
              <Part ldraw="3819.dat" color="4" m0="1" m3="1" m7="1" m11="1"
                    on="0" jx="0.6" jy="0" jz="0" ax="1" ay="0" az="0"/>
              <Part ldraw="3820.dat" color="14" m0="-1" m1="-1" m3="1" m7="1" m11="1" on="1" jx="-1" jy="-0.8" jz="0"/>
              <Part ldraw="3820.dat" color="14" m0="1" m1="-1" m3="1" m7="1" m11="1" on="2" jx="1" jy="-0.8" jz="0"/>
            </Assembly>
            <Assembly ldraw="75107.dat" varo="75107">
              <Part ldraw="3815.dat" color="1" m1="-1.3" m3="1" m7="1" m11="1"/>
              <Part ldraw="973.dat" color="4" m3="1" m7="1" m11="1" on="0" jx="0" jy="-1" jz="0"/>
              <Part ldraw="3818.dat" color="4" m0="-1" m3="1" m7="1" m11="1"
                    on="1" jx="-0.6" jy="0" jz="0" ax="1" ay="0" az="0"/>
              <Part ldraw="3819.dat" color="4" m0="1" m3="1" m7="1" m11="1"
                    on="1" jx="0.6" jy="0" jz="0" ax="1" ay="0" az="0"/>
              <Part ldraw="3820.dat" color="14" m0="-1" m1="-1" m3="1" m7="1" m11="1" on="2" jx="-1" jy="-0.8" jz="0"/>
              <Part ldraw="3820.dat" color="14" m0="1" m1="-1" m3="1" m7="1" m11="1" on="3" jx="1" jy="-0.8" jz="0"/>
            </Assembly>)");
    }

    // The figure's lines at rest, the torso under `torso`.
    static std::string FigureLines(const char* torso)
    {
        return LineAt(MovedBy(Vector3(0, -1.3f, 0)), "3815.dat") + LineAt(Matrix3D(), torso) +
               LineAt(MovedBy(Vector3(-1, 0, 0)), "3818.dat") +
               LineAt(MovedBy(Vector3(1, 0, 0)), "3819.dat") +
               LineAt(MovedBy(Vector3(-1, -1, 0)), "3820.dat") +
               LineAt(MovedBy(Vector3(1, -1, 0)), "3820.dat");
    }
};

// A name of no mapping row that is a known name, "p" and a pattern code opens as the known
// name, counted; any other name is left out as before. Names the mapping holds stay whole,
// also when they hold a "p" and start with another known name.
TEST_F(ModelLoaderLDrawPrintTest, PrintedNamesOpenAsTheirPlainPart)
{
    const struct
    {
        const char* name;
        std::vector<u32> designs;
        u32 printed;
    } cases[] = {
        {"3626bp01.dat", {3626}, 1},
        {"3626cp01.dat", {36260}, 1},
        {"3626BP01.DAT", {3626}, 1},
        {"3069bp02.dat", {3069}, 1},
        {"3069bpa0.dat", {3069}, 1},
        {"3069bpx1.dat", {3069}, 1},
        {"3069bpb01.dat", {3069}, 1},
        {"3069bpr0001.dat", {3069}, 1},
        {"4p01.dat", {4}, 1},
        // Pattern codes of letters alone.
        {"3626bpaa.dat", {3626}, 1},
        {"3069bpta.dat", {3069}, 1},
        {"3626CPEYE.DAT", {36260}, 1},
        {"76382paa.dat", {3814, 3818, 3819, 3820, 3820}, 1},
        // The torso with arms and hands: the whole assembly, in its parts' own colours.
        {"76382p0001.dat", {3814, 3818, 3819, 3820, 3820}, 1},
        // Names of the mapping, one holding a "p" after another known name.
        {"3626b.dat", {3626}, 0},
        {"4p2.dat", {402}, 0},
        {"4p2p01.dat", {402}, 1},
        // No known stem, or no pattern code after the "p".
        {"999p01.dat", {}, 0},
        {"p01.dat", {}, 0},
        {"3626bp01", {}, 0},
        {"3626bp.dat", {}, 0},
        {"3626bpattern.dat", {}, 0},
        {"3626bpabcdef.dat", {}, 0},
        {"3626bp-1.dat", {}, 0},
        {"3626bp0000001.dat", {}, 0},
        {"3626bs01.dat", {}, 0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(Read(std::string("1 4 0 0 0 1 0 0 0 1 0 0 0 1 ") + test.name + "\n"));
        EXPECT_EQ(Designs(), test.designs);
        EXPECT_EQ(loader->GetReadCounts().printedParts, test.printed);
        EXPECT_EQ(loader->GetLeftOutCount(), test.designs.empty() ? 1u : 0u);
        EXPECT_EQ(loader->GetReadCounts().defaultColouredParts, 0u);
    }
    ASSERT_TRUE(Read("1 4 0 0 0 1 0 0 0 1 0 0 0 1 76382p0001.dat\n"));
    ASSERT_EQ(Parts().GetSize(), 5u);
    ASSERT_TRUE(Parts()[0]->assembly);
    EXPECT_EQ(Parts()[0]->assembly->assemblyID, 76382u);
    EXPECT_EQ(Parts()[3]->materials[0], 24u) << "a hand keeps its own colour";
}

// The line's colour and place, and the plain part's own correction.
TEST_F(ModelLoaderLDrawPrintTest, APrintedPartTakesItsLinesColourAndPlace)
{
    ASSERT_TRUE(Read("1 1 25 -50 0 0 0 1 0 1 0 -1 0 0 3069b.dat\n"
                     "1 1 25 -50 0 0 0 1 0 1 0 -1 0 0 3069bp02.dat\n"));
    ASSERT_EQ(Parts().GetSize(), 2u);
    EXPECT_EQ(Parts()[1]->materials, Parts()[0]->materials);
    EXPECT_EQ(Parts()[1]->materials[0], 23u);
    ExpectSamePlacement(Parts()[1]->transformation, Parts()[0]->transformation, "the printed tile");
}

// A printed torso listed with the figure's other parts joins them as the plain torso does.
TEST_F(ModelLoaderLDrawPrintTest, APrintedTorsoJoinsItsFigure)
{
    for (const char* torso : {"973.dat", "973p01.dat", "973P01.DAT", "973pb0001.dat"})
    {
        SCOPED_TRACE(torso);
        ASSERT_TRUE(Read(FigureLines(torso)));
        EXPECT_EQ(loader->GetLeftOutCount(), 0u);
        EXPECT_EQ(loader->GetReposedCount(), 0u);
        EXPECT_EQ(loader->GetReadCounts().printedParts, std::string(torso) == "973.dat" ? 0u : 1u);
        ASSERT_EQ(Parts().GetSize(), 6u);
        for (const RefPointer<Old::Part>& part : Parts())
        {
            ASSERT_TRUE(part->assembly);
            EXPECT_EQ(part->assembly.Get(), Parts()[0]->assembly.Get());
        }
        EXPECT_EQ(Parts()[0]->assembly->assemblyID, 75107u);
    }
    // Alone it completes no assembly, as the plain torso does not, and is not counted.
    ASSERT_TRUE(Read("1 4 0 0 0 1 0 0 0 1 0 0 0 1 973p01.dat\n"));
    EXPECT_TRUE(Parts().IsEmpty());
    EXPECT_EQ(loader->GetLeftOutCount(), 1u);
    EXPECT_EQ(loader->GetReadCounts().assemblyOnlyParts, 1u);
    EXPECT_EQ(loader->GetReadCounts().printedParts, 0u);
}

// LDraw's main colour that reaches the top of the file, from a line of the main model or
// through sections placed in it, opens in the default colour, counted; placed in a colour of
// its own, a section's parts in the main colour take that colour, as before.
TEST_F(ModelLoaderLDrawPrintTest, TheMainColourAtTheTopOpensInTheDefaultColour)
{
    const struct
    {
        const char* name;
        std::string text;
        std::vector<u32> materials;
        u32 defaultColoured;
        u32 printed;
    } cases[] = {
        {"a part line", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3626b.dat\n", {194}, 1, 0},
        {"a printed part", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3626bp01.dat\n", {194}, 1, 1},
        {"a section placed in 16 and in 1",
         "0 FILE main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n1 1 100 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
         "0 FILE sub.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 3626b.dat\n1 4 25 0 0 1 0 0 0 1 0 0 0 1 3069b.dat\n",
         {194, 21, 23, 21},
         1,
         0},
        {"sections nested in 16",
         "0 FILE main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n0 FILE sub.ldr\n"
         "1 16 0 0 0 1 0 0 0 1 0 0 0 1 inner.ldr\n0 FILE inner.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 3069b.dat\n",
         {194},
         1,
         0},
        {"a section placed in 4 inside one placed in 16",
         "0 FILE main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n0 FILE sub.ldr\n"
         "1 4 0 0 0 1 0 0 0 1 0 0 0 1 inner.ldr\n0 FILE inner.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 3069b.dat\n",
         {21},
         0,
         0},
        {"an assembly, whose parts have colours of their own",
         "1 16 0 0 0 1 0 0 0 1 0 0 0 1 76382.dat\n",
         {21, 21, 21, 24, 24},
         0,
         0},
        {"the hips of a figure",
         "1 16" + FigureLines("973p01.dat").substr(3),
         {194, 21, 21, 21, 21, 21},
         1,
         1},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(Read(test.text));
        std::vector<u32> materials;
        for (const RefPointer<Old::Part>& part : Parts())
            materials.push_back(part->materials[0]);
        EXPECT_EQ(materials, test.materials);
        EXPECT_EQ(loader->GetReadCounts().defaultColouredParts, test.defaultColoured);
        EXPECT_EQ(loader->GetReadCounts().printedParts, test.printed);
    }

    // The counts reach the tree the load reports from.
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    ASSERT_TRUE(loader->Read(AString("1 16 0 0 0 1 0 0 0 1 0 0 0 1 3626bp01.dat\n"
                                     "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3069b.dat\n"),
                             *tree, 0));
    EXPECT_EQ(tree->loadCounts.defaultColouredParts, 2u);
    EXPECT_EQ(tree->loadCounts.printedParts, 1u);
    EXPECT_EQ(tree->loadCounts.leftOut, 0u);
}

// A mapping's own row for the main colour still holds; without it and without the default
// colour the part is left out, as before.
TEST_F(ModelLoaderLDrawTest, TheMappingsRowForTheMainColourHolds)
{
    ASSERT_TRUE(Read("1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"));
    ASSERT_EQ(Parts().GetSize(), 1u);
    EXPECT_EQ(Parts()[0]->materials[0], 194u);
    EXPECT_EQ(loader->GetReadCounts().defaultColouredParts, 0u);

    WriteMappingRows(R"(<Material ldraw="4" varo="21"/><Brick ldraw="3001.dat" varo="3001"/>
        <Transformation ldraw="3001.dat"/>)");
    ASSERT_TRUE(Read("1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"));
    EXPECT_TRUE(Parts().IsEmpty());
    EXPECT_EQ(loader->GetLeftOutCount(), 1u);
    EXPECT_EQ(loader->GetReadCounts().defaultColouredParts, 0u);
}

} // namespace

// A steering column's shortcut as LDraw's file has it: the stand in the main colour, the
// wheel in black of its own.
class ModelLoaderLDrawShortcutColourTest : public ModelLoaderLDrawTest
{
protected:
    void SetUp() override
    {
        LDrawTest::SetUp();
        WriteMappingRows(R"(<Material ldraw="0" varo="26"/><Material ldraw="4" varo="21"/>
            <Material ldraw="71" varo="194"/>
            <Brick ldraw="3829a.dat" varo="3829"/><Brick ldraw="3828.dat" varo="3828"/>
            <Transformation ldraw="3829a.dat"/><Transformation ldraw="3828.dat"/>
            <Transformation ldraw="3829c01.dat"/>
            <Assembly ldraw="3829c01.dat" varo="73081">
              <Part ldraw="3829a.dat" color="16" m3="1" m7="1" m11="1"/>
              <Part ldraw="3828.dat" color="0" m1="-1" m3="1" m7="1" m11="1"/>
            </Assembly>)");
    }
};

// A shortcut's part in the main colour takes the colour of the line that places it, through
// sections too; one in a colour of its own keeps it. Where that leaves the main colour at the
// top, or a colour the mapping lacks, the part opens in the default colour, counted, and no
// part is lost for its colour.
TEST_F(ModelLoaderLDrawShortcutColourTest, AShortcutsPartsInTheMainColourTakeTheLinesColour)
{
    const struct
    {
        const char* name;
        std::string text;
        std::vector<u32> materials;
        u32 defaultColoured;
        u32 printed;
    } cases[] = {
        {"in red", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3829c01.dat\n", {21, 26}, 0, 0},
        {"in black", "1 0 0 0 0 1 0 0 0 1 0 0 0 1 3829c01.dat\n", {26, 26}, 0, 0},
        {"in the main colour", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3829c01.dat\n", {194, 26}, 1, 0},
        {"in a colour the mapping lacks", "1 99 0 0 0 1 0 0 0 1 0 0 0 1 3829c01.dat\n", {194, 26}, 1, 0},
        {"in capitals, printed", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3829C01PA.DAT\n", {21, 26}, 0, 1},
        {"in a section placed in red",
         "0 FILE main.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n0 FILE sub.ldr\n"
         "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3829c01.dat\n",
         {21, 26},
         0,
         0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(Read(test.text));
        std::vector<u32> materials;
        for (const RefPointer<Old::Part>& part : Parts())
            materials.push_back(part->materials[0]);
        EXPECT_EQ(materials, test.materials);
        EXPECT_EQ(Designs(), (std::vector<u32>{3829, 3828}));
        EXPECT_EQ(loader->GetLeftOutCount(), 0u);
        EXPECT_EQ(loader->GetReadCounts().defaultColouredParts, test.defaultColoured);
        EXPECT_EQ(loader->GetReadCounts().printedParts, test.printed);
    }
}
