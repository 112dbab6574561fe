#include "GeneratedLibrary.h"
#include "LDrawImportSupport.h"
#include "LDrawLibraryNames.h"

#include "BrickLibrary/LDrawMappingWriter.h"
#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "ModelIO/LDrawTestSupport.h"
#include "ModelIO/LDrawUnits.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/ModelLoaderLDraw.h"
#include "ModelIO/ModelSaverLDraw.h"
#include "ModelIO/StoredModelValidator.h"
#include "Storage/RegisterStorageFactories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::BrickLibraryTest;
using namespace VARO::ModelIOTest;

namespace {

constexpr float LDUPerModelUnit = VARO::LDrawUnits::PerModelUnit;

// Where a design lies in its LDraw part's frame: q = R (25 p) + t.
struct PartFrame
{
    u32 designID = 0;
    std::string file;
    float rotation[9] = {};
    float translation[3] = {};
};

std::vector<PartFrame> ReadFrames()
{
    std::ifstream in(std::string(BRICK_LIBRARY_TEST_DATA) + "/ldraw-frames.tsv");
    std::vector<PartFrame> frames;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        PartFrame frame;
        fields >> frame.designID >> frame.file;
        for (float& value : frame.rotation)
            fields >> value;
        for (float& value : frame.translation)
            fields >> value;
        if (fields)
            frames.push_back(frame);
    }
    return frames;
}

// A 3x3 rotation with a translation, row-major, in LDraw's axes and units: what a part
// line holds.
struct Placement
{
    float rotation[9] = {};
    float translation[3] = {};

    // This placement applied after `inner`.
    Placement Then(const Placement& inner) const
    {
        Placement out;
        for (u32 r = 0; r < 3; ++r)
        {
            for (u32 c = 0; c < 3; ++c)
                for (u32 k = 0; k < 3; ++k)
                    out.rotation[3 * r + c] += rotation[3 * r + k] * inner.rotation[3 * k + c];
            out.translation[r] = translation[r];
            for (u32 k = 0; k < 3; ++k)
                out.translation[r] += rotation[3 * r + k] * inner.translation[k];
        }
        return out;
    }
};

// A different turn and place for every line: turns about tilted axes, not only quarter
// turns, so that a wrong correction cannot hide behind a part's symmetry.
Placement LinePlacement(u32 index)
{
    Matrix3D turn;
    turn.SetRotation(Vector3(1.0f, 2.0f + static_cast<float>(index % 3), 3.0f), 0.4f + 0.37f * (index % 11));
    Placement placement;
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 3; ++c)
            placement.rotation[3 * r + c] = turn.m[4 * c + r];
    placement.translation[0] = 200.0f * (index % 16);
    placement.translation[1] = -24.0f * (index % 5);
    placement.translation[2] = 200.0f * (index / 16);
    return placement;
}

std::string PartLine(const Placement& placement, const std::string& file)
{
    std::string line = "1 4";
    char number[32];
    for (const float value : placement.translation)
    {
        std::snprintf(number, sizeof(number), " %.6f", static_cast<double>(value));
        line += number;
    }
    for (const float value : placement.rotation)
    {
        std::snprintf(number, sizeof(number), " %.8f", static_cast<double>(value));
        line += number;
    }
    return line + " " + file;
}

// Where the design itself must land in our world: the line's placement after the design's
// frame, with LDraw's flipped y and z undone and its units made ours.
Matrix3D ExpectedTransformation(const Placement& line, const PartFrame& frame)
{
    Placement part;
    std::copy(std::begin(frame.rotation), std::end(frame.rotation), part.rotation);
    std::copy(std::begin(frame.translation), std::end(frame.translation), part.translation);
    const Placement world = line.Then(part);
    const float flip[3] = {1.0f, -1.0f, -1.0f};
    Matrix3D expected;
    for (u32 r = 0; r < 3; ++r)
    {
        // p (ours) -> 25 p -> world -> F / 25.
        for (u32 c = 0; c < 3; ++c)
            expected.m[4 * c + r] = flip[r] * world.rotation[3 * r + c];
        expected.m[12 + r] = flip[r] * world.translation[r] / LDUPerModelUnit;
    }
    return expected;
}

std::vector<float> Numbers(const std::string& line, std::string& file)
{
    std::istringstream in(line);
    std::vector<float> numbers(14);
    for (float& number : numbers)
        in >> number;
    in >> file;
    return numbers;
}

