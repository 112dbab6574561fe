#include "KIVLib/Palettes/ModelControl.h"

#include "UI/ControlKitTestSupport.h"

#include <gtest/gtest.h>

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
        window->OnMouseMove(Vector2(130, 130));
    }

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

    RefPointer<ModelControl> model{new ModelControl(manager.Get(), nullptr)};
};

TEST_F(ModelControlTest, DraggingWithButtonOneTurnsTheModelWithinThePitchLimit)
{
    const Vector2 start = model->GetViewAngles();
    EXPECT_FLOAT_EQ(start.x, -0.800467f);
    EXPECT_FLOAT_EQ(start.y, 0.765663f);

    // 4 pixels left and 2 up: yaw and pitch grow by 0.025 a pixel.
    Drag(1, Vector2(130, 130), Vector2(126, 128));
    EXPECT_FLOAT_EQ(model->GetViewAngles().y, start.y + 0.1f);
    EXPECT_FLOAT_EQ(model->GetViewAngles().x, start.x + 0.05f);

    Drag(1, Vector2(130, 110), Vector2(130, 500));
    EXPECT_FLOAT_EQ(model->GetViewAngles().x, -1.569796f);
    Drag(1, Vector2(130, 160), Vector2(130, -400));
    EXPECT_FLOAT_EQ(model->GetViewAngles().x, 1.569796f);
}

TEST_F(ModelControlTest, OtherButtonsDoNotTurnIt)
{
    const Vector2 start = model->GetViewAngles();
    Drag(0, Vector2(130, 130), Vector2(150, 160));
    EXPECT_EQ(model->GetViewAngles(), start);
}

TEST_F(ModelControlTest, AFailedLoadIsRememberedUntilTheContentChanges)
{
    model->OnGeometryLoadFailed();
    EXPECT_TRUE(model->HasLoadFailed());
    EXPECT_EQ(model->GetLazyLoadId(), 0u);
    EXPECT_TRUE(model->GetMeshes().IsEmpty());
    // Without the placeholder picture nothing shows.
    Rect piece;
    EXPECT_FALSE(model->GetPlaceholderPiece(piece));
}

} // namespace
} // namespace VARO
