/*
 * Tests what LoadPalettesAndModules makes of the palettes on disk: the user data folder, a palette
 * path set by preference, the library groups and the shipped assets. A test writes its files into
 * a temporary folder, sets its preferences, calls the load once and then reads back the bags, the
 * models, the PaletteNames preference, the observer's counters or the trace. Files and preferences
 * have to be in place before that call, since nothing is loaded again afterwards. The fixture
 * reaches the files by serving its own folder as special directory 2, so they are found only below
 * the path that UserData builds.
 */
#include "KIVLib/Application/KIVApplication.h"

#include "Base/Platform.h"
#include "KIVLib/Core/DefaultPreferences.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "KIVLib/Core/BrickPaletteObserver.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "Platform/Qt/ApplicationStartup.h"

#include "../Palettes/PaletteTestSupport.h"
#include "PreferencesStoreStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace PaletteTest;

// The list is built on the first call and lives until the program ends, so the reference stays
// valid for each application made from it.
const BasicArray<String>& PalettesTestArguments()
{
    static const BasicArray<String> arguments{String("/opt/kiv/Kivmaker")};
    return arguments;
}

// Counts the palette's notices, to tell one notice for a whole load from a notice per bag. The
// loads checked here must leave changes at 1 and bagsAdded at 0, however many bags were read.
class PalettesNotifications : public BrickPaletteObserver
{
public:
    void OnBagAdded(const BrickPalette::Bag*) override { ++bagsAdded; }
    void OnPaletteChanged() override { ++changes; }

    int bagsAdded = 0;
    int changes = 0;
};

// Builds a model of a single brick with a single part, both of the given design. The
// transformation is the identity: nine numbers of rotation, then a zero position. Material 23 is
// what the name-order test reads back as Blue, so the two have to change together.
std::string PalettesQBZML(const std::string& name, u32 design, const char* brand = nullptr)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"5\" versionMinor=\"0\" "
        "name=\"" +
        name + "\"><Bricks><Brick refID=\"0\" designID=\"" + std::to_string(design) +
        "\"><Part refID=\"0\" designID=\"" + std::to_string(design) +
        "\" materials=\"23\"><Bone refID=\"0\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\"/>"
        "</Part></Brick></Bricks>";
    // Without a brand the Meta element is left out altogether, as in the palette and module files;
    // the library group models name theirs.
    if (brand)
        text += std::string("<Meta><Brand name=\"") + brand + "\"/></Meta>";
    return text + "</QBZML>\n";
}

const char* const PalettesKIVInfo =
    "<BAXML versionMajor=\"1\" versionMinor=\"3\"><Bag name=\"c\" brand=\"KIV\" version=\"2.1\" "
    "countable=\"yes\"/></BAXML>";

std::string PalettesBagFile(u32 design)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n<PAXML versionMajor=\"1\" "
           "versionMinor=\"0\">\r\n\t<Bag>\r\n\t\t<Brick designID=\"" +
           std::to_string(design) + "\" materialID=\"21\" quantity=\"2\"/>\r\n\t</Bag>\r\n</PAXML>\r\n";
}

// The application over the small test library, its user data folder in the test's folder.
class KIVApplicationPalettesTest : public ::testing::Test
{
protected:
    // The order matters: the provider in force is remembered before it is replaced, and the
    // database is set before a test can load. The observer is connected last, so the counters
    // start from a finished set-up.
    void SetUp() override
    {
        // The file has no meaning of its own; writing it makes the support folder exist, so that
        // it can be opened on the next line.
        folder.Write("support/.keep", "");
        support = folder.Open("support");
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        InstallFolders();
        application = Make<KIVApplication>(String("Kivmaker Test"), PalettesTestArguments(), &startup);
        // Installed again because constructing the application may put other folders in place; the
        // load would then look outside the test's folder.
        InstallFolders();
        application->SetBrickDatabase(&folder.Database());
        notifications.Connect(application->GetBrickPalette());
    }

    // The observer lets go first, while the palette it watches still exists. The application is
    // released before the old provider returns, so its shutdown still sees the test's folder.
    void TearDown() override
    {
        notifications.Disconnect();
        if (application)
            application->ReleaseResources();
        application = nullptr;
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
    }

    // The lambda holds its own reference to the directory, which therefore stays open as long as
    // the provider is installed. Any id other than 2 gets a null directory.
    void InstallFolders()
    {
        Platform::Get().SetSpecialDirectoryProvider(
            [opened = support](u32 id, bool) { return id == 2 ? opened : RefPointer<Directory>(); });
    }