// The name the LDraw library gives a file today: a file it moved, by the name it moved to.
std::string CurrentLDrawName(const std::string& file)
{
    for (const BrickLibraryTest::LDrawDesignNames& design : BrickLibraryTest::LDrawLibraryDesignNames())
    {
        for (const std::string& moved : design.moved)
        {
            if (moved + ".dat" == file)
                return design.current + ".dat";
        }
    }
    return file;
}

class BrickLibraryLDrawImportTest : public BrickLibraryTest::GeneratedLDrawMappingTest
{
};

// An LDraw file as another editor writes it, one line for each mapped part at a known place,
// imports every design at that place and turn, and exports back to the same lines. Parts of
// assemblies, which an import only takes as whole assemblies, are checked by their
// corrections instead.
TEST_F(BrickLibraryLDrawImportTest, EveryMappedPartImportsAtItsRealPlaceAndExportsBack)
{
    const BrickCatalog& catalog = BrickLibraryTest::LibraryCatalog();
    std::vector<PartFrame> frames;
    std::vector<PartFrame> assemblyParts;
    for (const PartFrame& frame : ReadFrames())
        (BrickLibraryTest::IsAssemblyPart(catalog, frame.designID) ? assemblyParts : frames).push_back(frame);
    ASSERT_GT(frames.size(), 150u);
    std::string file;
    std::vector<Placement> placements;
    for (u32 i = 0; i < frames.size(); ++i)
    {
        placements.push_back(LinePlacement(i));
        file += PartLine(placements.back(), frames[i].file) + "\r\n";
    }

    RefPointer<ModelLoaderLDraw> loader = Make<ModelLoaderLDraw>();
    RefPointer<StorageScene> scene = Make<StorageScene>();
    ASSERT_TRUE(loader->ReadStorageScene(AString(file.c_str()), *scene, 0));
    EXPECT_TRUE(loader->GetErrors().IsEmpty()) << RecordTexts(*loader).front();
    ASSERT_EQ(scene->models.GetSize(), 1u);
    ASSERT_EQ(scene->models[0].rigids.GetSize(), 1u);
    const auto& parts = scene->models[0].rigids[0]->parts;
    ASSERT_EQ(parts.GetSize(), frames.size());
    for (u32 i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(frames[i].file);
        EXPECT_EQ(parts[i]->designID, frames[i].designID);
        const Matrix3D expected = ExpectedTransformation(placements[i], frames[i]);
        for (u32 k = 0; k < 16; ++k)
            EXPECT_NEAR(parts[i]->transformation.m[k], expected.m[k], 1e-3f) << "element " << k;
    }

    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>();
    String exported;
    ASSERT_TRUE(saver->WriteText(*scene, exported));
    EXPECT_TRUE(saver->GetLeftOutParts().IsEmpty());
    std::istringstream written(ToStd(exported));
    std::istringstream original(file);
    for (u32 i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(frames[i].file);
        std::string writtenLine;
        std::string originalLine;
        do
            ASSERT_TRUE(std::getline(written, writtenLine));
        while (writtenLine.rfind("1 ", 0) != 0);
        std::getline(original, originalLine);
        std::string writtenFile;
        std::string originalFile;
        const std::vector<float> writtenNumbers = Numbers(writtenLine, writtenFile);
        const std::vector<float> originalNumbers = Numbers(originalLine, originalFile);
        EXPECT_EQ(writtenFile, CurrentLDrawName(originalFile));
        for (u32 k = 0; k < 14; ++k)
            EXPECT_NEAR(writtenNumbers[k], originalNumbers[k], k < 5 ? 1e-2f : 1e-4f) << "number " << k;
    }

    // An LDraw part left where its file puts it lies where its correction puts the design.
    const Placement identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    for (const PartFrame& frame : assemblyParts)
    {
        SCOPED_TRACE(frame.file);
        const Matrix3D* correction = saver->GetTransformationMap().Lookup(String(frame.file.c_str()));
        ASSERT_NE(correction, nullptr);
        const Matrix3D expected = ExpectedTransformation(identity, frame);
        for (u32 k = 0; k < 16; ++k)
            EXPECT_NEAR(correction->m[k], expected.m[k], 1e-3f) << "element " << k;
    }
}

