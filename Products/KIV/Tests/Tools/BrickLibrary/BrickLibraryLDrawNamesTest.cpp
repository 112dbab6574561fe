#include "GeneratedLibrary.h"
#include "LDrawImportSupport.h"
#include "LDrawLibraryNames.h"
#include "LDrawLibraryPrintedNames.h"

#include "BrickLibrary/LDrawMappingWriter.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/LDrawTestSupport.h"
#include "ModelIO/LDrawUnits.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/ModelLoaderLDraw.h"
#include "ModelIO/ModelSaverLDraw.h"
#include "ModelIO/StoredModelValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::ModelIOTest;
using namespace VARO::BrickLibraryTest;

namespace LDrawNamesTest {

// The colour and name of each of an exported LDraw file's part lines, by the grid place
// they stand on.
std::vector<std::vector<std::pair<u32, std::string>>> WrittenLinesByPlace(const std::string& text, u32 places)
{
    std::vector<std::vector<std::pair<u32, std::string>>> byPlace(places);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        int type = 0;
        u32 colour = 0;
        float numbers[12] = {};
        std::string name;
        fields >> type >> colour;
        for (float& number : numbers)
            fields >> number;
        fields >> name;
        if (type != 1 || !fields)
            continue;
        const Vector3 translation = LDrawUnits::FromLDraw(Vector3(numbers[0], numbers[1], numbers[2]));
        const u32 index = GridIndex(translation);
        EXPECT_LT(index, places) << line;
        if (index < places)
            byPlace[index].push_back({colour, name});
    }
    return byPlace;
}

// The names of an exported LDraw file's part lines by the grid place they stand on.
std::vector<std::vector<std::string>> WrittenNamesByPlace(const std::string& text, u32 places)
{
    std::vector<std::vector<std::string>> byPlace(places);
    const auto written = WrittenLinesByPlace(text, places);
    for (u32 place = 0; place < places; ++place)
    {
        for (const auto& [colour, name] : written[place])
            byPlace[place].push_back(name);
    }
    return byPlace;
}

