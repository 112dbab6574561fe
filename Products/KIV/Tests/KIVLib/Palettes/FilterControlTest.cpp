/*
 * Tests the pop-up from which a bag is chosen as filter, together with its bag entries. The pop-up
 * sends its wishes to a filter manager, here a recorder that only notes the calls, so the tests
 * see what would be asked of a palette without needing one. The fixture fills the pop-up with
 * three bag entries and an empty place between them. Clicks and mouse moves are then passed
 * directly to the pop-up's handlers, and the tests compare the recorded calls, the toggled entries
 * and the visibility.
 */
#include "KIVLib/Palettes/FilterControl.h"

#include "KIVLib/Palettes/BoxFilterControl.h"
#include "KIVLib/Core/CompositeBrickFilter.h"
#include "KIVLib/Palettes/FilterControlManager.h"
#include "Support/TestText.h"
#include "UI/ControlKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Writes down what the pop-up asks of the palette.
class RecordingFilterManager : public FilterControlManager
{
public:
    void SetFilter(const BrickFilter* filter) override { calls.push_back({"set", filter}); }
    void RemoveFiltersOfKind(const BrickFilter* filter) override { calls.push_back({"remove kind", filter}); }
    void RemoveFilter(const BrickFilter* filter) override { calls.push_back({"remove", filter}); }
    void ClearFilters() override { calls.push_back({"clear", nullptr}); }
    // The recorder holds no filter and answers null; the tests rely on the noted calls alone.
    CompositeBrickFilter* GetFilter() override { return nullptr; }

    // The filter is kept as a bare address for comparison with that of an entry and is not
    // followed.
    struct Call
    {
        std::string what;
        const BrickFilter* filter;
    };
    std::vector<Call> calls;
};

// Notes the sender of each click, so a test can check both that observers were told and which
// entry told them.
class BoxFilterWitness : public BoxFilterControlObserver
{
public:
    void OnBoxFilterClicked(BoxFilterControl* sender) override { clicked.push_back(sender); }
    std::vector<BoxFilterControl*> clicked;
};

class FilterControlTest : public ControlKitFixture
{
protected:
    FilterControlTest()
    {
        EXPECT_TRUE(popup->CreateSkin(Background(), nullptr));
        for (const char* name : {"Starter", "Wheels", "Roofs"})
        {
            RefPointer<BrickPalette::Bag> bag = Make<BrickPalette::Bag>();
            bag->name = name;
            // True for the first bag only, as the list is still empty then. The entry texts
            // checked in the last test differ by this flag.
            bag->brandFilter = bags.empty();
            bags.push_back(bag);
            RefPointer<BoxFilterControl> entry = Make<BoxFilterControl>(manager.Get(), bag.Get());
            EXPECT_TRUE(entry->Create(services.skin.Get(), Vector3(3, 3, 3), Vector3(3, 3, 3), Background(),
                                      nullptr));
            entries.push_back(entry);
        }
        BasicArray<RefPointer<Control>> items;
        items.Append(entries[0]);
        // The null item stands between real ones, so skipping it must not end the list or lose the
        // entries after it.
        items.Append(RefPointer<Control>());
        items.Append(entries[1]);
        items.Append(entries[2]);
        popup->SetFilterItems(items, Vector2(0, 20));
    }

    // The entries sit in the pop-up's matrix, so they are detached first and the pop-up after
    // them, before the members are destroyed.
    ~FilterControlTest() override
    {
        for (const RefPointer<BoxFilterControl>& entry : entries)
            entry->SetParent(nullptr, nullptr);
        popup->SetParent(nullptr, nullptr);
    }

    std::vector<bool> Toggled() const
    {
        std::vector<bool> on;
        for (const RefPointer<BoxFilterControl>& entry : entries)
            on.push_back(entry->GetToggled());
        return on;
    }

    // Declared before the pop-up, which is given its address, so it is destroyed after the
    // fixture's own pop-up reference.
    RecordingFilterManager palette;
    RefPointer<FilterControl> popup = Make<FilterControl>(manager.Get(), &palette);
    std::vector<RefPointer<BrickPalette::Bag>> bags;
    std::vector<RefPointer<BoxFilterControl>> entries;
};

TEST_F(FilterControlTest, ANullItemIsSkippedAndEmptyCellsTakeTheMatrixWidth)
{
    // Four items were handed over, and the null one makes no control.
    EXPECT_EQ(popup->GetMatrix()->GetNumberOfControls(), 3u);
    EXPECT_EQ(popup->GetMatrix()->GetMatrixSize().x, popup->GetMatrix()->GetSize().x);
    EXPECT_EQ(entries[1]->GetParent(), popup->GetMatrix());
    // Wide enough for the button, tall enough for the list and the button.
    EXPECT_GE(popup->GetSize().x, 160.0f);
    // The height is that of the matrix plus 55 and 45, so it grows with the list while the rest
    // stays fixed.
    EXPECT_EQ(popup->GetSize().y, popup->GetMatrix()->GetSize().y + 55.0f + 45.0f);
}