// One LDraw file holding a line for every brick and every assembly row of the generated
// mapping: every line opens as its own brick of the library, in the line's colour where
// the design takes one. A part that the library holds only inside an assembly stands with
// the assembly's other parts and opens as part of that assembly.
TEST_F(BrickLibraryLDrawImportTest, EveryBrickAndAssemblyRowOfTheMappingOpensAsItsBrick)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    RefPointer<ModelLoaderLDraw> mapping = Make<ModelLoaderLDraw>();
    ASSERT_TRUE(mapping->LoadMapping()) << ToStd(mapping->GetLastError());
    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>();
    ASSERT_TRUE(saver->LoadMapping());
    const u32* red = mapping->GetMaterialMap().Lookup(4);
    ASSERT_NE(red, nullptr);

    // The assembly a part row stands in: the first that names the row's file, else the
    // first with a part of the row's design, when the design is no brick of its own.
    const auto assemblyOf = [&](const String& name, u32 designID, u32& partIndex) {
        const LdrawMapXMLLoader::Assembly* byDesign = nullptr;
        u32 byDesignIndex = 0;
        for (const auto& [assemblyName, assembly] : mapping->GetAssemblyMap())
        {
            for (u32 index = 0; index < assembly.parts.GetSize(); ++index)
            {
                if (assembly.parts[index].name == name)
                {
                    partIndex = index;
                    return &assembly;
                }
                const u32* design = mapping->GetBrickMap().Lookup(assembly.parts[index].name);
                if (!byDesign && design && *design == designID && !database.GetBrick(designID))
                {
                    byDesign = &assembly;
                    byDesignIndex = index;
                }
            }
        }
        partIndex = byDesignIndex;
        return byDesign;
    };

    struct Row
    {
        std::string name;
        u32 designID;
        // The brick the row's line opens as.
        u32 brickDesignID;
        bool assembly;
    };
    std::vector<Row> rows;
    std::string file;
    for (const auto& [name, designID] : mapping->GetBrickMap())
    {
        const Matrix3D place = BrickLibraryTest::PlacedAt(GridPoint(static_cast<u32>(rows.size())));
        u32 partIndex = 0;
        const LdrawMapXMLLoader::Assembly* assembly = assemblyOf(name, designID, partIndex);
        if (!assembly)
        {
            rows.push_back(Row{ToStd(name), designID, designID, false});
            file += MappedPartLine(*saver, place, 4, ToStd(name));
            continue;
        }
        rows.push_back(Row{ToStd(name), designID, assembly->designID, false});
        for (u32 index = 0; index < assembly->parts.GetSize(); ++index)
        {
            const LdrawMapXMLLoader::AssemblyPart& part = assembly->parts[index];
            file += MappedPartLine(*saver, place * part.transformation, index == partIndex ? 4 : part.colour,
                                   ToStd(index == partIndex ? name : part.name));
        }
    }
    for (const auto& [name, assembly] : mapping->GetAssemblyMap())
    {
        const Matrix3D place = BrickLibraryTest::PlacedAt(GridPoint(static_cast<u32>(rows.size())));
        rows.push_back(Row{ToStd(name), assembly.designID, assembly.designID, true});
        file += MappedPartLine(*saver, place, 4, ToStd(name));
    }
    ASSERT_GT(rows.size(), 300u);

    RefPointer<ModelLoaderAbstract> loader = Make<ModelLoaderAbstract>(&database);
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    ASSERT_TRUE(loader->Read(AString(file.c_str()), *model, 0));
    EXPECT_EQ(loader->GetDecidingAttempt(), ModelLoaderAbstract::LDrawAttempt);
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(model->bricks.GetSize(), rows.size());

    const auto byLine = BricksByPlace(*model, static_cast<u32>(rows.size()));
    for (u32 i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        ASSERT_EQ(byLine[i].size(), 1u) << "bricks made by the line";
        const StorageScene2::Brick& brick = *byLine[i][0];
        EXPECT_EQ(brick.designID, rows[i].brickDesignID);
        EXPECT_TRUE(OpensAsLibraryBrick(brick, database));
        if (rows[i].assembly)
            continue;
        // The row's own part takes the line's colour.
        u32 inColour = 0;
        for (const RefPointer<StorageScene2::Part>& part : brick.parts)
        {
            ASSERT_FALSE(part->materials.IsEmpty());
            inColour += part->designID == rows[i].designID && part->materials[0] == *red ? 1 : 0;
        }
        EXPECT_GE(inColour, 1u);
    }
}