    // Relative to the test's folder, for writing files. ProgramUserData gives the same place under
    // the full name that the program uses, as it appears in trace lines.
    static std::string UserData(const std::string& relative)
    {
        return "support/VARO Company/Kivmaker Test/" + relative;
    }

    static void SetPreference(const char* key, const std::string& value)
    {
        PreferencesStore::Get()->SetPreference(String(key), String(value.c_str()));
    }

    // The marker keeps an absent key apart from a key stored with an empty value; the first test
    // expects PaletteNames to be present and empty.
    static std::string Preference(const char* key)
    {
        String value;
        return PreferencesStore::Get()->GetPreference(String(key), value) ? ToStd(value) : "<missing>";
    }

    BrickPalette& Palette() const { return *application->GetBrickPalette(); }

    // The bags of the bucket that brand shows, by name, in palette order.
    std::vector<std::string> BagNames(KIVBrands brand) const
    {
        std::vector<std::string> names;
        for (const RefPointer<BrickPalette::Bag>& bag : Palette().GetBags(GetPaletteBrand(brand)))
            names.push_back(ToStd(bag->name));
        return names;
    }

    // Gives the first bag of that name, or null. The pointer is borrowed: it holds only while the
    // palette keeps the bag.
    const BrickPalette::Bag* FindBag(KIVBrands brand, const char* name) const
    {
        for (const RefPointer<BrickPalette::Bag>& bag : Palette().GetBags(GetPaletteBrand(brand)))
        {
            if (bag->name == String(name))
                return bag.Get();
        }
        return nullptr;
    }

    std::string ProgramUserData(const std::string& relative) const
    {
        return ToStd(support->GetName(true)) + "/VARO Company/Kivmaker Test/" + relative;
    }

    // Members are destroyed in reverse order, so this one goes last, after the application and the
    // folder.
    PaletteStateReset paletteState;
    PaletteFolder folder;
    RefPointer<Directory> support;
    // Declared before the application, which is given its address, and so outlives it.
    Testing::PreferencesStoreStartup startup;
    Platform::SpecialDirectoryProvider previousProvider;
    RefPointer<KIVApplication> application;
    PalettesNotifications notifications;
};

TEST_F(KIVApplicationPalettesTest, AnEmptyUserDataFolderGivesOnlyTheAllBricksBag)
{
    // A design below 1000 is never a catalogue brick.
    folder.Write(
        "db/Primitives/999.xml",
        PaletteTest::PrimitiveXml("designname=\"Small\" maingroupid=\"5\"",
                                  "minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"1\" maxY=\"1\" maxZ=\"1\"", ""));
    // The fixture's database was set before 999.xml was written, so a second one is read from the
    // folder and takes its place.
    const RefPointer<BrickDatabase> database = Make<BrickDatabase>(folder.Open("db").Get());
    ASSERT_TRUE(database->Load(false, false));
    application->SetBrickDatabase(database.Get());
    SetPreference("SORTBYIDONLY", "yes");
    VerboseTraceLines trace;

    application->LoadPalettesAndModules();

    EXPECT_TRUE(BrickPalette::sortByIDOnly);
    EXPECT_EQ(BagNames(BrontelBrand), std::vector<std::string>{"Brontel"});
    // Both outcomes are accepted for this bucket: empty, or showing the same bag. Only the Brontel
    // bucket is pinned down.
    EXPECT_TRUE(BagNames(KIVBrand).empty() || BagNames(KIVBrand) == std::vector<std::string>{"Brontel"});
    const BrickPalette::Bag* bag = FindBag(BrontelBrand, "Brontel");
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->brand, 2);
    EXPECT_FALSE(bag->countable);
    EXPECT_TRUE(bag->brandFilter);
    std::vector<s32> designs;
    for (const auto& [brick, quantity] : bag->GetBricks())
    {
        designs.push_back(brick->designID);
        EXPECT_EQ(quantity, 1u) << brick->designID;
        for (const RefPointer<BrickPalette::Part>& part : brick->parts)
        {
            // Only the first material of a part is set, to Red; the remaining ones must be 0. The
            // assertion guards the read of element 0 below.
            ASSERT_FALSE(part->materials.IsEmpty());
            EXPECT_EQ(part->materials[0], Red) << brick->designID;
            for (u32 i = 1; i < part->materials.GetSize(); ++i)
                EXPECT_EQ(part->materials[i], 0u);
        }
    }
    // Sorted here, so that the comparison does not depend on the order inside the bag. The list
    // has eight designs, and 999 is not among them.
    std::sort(designs.begin(), designs.end());
    EXPECT_EQ(designs, (std::vector<s32>{3001, 3003, 3040, 6000, 7001, 7002, 200000, 1000001}));
    EXPECT_EQ(Preference("PaletteNames"), "");
    EXPECT_EQ(notifications.changes, 1);
    EXPECT_EQ(notifications.bagsAdded, 0);
    // Neither folder exists below support. That is traced with the full path, and the load goes on
    // to offer the all-bricks bag.
    EXPECT_TRUE(trace.Contains("Unable to open palettes directory: " + ProgramUserData("Palettes")))
        << trace.Text();
    EXPECT_TRUE(trace.Contains("Unable to open user palettes directory: " + ProgramUserData("UserPalettes")))
        << trace.Text();
}

