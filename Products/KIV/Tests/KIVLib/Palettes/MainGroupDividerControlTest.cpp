/*
 * Drives a divider control through a simulated window and checks which picture it loads, which
 * cell of that picture it shows and which of its two marks is visible. The fixture writes picture
 * files for groups 7 and 0 into a temporary database folder, and each test creates a divider for a
 * group that either has such a file or lacks one. Mouse input goes to the window, and its messages
 * are pumped before the divider's state is read. Load attempts are read back from the texture
 * factory and the shared services.
 */
#include "KIVLib/Palettes/MainGroupDividerControl.h"

#include "BrickDatabase/BrickDatabase.h"
#include "PaletteTestSupport.h"
#include "UI/ControlKitTestSupport.h"
#include "UI/RenderControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Writes down which mark showed while the toggle observers were told.
class MarkWitness : public ToggleControlObserver
{
public:
    // The divider is held as a plain pointer, so it must outlive the witness; the fixture's own
    // divider does.
    explicit MarkWitness(MainGroupDividerControl* watched) : divider(watched) {}
    void OnToggledOn(ToggleControl*) override { Record(); }
    void OnToggledOff(ToggleControl*) override { Record(); }
    // Samples the off mark at the moment of the call, so the recorded values show whether the
    // marks had switched before or after the observers were told.
    void Record() { offMarkShown.push_back(divider->GetOffIcon()->IsVisible()); }

    MainGroupDividerControl* divider;
    std::vector<bool> offMarkShown;
};

class MainGroupDividerControlTest : public ControlKitFixture
{
protected:
    MainGroupDividerControlTest()
    {
        // Both files are empty: what counts here is that the path exists for the group, not the
        // picture data.
        folder.Write("db/MainGroupDividers/7.png", "");
        folder.Write("db/MainGroupDividers/0.png", "");
        database = new BrickDatabase(folder.Open("db").Get());
    }

    // Returns false before any rectangle is set when the control refuses creation. The rectangle
    // is 64 by 64 at (100, 100), so the point (130, 130) used by the tests lies inside it.
    bool Create(u32 group)
    {
        if (!divider->Create(Background(), group, database.Get()))
            return false;
        divider->SetRect(Rect(100, 100, 164, 164));
        return true;
    }

    bool Requested(const std::string& tail) const
    {
        // A request counts when its path ends with the tail, whatever folder comes before it. The
        // length check must stay first: with a path shorter than the tail, the unsigned
        // subtraction would wrap around. "17.png" would also match the tail "7.png".
        return std::any_of(textureFactory->requests.begin(), textureFactory->requests.end(),
                           [&](const std::string& path) {
                               return path.size() >= tail.size() &&
                                      path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
                           });
    }

    PaletteTest::PaletteFolder folder;
    RefPointer<BrickDatabase> database;
    // Built from the base fixture's manager, which already exists because a base class is
    // constructed before the members.
    RefPointer<MainGroupDividerControl> divider = Make<MainGroupDividerControl>(manager.Get());
};

TEST_F(MainGroupDividerControlTest, TheGroupsOwnSheetShowsOneCellPerState)
{
    ASSERT_TRUE(Create(7));
    EXPECT_TRUE(Requested("7.png"));
    ASSERT_NE(divider->GetPicture(), nullptr);
    EXPECT_NE(divider->GetPicture(), services.skin.Get());
    // The states share one texture and differ in the cell they take from it, so each of the eight
    // descriptions must point at the sheet with a 64 by 64 rectangle.
    for (int index = 0; index < 8; ++index)
    {
        const ButtonControl::StateDescription* description = divider->GetStateDescription(index);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->texture.Get(), divider->GetPicture());
        EXPECT_EQ(description->imageRect.GetWidth(), 64.0f);
        EXPECT_EQ(description->imageRect.GetHeight(), 64.0f);
    }

    // At rest the top-left cell, under the pointer the top-right, pressed the bottom-left.
    EXPECT_EQ(divider->GetImageRect(), Rect(0, 0, 64, 64));
    window->OnMouseMove(Vector2(130, 130));
    window->PumpMessages();
    EXPECT_EQ(divider->GetImageRect(), Rect(64, 0, 128, 64));
    window->OnMouseDown(Vector2(130, 130), 0);
    window->PumpMessages();
    EXPECT_EQ(divider->GetImageRect(), Rect(0, 64, 64, 128));
    // Releasing over the divider completes the click and toggles it. The pointer has not left, so
    // the hover cell returns and not the rest cell.
    window->OnMouseUp(Vector2(130, 130), 0);
    window->PumpMessages();
    // Toggled, the same cells: only the mark tells the position.
    EXPECT_TRUE(divider->GetToggled());
    EXPECT_EQ(divider->GetImageRect(), Rect(64, 0, 128, 64));
}