// Every row whose design is a brick of the library on its own, each line alone at a place
// of its own, opens as that brick.
TEST_F(BrickLibraryLDrawImportTest, EveryRowOfABrickOfItsOwnOpensAloneAsThatBrick)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    RefPointer<ModelLoaderLDraw> mapping = Make<ModelLoaderLDraw>();
    ASSERT_TRUE(mapping->LoadMapping()) << ToStd(mapping->GetLastError());
    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>();
    ASSERT_TRUE(saver->LoadMapping());
    std::vector<std::pair<std::string, u32>> rows;
    std::string file;
    for (const auto& [name, designID] : mapping->GetBrickMap())
    {
        if (!database.GetBrick(designID))
            continue;
        const Matrix3D place = BrickLibraryTest::PlacedAt(GridPoint(static_cast<u32>(rows.size())));
        rows.emplace_back(ToStd(name), designID);
        file += MappedPartLine(*saver, place, 4, ToStd(name));
    }
    ASSERT_GT(rows.size(), 150u);
    {
        std::ofstream out(Child("alone.ldr"), std::ios::binary);
        out << file;
    }

    const RefPointer<StorageScene2> model =
        OpenAsTheApplicationDoes(PathIn(resources.Native(), "alone.ldr"), database);
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(model->bricks.GetSize(), rows.size());
    const auto byLine = BricksByPlace(*model, static_cast<u32>(rows.size()));
    for (u32 i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].first);
        ASSERT_EQ(byLine[i].size(), 1u) << "bricks made by the line";
        EXPECT_EQ(byLine[i][0]->designID, rows[i].second);
        EXPECT_TRUE(OpensAsLibraryBrick(*byLine[i][0], database));
    }
}

std::string Upper(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

// A line of the file an LDraw test writes, and the brick it must open as.
struct ExpectedLine
{
    std::string name;
    u32 brickDesignID;
};

// Writes the lines, each at a grid place of its own, opens the file as File > Open does and
// checks that every line opened as its brick, nothing left out.
void ExpectEveryLineOpensAsItsBrick(ModelSaverLDraw& saver, const std::vector<ExpectedLine>& lines,
                                    const std::string& header, const ScratchFolder& folder,
                                    BrickDatabase& database)
{
    std::string file = header;
    for (u32 i = 0; i < lines.size(); ++i)
        file += MappedPartLine(saver, BrickLibraryTest::PlacedAt(GridPoint(i)), 4, lines[i].name);
    const RefPointer<StorageScene2> model =
        OpenAsTheApplicationDoes(folder.Write("editor.ldr", file), database);
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(model->bricks.GetSize(), lines.size());
    const auto byLine = BricksByPlace(*model, static_cast<u32>(lines.size()));
    for (u32 i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(lines[i].name);
        ASSERT_EQ(byLine[i].size(), 1u) << "bricks made by the line";
        EXPECT_EQ(byLine[i][0]->designID, lines[i].brickDesignID);
        EXPECT_TRUE(OpensAsLibraryBrick(*byLine[i][0], database));
    }
}

// The names of the LDraw library (read from its files): every design is written under the
// name its part has there today, and opens under that name and under every name the library
// moved to it, as written and in capitals; every shortcut file of an assembly, and every file
// moved to one, opens as the assembly.
TEST_F(BrickLibraryLDrawImportTest, EveryDesignAndAssemblyOpensUnderEachOfItsLDrawNames)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>();
    ASSERT_TRUE(saver->LoadMapping());
    std::vector<ExpectedLine> lines;
    for (const BrickLibraryTest::LDrawDesignNames& design : BrickLibraryTest::LDrawLibraryDesignNames())
    {
        SCOPED_TRACE(design.designID);
        String written;
        ASSERT_TRUE(saver->GetLDrawName(written, design.designID));
        EXPECT_EQ(ToStd(written), design.current + ".dat") << "the name an export writes";
        // A part the library holds only inside an assembly opens with the assembly's other
        // parts, which EveryBrickAndAssemblyRowOfTheMappingOpensAsItsBrick shows.
        if (!database.GetBrick(design.designID))
            continue;
        std::vector<std::string> names = design.moved;
        names.push_back(design.current);
        for (const std::string& name : names)
        {
            lines.push_back(ExpectedLine{name + ".dat", design.designID});
            lines.push_back(ExpectedLine{Upper(name + ".dat"), design.designID});
        }
    }
    for (const BrickLibraryTest::LDrawAssemblyNames& assembly : BrickLibraryTest::LDrawLibraryAssemblyNames())
    {
        ASSERT_NE(database.GetBrick(assembly.assemblyID), nullptr) << assembly.assemblyID;
        for (const std::string& name : assembly.names)
        {
            lines.push_back(ExpectedLine{name + ".dat", assembly.assemblyID});
            lines.push_back(ExpectedLine{Upper(name + ".dat"), assembly.assemblyID});
        }
    }
    ASSERT_GT(lines.size(), 100u);
    ExpectEveryLineOpensAsItsBrick(*saver, lines, "", resources, database);
}

