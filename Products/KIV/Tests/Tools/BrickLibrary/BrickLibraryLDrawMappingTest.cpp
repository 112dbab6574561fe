#include "GeneratedLibrary.h"
#include "LDrawLibraryNames.h"

#include "Base/Platform.h"
#include "BrickDatabase/MaterialManual.h"
#include "BrickDatabase/MaterialTables.h"
#include "BrickLibrary/LDrawMappingWriter.h"
#include "ModelIO/LDrawUnits.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "Resources/XMLDOM.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

using Row = std::map<std::string, std::string>;

struct AssemblyRow
{
    Row attributes;
    std::vector<Row> parts;
};

// The generated mapping file, its rows read back as plain attribute tables.
struct MappingFile
{
    bool parsed = false;
    std::string rootName;
    Row root;
    std::vector<Row> materials;
    std::vector<Row> bricks;
    std::vector<Row> transformations;
    std::vector<AssemblyRow> assemblies;
    std::vector<std::string> others;
};

Row ReadRow(const XMLDOMNode& node)
{
    Row row;
    for (const auto& attribute : node.GetAttributes())
        row[attribute.first.ToUTF8().GetData()] = attribute.second.ToUTF8().GetData();
    return row;
}

MappingFile ReadMapping(const BrickCatalog& catalog)
{
    MappingFile file;
    AString text;
    XMLDOM document;
    if (!LDrawMappingWriter::Write(catalog, text) || !document.Parse(text))
        return file;
    file.parsed = true;
    file.rootName = document.GetName().ToUTF8().GetData();
    file.root = ReadRow(document);
    for (const auto& child : document.GetChildren())
    {
        const std::string name = child->GetName().ToUTF8().GetData();
        if (name == "Material")
            file.materials.push_back(ReadRow(*child));
        else if (name == "Brick")
            file.bricks.push_back(ReadRow(*child));
        else if (name == "Transformation")
            file.transformations.push_back(ReadRow(*child));
        else if (name == "Assembly")
        {
            AssemblyRow assembly{ReadRow(*child), {}};
            for (const auto& part : child->GetChildren())
                assembly.parts.push_back(ReadRow(*part));
            file.assemblies.push_back(assembly);
        }
        else
            file.others.push_back(name);
    }
    return file;
}

u32 Unsigned(const Row& row, const char* key)
{
    const auto found = row.find(key);
    return found == row.end() ? ~0u : static_cast<u32>(std::strtoul(found->second.c_str(), nullptr, 10));
}

float Float(const Row& row, const char* key, float missing = 0.0f)
{
    const auto found = row.find(key);
    return found == row.end() ? missing : std::strtof(found->second.c_str(), nullptr);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

class BrickLibraryLDrawMappingTest : public ::testing::Test
{
protected:
    static const MappingFile& File()
    {
        static const MappingFile file = ReadMapping(LibraryCatalog());
        return file;
    }

    const BrickCatalog& catalog = LibraryCatalog();
    const MappingFile& file = File();
};

// The correction of a transformation row: a turn about the axis, then the move.
Matrix3D Correction(const Row& row)
{
    Matrix3D matrix;
    const float angle = Float(row, "angle");
    if (angle != 0.0f)
        matrix.SetRotation(Vector3(Float(row, "ax"), Float(row, "ay", 1.0f), Float(row, "az")), angle);
    matrix.SetTranslation(Vector3(Float(row, "tx"), Float(row, "ty"), Float(row, "tz")));
    return matrix;
}

// LDraw's y and z run the other way and 25 of its units make one of ours: the flip
// F = diag(1, -1, -1) turns a placement into LDraw's numbers and back.
Matrix3D Flipped(const Matrix3D& placement, float scale)
{
    const float f[3] = {1.0f, -1.0f, -1.0f};
    Matrix3D flipped = placement;
    for (u32 column = 0; column < 3; ++column)
        for (u32 row = 0; row < 3; ++row)
            flipped.m[4 * column + row] = f[row] * placement.m[4 * column + row] * f[column];
    for (u32 row = 0; row < 3; ++row)
        flipped.m[12 + row] = f[row] * placement.m[12 + row] * scale;
    return flipped;
}

} // namespace