// Group 0 is an ordinary group with a file of its own; it must not be taken for "no group" and
// sent to the default picture.
TEST_F(MainGroupDividerControlTest, GroupNumbersNameTheirFilesPlainly)
{
    ASSERT_TRUE(Create(0));
    EXPECT_TRUE(Requested("0.png"));
    EXPECT_NE(divider->GetPicture(), services.skin.Get());
}

TEST_F(MainGroupDividerControlTest, WithoutItsOwnSheetTheDefaultPictureStandsIn)
{
    // Group 12 has no file. With the default picture present Create succeeds and uses it; with
    // that missing too, Create has nothing to show and returns false.
    const struct
    {
        bool defaultMissing;
        bool made;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases)
    {
        services.skinMissing = c.defaultMissing;
        RefPointer<MainGroupDividerControl> made = Make<MainGroupDividerControl>(manager.Get());
        EXPECT_EQ(made->Create(Background(), 12u, database.Get()), c.made);
        if (c.made)
        {
            EXPECT_EQ(made->GetPicture(), services.skin.Get());
        }
        EXPECT_TRUE(std::find(services.loadedPaths.begin(), services.loadedPaths.end(),
                              "Graphics/EditScreen/DefaultDivider.png") != services.loadedPaths.end());
        // Takes the control out of its parent at the end of each round, so the next one starts
        // without it.
        made->SetParent(nullptr, nullptr);
    }
}

TEST_F(MainGroupDividerControlTest, TheMarkFollowsThePositionAfterTheObserversHeardOfIt)
{
    ASSERT_TRUE(Create(7));
    RefPointer<MarkWitness> witness = Make<MarkWitness>(divider.Get());
    witness->Connect(divider.Get());
    RenderControl* on = divider->GetOnIcon();
    RenderControl* off = divider->GetOffIcon();
    EXPECT_TRUE(off->IsVisible());
    EXPECT_FALSE(on->IsVisible());
    // The mark is 14 pixels square and keeps 10 pixels from the right and bottom edges: 64 - 10 -
    // 14 = 40.
    EXPECT_EQ(off->GetRect(), Rect(40, 40, 54, 54));

    divider->SetToggled(true);
    EXPECT_TRUE(on->IsVisible());
    EXPECT_FALSE(off->IsVisible());
    divider->SetToggled(false);
    EXPECT_TRUE(off->IsVisible());
    EXPECT_FALSE(on->IsVisible());
    // Each entry is the state from before the toggle: the off mark still showed when switching on
    // was announced and was still hidden when switching off was. Changing the marks before telling
    // the observers would give {false, true}.
    EXPECT_EQ(witness->offMarkShown, (std::vector<bool>{true, false}));

    // The mark keeps to the bottom-right corner; pictures never resize the divider.
    divider->SetSize(Vector2(100, 80));
    // The same margins at the new size: 100 - 24 = 76 across and 80 - 24 = 56 down.
    EXPECT_EQ(off->GetRect(), Rect(76, 56, 90, 70));
    EXPECT_EQ(divider->GetSize(), Vector2(100, 80));
    witness->Disconnect(divider.Get());
}

} // namespace
} // namespace VARO