// A file as another LDraw editor writes it: its header, part names as that library names
// them today, some in capitals, and shortcut lines for assemblies, the figure's among them.
// It opens with every brick, and nothing is reported missing or left out.
TEST_F(BrickLibraryLDrawImportTest, AFileAsAnotherEditorWritesItOpensWithEveryBrick)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>();
    ASSERT_TRUE(saver->LoadMapping());
    const std::vector<ExpectedLine> lines = {
        {"3001.DAT", 3001},     {"3023b.dat", 3023},    {"3023.DAT", 3023},   {"3069B.DAT", 3069},
        {"6141.dat", 4073},     {"3040b.dat", 3040},    {"4085c.dat", 4085},  {"3829c01.dat", 73081},
        {"3829C01.DAT", 73081}, {"3829.dat", 73081},    {"76382.dat", 76382}, {"3815c01.dat", 73200},
        {"3815C01.DAT", 73200}, {"970C00.DAT", 73200},  {"73983.dat", 73983}, {"2429C01.DAT", 73983},
        {"3937c01.dat", 75102}, {"4624C01.DAT", 75105},
    };
    ExpectEveryLineOpensAsItsBrick(
        *saver, lines,
        "0 FILE model.ldr\r\n0 Untitled\r\n0 Name: model.ldr\r\n0 Author: someone\r\n"
        "0 !LDRAW_ORG Unofficial_Model\r\n0 BFC CERTIFY CCW\r\n",
        resources, database);
}

// A file as a current LDraw editor writes it: a figure of today's hips and legs with a
// printed torso and head, a tile and a plate under other names, a window and a steering
// column written as their parts where LDraw's shortcut files put them, and a submodel
// placed in LDraw's main colour with one part left in it. Every brick opens, the figure as
// one, the printed parts and the part without a colour of its own are counted, and nothing
// is left out or moved.
TEST_F(BrickLibraryLDrawImportTest, AFileAsACurrentEditorWritesItOpensWithEveryBrick)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    const std::string file =
        "0 FILE main.ldr\r\n"
        "0 Name: main.ldr\r\n"
        "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3626cp01.dat\r\n"
        "1 4 0 0 0 1 0 0 0 1 0 0 0 1 973p01.dat\r\n"
        "1 4 -15.552 9 0 0.985 -0.17 0 0.17 0.985 0 0 0 1 3818.dat\r\n"
        "1 4 15.552 9 0 0.985 0.17 0 -0.17 0.985 0 0 0 1 3819.dat\r\n"
        "1 14 -23.69 26.774 -9.898 0.985 -0.12 0.12 0.17 0.696 -0.696 0 0.707 0.707 3820.dat\r\n"
        "1 14 23.69 26.774 -9.898 0.985 0.12 -0.12 -0.17 0.696 -0.696 0 0.707 0.707 3820.dat\r\n"
        "1 1 0 32 0 1 0 0 0 1 0 0 0 1 3815b.dat\r\n"
        "1 1 0 44 0 1 0 0 0 1 0 0 0 1 3816c.dat\r\n"
        "1 1 0 44 0 1 0 0 0 1 0 0 0 1 3817c.dat\r\n"
        "1 2 100 0 0 1 0 0 0 1 0 0 0 1 3070a.dat\r\n"
        "1 15 -100 0 0 1 0 0 0 1 0 0 0 1 161.dat\r\n"
        "1 15 0 0 100 1 0 0 0 1 0 0 0 1 60592.dat\r\n"
        "1 47 0 0 100 1 0 0 0 1 0 0 0 1 60601.dat\r\n"
        "1 4 0 0 -100 1 0 0 0 1 0 0 0 1 3829a.dat\r\n"
        "1 0 0 -26.32 -100.24 0 0 1 -0.8 0.6 0 -0.6 -0.8 0 3828.dat\r\n"
        "1 16 200 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
        "0 NOFILE\r\n"
        "0 FILE sub.ldr\r\n"
        "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
        "1 4 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
        "0 NOFILE\r\n";
    const RefPointer<StorageScene2> model =
        OpenAsTheApplicationDoes(resources.Write("editor.mpd", file), database);
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(model->loadCounts.reposedParts, 0u);
    EXPECT_EQ(model->loadCounts.printedParts, 2u) << "the torso and the head";
    EXPECT_EQ(model->loadCounts.defaultColouredParts, 1u);
    std::multiset<u32> designs;
    for (const RefPointer<StorageScene2::Brick>& brick : model->bricks)
    {
        designs.insert(brick->designID);
        EXPECT_TRUE(OpensAsLibraryBrick(*brick, database)) << brick->designID;
    }
    // The figure without its head, the head, the tile, the clip plate, the window with its
    // glass, the steering column with its wheel and the submodel's two bricks.
    EXPECT_EQ(designs, (std::multiset<u32>{75107, 3626, 3070, 4085, 75106, 73081, 3001, 3001}));

    RefPointer<ModelLoaderLDraw> mapping = Make<ModelLoaderLDraw>();
    ASSERT_TRUE(mapping->LoadMapping());
    const u32* defaultMaterial = mapping->GetMaterialMap().Lookup(LDrawUnits::DefaultColour);
    const u32* red = mapping->GetMaterialMap().Lookup(4);
    ASSERT_TRUE(defaultMaterial != nullptr && red != nullptr);
    std::multiset<u32> submodelMaterials;
    for (const RefPointer<StorageScene2::Brick>& brick : model->bricks)
    {
        if (brick->designID == 3001)
            submodelMaterials.insert(brick->parts[0]->materials[0]);
    }
    EXPECT_EQ(submodelMaterials, (std::multiset<u32>{*defaultMaterial, *red}));
}

