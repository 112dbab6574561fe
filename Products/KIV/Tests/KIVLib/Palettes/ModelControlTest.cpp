/*
 * Tests the control that shows a model which can be turned, and the notifier that tells observers
 * about a pressed brick. The model tests drag with the mouse through the simulated window and read
 * the view angles, or report a failed geometry load by hand and read which placeholder piece is
 * shown. The notifier test needs no window: it connects three listeners and lets one disconnect
 * another in the middle of a notification.
 */
#include "KIVLib/Palettes/ModelControl.h"

#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Palettes/BricksControlItemPressedNotifier.h"

#include "UI/ControlKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

class ModelControlTest : public ControlKitFixture
{
protected:
    ModelControlTest()
    {
        EXPECT_TRUE(model->Create(Background(), nullptr, 7, Rect(100, 100, 164, 164), 0, true));
        model->Show();
        // Leaves the pointer over the model, which covers (100, 100) to (164, 164).
        window->OnMouseMove(Vector2(130, 130));
    }

    // Moves to the start before pressing, so only the way from there to the end counts as
    // dragging. The release ends the drag, so several calls in a row do not run into each other.
    void Drag(u32 button, const Vector2& from, const Vector2& to)
    {
        window->OnMouseMove(from);
        window->OnMouseDown(from, button);
        window->PumpMessages();
        window->OnMouseMove(to);
        window->PumpMessages();
        window->OnMouseUp(to, button);
        window->PumpMessages();
    }

    RefPointer<ModelControl> model = Make<ModelControl>(manager.Get(), nullptr);
};

TEST_F(ModelControlTest, DraggingWithButtonOneTurnsTheModelWithinThePitchLimit)
{
    // The x component is the pitch and y the yaw.
    const Vector2 start = model->GetViewAngles();
    EXPECT_FLOAT_EQ(start.x, -0.800467f);
    EXPECT_FLOAT_EQ(start.y, 0.765663f);

    // 4 pixels left and 2 up: yaw and pitch grow by 0.025 a pixel.
    Drag(1, Vector2(130, 130), Vector2(126, 128));
    EXPECT_FLOAT_EQ(model->GetViewAngles().y, start.y + 0.1f);
    EXPECT_FLOAT_EQ(model->GetViewAngles().x, start.x + 0.05f);

    // The pointer leaves the control while the button is held, and the drag still counts. 390
    // pixels at 0.025 would be 9.75 radians, so the pitch stops at its limit, just short of a
    // quarter turn; the next drag checks the other end.
    Drag(1, Vector2(130, 110), Vector2(130, 500));
    EXPECT_FLOAT_EQ(model->GetViewAngles().x, -1.569796f);
    Drag(1, Vector2(130, 160), Vector2(130, -400));
    EXPECT_FLOAT_EQ(model->GetViewAngles().x, 1.569796f);
}

TEST_F(ModelControlTest, OtherButtonsDoNotTurnIt)
{
    const Vector2 start = model->GetViewAngles();
    // Button 0 moves 20 pixels right and 30 down, which would change both angles if it turned the
    // model.
    Drag(0, Vector2(130, 130), Vector2(150, 160));
    EXPECT_EQ(model->GetViewAngles(), start);
}

TEST_F(ModelControlTest, AFailedLoadIsRememberedUntilTheContentChanges)
{
    // The picture has to be missing before the first failure is reported, since that report is
    // what tries to load it.
    services.skinMissing = true;
    model->OnGeometryLoadFailed();
    EXPECT_TRUE(model->HasLoadFailed());
    EXPECT_EQ(model->GetLazyLoadId(), 0u);
    EXPECT_TRUE(model->GetMeshes().IsEmpty());
    // Without the placeholder picture nothing shows.
    Rect piece;
    EXPECT_FALSE(model->GetPlaceholderPiece(piece));

    // With it, the failure half; a failure found before any request still loads it.
    services.skinMissing = false;
    // Reporting the failure again tries the picture once more; the earlier miss is not held
    // against it.
    model->OnGeometryLoadFailed();
    ASSERT_TRUE(model->GetPlaceholderPiece(piece));
    EXPECT_EQ(piece, Rect(64, 0, 128, 64));
    EXPECT_EQ(services.loadedPaths.back(), "Graphics/EditScreen/ModelCaching.png");

    // New content asks for geometry again.
    model->Clear();
    EXPECT_FALSE(model->HasLoadFailed());
    EXPECT_FALSE(model->GetPlaceholderPiece(piece));
}

// Writes its name down when told; may disconnect another observer while being told.
class PressedListener : public BricksControlItemPressedObserver
{
public:
    // The list is kept by reference and must outlive the listener. The test declares it before the
    // listeners, so it is destroyed after them.
    PressedListener(std::string listenerName, std::vector<std::string>& sink)
        : name(std::move(listenerName)), heard(sink)
    {
    }
    void OnBrickItemPressed(const PrimitiveElementBrick& brick) override
    {
        heard.push_back(name);
        // Only the address is kept, to check that the listener was handed the very same brick.
        lastBrick = &brick;
        if (disconnects)
            disconnects->Disconnect();
    }

    std::string name;
    std::vector<std::string>& heard;
    // Null means that this listener disconnects nobody.
    PressedListener* disconnects = nullptr;
    const PrimitiveElementBrick* lastBrick = nullptr;
};

TEST(BricksControlItemPressedNotifierTest, TellsObserversInOrderWhileTheyDisconnect)
{
    std::vector<std::string> heard;
    RefPointer<BricksControlItemPressedNotifier> notifier = Make<BricksControlItemPressedNotifier>();
    RefPointer<PressedListener> first = Make<PressedListener>("first", heard);
    RefPointer<PressedListener> second = Make<PressedListener>("second", heard);
    RefPointer<PressedListener> third = Make<PressedListener>("third", heard);
    for (PressedListener* listener : {first.Get(), second.Get(), third.Get()})
        listener->Connect(notifier.Get());
    // The first listener removes the second before its turn. The second must then be skipped, and
    // the third must still be told although the list changed during the walk.
    first->disconnects = second.Get();

    RefPointer<BrickPalette::Brick> palette = Make<BrickPalette::Brick>();
    RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
    part->designID = 3001;
    part->boneTransformations = {Matrix3D()};
    palette->parts.Append(part);
    RefPointer<PrimitiveElementBrick> pressed = Make<PrimitiveElementBrick>(palette.Get(), Matrix3D());
    notifier->NotifyBrickItemPressed(*pressed);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(third->lastBrick, pressed.Get());
    // Three were connected and one left, so two remain; the second needs no disconnecting below.
    EXPECT_EQ(notifier->GetObserverCount(), 2u);
    first->Disconnect();
    third->Disconnect();
}

} // namespace
} // namespace VARO