TEST_F(BrickLibraryLDrawMappingTest, IsAVersionOneMappingOfKnownRowsOnly)
{
    ASSERT_TRUE(file.parsed);
    EXPECT_EQ(file.rootName, "LDrawMapping");
    EXPECT_EQ(Unsigned(file.root, "versionMajor"), 1u);
    EXPECT_TRUE(file.others.empty());
}

// Every built-in material has one colour row; for a colour that several materials take,
// the material named for it comes last, so reading the file keeps that one. LDraw's rubber
// black reads as black, and the export still writes black as black.
TEST_F(BrickLibraryLDrawMappingTest, EveryBuiltInMaterialHasOneColourRow)
{
    constexpr u32 RubberBlack = 256;
    std::map<u32, u32> rowsOfMaterial;
    std::map<u32, u32> lastMaterialOfColour;
    std::map<u32, u32> lastColourOfMaterial;
    for (const Row& row : file.materials)
    {
        ASSERT_NE(Unsigned(row, "ldraw"), ~0u);
        if (Unsigned(row, "ldraw") != RubberBlack)
            ++rowsOfMaterial[Unsigned(row, "varo")];
        lastMaterialOfColour[Unsigned(row, "ldraw")] = Unsigned(row, "varo");
        lastColourOfMaterial[Unsigned(row, "varo")] = Unsigned(row, "ldraw");
    }
    const BuiltInMaterial* materials = GetBuiltInMaterials();
    for (u32 i = 0; i < MaterialManual::BuiltInMaterialCount; ++i)
        EXPECT_EQ(rowsOfMaterial[materials[i].id], 1u) << "material " << materials[i].id;
    EXPECT_EQ(file.materials.size(), MaterialManual::BuiltInMaterialCount + 1);
    EXPECT_EQ(lastMaterialOfColour[RubberBlack], 26u);
    EXPECT_EQ(lastColourOfMaterial[26], 0u);

    const struct
    {
        u32 colour;
        u32 material;
    } named[] = {{0, 26}, {15, 1}, {4, 21}, {1, 23}, {14, 24}, {71, 194}, {72, 199}, {47, 40}, {70, 192}};
    for (const auto& pair : named)
        EXPECT_EQ(lastMaterialOfColour[pair.colour], pair.material) << "colour " << pair.colour;
}

