// A whole brick database folder loaded as the program loads it at start-up.
// The input holds the folder's XML files one after the other, each ending at a
// line "--" (see FileNames); decoration images are fixed so that mappings can
// name them.

#include "Base/BasicArray.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Storage/Path.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <cstring>
#include <string_view>

using namespace VARO;

namespace {

// The order decides which section of the input becomes which file, so moving or inserting a name
// changes what every saved input means.
const char* const FileNames[] = {"info.xml",
                                 "Materials.xml",
                                 "CurrentMaterials.xml",
                                 "DecorationMapping.xml",
                                 "Primitives/3001.xml",
                                 "Primitives/3002.xml",
                                 "Primitives/Lod0/3001.g"};
constexpr std::string_view SeparatorBrickDatabase = "\n--\n";

// Cuts one section off the input for each name in turn. The section without a separator after it
// is the last: an input with a single separator writes info.xml and Materials.xml and creates none
// of the later files.
bool WriteFolder(Fuzz::FuzzMemoryFolder& folder, std::string_view input)
{
    for (const char* name : FileNames)
    {
        const size_t end = input.find(SeparatorBrickDatabase);
        const std::string_view bytes = input.substr(0, end);
        if (!folder.WriteFile(name, bytes.data(), bytes.size()))
            return false;
        if (end == std::string_view::npos)
            return true;
        input.remove_prefix(end + SeparatorBrickDatabase.size());
    }
    // All seven names are used up; anything after the seventh separator is ignored.
    return true;
}

// Asks the loaded database about each thing it lists itself, so its tables must agree with each
// other whatever the files said. Calls whose result is dropped are made only to run their code on
// the loaded data.
void QueryEverything(const BrickDatabase& database)
{
    BasicArray<u32> designIDs;
    database.GetDesignIDs(designIDs);
    for (u32 designID : designIDs)
    {
        Fuzz::Check(database.GetBrick(designID) != nullptr, "every listed design has a brick");
        const Primitive* primitive = database.GetPrimitive(designID);
        Fuzz::Check(primitive != nullptr, "every listed design has a primitive");
        // Runs one past the face count on purpose of the bound: with 2 faces it asks for surfaces
        // 0, 1 and 2.
        for (u32 surface = 0; surface <= primitive->GetDecorationFaceCount(); ++surface)
            database.HasDecorationSurface(designID, surface);
        database.QueryMaterialGeometry(primitive, 0);
    }
    for (const auto& alias : database.GetAliases())
        Fuzz::Check(database.GetPrimitive(alias.second) != nullptr, "every alias names a loaded design");
    for (const auto& material : database.GetMaterials()->GetMaterials())
    {
        MaterialManual::Properties properties;
        Fuzz::Check(database.GetMaterialProperties(material.first, properties),
                    "a listed material has properties");
        database.IsMaterialTransparent(material.first);
        database.IsMaterialRetired(material.first);
    }
    for (const auto& mapping : database.GetDecorationMapping())
    {
        Path image;
        Fuzz::Check(database.GetDecorationImagePath(mapping.second, image),
                    "a mapped decoration has an image");
    }
}

} // namespace

KIVMAKER_FUZZ_TARGET(BrickDatabaseFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    // The images are empty files, there for their names. The Primitives folder is created here
    // because an input with fewer than four separators writes no file into it, and the check on
    // Load below counts on the folder.
    if (!folder.WriteFile("Decorations/11.png", "", 0) || !folder.WriteFile("Decorations/12.bmp", "", 0) ||
        !folder.Get()->OpenDirectory(String("Primitives"), true))
        return;
    if (!WriteFolder(folder, std::string_view(reinterpret_cast<const char*>(data), size)))
        return;
    RefPointer<BrickDatabase> database = Make<BrickDatabase>(folder.Get());
    // Loading must succeed even when the XML files are malformed, empty or absent, so a false
    // result is a finding and not a reason to stop early.
    Fuzz::Check(database->Load(false, false), "a database with a Primitives folder loads");
    QueryEverything(*database);
}
