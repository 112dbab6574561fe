/*
 * Checks the key hint picture that accompanies the cursor: when it shows, where it sits and what
 * happens without its image. The fixture creates and activates a cursor first, because the overlay
 * is built on it and reacts to its shape changes. The tests then select shapes, change the
 * preference or move the mouse and look at the overlay.
 */
#include "KIVLib/Palettes/BrickReorientationControl.h"

#include "UI/ControlKitTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

class BrickReorientationControlTest : public ControlKitFixture
{
protected:
    BrickReorientationControlTest()
    {
        // The picture's size of 40 by 24 is expected again as the size of the overlay.
        services.skin = new FakeImage(40.0f, 24.0f, 2);
        EXPECT_TRUE(cursor->OnCreate(String("/nonexistent")));
        EXPECT_TRUE(cursor->ActivateCursor());
    }

    // The overlay becomes a child of the cursor's parent, the manager's cursor layer, and not of
    // the cursor itself.
    RefPointer<BrickReorientationControl> MakeOverlay()
    {
        RefPointer<BrickReorientationControl> made = Make<BrickReorientationControl>(manager.Get(), cursor.Get());
        EXPECT_TRUE(made->Create(cursor->GetParent()));
        return made;
    }

    RefPointer<KIVCursor> cursor = Make<KIVCursor>(manager.Get());
};

TEST_F(BrickReorientationControlTest, ShowsOnlyWithTheClosedHand)
{
    preferences->values["SHOWBRICKREORIENTATION"] = String("yes");
    RefPointer<BrickReorientationControl> overlay = MakeOverlay();
    EXPECT_EQ(overlay->GetParent(), manager->GetCursorLayer());
    EXPECT_EQ(overlay->GetSize(), Vector2(40, 24));
    EXPECT_FALSE(overlay->IsVisible());
    EXPECT_EQ(services.loadedPaths.back(), "Graphics/General/Cursor_Rtt-Keys.png");

    // The steps run on one overlay, so each also tests the change from the shape before. Shape 101
    // shows it, and the four other shapes tried hide it again.
    const struct
    {
        u32 shape;
        bool shown;
    } steps[] = {{101, true}, {100, false}, {101, true}, {5, false}, {0, false}, {101, true}, {1, false}};
    for (const auto& step : steps)
    {
        ASSERT_TRUE(cursor->SelectShape(step.shape));
        EXPECT_EQ(overlay->IsVisible(), step.shown) << "shape " << step.shape;
    }
    // It never takes the mouse.
    EXPECT_FALSE(overlay->IsHittable());
    EXPECT_EQ(overlay->GetInteractionFlags() & Control::InteractionMouse, 0u);
}

TEST_F(BrickReorientationControlTest, ThePreferenceDecidesAtTheNextShapeChange)
{
    preferences->values["SHOWBRICKREORIENTATION"] = String("no");
    RefPointer<BrickReorientationControl> overlay = MakeOverlay();
    ASSERT_TRUE(cursor->SelectShape(101));
    EXPECT_FALSE(overlay->IsVisible());

    preferences->SetPreference(String("SHOWBRICKREORIENTATION"), String("1"));
    // Shape 101 is still selected, so the new value has no effect yet. Leaving the shape and
    // coming back makes the overlay read it.
    EXPECT_FALSE(overlay->IsVisible());
    ASSERT_TRUE(cursor->SelectShape(1));
    ASSERT_TRUE(cursor->SelectShape(101));
    EXPECT_TRUE(overlay->IsVisible());

    // Switched off while shown: it stays until the shape changes.
    preferences->SetPreference(String("SHOWBRICKREORIENTATION"), String("false"));
    EXPECT_TRUE(overlay->IsVisible());
    ASSERT_TRUE(cursor->SelectShape(1));
    ASSERT_TRUE(cursor->SelectShape(101));
    EXPECT_FALSE(overlay->IsVisible());
}

TEST_F(BrickReorientationControlTest, FollowsTheCursor)
{
    // No shape is selected here: the position is compared without regard to whether the overlay
    // shows.
    RefPointer<BrickReorientationControl> overlay = MakeOverlay();
    window->OnMouseMove(Vector2(321, 123));
    EXPECT_EQ(cursor->GetPosition(), Vector2(321, 123));
    EXPECT_EQ(overlay->GetPosition(), Vector2(321, 123));
}

TEST_F(BrickReorientationControlTest, AMissingPictureFailsTheCreation)
{
    // Set only now, after the fixture has created its cursor, so the failure concerns the
    // overlay's own picture.
    services.skinMissing = true;
    RefPointer<BrickReorientationControl> overlay = Make<BrickReorientationControl>(manager.Get(), cursor.Get());
    EXPECT_FALSE(overlay->Create(cursor->GetParent()));
}

} // namespace
} // namespace VARO