// Every design has one part-name row it is written under (its last) and, under each of its
// names, exactly one transformation row; no two designs share a name, whatever the case. A
// design has other rows only for the names earlier libraries wrote it under and the names
// the LDraw library moved to its current one, so that files written with them still read.
TEST_F(BrickLibraryLDrawMappingTest, EveryDesignHasOneNameAndOneTransformation)
{
    std::map<std::string, u32> formerNames = {{"14226c11.dat", 63141},       {"kivmaker-6265.dat", 6265},
                                              {"kivmaker-6266.dat", 6266},   {"kivmaker-30375.dat", 30375},
                                              {"kivmaker-30376.dat", 30376}, {"3829.dat", 3829}};
    for (const LDrawDesignNames& names : LDrawLibraryDesignNames())
    {
        for (const std::string& moved : names.moved)
            formerNames[moved + ".dat"] = names.designID;
    }
    // The LDraw library's other names of our designs, but for the current ones among them.
    for (const LDrawLibraryName& name : LDrawLibraryOtherNames())
    {
        if (name.opens == LDrawNameOpens::Design && !name.written)
            formerNames[name.name + ".dat"] = name.id;
    }
    std::map<u32, std::string> nameOfDesign;
    std::map<std::string, u32> designOfName;
    for (const Row& row : file.bricks)
    {
        const u32 designID = Unsigned(row, "varo");
        const std::string name = row.at("ldraw");
        const auto written = nameOfDesign.find(designID);
        if (written != nameOfDesign.end())
        {
            const auto former = formerNames.find(written->second);
            EXPECT_TRUE(former != formerNames.end() && former->second == designID)
                << "design " << designID << " named twice";
        }
        nameOfDesign[designID] = name;
        EXPECT_TRUE(designOfName.emplace(Lower(name), designID).second) << name << " names two designs";
    }
    std::map<std::string, u32> transformationsOfName;
    for (const Row& row : file.transformations)
        ++transformationsOfName[Lower(row.at("ldraw"))];
    for (const BrickDesign& design : catalog.GetDesigns())
    {
        ASSERT_EQ(nameOfDesign.count(design.designID), 1u) << design.designID;
        EXPECT_EQ(transformationsOfName[Lower(nameOfDesign[design.designID])], 1u) << design.designID;
    }
    for (const auto& [name, designID] : formerNames)
    {
        EXPECT_EQ(designOfName[name], designID) << name;
        EXPECT_EQ(transformationsOfName[name], 1u) << name;
    }
    EXPECT_EQ(file.bricks.size(), catalog.GetDesigns().GetSize() + formerNames.size());

    // Parts whose LDraw file carries another name today, and parts once exported under names
    // of our own although the LDraw library holds them under their numbers.
    const std::map<u32, std::string> renamed = {
        {3040, "3040b.dat"}, {3665, "3665a.dat"}, {4073, "6141.dat"},   {3070, "3070b.dat"},
        {3001, "3001.dat"},  {3245, "3245c.dat"}, {3814, "973.dat"},    {63141, "76384.dat"},
        {6265, "6265.dat"},  {6266, "6266.dat"},  {30375, "30375.dat"}, {30376, "30376.dat"},
        {3829, "3829a.dat"}};
    for (const auto& [designID, name] : renamed)
        EXPECT_EQ(nameOfDesign[designID], name);
    // Each is written under the name the LDraw library gives it today.
    for (const LDrawDesignNames& names : LDrawLibraryDesignNames())
        EXPECT_EQ(nameOfDesign[names.designID], names.current + ".dat");
    // The play ball, its launcher and its shooter share their numbers with other real parts,
    // which an LDraw file must not show in their place.
    for (const u32 designID : {3u, 41533u, 43121u})
        EXPECT_EQ(nameOfDesign[designID], "kivmaker-" + std::to_string(designID) + ".dat");
    // A name the LDraw library does not hold is never written: the string's old complete
    // number went out of that library.
    for (const auto& [designID, name] : nameOfDesign)
        EXPECT_EQ(formerNames.count(name), 0u) << designID;
    // Other bricks of the LDraw library, near ours in name, are none of ours.
    for (const LDrawLibraryName& name : LDrawLibraryOtherNames())
    {
        if (name.opens == LDrawNameOpens::Nothing)
        {
            EXPECT_EQ(designOfName.count(Lower(name.name + ".dat")), 0u) << name.name;
        }
    }
}

// Every assembly is listed with its parts, named and coloured as the rows above know them
// (or in LDraw's main colour), and placed as the library places them.
TEST_F(BrickLibraryLDrawMappingTest, EveryAssemblyIsListedWithItsParts)
{
    std::map<std::string, u32> designOfName;
    for (const Row& row : file.bricks)
        designOfName[row.at("ldraw")] = Unsigned(row, "varo");
    std::map<u32, u32> colours;
    for (const Row& row : file.materials)
        colours[Unsigned(row, "ldraw")] = Unsigned(row, "varo");
    std::map<std::string, u32> transformationsOfName;
    for (const Row& row : file.transformations)
        ++transformationsOfName[row.at("ldraw")];

    std::set<u32> listed;
    std::set<std::string> names;
    for (const AssemblyRow& row : file.assemblies)
    {
        const BrickAssembly* assembly = catalog.FindAssembly(Unsigned(row.attributes, "varo"));
        ASSERT_NE(assembly, nullptr);
        SCOPED_TRACE(assembly->designID);
        const std::string& name = row.attributes.at("ldraw");
        listed.insert(assembly->designID);
        EXPECT_TRUE(names.insert(Lower(name)).second) << name << " names two assemblies";
        EXPECT_EQ(transformationsOfName[name], 1u);
        // Only a part's former name that the LDraw library moved to the assembly is both.
        if (designOfName.count(name) != 0)
        {
            EXPECT_EQ(designOfName[name], assembly->parts[0].designID) << name;
        }
        ASSERT_EQ(row.parts.size(), assembly->parts.GetSize());
        for (u32 i = 0; i < row.parts.size(); ++i)
        {
            const Row& part = row.parts[i];
            EXPECT_EQ(designOfName[part.at("ldraw")], assembly->parts[i].designID);
            // The main colour takes the colour of the assembly's line.
            const u32 colour = Unsigned(part, "color");
            EXPECT_TRUE(colour == LDrawUnits::MainColour || colours.count(colour) == 1) << "colour " << colour;
            const Matrix3D& placement = assembly->parts[i].placement;
            for (u32 k = 0; k < 12; ++k)
                EXPECT_NEAR(Float(part, ("m" + std::to_string(k)).c_str(), 99.0f),
                            placement.m[LDrawUnits::PartLineElements[k]], 1e-5f);
        }
    }
    EXPECT_EQ(listed.size(), catalog.GetAssemblies().GetSize());
}