// The order ignores case: by character codes B would come before a. B.LDR also shows that an
// upper-case extension is accepted, while notes.txt is passed over. Plain model files have no
// version and are recorded as 0.0.0.0.
TEST_F(KIVApplicationPalettesTest, AFolderIsReadInNameOrderAndRecordsEveryPalette)
{
    folder.Write(UserData("Palettes/c/Info.baxml"), PalettesKIVInfo);
    folder.Write(UserData("Palettes/c/c.paxml"), PalettesBagFile(Brick2x2));
    folder.Write(UserData("Palettes/B.LDR"), PalettesQBZML("B", Brick2x4));
    folder.Write(UserData("Palettes/a.qbz"), PalettesQBZML("a", Slope));
    folder.Write(UserData("Palettes/notes.txt"), "not a palette");
    SetPreference("SORTBYIDONLY", "");
    // Set against the expected result beforehand, so that a false afterwards can only come from
    // the load.
    BrickPalette::sortByIDOnly = true;

    application->LoadPalettesAndModules();

    EXPECT_FALSE(BrickPalette::sortByIDOnly) << "an empty value turns the switch off";
    EXPECT_EQ(BagNames(KIVBrand), (std::vector<std::string>{"a", "B", "c"}));
    EXPECT_EQ(BagNames(BrontelBrand), std::vector<std::string>{"Brontel"});
    EXPECT_EQ(Preference("PaletteNames"), "a|0.0.0.0,B|0.0.0.0,c|2.1.0.0");
    const BrickPalette::Bag* model = FindBag(KIVBrand, "a");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetBricks().GetSize(), 1u);
    EXPECT_EQ(model->GetBricks().begin()->first->designID, static_cast<s32>(Slope));
    EXPECT_EQ(model->GetBricks().begin()->first->parts[0]->materials[0], Blue);
    EXPECT_EQ(notifications.changes, 1);
    EXPECT_EQ(notifications.bagsAdded, 0);
}

TEST_F(KIVApplicationPalettesTest, AnUnreadableModuleDropsItsPaletteAndAnUnparsedOneOnlyItself)
{
    for (const char* name : {"good", "broken", "unparsed"})
    {
        std::string info = PalettesKIVInfo;
        // The eight characters of name="c" are replaced as a whole, giving name="good" for the
        // first palette. The three palettes are otherwise alike until the extra modules are added.
        info.replace(info.find("name=\"c\""), 8, std::string("name=\"") + name + "\"");
        folder.Write(UserData(std::string("Palettes/") + name + "/Info.baxml"), info);
        folder.Write(UserData(std::string("Palettes/") + name + "/bag.paxml"), PalettesBagFile(Brick2x2));
        folder.Write(UserData(std::string("Palettes/") + name + "/Modules/a.qbzml"),
                     PalettesQBZML("module", Brick2x4));
    }
    // Listed, but it cannot be opened.
    std::filesystem::create_symlink("nowhere.qbzml",
                                    ToStd(Platform::PathToNativePath(
                                        String(ProgramUserData("Palettes/broken/Modules/b.qbzml").c_str()))));
    // This file opens but ends in the middle of its markup, so only the module is lost; the
    // unopenable link above costs its palette the whole bag.
    folder.Write(UserData("Palettes/unparsed/Modules/b.qbzml"), "<QBZML versionMajor=\"5\"><Bricks>");
    VerboseTraceLines trace;

    application->LoadPalettesAndModules();

    EXPECT_EQ(BagNames(KIVBrand), (std::vector<std::string>{"good", "unparsed"}));
    // The one model is a.qbzml.
    EXPECT_EQ(FindBag(KIVBrand, "good")->models.GetSize(), 1u);
    EXPECT_EQ(FindBag(KIVBrand, "unparsed")->models.GetSize(), 1u);
    EXPECT_TRUE(
        trace.Contains("Could not load module: " + ProgramUserData("Palettes/broken/Modules/b.qbzml")))
        << trace.Text();
}

