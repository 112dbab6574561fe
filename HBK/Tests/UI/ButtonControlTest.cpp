/*
 * Drives a button with simulated mouse input and checks the state it reaches and the look that
 * state selects. A state is mapped to a description index, and the description supplies texture,
 * size, colour and cursor shape. The fixture parks the mouse away from the button before creating
 * it, so a test starts in the up state and has to move onto the button first.
 */
#include "UI/ButtonControl.h"

#include "RenderControlTestSupport.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

class ButtonControlTest : public RenderControlFixture
{
protected:
    ButtonControlTest()
    {
        window->OnMouseMove(Vector2(5.0f, 5.0f));
        // EXPECT is used because the ASSERT macros return from the function and so cannot be used
        // in a constructor.
        EXPECT_TRUE(button->Create(Background(), nullptr, 7, Rect(100, 100, 200, 140), 0, false));
    }

    void Move(float x, float y) { window->OnMouseMove(Vector2(x, y)); }
    // Pumps the window's messages before returning, so whatever the press sets off has run before
    // a test reads the state.
    void Down(float x, float y, u32 mouseButton = 0)
    {
        window->OnMouseDown(Vector2(x, y), mouseButton);
        window->PumpMessages();
    }
    void Up(float x, float y, u32 mouseButton = 0)
    {
        window->OnMouseUp(Vector2(x, y), mouseButton);
        window->PumpMessages();
    }

    RefPointer<ButtonControl> button = Make<ButtonControl>(manager.Get());
};

TEST_F(ButtonControlTest, AFreshButtonIsUpAndShowsOverUnderTheMouse)
{
    EXPECT_EQ(button->GetState(), ButtonControl::StateUp);
    EXPECT_EQ(button->GetStateDescriptionCount(), 4u);
    EXPECT_EQ(button->GetStateDescription(1)->cursorShape, 2u);
    EXPECT_EQ(button->GetStateDescription(2)->cursorShape, 3u);

    RefPointer<ButtonControl> underMouse = Make<ButtonControl>(manager.Get());
    // The mouse is in place before the button exists. No further move follows, so it is Update
    // that has to find the new control under the mouse.
    Move(320, 320);
    ASSERT_TRUE(underMouse->Create(Background(), nullptr, 6, Rect(300, 300, 340, 340), 0, false));
    underMouse->SetVisible(true);
    manager->Update();
    EXPECT_EQ(underMouse->GetState(), ButtonControl::StateOver);
}

TEST_F(ButtonControlTest, PressDragOutDragInReleaseGoesDownUpDownOver)
{
    Move(150, 120);
    EXPECT_EQ(button->GetState(), ButtonControl::StateOver);
    std::vector<int> states;
    Down(150, 120);
    states.push_back(button->GetState());
    Move(400, 400);
    states.push_back(button->GetState());
    Move(150, 120);
    states.push_back(button->GetState());
    Up(150, 120);
    states.push_back(button->GetState());
    // The press survives leaving the button: coming back with the mouse button still held gives
    // down (2), not over (1). Only the release inside ends in over.
    EXPECT_EQ(states, (std::vector<int>{2, 0, 2, 1}));
}

TEST_F(ButtonControlTest, TheSecondaryButtonLeavesTheState)
{
    Move(150, 120);
    Down(150, 120, 1);
    EXPECT_EQ(button->GetState(), ButtonControl::StateOver);
    Up(150, 120, 1);
    EXPECT_EQ(button->GetState(), ButtonControl::StateOver);
}

TEST_F(ButtonControlTest, ADisabledButtonIgnoresTheMouse)
{
    Move(150, 120);
    Down(150, 120);
    // Disabled in the middle of a press. The release then happens outside while the button is
    // still disabled, and enabling must bring back neither the press nor the hover.
    button->SetEnable(false);
    EXPECT_EQ(button->GetState(), ButtonControl::StateDisabled);
    Move(400, 400);
    Move(150, 120);
    Move(400, 400);
    EXPECT_EQ(button->GetState(), ButtonControl::StateDisabled);
    Up(400, 400);
    button->SetEnable(true);
    EXPECT_EQ(button->GetState(), ButtonControl::StateUp);
}

