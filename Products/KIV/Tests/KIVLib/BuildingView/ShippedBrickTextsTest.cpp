#include "KIVLib/BuildingView/InfoBoxControl.h"

#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/MaterialManual.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "KIVLib/Core/PaletteBrickDescription.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "Resources/LocalizedString.h"
#include "Resources/TextLocale.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

// The shipped library with the shipped English texts and the library's own colour names, as
// the program reads them.
class ShippedBrickTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterStorageFactories();
        // Kept for two uses: the new provider passes other folder ids on to it, and TearDown
        // installs it again.
        previousFolders = Platform::Get().GetSpecialDirectoryProvider();
        const RefPointer<Directory> assets = Open(KIVMAKER_SHIPPED_ASSETS);
        // Both handles are captured by value, since the provider outlives this function and is
        // called again whenever a special folder is asked for.
        Platform::Get().SetSpecialDirectoryProvider([assets, previous = previousFolders](u32 id, bool create) {
            if (id == TextLocale::AssetFolderId)
                return assets;
            return previous ? previous(id, create) : RefPointer<Directory>();
        });
        const RefPointer<Directory> folder = Open(KIVMAKER_SHIPPED_DATABASE);
        ASSERT_TRUE(folder);
        database = Make<BrickDatabase>(folder.Get());
        ASSERT_TRUE(database->Load(false, true, ModelLoaderStoredModelReader::MakeModelReaders()));
        TextLocale::Get()->SetLanguage(String("en"));
        // Fails here if the asset folder did not lead to the tables. Without this check the
        // missing tables would only show later, as a long list of unresolved names.
        ASSERT_TRUE(TextLocale::Get()->HasTablePath());
        // The colour names lie in the library's folder and not among the assets, so choosing the
        // language does not bring them in.
        const RefPointer<Directory> materialNames = folder->OpenDirectory(String("MaterialNames"), false);
        ASSERT_TRUE(materialNames);
        ASSERT_TRUE(TextLocale::Get()->AddTables(materialNames.Get()));
    }

    void TearDown() override
    {
        // The text locale and the platform are shared by the whole process, so both are put back
        // for the tests that run afterwards.
        TextLocale::Get()->SetLanguage(String("none"));
        Platform::Get().SetSpecialDirectoryProvider(previousFolders);
    }

    static RefPointer<Directory> Open(const char* native)
    {
        return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native)), false);
    }

    // The brick as it leaves the palette: the design in one colour, its other surfaces as the
    // palette leaves them, each decoration surface printed with a print the library has for it.
    RefPointer<BrickPalette::Brick> PaletteBrick(u32 design, u32 material) const
    {
        RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
        // The design is set first, because the parts are then created for the brick that carries
        // it. A failure of either step gives null, which the test reports with the design and the
        // colour.
        if (!brick->SetDesignID(design, *database) ||
            !BrickPaletteBagLoaderPAXML::CreateParts(*database, *brick, &material, String()))
            return nullptr;
        for (const RefPointer<BrickPalette::Part>& part : brick->parts)
        {
            // One decoration entry for each material entry, with 0 where nothing is printed. A
            // part with three materials gets three entries; surfaces 1 and 2 are looked up and
            // entry 0 stays 0.
            part->decorations.Resize(part->materials.GetSize(), 0);
            for (u32 surface = 1; surface < part->decorations.GetSize(); ++surface)
            {
                const auto printed = database->GetDecorationMapping().Find(Pair<u32, u32>{part->designID, surface});
                if (printed != database->GetDecorationMapping().end())
                    part->decorations[surface] = printed->second;
            }
        }
        return brick;
    }

    // The same brick placed in the model.
    RefPointer<Brick> Placed(const BrickPalette::Brick& paletteBrick, BasicArray<RefPointer<Part>>& parts) const
    {
        RefPointer<Brick> brick = Make<Brick>(static_cast<u32>(paletteBrick.designID));
        for (const RefPointer<BrickPalette::Part>& from : paletteBrick.parts)
        {
            // The primitive is found by the part's own design number, which need not be that of
            // the brick. The caller's array keeps a reference to the part while the brick is being
            // described.
            RefPointer<Part> part = Make<Part>(database->GetPrimitive(from->designID));
            part->SetMaterials(from->materials);
            part->SetDecorations(from->decorations);
            part->SetBrick(brick.Get());
            parts.Append(part);
        }
        return brick;
    }

    static String Localize(const String& key) { return LocalizedString(key).GetText(); }

    Platform::SpecialDirectoryProvider previousFolders;
    RefPointer<BrickDatabase> database;
};

// Every design of the library in every colour of the library, printed where the library prints
// it: the status line of the selected brick and the palette's description of it say every
// name, none as its key.
TEST_F(ShippedBrickTextsTest, EveryDesignInEveryColourIsDescribedWithoutAKey)
{
    BasicArray<u32> designs;
    database->GetDesignIDs(designs);
    const MaterialManual::MaterialTable& materials = database->GetMaterials()->GetMaterials();
    // Lower bounds, so that a library that loaded nearly empty cannot pass by giving the loops
    // nothing to do.
    ASSERT_GT(designs.GetSize(), 100u);
    ASSERT_GT(materials.GetSize(), 100u);
    std::vector<std::string> keysShown;
    u32 described = 0;
    for (u32 design : designs)
    {
        if (database->GetDesignName(design).IsEmpty())
            keysShown.push_back("design " + std::to_string(design) + " has no name");
        for (const auto& material : materials)
        {
            const RefPointer<BrickPalette::Brick> paletteBrick = PaletteBrick(design, material.first);
            ASSERT_TRUE(paletteBrick) << design << " in " << material.first;
            BasicArray<RefPointer<Part>> parts;
            const RefPointer<Brick> placed = Placed(*paletteBrick, parts);
            // The palette text and the status line are produced by different functions, so both
            // are checked for the same brick.
            for (const String& text : {GetBrickDescription(database.Get(), paletteBrick.Get()),
                                       InfoBoxControl::Describe({placed}, 1, database.Get(), &Localize)})
            {
                if (ToStd(text).find("??") != std::string::npos)
                    keysShown.push_back(std::to_string(design) + " in " + std::to_string(material.first) + ": " +
                                        ToStd(text));
            }
            ++described;
        }
    }
    // Confirms that the loops reached the full product: 200 designs in 150 colours would have to
    // give 30000.
    EXPECT_EQ(described, designs.GetSize() * materials.GetSize());
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(keysShown.empty()) << keysShown.size() << " texts, the first: " << keysShown.front();
}

} // namespace
} // namespace VARO