// Every shortcut file of the LDraw library that stands for one of our assemblies, and every
// file that library moved to one, has the assembly's row: ours is the first name, the
// library's current one and its moved ones follow.
TEST_F(BrickLibraryLDrawMappingTest, EveryAssemblyHasARowUnderEachOfItsLDrawNames)
{
    std::map<std::string, u32> assemblyOfName;
    for (const AssemblyRow& row : file.assemblies)
        assemblyOfName[Lower(row.attributes.at("ldraw"))] = Unsigned(row.attributes, "varo");
    for (const LDrawAssemblyNames& assembly : LDrawLibraryAssemblyNames())
    {
        SCOPED_TRACE(assembly.assemblyID);
        for (const std::string& name : assembly.names)
            EXPECT_EQ(assemblyOfName[name + ".dat"], assembly.assemblyID) << name;
    }
    for (const LDrawLibraryName& name : LDrawLibraryOtherNames())
    {
        const auto found = assemblyOfName.find(name.name + ".dat");
        if (name.opens == LDrawNameOpens::Assembly)
            EXPECT_TRUE(found != assemblyOfName.end() && found->second == name.id) << name.name;
        else
            EXPECT_TRUE(found == assemblyOfName.end()) << name.name;
    }
    // Ours, kept for the files that name them.
    for (const char* ours : {"973c00.dat", "970c00.dat", "2429c01.dat", "3829c01.dat"})
        EXPECT_EQ(assemblyOfName.count(ours), 1u) << ours;
}

// A design placed in a model, written as an LDraw line through its name and correction and
// read back by the same rows, comes back as the same design in the same place.
TEST_F(BrickLibraryLDrawMappingTest, EveryDesignRoundTripsThroughItsRows)
{
    std::map<std::string, u32> designOfName;
    std::map<u32, std::string> nameOfDesign;
    for (const Row& row : file.bricks)
    {
        designOfName[Lower(row.at("ldraw"))] = Unsigned(row, "varo");
        nameOfDesign[Unsigned(row, "varo")] = row.at("ldraw");
    }
    std::map<std::string, Matrix3D> corrections;
    for (const Row& row : file.transformations)
        corrections[Lower(row.at("ldraw"))] = Correction(row);

    Matrix3D placed;
    placed.SetRotation(Vector3(1.0f, 2.0f, 3.0f), 0.7f);
    placed.SetTranslation(Vector3(1.2f, -0.5f, 3.0f));
    for (const BrickDesign& design : catalog.GetDesigns())
    {
        SCOPED_TRACE(design.designID);
        const std::string name = Lower(nameOfDesign[design.designID]);
        ASSERT_EQ(corrections.count(name), 1u);
        Matrix3D inverse;
        ASSERT_TRUE(inverse.Invert(corrections[name]));
        const Matrix3D line = Flipped(placed * inverse, 25.0f);
        const Matrix3D back = Flipped(line, 1.0f / 25.0f) * corrections[name];
        EXPECT_EQ(designOfName[name], design.designID);
        for (u32 i = 0; i < 16; ++i)
            EXPECT_NEAR(back.m[i], placed.m[i], 1e-4f) << i;
    }
}