// The palette a.qbz in the user data folder must not appear, and neither must the Brontel bag.
// PaletteNames records the folder's name, elsewhere, and not the bag's name B.
TEST_F(KIVApplicationPalettesTest, APalettePathReadsThatOnePaletteWithoutTheAllBricksBag)
{
    folder.Write("elsewhere/Info.baxml",
                 "<BAXML versionMajor=\"1\"><Bag name=\"B\" brand=\"Brontel\" version=\"1.2\"/></BAXML>");
    folder.Write(UserData("Palettes/a.qbz"), PalettesQBZML("a", Slope));
    // The preference takes a native path, so the directory's program name is converted first.
    SetPreference("PalettePath", ToStd(Platform::PathToNativePath(folder.Open("elsewhere")->GetName(true))));
    SetPreference("UserPalettesPath", "");

    application->LoadPalettesAndModules();

    EXPECT_TRUE(BagNames(KIVBrand).empty() || BagNames(KIVBrand) == std::vector<std::string>{"B"});
    EXPECT_EQ(BagNames(BrontelBrand), std::vector<std::string>{"B"});
    // An empty bag of that brand is filled with every brick instead.
    EXPECT_EQ(FindBag(BrontelBrand, "B")->GetBricks().GetSize(), 8u);
    EXPECT_EQ(Preference("PaletteNames"), "elsewhere|1.2.0.0");
}

// Of the five files, two.qbzml does not parse and loose.qbzml lies outside a group folder, which
// leaves three. Each entry is read as the model's name followed by its file name.
TEST_F(KIVApplicationPalettesTest, LibraryGroupsRegisterEveryModelThatParses)
{
    folder.Write(UserData("LibraryGroups/walls/one.qbzml"), PalettesQBZML("one", Brick2x4, "KIV"));
    folder.Write(UserData("LibraryGroups/walls/three.qbzml"), PalettesQBZML("three", Brick2x2, "KIV"));
    folder.Write(UserData("LibraryGroups/walls/two.qbzml"), "<QBZML versionMajor=\"5\"><Bricks>");
    folder.Write(UserData("LibraryGroups/roofs/four.qbzml"), PalettesQBZML("four", Slope, "KIV"));
    folder.Write(UserData("LibraryGroups/loose.qbzml"), PalettesQBZML("loose", Slope, "KIV"));

    application->LoadPalettesAndModules();

    std::vector<std::string> names;
    for (auto model = Palette().GetModelsBegin(); model != Palette().GetModelsEnd(); ++model)
        names.push_back(ToStd(model->first->name) + " " + ToStd(model->second.GetName()));
    EXPECT_EQ(names, (std::vector<std::string>{"four four.qbzml", "one one.qbzml", "three three.qbzml"}));
}

TEST_F(KIVApplicationPalettesTest, TheShippedPalettesAndTemplatesLoadWithoutATraceLine)
{
    const std::filesystem::path assets(KIVMAKER_SHIPPED_ASSETS);
    const std::filesystem::path userData =
        Platform::PathToNativePath(String(ProgramUserData("").c_str())).ToUTF8().GetData();
    // A recursive copy creates the target folder but not its parents, so the application's user
    // data folder has to exist by now.
    for (const char* name : {"Palettes", "LibraryGroups"})
        std::filesystem::copy(assets / name, userData / name, std::filesystem::copy_options::recursive);
    const RefPointer<BrickDatabase> database = Make<BrickDatabase>(
        RootDirectory::Get()
            ->OpenDirectory(Platform::NativePathToPath(String(KIVMAKER_SHIPPED_DATABASE)), false)
            .Get());
    ASSERT_TRUE(database->Load(false, true, ModelLoaderStoredModelReader::MakeModelReaders()));
    application->SetBrickDatabase(database.Get());
    // No user palettes folder is copied, and its absence would leave a trace line, as the first
    // test shows. The empty path avoids that, since the trace must stay empty.
    SetPreference("UserPalettesPath", "");
    VerboseTraceLines trace;

    application->LoadPalettesAndModules();

    EXPECT_EQ(trace.Text(), "");
    for (const KIVBrands brand : {KIVBrand, QuorvikBrand, BrontelBrand})
        EXPECT_FALSE(BagNames(brand).empty()) << static_cast<int>(brand);
    int models = 0;
    for (auto model = Palette().GetModelsBegin(); model != Palette().GetModelsEnd(); ++model)
        ++models;
    // The number belongs to the shipped library groups and changes when a model is added there or
    // removed.
    EXPECT_EQ(models, 9);
}

} // namespace
} // namespace VARO
