/*
 * Writes a small brick database as XML files into a temporary folder, loads it, and offers helpers
 * that build palette bricks on it and reset the palette's process-wide settings. The constants and
 * the files belong together: a design number that a test uses has to be among the primitives the
 * PaletteFolder constructor writes. That constructor registers the storage factories, writes the
 * files and then loads the database, in this order. The file helpers work on the disk through
 * native paths, while Open goes through the storage layer's root directory.
 */
#pragma once

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Core/BrickPalette.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/BrickNumbers.h"
#include "Support/StringPrinter.h"
#include "Support/TemporaryFolder.h"
#include "Support/TestText.h"
#include "Support/TraceLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace VARO {

namespace PaletteTest {

using Testing::VerboseTraceLines;

// Material numbers of the test database.
using Testing::Red;
using Testing::White;
inline constexpr u32 Blue = 23;
inline constexpr u32 Black = 26;
// Written apart from the loop of plain colours, with Alpha 150 and no MaterialType.
inline constexpr u32 Glass = 40;
// The one material written with the type shinySteel.
inline constexpr u32 Steel = 131;
// Written to Materials.xml but left out of CurrentMaterials.xml: of the 15 materials it is the one
// that is not current.
inline constexpr u32 OldBrown = 25;

// Designs of the test database: two plain bricks of main group 5 (3001 larger than 3003),
// a slope of main group 7 with three surfaces, a flexible hose of three bones without a
// main group, and a design number wider than six digits.
using Testing::Brick2x4;
using Testing::Brick2x2;
inline constexpr u32 Slope = 3040;
inline constexpr u32 Hose = 6000;
// Larger than 200000 as a number, but before it when the two are compared as text. Both designs
// have the same 0.1 cube as their box, so size does not tell them apart.
inline constexpr u32 WideDesign = 1000001;
inline constexpr u32 SixDigitDesign = 200000;
inline constexpr u32 HugeBrick = 7001;  // volume 100000
inline constexpr u32 LargeBrick = 7002; // volume 20000
// The number in the name of db/Decorations/11.png.
inline constexpr u32 Logo = 11;

// The three strings are pasted in as they are, so they must already be valid XML: `annotation`
// holds the attributes of a single Annotation element, `box` those of the AABB, and `rest` whole
// elements that follow the bounding box.
inline std::string PrimitiveXml(const std::string& annotation, const std::string& box,
                                const std::string& rest)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\">"
           "<Annotations><Annotation " +
           annotation + "/></Annotations><Bounding><AABB " + box + "/></Bounding>" + rest +
           "</VAROPrimitive>";
}