// The correction takes the middle of the part's top, where an LDraw part has its origin,
// to the origin, and lays the part's long side along x, as LDraw lays its parts.
TEST_F(BrickLibraryLDrawMappingTest, CorrectionMovesThePartsTopToTheOriginAndItsLengthAlongX)
{
    std::map<std::string, Matrix3D> corrections;
    for (const Row& row : file.transformations)
        corrections[row.at("ldraw")] = Correction(row);
    const struct
    {
        u32 designID;
        float lengthX;
        float widthZ;
    } parts[] = {{3001, 1.6f, 0.8f}, {3010, 1.6f, 0.4f}, {3003, 0.8f, 0.8f}, {3023, 0.8f, 0.4f}};
    for (const auto& part : parts)
    {
        SCOPED_TRACE(part.designID);
        const BrickDesign* design = catalog.Find(part.designID);
        ASSERT_NE(design, nullptr);
        const Matrix3D& correction = corrections[LDrawMappingWriter::GetLDrawName(part.designID).GetData()];
        const Vector3 origin = LDrawMappingWriter::GetLDrawOrigin(*design);
        EXPECT_NEAR(origin.y, design->outline.max.y, 1e-6f);
        EXPECT_NEAR((origin * correction).GetLength(), 0.0f, 1e-5f);
        const Vector3 corner = design->outline.max * correction;
        EXPECT_NEAR(std::abs(corner.x), part.lengthX, 1e-5f);
        EXPECT_NEAR(std::abs(corner.z), part.widthZ, 1e-5f);
        EXPECT_NEAR(corner.y, 0.0f, 1e-5f);
    }
}

// The program's own mapping-file reader takes the generated file: both directions name every
// design and every built-in material, and agree on each design's name and correction.
TEST_F(BrickLibraryLDrawMappingTest, TheMappingReaderTakesEveryDesignBothWays)
{
    // Native folders open once the storage is registered; making the catalog does not do it.
    RegisterStorageFactories();
    AString text;
    ASSERT_TRUE(LDrawMappingWriter::Write(catalog, text));
    Testing::TemporaryFolder folder("ldraw-mapping");
    {
        std::ofstream out(folder.Child("ldraw.xml"), std::ios::binary);
        out.write(text.GetData(), static_cast<std::streamsize>(text.GetLength()));
    }
    RefPointer<Directory> directory = RootDirectory::Get()->OpenDirectory(
        Platform::NativePathToPath(String(folder.Native().c_str())), false);
    ASSERT_TRUE(directory);
    Path path;
    path.SetFromElement(directory.Get());
    ASSERT_TRUE(path.Append(String("ldraw.xml")));

    LdrawMapXMLLoader importReader;
    LdrawMapXMLLoader::BrickMap bricks;
    LdrawMapXMLLoader::MaterialMap materials;
    LdrawMapXMLLoader::TransformationMap importCorrections;
    LdrawMapXMLLoader::AssemblyMap importAssemblies;
    ASSERT_TRUE(importReader.LoadForImport(path, bricks, materials, importCorrections, importAssemblies))
        << importReader.GetErrorText().ToUTF8().GetData();
    LdrawMapXMLLoader exportReader;
    LdrawMapXMLLoader::PartNameMap names;
    LdrawMapXMLLoader::ColourMap colours;
    LdrawMapXMLLoader::TransformationMap exportCorrections;
    LdrawMapXMLLoader::AssemblyMap exportAssemblies;
    ASSERT_TRUE(exportReader.LoadForExport(path, names, colours, exportCorrections, exportAssemblies))
        << exportReader.GetErrorText().ToUTF8().GetData();

    for (const BrickDesign& design : catalog.GetDesigns())
    {
        SCOPED_TRACE(design.designID);
        const auto name = names.Find(design.designID);
        ASSERT_NE(name, names.end());
        const auto back = bricks.Find(name->second);
        ASSERT_NE(back, bricks.end());
        EXPECT_EQ(back->second, design.designID);
        const auto outward = exportCorrections.Find(name->second);
        const auto inward = importCorrections.Find(name->second);
        ASSERT_NE(outward, exportCorrections.end());
        ASSERT_NE(inward, importCorrections.end());
        for (u32 i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(outward->second.m[i], inward->second.m[i]) << i;
    }
    EXPECT_EQ(importAssemblies.GetSize(), file.assemblies.size());
    for (const LDrawAssemblyNames& assembly : LDrawLibraryAssemblyNames())
    {
        for (const std::string& name : assembly.names)
        {
            // The way older editors write it.
            std::string upper = name + ".DAT";
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            const LdrawMapXMLLoader::Assembly* found = importAssemblies.Lookup(String(upper.c_str()));
            ASSERT_NE(found, nullptr) << upper;
            EXPECT_EQ(found->designID, assembly.assemblyID) << upper;
        }
    }
    for (const Row& row : file.materials)
        EXPECT_TRUE(colours.Contains(Unsigned(row, "varo"))) << row.at("varo");
}