TEST_F(ButtonControlTest, TheStateShowsItsDescription)
{
    RefPointer<FakeImage> image = Make<FakeImage>(64.0f, 64.0f);
    ButtonControl::StateDescription over;
    over.texture = image;
    over.imageRect = Rect(0, 0, 40, 40);
    over.color = Color(1.0f, 0.0f, 0.0f, 0.5f);
    over.transparent = false;
    over.cursorShape = 9;
    ASSERT_TRUE(button->SetStateDescription(1, over));
    // Not the current state's: nothing shows yet.
    EXPECT_EQ(button->GetImageTexture(), nullptr);

    Move(150, 120);
    EXPECT_EQ(button->GetImageTexture(), image.Get());
    // The size comes from imageRect, 40 x 40, and not from the 64 x 64 image or the rectangle
    // given to Create.
    EXPECT_EQ(button->GetSize(), Vector2(40.0f, 40.0f));
    // The blend colour is multiplied by its alpha: red 1.0 * 0.5 = 0.5, with alpha itself kept at
    // 0.5.
    EXPECT_EQ(button->GetBlendColor(), Color(0.5f, 0.0f, 0.0f, 0.5f));
    EXPECT_FALSE(button->IsTransparent());
    // Without a font on the state or the control the cursor shape stays as it is.
    EXPECT_EQ(button->GetCursorShape(), 1u);

    // Hovering may look like "up".
    ASSERT_TRUE(button->SetStateDescriptionIndex(1, 0));
    EXPECT_EQ(button->GetImageTexture(), nullptr);
    EXPECT_EQ(button->GetStateDescriptionIndex(1), 0);
}

TEST_F(ButtonControlTest, DescriptionIndicesOutsideTheArrayAreRefused)
{
    ButtonControl::StateDescription description;
    description.cursorShape = 12;
    EXPECT_FALSE(button->SetStateDescription(4, description));
    EXPECT_FALSE(button->SetStateDescription(-1, description));
    EXPECT_EQ(button->GetStateDescription(4), nullptr);
    EXPECT_EQ(button->GetStateDescription(-1), nullptr);
    // The first argument is the state and the second the description, and each is checked against
    // its own range. Reading the index of an unknown state gives -1.
    EXPECT_FALSE(button->SetStateDescriptionIndex(0, 4));
    EXPECT_FALSE(button->SetStateDescriptionIndex(4, 0));
    EXPECT_EQ(button->GetStateDescriptionIndex(0), 0);
    EXPECT_EQ(button->GetStateDescriptionIndex(7), -1);

    // A shrunken array leaves the appearance alone instead of reading past it.
    BasicArray<ButtonControl::StateDescription> two;
    two.Append(description);
    two.Append(description);
    button->SetStateDescriptions(two);
    // The disabled state still maps to an index beyond the two entries left, so the state changes
    // but there is no description to apply.
    button->SetEnable(false);
    EXPECT_EQ(button->GetState(), ButtonControl::StateDisabled);
}

TEST_F(ButtonControlTest, AButtonIsHitEverywhereWhateverItsAlpha)
{
    button->SetAlpha(0.0f);
    // Zero alpha clears the hittable bit, which the button's own hit test does not consult, so the
    // manager still finds it.
    EXPECT_FALSE(button->IsHittable());
    EXPECT_TRUE(button->HitTest(Vector2(1.0f, 1.0f)));
    EXPECT_EQ(manager->GetControlAt(Vector2(150.0f, 120.0f)), button.Get());
}

TEST_F(ButtonControlTest, TextAndFontGoToEveryDescription)
{
    button->SetText(String("Go"));
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(button->GetStateDescription(index)->text, String("Go"));
}

} // namespace