// A brick database and a palette folder written into a fresh temporary folder.
class PaletteFolder
{
public:
    PaletteFolder()
    {
        // Every time: a test that empties the object registry takes the factories with it.
        RegisterStorageFactories();
        std::string materials = "<Materials>";
        for (u32 id : {White, Red, Blue, Black, OldBrown, 2u, 3u, 4u, 5u, 6u, 7u, 500u, 2000u})
            materials +=
                "<Material MatID=\"" + std::to_string(id) + "\" Red=\"9\" MaterialType=\"shinyPlastic\"/>";
        materials += "<Material MatID=\"40\" Red=\"238\" Alpha=\"150\"/>"
                     "<Material MatID=\"131\" Red=\"160\" MaterialType=\"shinySteel\"/></Materials>";
        Write("db/Materials.xml", materials);
        // Same numbers as above without OldBrown, and with Glass and Steel in the loop because
        // only the number is written here.
        std::string current = "<CurrentMaterials>";
        for (u32 id : {White, Red, Blue, Black, Glass, Steel, 2u, 3u, 4u, 5u, 6u, 7u, 500u, 2000u})
            current += "<Material MatID=\"" + std::to_string(id) + "\"/>";
        Write("db/CurrentMaterials.xml", current + "</CurrentMaterials>");
        Write("db/info.xml", "<Info><Bricks version=\"4.1\"/></Info>");
        // The box makes this brick the larger of the two: 1.6 x 1 x 3.2 = 5.12, against 1.6 x 1 x
        // 1.6 = 2.56 for 3003.
        Write("db/Primitives/3001.xml",
              PrimitiveXml("designname=\"Brick 2x4\" maingroupid=\"5\"",
                           "minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"1.6\" maxY=\"1\" maxZ=\"3.2\"",
                           "<Decoration faces=\"2\" subMaterialRedirectLookupTable=\"1,\"/>"));
        Write("db/Primitives/3003.xml",
              PrimitiveXml("designname=\"Brick 2x2\" maingroupid=\"5\"",
                           "minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"1.6\" maxY=\"1\" maxZ=\"1.6\"", ""));
        Write("db/Primitives/3040.xml",
              PrimitiveXml("designname=\"Slope 45 2x1\" maingroupid=\"7\"",
                           "minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"1\" maxY=\"1\" maxZ=\"1\"",
                           "<Decoration faces=\"3\" subMaterialRedirectLookupTable=\"1,2,\"/>"));
        // No maingroupid is written, which is what leaves the hose without a main group; its three
        // Bone elements give it three bones.
        Write("db/Primitives/6000.xml",
              PrimitiveXml("designname=\"Hose\"",
                           "minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"1\" maxY=\"1\" maxZ=\"1\"",
                           "<Flex><Bone boneId=\"0\"/><Bone boneId=\"1\"/><Bone boneId=\"2\"/></Flex>"));
        Write("db/Primitives/1000001.xml",
              PrimitiveXml("designname=\"Wide\" maingroupid=\"5\"",
                           "minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"0.1\" maxY=\"0.1\" maxZ=\"0.1\"", ""));
        Write("db/Primitives/200000.xml",
              PrimitiveXml("designname=\"Narrow\" maingroupid=\"5\"",
                           "minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"0.1\" maxY=\"0.1\" maxZ=\"0.1\"", ""));
        Write("db/Primitives/7001.xml",
              PrimitiveXml("designname=\"Huge\" maingroupid=\"5\"",
                           "minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"100\" maxY=\"100\" maxZ=\"10\"", ""));
        Write("db/Primitives/7002.xml",
              PrimitiveXml("designname=\"Large\" maingroupid=\"5\"",
                           "minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"20\" maxY=\"10\" maxZ=\"100\"", ""));
        // An empty file: the decoration exists by its name, but there is no image in it to decode.
        Write("db/Decorations/11.png", "");
        Write("db/DecorationMapping.xml", "<DecorationMapping/>");
        // Comes after the last Write so that the load finds the complete set of files.
        database = new BrickDatabase(Open("db").Get());
        EXPECT_TRUE(database->Load(false, false));
    }

    // Makes missing parent folders and replaces an existing file completely. Binary mode keeps the
    // bytes as given, so Read returns the same string.
    void Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = std::filesystem::path(folder.Native()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // A missing file gives an empty string, just as an empty file does; use Exists to tell them
    // apart.
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(std::filesystem::path(folder.Native()) / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Takes a folder with everything in it; a path that does not exist is no error.
    void Remove(const std::string& relative) const
    {
        std::filesystem::remove_all(std::filesystem::path(folder.Native()) / relative);
    }

    bool Exists(const std::string& relative) const
    {
        return std::filesystem::exists(std::filesystem::path(folder.Native()) / relative);
    }

    RefPointer<Directory> Open(const std::string& relative) const
    {
        const std::string native = folder.Native() + "/" + relative;
        return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
    }

    // Borrowed: the reference is good as long as this PaletteFolder lives.
    BrickDatabase& Database() const { return *database; }

private:
    // Declared before the database, so the files are removed after this object's reference to the
    // database is released.
    Testing::TemporaryFolder folder{"palette"};
    RefPointer<BrickDatabase> database;
};

// The process-wide palette state as at start-up, before and after each test.
class PaletteStateReset
{
public:
    PaletteStateReset() { Reset(); }
    ~PaletteStateReset() { Reset(); }

    // These settings are static and would otherwise carry over from one test to the next in the
    // same process. A fixture gets both resets by holding an object of this class as a member.
    static void Reset()
    {
        BrickPalette::sortByIDOnly = false;
        BrickPalette::DisplayMainGroupMap().Clear();
        BrickPalette::MainGroupOrderList().Clear();
    }
};

// A palette brick of one part with these colours and decorations.
inline RefPointer<BrickPalette::Brick> MakeBrick(BrickDatabase& database, u32 design,
                                                 std::initializer_list<u32> materials,
                                                 std::initializer_list<u32> decorations = {})
{
    RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
    // An unknown design fails the test here, but the brick is still built and returned.
    EXPECT_TRUE(brick->SetDesignID(design, database));
    RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
    // The part repeats the brick's design number, since the brick consists of this one part.
    part->designID = design;
    for (u32 material : materials)
        part->materials.Append(material);
    for (u32 decoration : decorations)
        part->decorations.Append(decoration);
    // One transformation whatever the design, so a Hose made here has one entry although its
    // primitive lists three bones.
    part->boneTransformations.Append(Matrix3D());
    brick->parts.Append(part);
    return brick;
}

} // namespace PaletteTest
} // namespace VARO
