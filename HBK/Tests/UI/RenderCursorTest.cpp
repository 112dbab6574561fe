/*
 * Checks how a cursor becomes the manager's current one and how it stops being so. Activating puts
 * it into the cursor layer at the mouse position, and deactivating takes it out again without
 * touching another cursor that has since taken over. The test cursor only stores the shape number
 * it is given, so a test can read what was asked for.
 */
#include "UI/RenderCursor.h"

#include "RenderControlTestSupport.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

class ShapedCursor : public RenderCursor
{
public:
    using RenderCursor::RenderCursor;

    u32 GetShapeId() const { return shape; }
    void SetShape(u32 newShape) override { shape = newShape; }
    void SetShape(u32 newShape, u32) override { shape = newShape; }

    u32 shape = 0;
};

using RenderCursorTest = RenderControlFixture;

TEST_F(RenderCursorTest, ActivatingPutsTheCursorInTheCursorLayerAtTheMouse)
{
    window->OnMouseMove(Vector2(40.0f, 30.0f));
    RefPointer<ShapedCursor> cursor = Make<ShapedCursor>(manager.Get());
    ASSERT_TRUE(cursor->OnCreate());
    manager->SetCursorVisible(true);
    cursor->Activate();
    EXPECT_EQ(manager->GetCursor(), static_cast<Cursor*>(cursor.Get()));
    EXPECT_EQ(cursor->GetParent(), manager->GetCursorLayer());
    EXPECT_EQ(cursor->GetPosition(), Vector2(40.0f, 30.0f));
    EXPECT_TRUE(cursor->IsVisible());
    // The field starts at 0, so 1 proves that a shape was set on the way here.
    EXPECT_EQ(cursor->shape, 1u);

    static_cast<Cursor*>(cursor.Get())->SetPosition(Vector2(60.0f, 70.0f));
    EXPECT_EQ(cursor->GetPosition(), Vector2(60.0f, 70.0f));
    cursor->Deactivate();
    EXPECT_EQ(manager->GetCursor(), nullptr);
    EXPECT_EQ(cursor->GetParent(), nullptr);
}

TEST_F(RenderCursorTest, DeactivatingACursorThatIsNotCurrentLeavesTheCurrentOne)
{
    RefPointer<ShapedCursor> first = Make<ShapedCursor>(manager.Get());
    RefPointer<ShapedCursor> second = Make<ShapedCursor>(manager.Get());
    first->Activate();
    second->Activate();
    EXPECT_EQ(manager->GetCursor(), static_cast<Cursor*>(second.Get()));
    first->Deactivate();
    EXPECT_EQ(manager->GetCursor(), static_cast<Cursor*>(second.Get()));
}

TEST_F(RenderCursorTest, AReleasedCursorStopsBeingCurrent)
{
    {
        RefPointer<ShapedCursor> cursor = Make<ShapedCursor>(manager.Get());
        cursor->Activate();
        // Activation gave the cursor a parent. Detaching it first means that the end of this scope
        // drops the test's reference with no parent left, and the manager must not keep pointing
        // at it.
        cursor->SetParent(nullptr, nullptr);
    }
    EXPECT_EQ(manager->GetCursor(), nullptr);
}

} // namespace
