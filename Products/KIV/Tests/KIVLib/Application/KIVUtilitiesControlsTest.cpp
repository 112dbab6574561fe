/*
 * Checks the KIVUtilities calls that load textures and build text controls and check boxes. The
 * base fixture supplies the control manager, background, renderer, assets and font services, and
 * the tests inspect the controls that come back. A check box is handed over as three references,
 * the toggle, its box picture and its label, which the caller must keep.
 */
#include "KIVLib/Application/KIVUtilities.h"

#include "../Widgets/PreferencesDialogTestSupport.h"
#include "UI/ToggleControl.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

class KIVUtilitiesControlsTest : public PreferencesDialogFixture
{
protected:
    // Passes the fixture's three references to be filled in, with the label 45 to the right of the
    // box. The result tells whether the check box could be made.
    bool MakeCheckBox(const Vector2& position, const char* label)
    {
        return KIVUtilities::Get()->CreateToggleControl(manager.Get(), Background(), position, String(label),
                                                        45.0f, toggle, box, text);
    }

    // The toggle points at its parts without holding them, so it goes first.
    RefPointer<RenderControl> box;
    RefPointer<RenderControl> text;
    RefPointer<ToggleControl> toggle;
};

TEST_F(KIVUtilitiesControlsTest, TexturesComeFromTheAssetFolderOrNotAtAll)
{
    EXPECT_NE(KIVUtilities::Get()->LoadTexture(String("Graphics/General/Popup Final.png"), render.Get()),
              nullptr);
    EXPECT_EQ(KIVUtilities::Get()->LoadTexture(String("Graphics/General/Missing.png"), render.Get()),
              nullptr);
    // The same path loaded above, so the null result here comes from the missing renderer.
    EXPECT_EQ(KIVUtilities::Get()->LoadTexture(String("Graphics/General/Popup Final.png"), nullptr), nullptr);
}

// A parent does not hold its children: the control lives as long as the caller keeps it.
TEST_F(KIVUtilitiesControlsTest, ATextControlIsTransparentSizedToItsTextAndKeptByItsCaller)
{
    const RefPointer<RenderControl> label =
        KIVUtilities::Get()->CreateTextControl(Background(), manager.Get(), services.font.Get(), String("Bricks"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), Background());
    EXPECT_TRUE(label->IsTransparent());
    EXPECT_GT(label->GetSize().x, 0.0f);
    RefPointer<Font> font;
    label->GetFont(font);
    EXPECT_EQ(font.Get(), services.font.Get());
}

TEST_F(KIVUtilitiesControlsTest, ACheckBoxShowsItsEightStatesFromThePopupSheet)
{
    ASSERT_TRUE(MakeCheckBox(Vector2(30.0f, 40.0f), "Play sounds"));
    ASSERT_EQ(toggle->GetStateDescriptionCount(), 8u);
    // States 0 to 3 are the untoggled ones and 4 to 7 the toggled ones, with neighbours sharing a
    // picture. The last picture is 12 wide, the others 13.
    const Rect expected[8] = {Rect(0, 182, 13, 195),  Rect(0, 182, 13, 195),  Rect(26, 182, 39, 195),
                              Rect(26, 182, 39, 195), Rect(13, 182, 26, 195), Rect(13, 182, 26, 195),
                              Rect(39, 182, 51, 195), Rect(39, 182, 51, 195)};
    for (int index = 0; index < 8; ++index)
    {
        const ButtonControl::StateDescription* description = toggle->GetStateDescription(index);
        EXPECT_EQ(description->imageRect, expected[index]) << index;
        EXPECT_NE(description->texture, nullptr);
        EXPECT_EQ(description->text, String("Play sounds"));
    }
    EXPECT_EQ(services.fontIndices.back(), 3u);

    // The box shows the picture of the state the toggle is in; the label sits 45 to the right.
    EXPECT_EQ(box->GetImageRect(), expected[toggle->GetState()]);
    toggle->SetToggled(true);
    // Toggling must change the picture at once. In state 0, for example, the left edge moves from
    // 0 to 13.
    EXPECT_EQ(box->GetImageRect(), expected[4 + toggle->GetState()]);
    EXPECT_EQ(text->GetPosition(), Vector2(45.0f, 0.0f));
    EXPECT_EQ(text->GetParent(), toggle.Get());
    EXPECT_EQ(toggle->GetPosition(), Vector2(30.0f, 40.0f));
    // The toggle spans box and label: a label of 60 by 10 would give 105 by 13, as the box's
    // height is the minimum.
    EXPECT_EQ(toggle->GetSize(), Vector2(45.0f + text->GetSize().x, std::max(13.0f, text->GetSize().y)));
}

TEST_F(KIVUtilitiesControlsTest, WithoutThePopupSheetNothingIsLeftBehind)
{
    // Removed before the check box is made, so creation fails for want of its pictures.
    assets.Remove("Graphics/General/Popup Final.png");
    EXPECT_FALSE(MakeCheckBox(Vector2(0.0f, 0.0f), "Play sounds"));
    EXPECT_EQ(toggle, nullptr);
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(text, nullptr);
    // A failed attempt must not leave a half-built control attached to the background either.
    EXPECT_EQ(Background()->GetFirstChild(), nullptr);
}

} // namespace
} // namespace VARO