// A part line's colour, name and twelve numbers.
struct WrittenLine
{
    u32 colour = 0;
    std::string name;
    float numbers[12] = {};
};

std::vector<WrittenLine> PartLinesOf(const std::string& text)
{
    std::vector<WrittenLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream fields(line);
        int type = 0;
        WrittenLine written;
        fields >> type >> written.colour;
        for (float& number : written.numbers)
            fields >> number;
        fields >> written.name;
        if (type == 1 && fields)
            lines.push_back(written);
    }
    return lines;
}

// Within a fiftieth of an LDU, and the turn's numbers within what a shortcut file's rounding
// leaves.
bool SameLine(const WrittenLine& a, const WrittenLine& b)
{
    if (a.colour != b.colour || a.name != b.name)
        return false;
    for (u32 i = 0; i < 12; ++i)
    {
        if (std::fabs(a.numbers[i] - b.numbers[i]) > (i < 3 ? 0.02f : 0.005f))
            return false;
    }
    return true;
}

// A file as a current LDraw editor writes it (a fixture): a black steering column and a red
// printed torso with its arms and hands as their shortcuts, a head and a plate under the
// names of stubs that lead to other moulds, and a figure written part by part with a
// printed head and torso. Every brick opens, in the colours and at the places LDraw draws
// them: exported again, every part is written in that colour where LDraw draws it; the
// printed ones are counted, and nothing is left out, moved or coloured otherwise.
TEST_F(BrickLibraryLDrawImportTest, AFileAsACurrentEditorWritesItOpensInTheColoursAndPlacesLDrawDrawsItIn)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    const RefPointer<StorageScene2> model =
        OpenAsTheApplicationDoes(PathIn(BRICK_LIBRARY_TEST_DATA, "current-editor.ldr"), database);
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(model->loadCounts.assemblyOnlyParts, 0u);
    EXPECT_EQ(model->loadCounts.reposedParts, 0u);
    EXPECT_EQ(model->loadCounts.defaultColouredParts, 0u);
    EXPECT_EQ(model->loadCounts.printedParts, 3u) << "the printed torso shortcut, the head and the torso";
    std::multiset<u32> designs;
    for (const RefPointer<StorageScene2::Brick>& brick : model->bricks)
    {
        designs.insert(brick->designID);
        EXPECT_TRUE(OpensAsLibraryBrick(*brick, database)) << brick->designID;
    }
    EXPECT_EQ(designs, (std::multiset<u32>{73081, 76382, 3626, 3794, 3626, 75107}));

    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>(&database);
    ASSERT_TRUE(saver->Save(PathIn(resources.Native(), "exported.ldr"), *model))
        << ToStd(saver->GetErrorText());
    EXPECT_TRUE(saver->GetLeftOutParts().IsEmpty());
    EXPECT_EQ(saver->GetFallbackColourCount(), 0u);
    std::ifstream in(Child("exported.ldr"), std::ios::binary);
    const std::vector<WrittenLine> written =
        PartLinesOf(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    // Where LDraw draws each part: the shortcut files' lines placed by the file's lines.
    const std::vector<WrittenLine> drawn =
        PartLinesOf("1 0 0 0 0 0 0 1 0 1 0 -1 0 0 3829a.dat\n"
                    "1 0 -0.24 -26.32 0 -0.6 -0.8 0 -0.8 0.6 0 0 0 -1 3828.dat\n"
                    "1 4 100 0 0 1 0 0 0 1 0 0 0 1 973.dat\n"
                    "1 4 84.448 9 0 0.985 -0.17 0 0.17 0.985 0 0 0 1 3818.dat\n"
                    "1 4 115.552 9 0 0.985 0.17 0 -0.17 0.985 0 0 0 1 3819.dat\n"
                    "1 4 76.31 26.774 -9.898 0.985 -0.12 0.12 0.17 0.696 -0.696 0 0.707 0.707 3820.dat\n"
                    "1 4 123.69 26.774 -9.898 0.985 0.12 -0.12 -0.17 0.696 -0.696 0 0.707 0.707 3820.dat\n"
                    "1 14 -100 0 0 1 0 0 0 1 0 0 0 1 3626b.dat\n"
                    "1 15 0 0 100 1 0 0 0 1 0 0 0 1 3794b.dat\n"
                    "1 14 0 -24 -100 1 0 0 0 1 0 0 0 1 3626b.dat\n"
                    "1 2 0 0 -100 1 0 0 0 1 0 0 0 1 973.dat\n"
                    "1 2 -15.552 9 -100 0.985 -0.17 0 0.17 0.985 0 0 0 1 3818.dat\n"
                    "1 2 15.552 9 -100 0.985 0.17 0 -0.17 0.985 0 0 0 1 3819.dat\n"
                    "1 14 -23.69 26.774 -109.898 0.985 -0.12 0.12 0.17 0.696 -0.696 0 0.707 0.707 3820.dat\n"
                    "1 14 23.69 26.774 -109.898 0.985 0.12 -0.12 -0.17 0.696 -0.696 0 0.707 0.707 3820.dat\n"
                    "1 1 0 32 -100 1 0 0 0 1 0 0 0 1 3815b.dat\n"
                    "1 1 0 44 -100 1 0 0 0 1 0 0 0 1 3816c.dat\n"
                    "1 1 0 44 -100 1 0 0 0 1 0 0 0 1 3817c.dat\n");
    ASSERT_EQ(written.size(), drawn.size());
    std::vector<bool> matched(written.size(), false);
    for (const WrittenLine& line : drawn)
    {
        bool found = false;
        for (u32 i = 0; i < written.size() && !found; ++i)
        {
            if (!matched[i] && SameLine(written[i], line))
                matched[i] = found = true;
        }
        EXPECT_TRUE(found) << "no line of " << line.name << " in " << line.colour << " at " << line.numbers[0]
                           << " " << line.numbers[1] << " " << line.numbers[2];
    }
}

