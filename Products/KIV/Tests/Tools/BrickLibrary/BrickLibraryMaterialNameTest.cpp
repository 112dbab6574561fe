/*
 * Checks the names of the built-in materials in two steps: first that the name table gives each
 * material a name of its own, then that the text file written with the generated library holds the
 * same names under the keys by which they are looked up. The second test reads the file itself, so
 * it covers writing and parsing together.
 */
#include "GeneratedLibrary.h"

#include "BrickDatabase/MaterialManual.h"
#include "BrickDatabase/MaterialTables.h"
#include "BrickLibrary/MaterialNames.h"
#include "Resources/LocalizedTextTable.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

TEST(BrickLibraryMaterialNameTest, EveryBuiltInMaterialHasItsOwnName)
{
    const BuiltInMaterial* materials = GetBuiltInMaterials();
    std::set<std::string> names;
    for (u32 i = 0; i < MaterialManual::BuiltInMaterialCount; ++i)
    {
        const std::string name = ToStd(MaterialNames::GetName(materials[i].id));
        EXPECT_FALSE(name.empty()) << "material " << materials[i].id;
        EXPECT_TRUE(names.insert(name).second) << "\"" << name << "\" names two materials";
    }
    // Numbers outside the table give an empty name, not a substitute.
    EXPECT_TRUE(MaterialNames::GetName(0).IsEmpty());
    EXPECT_TRUE(MaterialNames::GetName(30).IsEmpty()) << "not a built-in material";
}

TEST(BrickLibraryMaterialNameTest, DatabaseHoldsTheNamesTheProgramLooksUp)
{
    const std::filesystem::path path =
        GeneratedLibrary::Folder() / "MaterialNames" / MaterialNames::Language / "localizedStrings.loc";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    LocalizedTextMap texts;
    ASSERT_TRUE(LocalizedTextTable::Parse(bytes.data(), static_cast<u32>(bytes.size()), texts));

    const BuiltInMaterial* materials = GetBuiltInMaterials();
    // With equal counts and each key found below, the file can hold no further entries.
    EXPECT_EQ(texts.GetSize(), MaterialManual::BuiltInMaterialCount);
    for (u32 i = 0; i < MaterialManual::BuiltInMaterialCount; ++i)
    {
        // The key is the word followed by the material's number, so material 21 is found under
        // Material21.
        String key("Material");
        key.Append(materials[i].id);
        const String* text = texts.Lookup(key);
        ASSERT_NE(text, nullptr) << ToStd(key);
        EXPECT_EQ(ToStd(*text), ToStd(MaterialNames::GetName(materials[i].id)));
    }
}

} // namespace
