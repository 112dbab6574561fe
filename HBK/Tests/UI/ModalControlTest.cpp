/*
 * Checks a modal dialog that lays a veil over the window, centres a frame on it and takes the
 * keyboard while shown. The fixture runs OnCreate but leaves the dialog hidden, so each test calls
 * Show itself. Key presses go through the window and its message pump, and a recording subclass
 * notes the accept and cancel calls that result. Other tests follow the modal control and the
 * focus through Show and Close, and the geometry through a window resize.
 */
#include "UI/ModalControl.h"

#include "ControlKitTestSupport.h"

#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Writes down accept and cancel instead of closing.
class RecordingModal : public ModalControl
{
public:
    using ModalControl::ModalControl;
    // The override does not call the base, so the dialog stays open and one test can send several
    // keys in a row.
    void OnAccept() override { calls.push_back("accept"); }
    void OnCancel() override { calls.push_back("cancel"); }
    std::vector<std::string> calls;
};

class ModalControlTest : public ControlKitFixture
{
protected:
    ModalControlTest() { EXPECT_TRUE(dialog->OnCreate()); }

    // The method hides the enum of the same name, hence the qualified parameter type. The pump
    // runs after both events so that their effects are in place when the call returns.
    void Key(VARO::Key key)
    {
        window->OnKeyDown(key, 0, false);
        window->OnKeyUp(key, 0);
        window->PumpMessages();
    }
    RefPointer<Control> MakeFocusable()
    {
        RefPointer<Control> made = Make<Control>(manager.Get());
        made->Create(Background(), nullptr, 7, Rect(Vector2(0, 0), 10, 10),
                     Control::InteractionMouse | Control::InteractionKeyboardFocus, true);
        return made;
    }

    RefPointer<RecordingModal> dialog = Make<RecordingModal>(manager.Get());
};

TEST_F(ModalControlTest, KeysReachAcceptAndCancelOnlyWithTheirControls)
{
    ASSERT_TRUE(dialog->Show());
    Key(Key::Return);
    Key(Key::Escape);
    EXPECT_TRUE(dialog->calls.empty());
    RefPointer<Control> button = MakeFocusable();
    // Setting a cancel control enables Escape but not Space, which belongs to accepting.
    dialog->SetCancelControl(button.Get());
    Key(Key::Space);
    Key(Key::Escape);
    EXPECT_EQ(dialog->calls, std::vector<std::string>{"cancel"});
    dialog->SetAcceptControl(button.Get());
    // Return and Space both accept once an accept control is set, while an ordinary letter does
    // nothing; that makes two accepts from three keys.
    Key(Key::Return);
    Key(Key::Space);
    Key(Key::A);
    EXPECT_EQ(dialog->calls, (std::vector<std::string>{"cancel", "accept", "accept"}));
    // Closed, the dialog no longer hears the keys.
    dialog->Close();
    Key(Key::Escape);
    EXPECT_EQ(dialog->calls.size(), 3u);
}

TEST_F(ModalControlTest, ShowMakesTheVeilModalAndCloseGivesTheFocusBack)
{
    RefPointer<Control> field = MakeFocusable();
    ASSERT_TRUE(manager->SetFocus(field.Get()));
    EXPECT_EQ(dialog->GetParent(), nullptr);
    ASSERT_TRUE(dialog->Show());
    EXPECT_EQ(dialog->GetParent(), Background());
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(manager->GetModalControl(), dialog.Get());
    // The focus moves into the dialog before closing, so the final check shows that Close restores
    // what was focused at Show and not merely what is focused now.
    RefPointer<Control> inside = MakeFocusable();
    inside->SetParent(dialog->GetContentPane(), nullptr);
    manager->SetFocus(inside.Get());
    dialog->Close();
    EXPECT_EQ(manager->GetModalControl(), nullptr);
    EXPECT_EQ(dialog->GetParent(), nullptr);
    EXPECT_EQ(manager->GetKeyboardFocus(), field.Get());
    // Shown without a focus, closing gives none back.
    manager->SetFocus(nullptr);
    ASSERT_TRUE(dialog->Show());
    dialog->Close();
    EXPECT_EQ(manager->GetKeyboardFocus(), nullptr);
    // Closing a dialog that is not shown moves nothing.
    manager->SetFocus(field.Get());
    // Nothing is remembered at this point, so a Close that acted anyway would clear the focus just
    // set.
    dialog->Close();
    EXPECT_EQ(manager->GetKeyboardFocus(), field.Get());
}

TEST_F(ModalControlTest, TheFrameStaysCentredAndTheVeilCoversTheWindow)
{
    ASSERT_TRUE(dialog->Show());
    EXPECT_EQ(dialog->GetRect(), Rect(0, 0, 800, 600));
    // Centred in 800 x 600: (800 - 300) / 2 = 250 and (600 - 200) / 2 = 200.
    EXPECT_EQ(dialog->GetFrame()->GetRect(), Rect(Vector2(250, 200), 300, 200));
    EXPECT_EQ(dialog->GetBlendColor().a, 0.4f);
    window->OnResize(Vector2(1000.0f, 700.0f), Vector2(1000.0f, 700.0f));
    EXPECT_EQ(dialog->GetRect(), Rect(0, 0, 1000, 700));
    EXPECT_EQ(dialog->GetFrame()->GetRect(), Rect(Vector2(350, 250), 300, 200));
    // A larger content pane grows the frame around it, still centred.
    dialog->GetContentPane()->SetSize(Vector2(400, 300));
    // The frame adds 14 to the pane's width and 28 to its height, and is centred again: (1000 -
    // 414) / 2 = 293 and (700 - 328) / 2 = 186.
    EXPECT_EQ(dialog->GetFrame()->GetSize(), Vector2(414, 328));
    EXPECT_EQ(dialog->GetFrame()->GetPosition(), Vector2(293, 186));
}

} // namespace