// The library holds the wheel only with its tyre, as one assembly brick, and has no brick
// of the wheel alone: a wheel line alone cannot open and is counted for the load's report as
// a part the library holds only inside an assembly; with the tyre's line where the assembly
// puts it, the two open as the assembly.
TEST_F(BrickLibraryLDrawImportTest, AWheelOpensOnlyWithItsTyreAndAloneIsReportedLeftOut)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    ASSERT_EQ(database.GetBrick(56145), nullptr);
    ASSERT_NE(database.GetBrick(75104), nullptr);
    const std::string wheel = "1 71 -160 -60 0 1 0 0 0 1 0 0 0 1 56145.dat\r\n";
    const std::string tyre = "1 0 -160 -60 0 1 0 0 0 1 0 0 0 1 44309.dat\r\n";
    const struct
    {
        const char* name;
        std::string text;
        u32 bricks;
        u32 assemblyOnly;
    } cases[] = {
        {"the wheel alone", wheel, 0, 1},
        {"the wheel with its tyre", wheel + tyre, 1, 0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        {
            std::ofstream out(Child("wheel.ldr"), std::ios::binary);
            out << test.text;
        }
        const RefPointer<StorageScene2> model =
            OpenAsTheApplicationDoes(PathIn(resources.Native(), "wheel.ldr"), database);
        EXPECT_EQ(model->loadCounts.leftOut, test.assemblyOnly);
        EXPECT_EQ(model->loadCounts.assemblyOnlyParts, test.assemblyOnly);
        ASSERT_EQ(model->bricks.GetSize(), test.bricks);
        if (test.bricks == 1)
        {
            EXPECT_EQ(model->bricks[0]->designID, 75104u);
            EXPECT_TRUE(OpensAsLibraryBrick(*model->bricks[0], database));
        }
    }
}

