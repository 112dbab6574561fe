/*
 * Checks the command that writes the bags of the palette control to files in the user's data
 * folder. The fixture redirects that folder into a temporary one and can withdraw it, and an
 * answering application records the messages. Each test puts bags into the control, runs the
 * command and looks at the names and contents in SavedPalettes. The names come from a bag's folder
 * or else from its own name, which is first made fit for a file.
 */
#include "KIVLib/Commands/SavePalettesCommand.h"

#include "../Palettes/PaletteApplicationTestSupport.h"
#include "../Palettes/PaletteControlTestSupport.h"
#include "Storage/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using namespace PaletteTest;

// The palette control over a palette of the test's bags, and an application whose user
// data folder lies in the test's folder.
class SavePalettesCommandTest : public PaletteControlFixture
{
protected:
    // The folders are created first because OpenNative opens existing ones only, and the user
    // folder is served before the command is made.
    SavePalettesCommandTest()
    {
        std::filesystem::create_directories(user.Native() + "/support");
        std::filesystem::create_directories(user.Native() + "/bags/A");
        std::filesystem::create_directories(user.Native() + "/bags/B");
        application = Make<AnsweringApplication>();
        ServeUserFolder(true);
        MakeControl(false);
        command = new SavePalettesCommand(control.Get());
    }

    // The command goes first, then the application gives up its resources before its last
    // reference is dropped.
    ~SavePalettesCommandTest() override
    {
        command = nullptr;
        application->ReleaseResources();
        application = nullptr;
    }

    void ServeUserFolder(bool available)
    {
        const std::string support = user.Native() + "/support";
        // The function copies the path and the flag, so a later call replaces the provider instead
        // of changing this one. Only id 2 is answered.
        Platform::Get().SetSpecialDirectoryProvider([support, available](u32 id, bool) {
            return id == 2 && available ? OpenNative(support) : RefPointer<Directory>();
        });
    }

    static RefPointer<Directory> OpenNative(const std::string& native)
    {
        return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
    }

    // A bag of one brick, found by the palette loader in the folder "bags/<folderName>" (none:
    // made from a model, without a path).
    RefPointer<BrickPalette::Bag> Bag(const char* name, const char* folderName, u32 colour)
    {
        RefPointer<BrickPalette::Bag> bag = MakeBag({{Brick2x2, colour}}, 1, name);
        // Without a folder the path stays unset, and the command has to build the file name from
        // the bag's name.
        if (folderName)
            bag->path.SetFromElement(OpenNative(user.Native() + "/bags/" + folderName).Get());
        return bag;
    }

    // Gives an empty string for a missing file, so a search in the result then simply fails.
    std::string Saved(const std::string& name) const
    {
        std::ifstream in(user.Native() + "/support/VARO Company/Kivmaker Test/SavedPalettes/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> SavedNames() const
    {
        std::vector<std::string> names;
        const std::string saved = user.Native() + "/support/VARO Company/Kivmaker Test/SavedPalettes";
        if (std::filesystem::exists(saved))
            for (const auto& entry : std::filesystem::directory_iterator(saved))
                names.push_back(entry.path().filename().string());
        // A directory lists its entries in no fixed order; sorting makes the names comparable with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    Testing::TemporaryFolder user{"savedpalettes"};
    RefPointer<AnsweringApplication> application;
    RefPointer<SavePalettesCommand> command;
};

TEST_F(SavePalettesCommandTest, EveryBagIsWrittenUnderItsFolderName)
{
    ASSERT_TRUE(control->SetBrickPalette(MakePalette({Bag("first", "A", Red), Bag("second", "B", Blue)}).Get()));
    std::filesystem::create_directories(user.Native() + "/support/VARO Company/Kivmaker Test/SavedPalettes");
    // An earlier file of the same name must be replaced, which the search for the red brick's
    // material shows below.
    std::ofstream(user.Native() + "/support/VARO Company/Kivmaker Test/SavedPalettes/A.paxml") << "old";
    EXPECT_TRUE(command->GetEnable());

    command->Do();

    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"A.paxml", "B.paxml"}));
    // Red is stored as material 21 and blue as 23, so each file is known to hold the right bag.
    EXPECT_NE(Saved("A.paxml").find("materialID=\"21\""), std::string::npos) << Saved("A.paxml");
    EXPECT_NE(Saved("B.paxml").find("materialID=\"23\""), std::string::npos) << Saved("B.paxml");
    EXPECT_TRUE(application->asked.empty());
}

TEST_F(SavePalettesCommandTest, BagsWithoutAFolderGetHarmlessUniqueNames)
{
    // The second name differs from the first only in case, and the last consists of nothing but
    // dots.
    ASSERT_TRUE(control->SetBrickPalette(MakePalette({Bag("User Palette", nullptr, Red),
                                                      Bag("user palette", nullptr, Blue),
                                                      Bag("../../evil/name", nullptr, Black),
                                                      Bag("...", nullptr, White)})
                                             .Get()));
    command->Do();
    // Slashes become underscores and leading dots are dropped, so "../../evil/name" turns into
    // "_.._evil_name". Three dots leave nothing and fall back to "Palette". A name equal but for
    // its case gets " 2", since some file systems would treat both as one file. The list is in
    // byte order, capitals before the underscore and small letters.
    EXPECT_EQ(SavedNames(),
              (std::vector<std::string>{"Palette.paxml", "User Palette.paxml", "_.._evil_name.paxml", "user palette 2.paxml"}));
    // This is where the unchanged name would have led, two levels up from SavedPalettes.
    EXPECT_FALSE(std::filesystem::exists(user.Native() + "/support/VARO Company/evil"));
    EXPECT_TRUE(application->asked.empty());
}

TEST_F(SavePalettesCommandTest, BagsThatCannotBeWrittenAreToldOnceAndTheOthersAreWritten)
{
    ASSERT_TRUE(control->SetBrickPalette(MakePalette({Bag("first", "A", Red), Bag("second", "B", Blue)}).Get()));
    // A folder where the file should be cannot be replaced.
    std::filesystem::create_directories(user.Native() + "/support/VARO Company/Kivmaker Test/SavedPalettes/A.paxml");
    // Has to exist before the command runs in order to catch its trace lines.
    VerboseTraceLines trace;
    command->Do();
    EXPECT_NE(Saved("B.paxml").find("materialID=\"23\""), std::string::npos);
    EXPECT_TRUE(trace.Contains("Cannot save palette: A.paxml")) << trace.Text();
    EXPECT_FALSE(trace.Contains("Cannot save palette: B.paxml")) << trace.Text();
    // One message for the run, even though the second bag was written.
    EXPECT_EQ(application->asked.size(), 1u);

    // Without a user data folder nothing is written, and the user hears of it.
    ServeUserFolder(false);
    // Clears the first run's files and the blocking folder, so whatever is listed afterwards could
    // only come from the second run.
    std::filesystem::remove_all(user.Native() + "/support/VARO Company");
    command->Do();
    EXPECT_TRUE(SavedNames().empty());
    // The count goes on from the first run: one message then and one more now.
    EXPECT_EQ(application->asked.size(), 2u);
}

} // namespace
} // namespace VARO