std::string Upper(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

std::string Lower(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The generated mapping file in the scratch folder that stands for the resources folder,
// and both directions of it as the import and the export read it.
class BrickLibraryLDrawNamesTest : public GeneratedLDrawMappingTest
{
protected:
    void SetUp() override
    {
        GeneratedLDrawMappingTest::SetUp();
        ASSERT_TRUE(mapping->LoadMapping()) << ToStd(mapping->GetLastError());
        ASSERT_TRUE(saver->LoadMapping()) << ToStd(saver->GetErrorText());
    }

    // The mapping's name whose correction a line of the row's design or assembly takes: the
    // design's own, or the assembly's first part's, which places the assembly.
    String CorrectionName(const LDrawLibraryName& row) const
    {
        String name;
        if (row.opens == LDrawNameOpens::Design)
            saver->GetLDrawName(name, row.id);
        for (const auto& [assemblyName, assembly] : mapping->GetAssemblyMap())
        {
            if (row.opens == LDrawNameOpens::Assembly && assembly.designID == row.id && name.IsEmpty())
                name = assembly.parts[0].name;
        }
        return name;
    }

    // An assembly of the mapping with a part of the design, and that part's index; null
    // when no assembly holds the design.
    const LdrawMapXMLLoader::Assembly* AssemblyWith(u32 designID, u32& partIndex) const
    {
        for (const auto& [name, assembly] : mapping->GetAssemblyMap())
        {
            for (u32 index = 0; index < assembly.parts.GetSize(); ++index)
            {
                const u32* design = mapping->GetBrickMap().Lookup(assembly.parts[index].name);
                if (design != nullptr && *design == designID)
                {
                    partIndex = index;
                    return &assembly;
                }
            }
        }
        return nullptr;
    }

    RefPointer<StorageScene2> Open(const std::string& name, const std::string& text)
    {
        return OpenAsTheApplicationDoes(resources.Write(name, text), *GeneratedLibrary::Get().database);
    }

    // The model through the LDraw export, as the file's text.
    std::string Export(const StorageScene2& model, const std::string& name)
    {
        EXPECT_TRUE(saver->Save(PathIn(resources.Native(), name), model)) << ToStd(saver->GetErrorText());
        EXPECT_TRUE(saver->GetLeftOutParts().IsEmpty());
        std::ifstream in(std::filesystem::path(resources.Native()) / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    RefPointer<ModelLoaderLDraw> mapping = Make<ModelLoaderLDraw>();
    // With the database, which a flexible part's single placement comes from.
    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>(GeneratedLibrary::Get().database.Get());
};

// One line of the file: the name it is written under, the brick it opens as (0: none) and
// the table row it stands for.
struct NameLine
{
    std::string name;
    u32 brickDesignID;
    const LDrawLibraryName* row;
};

// Every name the LDraw library gives our designs and assemblies today, as written and in
// capitals, each at a place of its own, opens as its design or assembly: a part that the
// library holds only inside an assembly opens with the assembly's other parts, under their
// own names, around it. Another brick's name opens as none of ours and is counted left out.
// Exported again, a design goes out under its current name, which is the row's name only
// where the LDraw library marks ours obsolete; an assembly goes out as the parts of the
// LDraw library's shortcut file of its current name.
TEST_F(BrickLibraryLDrawNamesTest, EveryNameOfTheLDrawLibraryOpensAsItsDesignAndExportsItsCurrentName)
{
    BrickDatabase& database = *GeneratedLibrary::Get().database;
    std::vector<NameLine> lines;
    std::string file;
    u32 others = 0;
    for (const LDrawLibraryName& row : LDrawLibraryOtherNames())
    {
        for (const std::string& name : {row.name + ".dat", Upper(row.name + ".dat")})
        {
            SCOPED_TRACE(name);
            const Matrix3D place = PlacedAt(GridPoint(static_cast<u32>(lines.size())));
            u32 partIndex = 0;
            const bool onlyInAssemblies = row.opens == LDrawNameOpens::Design && !database.GetBrick(row.id);
            const LdrawMapXMLLoader::Assembly* assembly =
                onlyInAssemblies ? AssemblyWith(row.id, partIndex) : nullptr;
            ASSERT_TRUE(assembly != nullptr || !onlyInAssemblies)
                << "design " << row.id << " is in no assembly";
            if (assembly == nullptr)
            {
                lines.push_back(NameLine{name, row.id, &row});
                // A name the export has no correction for stands as an unmoved LDraw part.
                Matrix3D placement;
                placement.SetTranslation(LDrawUnits::ToLDraw(place.GetTranslation()));
                file += row.opens == LDrawNameOpens::Nothing
                            ? PartLineOf(placement, 4, name)
                            : MappedPartLine(*saver, place, 4, name, ToStd(CorrectionName(row)));
                others += row.opens == LDrawNameOpens::Nothing ? 1 : 0;
                continue;
            }
            lines.push_back(NameLine{name, assembly->designID, &row});
            for (u32 index = 0; index < assembly->parts.GetSize(); ++index)
            {
                const LdrawMapXMLLoader::AssemblyPart& part = assembly->parts[index];
                if (index != partIndex || row.stubLine.empty())
                {
                    file += MappedPartLine(*saver, place * part.transformation, part.colour,
                                           index == partIndex ? name : ToStd(part.name), ToStd(part.name));
                    continue;
                }
                // LDraw draws the stub's target where the stub's own line puts it.
                Matrix3D target;
                ASSERT_TRUE(saver->GetLDrawTransformation(target, place * part.transformation, part.name));
                file += PartLineOf(StubPlacement(target, row.stubLine), part.colour, name);
            }
        }
    }
    ASSERT_GT(lines.size(), 200u);

    const RefPointer<StorageScene2> model = Open("names.ldr", file);
    EXPECT_EQ(model->loadCounts.leftOut, others) << "the other bricks' lines, and only those";
    EXPECT_EQ(model->bricks.GetSize(), lines.size() - others);
    const auto byPlace = BricksByPlace(*model, static_cast<u32>(lines.size()));
    for (u32 i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(lines[i].name);
        if (lines[i].row->opens == LDrawNameOpens::Nothing)
        {
            EXPECT_TRUE(byPlace[i].empty()) << "another brick opened as one of ours";
            continue;
        }
        ASSERT_EQ(byPlace[i].size(), 1u) << "bricks made by the line";
        EXPECT_EQ(byPlace[i][0]->designID, lines[i].brickDesignID);
        if (lines[i].row->opens != LDrawNameOpens::Design)
            continue;
        bool hasDesign = false;
        for (const RefPointer<StorageScene2::Part>& part : byPlace[i][0]->parts)
            hasDesign = hasDesign || part->designID == lines[i].row->id;
        EXPECT_TRUE(hasDesign) << "the line's own part";
    }

    const auto written =
        WrittenNamesByPlace(Export(*model, "names-exported.ldr"), static_cast<u32>(lines.size()));
    for (u32 i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(lines[i].name);
        const LDrawLibraryName& row = *lines[i].row;
        if (row.opens == LDrawNameOpens::Assembly)
        {
            if (!row.written)
                continue;
            std::vector<std::string> parts;
            for (const std::string& part : row.writtenParts)
                parts.push_back(part + ".dat");
            EXPECT_EQ(written[i], parts);
        }
        else if (row.opens == LDrawNameOpens::Design)
        {
            EXPECT_EQ(Contains(written[i], Lower(row.name + ".dat")), row.written) << "the name written";
            EXPECT_FALSE(Contains(written[i], Upper(row.name + ".dat")));
        }
    }
}

// A figure as a current LDraw editor writes it, part by part under the names of today's
// LDraw library, one in capitals, and one as an editor of an older library wrote it: each
// opens as our figure, hips and legs included, with its head beside it, nothing left out.
// Exported, the hips and legs go out under their current names.
TEST_F(BrickLibraryLDrawNamesTest, AFigureUnderTodaysAndOlderNamesOpensAsOurFigure)
{
    const LdrawMapXMLLoader::Assembly* figure = mapping->GetAssemblyMap().Lookup(String("75107.dat"));
    ASSERT_NE(figure, nullptr);
    const std::map<u32, std::string> today = {{3815, "3815b.dat"}, {3816, "3816c.dat"}, {3817, "3817c.dat"},
                                              {3814, "973.dat"},   {3818, "3818.dat"},  {3819, "3819.dat"},
                                              {3820, "3820.dat"}};
    const std::map<u32, std::string> older = {{3815, "970.dat"},  {3816, "971.dat"}, {3817, "972.dat"},
                                              {3814, "9326.dat"}, {3818, "982.dat"}, {3819, "981.dat"},
                                              {3820, "983.dat"}};
    std::map<u32, std::string> capitals;
    for (const auto& [designID, name] : today)
        capitals[designID] = Upper(name);
    const std::vector<const std::map<u32, std::string>*> namings = {&today, &capitals, &older};

    std::string file = "0 FILE figures.ldr\r\n0 Name: figures.ldr\r\n0 Author: someone\r\n";
    for (u32 place = 0; place < namings.size(); ++place)
    {
        const Matrix3D at = PlacedAt(GridPoint(place));
        for (const LdrawMapXMLLoader::AssemblyPart& part : figure->parts)
        {
            const u32* designID = mapping->GetBrickMap().Lookup(part.name);
            ASSERT_NE(designID, nullptr) << ToStd(part.name);
            const auto name = namings[place]->find(*designID);
            ASSERT_NE(name, namings[place]->end()) << *designID;
            file +=
                MappedPartLine(*saver, at * part.transformation, part.colour, name->second, ToStd(part.name));
            if (*designID != 3814)
                continue;
            // The head 24 LDU over the torso's origin, along the torso's up: the middle column of
            // its LDraw turn, the line's numbers b, e and h.
            Matrix3D torso;
            ASSERT_TRUE(saver->GetLDrawTransformation(torso, at * part.transformation, part.name));
            const u32* element = LDrawUnits::PartLineElements;
            const Vector3 down(torso.m[element[4]], torso.m[element[7]], torso.m[element[10]]);
            Matrix3D head = torso;
            head.SetTranslation(torso.GetTranslation() - down * 24.0f);
            file += PartLineOf(head, 14, place == 1 ? "3626C.DAT" : "3626c.dat");
        }
    }

    const RefPointer<StorageScene2> model = Open("figures.ldr", file);
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(model->bricks.GetSize(), 2 * namings.size());
    const auto byPlace = BricksByPlace(*model, static_cast<u32>(namings.size()));
    for (u32 place = 0; place < namings.size(); ++place)
    {
        SCOPED_TRACE(namings[place]->at(3815));
        ASSERT_EQ(byPlace[place].size(), 2u) << "the figure and its head";
        std::vector<u32> bricks;
        for (const StorageScene2::Brick* brick : byPlace[place])
            bricks.push_back(brick->designID);
        std::sort(bricks.begin(), bricks.end());
        EXPECT_EQ(bricks, (std::vector<u32>{3626, 75107}));
        for (const StorageScene2::Brick* brick : byPlace[place])
        {
            if (brick->designID != 75107)
                continue;
            std::vector<u32> parts;
            for (const RefPointer<StorageScene2::Part>& part : brick->parts)
                parts.push_back(part->designID);
            std::sort(parts.begin(), parts.end());
            EXPECT_EQ(parts, (std::vector<u32>{3814, 3815, 3816, 3817, 3818, 3819, 3820, 3820}));
        }
    }

    const auto written =
        WrittenNamesByPlace(Export(*model, "figures-exported.ldr"), static_cast<u32>(namings.size()));
    for (u32 place = 0; place < namings.size(); ++place)
    {
        SCOPED_TRACE(namings[place]->at(3815));
        for (const char* name : {"3815b.dat", "3816c.dat", "3817c.dat", "973.dat", "3626b.dat"})
            EXPECT_TRUE(Contains(written[place], name)) << name;
        for (const char* name : {"3815.dat", "3816.dat", "3817.dat"})
            EXPECT_FALSE(Contains(written[place], name)) << name;
    }
}

// The colour LDraw draws a part of a shortcut file in, placed by a line of `lineColour`: the
// part's own where the shortcut keeps it in a colour of its own, else the line's.
u32 ShortcutPartColour(u32 assemblyID, const std::string& partName, u32 lineColour)
{
    for (const LDrawShortcutPartColour& fixed : LDrawShortcutFixedColours())
    {
        if (fixed.assemblyID == assemblyID && fixed.part + ".dat" == partName)
            return fixed.colour;
    }
    return lineColour;
}

// Every assembly row of the mapping, on a line in black, in red and in LDraw's main colour,
// opens with each part in the colour LDraw draws the shortcut's part in: the line's colour,
// or the part's own where the shortcut keeps one. At the top of the file the main colour is
// the viewer's, so those parts open in the default colour and are counted. Exported again,
// every part is written in the colour it opened in.
TEST_F(BrickLibraryLDrawNamesTest, EveryAssemblyOnALineOfAColourOpensInTheColoursLDrawDrawsItIn)
{
    const LdrawMapXMLLoader::MaterialMap& materials = mapping->GetMaterialMap();
    struct AssemblyLine
    {
        const String* name;
        const LdrawMapXMLLoader::Assembly* assembly;
        u32 colour;
    };
    std::vector<AssemblyLine> lines;
    std::string file;
    u32 defaultColoured = 0;
    for (const auto& [name, assembly] : mapping->GetAssemblyMap())
    {
        for (u32 colour : {0u, 4u, LDrawUnits::MainColour})
        {
            const Matrix3D place = PlacedAt(GridPoint(static_cast<u32>(lines.size())));
            lines.push_back(AssemblyLine{&name, &assembly, colour});
            file += MappedPartLine(*saver, place, colour, ToStd(name));
            for (const LdrawMapXMLLoader::AssemblyPart& part : assembly.parts)
            {
                defaultColoured +=
                    ShortcutPartColour(assembly.designID, ToStd(part.name), colour) == LDrawUnits::MainColour;
            }
        }
    }
    ASSERT_GT(lines.size(), 30u);

    const RefPointer<StorageScene2> model = Open("colours.ldr", file);
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(model->loadCounts.defaultColouredParts, defaultColoured);
    const auto byPlace = BricksByPlace(*model, static_cast<u32>(lines.size()));
    std::vector<std::multiset<u32>> openedColours(lines.size());
    for (u32 i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(ToStd(*lines[i].name) + " in " + std::to_string(lines[i].colour));
        ASSERT_EQ(byPlace[i].size(), 1u);
        const StorageScene2::Brick& brick = *byPlace[i][0];
        EXPECT_EQ(brick.designID, lines[i].assembly->designID);
        std::multiset<std::pair<u32, u32>> expected;
        for (const LdrawMapXMLLoader::AssemblyPart& part : lines[i].assembly->parts)
        {
            u32 colour = ShortcutPartColour(lines[i].assembly->designID, ToStd(part.name), lines[i].colour);
            if (colour == LDrawUnits::MainColour)
                colour = LDrawUnits::DefaultColour;
            const u32* material = materials.Lookup(colour);
            const u32* design = mapping->GetBrickMap().Lookup(part.name);
            ASSERT_TRUE(material != nullptr && design != nullptr) << ToStd(part.name) << " in " << colour;
            expected.insert({*design, *material});
            openedColours[i].insert(colour);
        }
        std::multiset<std::pair<u32, u32>> opened;
        for (const RefPointer<StorageScene2::Part>& part : brick.parts)
            opened.insert({part->designID, part->materials.IsEmpty() ? ~0u : part->materials[0]});
        EXPECT_EQ(opened, expected) << "each part's design and material";
    }

    const auto written =
        WrittenLinesByPlace(Export(*model, "colours-exported.ldr"), static_cast<u32>(lines.size()));
    for (u32 i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(ToStd(*lines[i].name) + " in " + std::to_string(lines[i].colour));
        std::multiset<u32> colours;
        for (const auto& [colour, name] : written[i])
        {
            const u32* material = materials.Lookup(colour);
            colours.insert(material != nullptr ? *material : ~0u);
        }
        std::multiset<u32> expected;
        for (u32 colour : openedColours[i])
            expected.insert(*materials.Lookup(colour));
        EXPECT_EQ(colours, expected) << "the materials of the colours written";
        if (lines[i].colour != LDrawUnits::MainColour)
        {
            bool lineColourWritten = false;
            for (const auto& [colour, name] : written[i])
                lineColourWritten = lineColourWritten || colour == lines[i].colour;
            EXPECT_TRUE(lineColourWritten) << "the line's colour written back";
        }
    }
}

// Every printed part of the LDraw library whose plain part is ours opens as that plain part
// would, without its print, and is counted: pattern codes of letters alone too, and names
// that the library moved to a print of another mould. A printed part of a design that the
// library holds only inside an assembly opens with the assembly's other parts around it.
TEST_F(BrickLibraryLDrawNamesTest, EveryPrintedNameOfTheLDrawLibraryOpensAsItsPlainPart)
{
    BrickDatabase& database = *GeneratedLibrary::Get().database;
    std::vector<u32> expectedBricks;
    std::string file;
    for (const LDrawPrintedName& row : LDrawLibraryPrintedNames())
    {
        SCOPED_TRACE(row.name);
        const Matrix3D place = PlacedAt(GridPoint(static_cast<u32>(expectedBricks.size())));
        const std::string name = std::string(row.name) + ".dat";
        const String plain((std::string(row.plain) + ".dat").c_str());
        if (const LdrawMapXMLLoader::Assembly* assembly = mapping->GetAssemblyMap().Lookup(plain))
        {
            expectedBricks.push_back(assembly->designID);
            file += MappedPartLine(*saver, place, 4, name, ToStd(plain));
            continue;
        }
        const u32* design = mapping->GetBrickMap().Lookup(plain);
        ASSERT_NE(design, nullptr) << "the plain part is no name of the mapping";
        u32 partIndex = 0;
        const LdrawMapXMLLoader::Assembly* assembly =
            database.GetBrick(*design) ? nullptr : AssemblyWith(*design, partIndex);
        if (assembly == nullptr)
        {
            expectedBricks.push_back(*design);
            file += MappedPartLine(*saver, place, 4, name, ToStd(plain));
            continue;
        }
        expectedBricks.push_back(assembly->designID);
        for (u32 index = 0; index < assembly->parts.GetSize(); ++index)
        {
            const LdrawMapXMLLoader::AssemblyPart& part = assembly->parts[index];
            file += MappedPartLine(*saver, place * part.transformation, 4,
                                   index == partIndex ? name : ToStd(part.name),
                                   index == partIndex ? ToStd(plain) : ToStd(part.name));
        }
    }
    ASSERT_EQ(expectedBricks.size(), LDrawLibraryPrintedNames().size());

    const RefPointer<StorageScene2> model = Open("printed.ldr", file);
    EXPECT_EQ(model->loadCounts.leftOut, 0u);
    EXPECT_EQ(model->loadCounts.assemblyOnlyParts, 0u);
    EXPECT_EQ(model->loadCounts.printedParts, expectedBricks.size());
    const auto byPlace = BricksByPlace(*model, static_cast<u32>(expectedBricks.size()));
    u32 wrong = 0;
    for (u32 i = 0; i < expectedBricks.size(); ++i)
    {
        const bool right = byPlace[i].size() == 1 && byPlace[i][0]->designID == expectedBricks[i];
        EXPECT_TRUE(right) << LDrawLibraryPrintedNames()[i].name << " opens as " << expectedBricks[i];
        wrong += right ? 0 : 1;
        if (wrong > 20)
            FAIL() << "and more";
    }
}

// A name is a print only where it is no name of the mapping and its plain part is one: every
// name of the mapping with a "p" in it opens as itself, and another brick's print stays
// another brick's.
TEST_F(BrickLibraryLDrawNamesTest, NoNameOfTheMappingOrOfAnotherBrickOpensAsAPrint)
{
    std::vector<std::string> names;
    std::string file;
    for (const auto& [name, designID] : mapping->GetBrickMap())
    {
        const std::string text = ToStd(name);
        if (Lower(text).find('p') == std::string::npos || !mapping->GetTransformationMap().Contains(name))
            continue;
        file += MappedPartLine(*saver, PlacedAt(GridPoint(static_cast<u32>(names.size()))), 4, text);
        names.push_back(text);
    }
    const u32 ours = static_cast<u32>(names.size());
    for (const char* other : {"3001bpaa.dat", "3001bp01.dat", "3023apa.dat", "3709apx1.dat", "3709cpz.dat"})
    {
        Matrix3D placement;
        placement.SetTranslation(LDrawUnits::ToLDraw(GridPoint(static_cast<u32>(names.size()))));
        file += PartLineOf(placement, 4, other);
        names.push_back(other);
    }

    const RefPointer<StorageScene2> model = Open("not-printed.ldr", file);
    EXPECT_EQ(model->loadCounts.printedParts, 0u);
    EXPECT_EQ(model->loadCounts.leftOut - model->loadCounts.assemblyOnlyParts, names.size() - ours)
        << "the other bricks' prints, and only those";
}

// A part that the library holds only inside an assembly (hips without legs, an arm without a
// torso), written alone, is left out and counted as such under every name it has: its
// current name, the names LDraw moved to it, other moulds of it. None is taken for a missing
// or unreadable brick.
TEST_F(BrickLibraryLDrawNamesTest, APartTheLibraryHoldsOnlyInAnAssemblyIsReportedOneWayUnderEveryName)
{
    BrickDatabase& database = *GeneratedLibrary::Get().database;
    std::set<u32> assemblyDesigns;
    for (const auto& [name, assembly] : mapping->GetAssemblyMap())
    {
        for (const LdrawMapXMLLoader::AssemblyPart& part : assembly.parts)
        {
            if (const u32* design = mapping->GetBrickMap().Lookup(part.name))
                assemblyDesigns.insert(*design);
        }
    }
    std::vector<std::string> names;
    std::set<std::string> seen;
    const auto add = [&](const std::string& name) {
        if (seen.insert(Lower(name)).second)
            names.push_back(name);
    };
    for (const auto& [name, designID] : mapping->GetBrickMap())
    {
        if (!database.GetBrick(designID) && !mapping->GetAssemblyMap().Lookup(name))
        {
            EXPECT_TRUE(assemblyDesigns.count(designID)) << ToStd(name) << " is in no assembly";
            add(ToStd(name));
        }
    }
    for (const LDrawLibraryName& row : LDrawLibraryOtherNames())
    {
        if (row.opens == LDrawNameOpens::Design && !database.GetBrick(row.id))
            add(Upper(row.name + ".dat"));
    }
    for (const char* name :
         {"970.dat", "982.dat", "9326.dat", "96.dat", "123.dat", "297.dat", "298.dat", "732.dat", "4601.dat",
          "3829b.dat", "3816b.dat", "3815b.dat", "3818.dat", "3829a.dat"})
        EXPECT_TRUE(seen.count(Lower(name))) << name;

    std::string file;
    for (u32 i = 0; i < names.size(); ++i)
    {
        Matrix3D placement;
        placement.SetTranslation(LDrawUnits::ToLDraw(GridPoint(i)));
        file += PartLineOf(placement, 4, names[i]);
    }
    const RefPointer<StorageScene2> model = Open("alone.ldr", file);
    EXPECT_EQ(model->bricks.GetSize(), 0u);
    EXPECT_EQ(model->loadCounts.leftOut, names.size());
    EXPECT_EQ(model->loadCounts.assemblyOnlyParts, names.size());
}

} // namespace LDrawNamesTest
