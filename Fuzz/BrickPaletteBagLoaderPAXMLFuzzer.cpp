// A palette bag folder read as the program reads it at start-up, against a small fixed
// brick database. The input holds the folder's "Info.baxml", one bag file and a colour
// grid file one after the other, each ending at a line "--". A bag that loads is saved
// and read again, and must come back the same.

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/KIVBrands.h"
#include "Base/PaletteName.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "Storage/Path.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <string>
#include <string_view>

using namespace VARO;

namespace {

// Cuts the input into up to three files of a memory folder, loads them as a bag and checks that a
// load, save and load gives equal bricks. The brick database is built on the first run and kept
// for later ones, while folders, bags and the loader are made anew for each input. Input that does
// not load ends the run quietly; once a bag has loaded, a failure in any later step is reported.
// The two bags are compared as text.
const char* const FileNamesBrickPaletteBagLoaderPAXML[] = {"Info.baxml", "a.paxml", "MaterialSelector.xml"};
// Both line breaks belong to the separator, so "A\n--\nB" gives "A" and "B", and dashes at the
// very start of the input do not split it.
constexpr std::string_view SeparatorBrickPaletteBagLoaderPAXML = "\n--\n";

// Both arguments go into the XML unescaped: annotation is a run of attributes, which may be empty,
// and rest is whole elements placed after the bounding box.
std::string Primitive(const char* annotation, const char* rest)
{
    return std::string("<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"><Annotations><Annotation ") +
           annotation +
           "/></Annotations><Bounding><AABB minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"1\" maxY=\"1\" "
           "maxZ=\"2\"/>"
           "</Bounding>" +
           rest + "</VAROPrimitive>";
}

// Designs 3001 (two surfaces), 3040 (three surfaces), 6000 (three bones, no surfaces);
// materials 1, 21, 40, 131; decoration 11.
struct FixedDatabase
{
    FixedDatabase()
    {
        const std::string files[][2] = {
            {"info.xml", "<Info><Bricks version=\"4.1\"/></Info>"},
            {"Materials.xml",
             "<Materials><Material MatID=\"1\"/><Material MatID=\"21\" MaterialType=\"shinyPlastic\"/>"
             "<Material MatID=\"40\" Alpha=\"150\"/>"
             "<Material MatID=\"131\" MaterialType=\"shinySteel\"/></Materials>"},
            {"CurrentMaterials.xml", "<CurrentMaterials><Material MatID=\"1\"/><Material MatID=\"21\"/>"
                                     "<Material MatID=\"131\"/></CurrentMaterials>"},
            {"DecorationMapping.xml", "<DecorationMapping/>"},
            {"Decorations/11.png", ""},
            {"Primitives/3001.xml",
             Primitive("maingroupid=\"5\"",
                       "<Decoration faces=\"2\" subMaterialRedirectLookupTable=\"1,\"/>")},
            {"Primitives/3040.xml",
             Primitive("maingroupid=\"7\"",
                       "<Decoration faces=\"3\" subMaterialRedirectLookupTable=\"1,2,\"/>")},
            {"Primitives/6000.xml",
             Primitive("", "<Flex><Bone boneId=\"0\"/><Bone boneId=\"1\"/><Bone boneId=\"2\"/></Flex>")},
        };
        // Sizes come from the strings, so no terminating zero is written and the picture becomes a
        // file of zero bytes.
        for (const auto& file : files)
            Fuzz::Check(folder.WriteFile(file[0].c_str(), file[1].data(), file[1].size()),
                        "the database is written");
        // The database reads from the folder, so every file has to be written before this point.
        database = new BrickDatabase(folder.Get());
        Fuzz::Check(database->Load(false, false), "the fixed database loads");
    }

    // Declared before the database so that it is destroyed after the database pointer is released.
    Fuzz::FuzzMemoryFolder folder;
    RefPointer<BrickDatabase> database;
};

BrickDatabase& GetDatabase()
{
    // Built at the first call and kept until the program ends, which keeps the returned reference
    // valid between runs.
    static FixedDatabase fixed;
    return *fixed.database;
}

// Returns false only when a write fails. Files the input does not reach are left out, not written
// empty: "A\n--\nB" makes the first two names and no third.
bool WriteFolderBrickPaletteBagLoaderPAXML(Fuzz::FuzzMemoryFolder& folder, std::string_view input)
{
    for (const char* name : FileNamesBrickPaletteBagLoaderPAXML)
    {
        const size_t end = input.find(SeparatorBrickPaletteBagLoaderPAXML);
        // Without a separator, end is npos and substr takes all that is left.
        const std::string_view bytes = input.substr(0, end);
        if (!folder.WriteFile(name, bytes.data(), bytes.size()))
            return false;
        // Must come before the prefix is removed: npos plus the separator's four characters would
        // wrap round to 3.
        if (end == std::string_view::npos)
            return true;
        input.remove_prefix(end + SeparatorBrickPaletteBagLoaderPAXML.size());
    }
    // Reached when a third separator was found; whatever follows it is ignored.
    return true;
}

// Writes one line per entry, as key, item numbers and count, in the bag's own order. Comparing two
// results therefore also compares order, but not the bag's name or brand.
std::string Describe(const BrickPalette::Bag& bag)
{
    std::string text;
    for (const auto& entry : bag.GetBricks())
    {
        text += entry.first->GetKey().ToUTF8().GetData();
        text += "|";
        text += entry.first->GetItemNos().ToUTF8().GetData();
        text += "|" + std::to_string(entry.second) + "\n";
    }
    return text;
}

} // namespace

KIVMAKER_FUZZ_TARGET(BrickPaletteBagLoaderPAXMLFuzzer)
{
    BrickDatabase& database = GetDatabase();
    Fuzz::FuzzMemoryFolder folder;
    if (!WriteFolderBrickPaletteBagLoaderPAXML(folder,
                                               std::string_view(reinterpret_cast<const char*>(data), size)))
        return;
    BrickPalette::Bag bag;
    PaletteNames descriptors;
    BrickPaletteBagLoaderPAXML loader;
    if (!loader.Load(*folder.Get(), bag, database, descriptors))
        return;
    // Checked before the second load, which is handed the same list again.
    Fuzz::Check(descriptors.GetSize() == 1, "a loaded bag names its folder");
    for (const auto& entry : bag.GetBricks())
        Fuzz::Check(database.GetBrick(static_cast<u32>(entry.first->GetDesignID())) != nullptr,
                    "every loaded brick is a design of the database");

    // Saved into a folder of its own with the same brand and read back, the bag is the same.
    Fuzz::FuzzMemoryFolder copy;
    String brandName;
    // The brand is kept as a number in the bag, while the description file needs it as text.
    ToString(static_cast<KIVBrands>(bag.brand), brandName);
    const std::string info = "<BAXML versionMajor=\"1\"><Bag name=\"copy\" brand=\"" +
                             std::string(brandName.ToUTF8().GetData()) + "\"/></BAXML>";
    // Only the description and the bag are written here, so the second load has no colour grid
    // file to read.
    Fuzz::Check(copy.WriteFile("Info.baxml", info.data(), info.size()), "the copy's description is written");
    Fuzz::Check(loader.Save(copy.PathTo("a.paxml"), bag), "a loaded bag saves");
    BrickPalette::Bag reread;
    Fuzz::Check(loader.Load(*copy.Get(), reread, database, descriptors), "a saved bag loads");
    Fuzz::Check(Describe(reread) == Describe(bag), "a saved bag reads back the same");
}