TEST_F(FilterControlTest, ExactlyTheChosenBagIsOnAndThePopUpCloses)
{
    popup->PopUp(Vector2(10, 10));
    // A click with another button than the primary one is ignored: no call is made and the pop-up
    // stays open.
    popup->OnItemClicked(entries[1].Get(), 1);
    EXPECT_TRUE(palette.calls.empty());
    EXPECT_TRUE(popup->IsVisible());

    // The second round begins with entry 1 still on, so it also shows that choosing entry 2
    // switches the earlier one off.
    for (u32 chosen : {1u, 2u})
    {
        popup->PopUp(Vector2(10, 10));
        popup->OnItemClicked(entries[chosen].Get(), 0);
        std::vector<bool> expected(3, false);
        expected[chosen] = true;
        EXPECT_EQ(Toggled(), expected);
        EXPECT_FALSE(popup->IsVisible());
        ASSERT_FALSE(palette.calls.empty());
        EXPECT_EQ(palette.calls.back().what, "set");
        EXPECT_EQ(palette.calls.back().filter, entries[chosen]->GetFilter());
    }

    // The remove button takes off the bag filters, whichever bag was chosen.
    popup->PopUp(Vector2(10, 10));
    popup->OnItemClicked(popup->GetRemoveButton(), 0);
    EXPECT_EQ(Toggled(), std::vector<bool>(3, false));
    EXPECT_EQ(palette.calls.back().what, "remove kind");
    // Entry 2 was chosen last, yet the filter passed is that of entry 0. Any bag filter will do
    // here, because the removal goes by kind.
    EXPECT_EQ(palette.calls.back().filter, entries[0]->GetFilter());
    EXPECT_FALSE(popup->IsVisible());
}

TEST_F(FilterControlTest, ThePopUpClosesWhenTheMouseLeavesItOrPressesOutside)
{
    RefPointer<RenderControl> outside = Make<RenderControl>(manager.Get());
    popup->PopUp(Vector2(10, 10));
    // On the way from the opening button it stays open.
    popup->OnMouseEnteredControl(outside.Get());
    EXPECT_TRUE(popup->IsVisible());
    // Entering an entry counts as entering the pop-up. Only after that does entering a control
    // outside close it.
    popup->OnMouseEnteredControl(entries[0].Get());
    popup->OnMouseEnteredControl(outside.Get());
    EXPECT_FALSE(popup->IsVisible());

    popup->PopUp(Vector2(10, 10));
    // Two units inside the entry's corner, in absolute coordinates, so the press lands within the
    // pop-up and must not close it.
    const Vector2 onEntry = entries[0]->GetAbsolutePosition() + Vector2(2, 2);
    popup->OnManagerMouseDown(onEntry);
    EXPECT_TRUE(popup->IsVisible());
    popup->OnManagerMouseDown(Vector2(700, 500));
    EXPECT_FALSE(popup->IsVisible());
}

TEST_F(FilterControlTest, WithoutItsButtonPictureThePopUpIsNotMade)
{
    // The fixture's own pop-up already has its skin, so a second one is made after the pictures
    // are withdrawn.
    services.skinMissing = true;
    RefPointer<FilterControl> broken = Make<FilterControl>(manager.Get(), &palette);
    EXPECT_FALSE(broken->CreateSkin(Background(), nullptr));
    broken->SetParent(nullptr, nullptr);
}

TEST_F(FilterControlTest, BagEntriesNeverToggleThemselves)
{
    EXPECT_EQ(ToStd(entries[0]->GetStateDescription(0)->text), "Starter");
    // The second bag has no brand filter flag, and its text is indented by six spaces. The first
    // bag has the flag and starts at the edge.
    EXPECT_EQ(ToStd(entries[1]->GetStateDescription(5)->text), "      Wheels");
    EXPECT_EQ(services.fontIndices.back(), 14u);

    // Outside the pop-up nothing switches an entry: a click only tells its observers.
    RefPointer<BoxFilterControl> again = Make<BoxFilterControl>(manager.Get(), bags[2].Get());
    ASSERT_TRUE(again->Create(services.skin.Get(), Vector3(3, 3, 3), Vector3(3, 3, 3), Background(), nullptr));
    RefPointer<BoxFilterWitness> witness = Make<BoxFilterWitness>();
    witness->Connect(again.Get());
    again->OnMouseClicked(Vector2(1, 1), 0);
    // Switching is left to the pop-up, which can then keep exactly one entry on. An entry that
    // toggled itself would get in the way of that.
    EXPECT_FALSE(again->GetToggled());
    EXPECT_EQ(witness->clicked, std::vector<BoxFilterControl*>{again.Get()});
    // Two entries of one bag stand for two filters.
    EXPECT_NE(again->GetFilter(), entries[2]->GetFilter());
    witness->Disconnect(again.Get());
    again->SetParent(nullptr, nullptr);
}

} // namespace
} // namespace VARO