// A model of one brick of every design of the library, saved as LDraw and opened again,
// keeps every brick: its design, its colour and its place. A brick whose material has no
// LDraw colour is written in the fallback colour and comes back in that colour.
TEST_F(BrickLibraryLDrawImportTest, AModelOfEveryDesignSavedAsLDrawOpensWithEveryBrick)
{
    BrickDatabase& database = *BrickLibraryTest::GeneratedLibrary::Get().database;
    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>(&database);
    ASSERT_TRUE(saver->LoadMapping()) << ToStd(saver->GetErrorText());
    RefPointer<ModelLoaderLDraw> mapping = Make<ModelLoaderLDraw>();
    ASSERT_TRUE(mapping->LoadMapping());
    // Materials whose LDraw colour reads back as the material itself, taken in turn.
    std::vector<u32> materials;
    for (const auto& [material, colour] : saver->GetColourMap())
    {
        const u32* back = mapping->GetMaterialMap().Lookup(colour);
        if (back && *back == material)
            materials.push_back(material);
    }
    ASSERT_GT(materials.size(), 10u);

    BasicArray<u32> designs;
    database.GetDesignIDs(designs);
    ASSERT_GT(designs.GetSize(), 200u);
    // A brick of the design at a place of the grid, in rest shape, turned a little.
    const auto makeBrick = [&](u32 designID, u32 place, u32 material) {
        Matrix3D placement;
        placement.SetRotationY(0.5f * static_cast<float>(place % 4));
        placement.SetTranslation(GridPoint(place));
        return MakeLibraryBrick(database, designID, placement, material);
    };
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    for (u32 i = 0; i < designs.GetSize(); ++i)
    {
        model->bricks.Append(makeBrick(designs[i], i, materials[i % materials.size()]));
        ASSERT_TRUE(OpensAsLibraryBrick(*model->bricks.GetLast(), database)) << designs[i];
    }
    // And one of a material that has no LDraw colour, which comes back in the fallback's.
    constexpr u32 UnknownMaterial = 987654;
    const u32* fallbackMaterial = mapping->GetMaterialMap().Lookup(LDrawUnits::DefaultColour);
    ASSERT_NE(fallbackMaterial, nullptr);
    const u32 places = designs.GetSize() + 1;
    model->bricks.Append(makeBrick(3001, places - 1, UnknownMaterial));

    const Path target = PathIn(resources.Native(), "every.ldr");
    ASSERT_TRUE(saver->Save(target, *model)) << ToStd(saver->GetErrorText());
    EXPECT_TRUE(saver->GetLeftOutParts().IsEmpty());
    EXPECT_EQ(saver->GetFallbackColourCount(), 1u);

    RefPointer<ModelLoaderAbstract> loader = Make<ModelLoaderAbstract>(&database);
    RefPointer<StorageScene2> read = Make<StorageScene2>();
    ASSERT_TRUE(loader->Load(target, *read, 0));
    EXPECT_EQ(read->loadCounts.leftOut, 0u);
    EXPECT_EQ(read->bricks.GetSize(), model->bricks.GetSize());
    const auto byPlace = BricksByPlace(*read, places);
    for (u32 i = 0; i < places; ++i)
    {
        SCOPED_TRACE(model->bricks[i]->designID);
        ASSERT_EQ(byPlace[i].size(), 1u) << "bricks read at the place";
        const StorageScene2::Brick& saved = *model->bricks[i];
        RefPointer<StorageScene2::Brick> opened = CopyOfBrick(*byPlace[i][0]);
        EXPECT_TRUE(OpensAsLibraryBrick(*opened, database));
        ASSERT_EQ(StoredModelValidator::ValidateBrick(database, *opened),
                  BrickDatabase::BrickValidation::Valid);
        EXPECT_EQ(opened->designID, saved.designID);
        ASSERT_EQ(opened->parts.GetSize(), saved.parts.GetSize());
        for (u32 p = 0; p < saved.parts.GetSize(); ++p)
        {
            const StorageScene2::Part& savedPart = *saved.parts[p];
            const StorageScene2::Part& openedPart = *opened->parts[p];
            EXPECT_EQ(openedPart.designID, savedPart.designID) << "part " << p;
            ASSERT_FALSE(openedPart.materials.IsEmpty()) << "part " << p;
            EXPECT_EQ(openedPart.materials[0],
                      savedPart.materials[0] == UnknownMaterial ? *fallbackMaterial : savedPart.materials[0])
                << "part " << p;
            ASSERT_EQ(openedPart.bones.GetSize(), savedPart.bones.GetSize()) << "part " << p;
            for (u32 b = 0; b < savedPart.bones.GetSize(); ++b)
                EXPECT_TRUE(
                    openedPart.bones[b]->transformation.IsEqual(savedPart.bones[b]->transformation, 2e-3f))
                    << "part " << p << " bone " << b;
        }
    }
}

} // namespace
