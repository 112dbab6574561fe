/*
 * Checks the command that files the selected parts as a group in the brick library. The fixture
 * gives the application and the palette the same brand, connects a counting observer and places
 * three bricks. Each test then selects parts, runs the command and compares what reached the disk,
 * what the palette holds and what the observer or the user was told. The document fixture must be
 * set up before these additions and torn down after them.
 */
#include "KIVLib/Commands/GroupToLibraryCommand.h"

#include "../Application/DocumentTestSupport.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Core/BrickPaletteObserver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

class ModelsHeard : public BrickPaletteObserver
{
public:
    void OnModelAdded(const StorageScene2*) override { ++added; }
    int added = 0;
};

// The building view over the small library, an application running as brand 1, and its
// user data folder in the test's folder.
class GroupToLibraryCommandTest : public DocumentFixture<>
{
protected:
    GroupToLibraryCommandTest() : DocumentFixture("grouptolibrary") {}

    void SetUp() override
    {
        DocumentFixture::SetUp();
        application->SetBrand(QuorvikBrand);
        // The palette gets the brand in a call of its own, and before the observer connects, so
        // models that arrive through this call are not counted in heard.added.
        Library().OnBrandChanged(QuorvikBrand);
        heard.Connect(&Library());
        // The bricks stand at z 0, 10 and 20, and their place in the vector is the index that
        // PartOf takes.
        for (int index = 0; index < 3; ++index)
            bricks.push_back(PutBrick(3001, Translation(Vector3(0.0f, 0.0f, 10.0f * index)), SmallLibrary::kRed, false));
        // The scratch scene is made through the scene manager's brick creator.
        manager->SetBrickConnect(creator.Get());
        command = new GroupToLibraryCommand(view.Get());
    }

    void TearDown() override
    {
        // Disconnected while the application, through which the palette is reached, has not yet
        // been torn down.
        heard.Disconnect();
        command->FinalRelease();
        command = nullptr;
        DocumentFixture::TearDown();
    }

    BrickPalette& Library() const { return *application->GetBrickPalette(); }

    // Gives the bare file names in the brand's folder, or an empty list when the folder does not
    // exist. The order is whatever the directory iterator yields, so callers may rely on the count
    // or on a sole entry.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> names;
        const std::string brandFolder = Native("support/VARO Company/Kivmaker Test/LibraryGroups/Quorvik");
        if (std::filesystem::exists(brandFolder))
            for (const auto& entry : std::filesystem::directory_iterator(brandFolder))
                names.push_back(entry.path().filename().string());
        return names;
    }

    std::vector<const StorageScene2*> Models() const
    {
        std::vector<const StorageScene2*> models;
        for (auto model = Library().GetModelsBegin(); model != Library().GetModelsEnd(); ++model)
            models.push_back(model->first.Get());
        return models;
    }

    BasicArray<RefPointer<Part>> PartOf(int index) const
    {
        return BasicArray<RefPointer<Part>>{bricks[index]->GetParts()[0]};
    }

    ModelsHeard heard;
    std::vector<RefPointer<Brick>> bricks;
    RefPointer<GroupToLibraryCommand> command;
};

TEST_F(GroupToLibraryCommandTest, TheSelectionIsFiledUnderTheBrandAndOfferedAtOnce)
{
    BrickGroup* outer = view->AddGroup(nullptr, PartOf(0));
    outer->name = "Outer";
    BrickGroup* inner = view->AddGroup(outer, PartOf(1));
    inner->name = "Inner";
    view->ClearSelection();
    EXPECT_FALSE(command->GetEnable());
    view->SetSelection(PartOf(1));
    EXPECT_TRUE(command->GetEnable());
    // Taken after both AddGroup calls, so the later comparison covers the command alone.
    const u32 undoSteps = undo->GetUndoStack().GetSize();

    command->Do();

    const std::vector<std::string> written = Written();
    ASSERT_EQ(written.size(), 1u);
    // A stem of 36 characters and the six of ".qbzml" make 42, and substr(36) below is then
    // exactly the extension.
    EXPECT_EQ(written[0].size(), 36u + 6u) << written[0];
    EXPECT_EQ(written[0].substr(36), ".qbzml");
    std::ifstream in(Native("support/VARO Company/Kivmaker Test/LibraryGroups/Quorvik/" + written[0]));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Quorvik"), std::string::npos) << text;
    EXPECT_NE(text.find("Inner"), std::string::npos) << "its group and the group's ancestors";
    EXPECT_NE(text.find("Outer"), std::string::npos);

    ASSERT_EQ(Models().size(), 1u);
    EXPECT_EQ(heard.added, 1) << "shown without a restart";
    const StorageScene2& stored = *Models()[0];
    // Brick 0 sits directly in the outer group, yet only brick 1 is stored: ancestors are written
    // as groups without their other parts.
    EXPECT_EQ(stored.bricks.GetSize(), 1u) << "not the other members of the groups";
    ASSERT_EQ(stored.metas.GetSize(), 1u);
    EXPECT_EQ(ToStd(stored.metas[0].name), "Brand");
    EXPECT_EQ(ToStd(stored.metas[0].attributes[0].value), "Quorvik");
    EXPECT_EQ(scene->GetBricks().GetSize(), 3u) << "the model is unchanged";
    EXPECT_EQ(undo->GetUndoStack().GetSize(), undoSteps) << "storing is no edit";

    // The selection is the same as before, so a name derived from the content would overwrite the
    // first file and leave the count at 1.
    command->Do();
    EXPECT_EQ(Written().size(), 2u) << "every run a new file";
    EXPECT_EQ(Models().size(), 2u);
}

TEST_F(GroupToLibraryCommandTest, AGroupThatCannotBeWrittenIsNotOfferedAndTheUserIsTold)
{
    view->SetSelection(PartOf(2));
    // The brand's folder is taken by a file.
    std::filesystem::create_directories(Native("support/VARO Company/Kivmaker Test/LibraryGroups"));
    // The temporary stream closes at the end of the statement, leaving a regular file where the
    // command needs a directory.
    std::ofstream(Native("support/VARO Company/Kivmaker Test/LibraryGroups/Quorvik")) << "in the way";

    command->Do();

    // A failed write must leave no model in the palette and no notification, only the one message.
    EXPECT_TRUE(Models().empty());
    EXPECT_EQ(heard.added, 0);
    ASSERT_EQ(application->messages.size(), 1u);
    EXPECT_NE(application->messages[0].find("UNABLETOSAVELIBRARYGROUP"), std::string::npos)
        << application->messages[0];
}

} // namespace
} // namespace VARO
