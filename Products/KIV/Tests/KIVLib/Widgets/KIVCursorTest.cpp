/*
 * Checks how a shape number turns into what the window shows: a system cursor, a picture from a
 * folder, no native cursor at all, or a hidden one. The tests choose a shape on the cursor and
 * read the outcome from the window's native cursor, its visibility and an observer's log. The
 * fixture's temporary folder holds a single picture, so both a shape that finds its file and
 * shapes that miss theirs are covered.
 */
#include "KIVLib/Widgets/KIVCursor.h"

#include "Base/AString.h"
#include "Support/TemporaryFolder.h"
#include "UI/RenderControlTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using SystemShape = NativeCursor::SystemShape;

// Writes down what the cursor asks of the window.
class CursorWindow : public StyledWindow
{
public:
    // The base call keeps the window's own state current, which the tests read back through
    // IsCursorVisible.
    void SetCursorVisible(bool visible) override
    {
        Window::SetCursorVisible(visible);
        calls.push_back(visible ? "Visible" : "Hidden");
    }
    void SetNativeCursor(NativeCursor* cursor) override
    {
        Window::SetNativeCursor(cursor);
        calls.push_back("Cursor");
    }
    std::vector<std::string> calls;
};

// Keeps the reported shapes in order, so a test sees a repeated or missing notification as well as
// a wrong number.
class ShapeLog : public KIVCursorObserver
{
public:
    void OnCursorShapeChanged(u32 shape) override { shapes.push_back(shape); }
    std::vector<u32> shapes;
};

class KIVCursorTest : public ::testing::Test
{
protected:
    KIVCursorTest()
    {
        manager->Initialize();
        // One picture of the table is there; the others are missing.
        QImage picture(24, 24, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels, so it is filled before saving. The file is
        // written before OnCreate receives the folder, so it is there whenever the cursor looks
        // for it.
        picture.fill(Qt::black);
        EXPECT_TRUE(picture.save(QString::fromStdString(folder.Child("CursorPC_SizeL.png"))));
        EXPECT_TRUE(cursor->OnCreate(String(folder.Native().c_str())));
        log->Connect(cursor.Get());
    }

    // Null means that the window has no cursor of its own, which is how the arrow fallback shows
    // up.
    NativeCursor* Shown() const { return window->GetNativeCursor(); }

    Testing::TemporaryFolder folder{"cursor"};
    // The order of these members matters: the manager is built from the window and the cursor from
    // the manager, and C++ initialises members in the order of declaration.
    RefPointer<CursorWindow> window = Make<CursorWindow>();
    RefPointer<ControlManager> manager = Make<ControlManager>(window.Get());
    RefPointer<KIVCursor> cursor = Make<KIVCursor>(manager.Get());
    RefPointer<ShapeLog> log = Make<ShapeLog>();
};

TEST_F(KIVCursorTest, EveryShapeMapsToItsDesktopCursor)
{
    struct Expected
    {
        u32 shape;
        SystemShape system;
        const char* image;
    };
    const SystemShape arrow = SystemShape::Arrow;
    // An entry without an image expects a system cursor. With an image, the picture's path and hot
    // spot are compared and the system column is not looked at.
    const Expected table[] = {
        {1, arrow, nullptr},
        {2, SystemShape::PointingHand, nullptr},
        {3, SystemShape::PointingHand, nullptr},
        {4, SystemShape::OpenHand, nullptr},
        {5, SystemShape::ClosedHand, nullptr},
        {6, SystemShape::OpenHand, nullptr},
        {7, SystemShape::OpenHand, nullptr},
        {8, arrow, nullptr},
        {9, arrow, nullptr},
        {10, SystemShape::ResizeUpDown, nullptr},
        {11, SystemShape::ResizeUpDown, nullptr},
        {12, SystemShape::ResizeLeftRight, nullptr},
        {13, SystemShape::ResizeLeftRight, nullptr},
        {14, arrow, "CursorPC_SizeL.png"},
        {16, arrow, nullptr},
        {17, arrow, nullptr},
        {100, SystemShape::OpenHand, nullptr},
        {101, SystemShape::ClosedHand, nullptr},
    };
    // The cursor starts out at shape 1, so moving to 0 first makes the table's first entry a real
    // change.
    ASSERT_TRUE(cursor->SelectShape(0));
    for (const Expected& entry : table)
    {
        SCOPED_TRACE(entry.shape);
        ASSERT_TRUE(cursor->SelectShape(entry.shape));
        EXPECT_EQ(cursor->GetShape(), entry.shape);
        ASSERT_NE(Shown(), nullptr);
        if (entry.image)
        {
            EXPECT_FALSE(Shown()->IsSystem());
            EXPECT_EQ(Shown()->GetImagePath(), String((folder.Child(entry.image)).c_str()));
            // The hot spot is the middle of the 24 by 24 picture.
            EXPECT_EQ(Shown()->GetHotSpot(), Vector2(12, 12));
        }
        else
        {
            EXPECT_TRUE(Shown()->IsSystem());
            EXPECT_EQ(Shown()->GetSystemShape(), entry.system);
        }
    }

    // Missing pictures (15, 102 to 115) fall back to the arrow: the window gets no cursor of its own.
    for (u32 shape : {15u, 102u, 107u, 110u, 113u, 114u, 115u})
    {
        SCOPED_TRACE(shape);
        EXPECT_TRUE(cursor->SelectShape(shape));
        EXPECT_EQ(Shown(), nullptr);
    }

    // Numbers outside the table are refused and change nothing.
    ASSERT_TRUE(cursor->SelectShape(2));
    // 18 and 99 are the two ends of the gap between 17 and 100, and 116 is the first number after
    // the last shape.
    for (u32 shape : {18u, 99u, 116u})
    {
        EXPECT_FALSE(cursor->SelectShape(shape));
        EXPECT_EQ(cursor->GetShape(), 2u);
        EXPECT_EQ(Shown()->GetSystemShape(), SystemShape::PointingHand);
    }
    EXPECT_STREQ(KIVCursor::GetShapeName(101), "closedHand");
    EXPECT_STREQ(KIVCursor::GetShapeName(115), "hide");
    // Callers must expect a null name for a number past the table.
    EXPECT_EQ(KIVCursor::GetShapeName(116), nullptr);
}

TEST_F(KIVCursorTest, ShapeNoneHidesTheCursorUntilAnotherShapeIsSet)
{
    ASSERT_TRUE(cursor->SelectShape(0));
    EXPECT_FALSE(window->IsCursorVisible());
    // Visibility needs both the flag and a shape other than 0, so setting the flag does not bring
    // the cursor back here; choosing shape 4 does, without a further SetVisible.
    cursor->SetVisible(true);
    EXPECT_FALSE(window->IsCursorVisible());
    ASSERT_TRUE(cursor->SelectShape(4));
    EXPECT_TRUE(window->IsCursorVisible());

    // Hidden stays hidden across shapes until shown again.
    cursor->SetVisible(false);
    ASSERT_TRUE(cursor->SelectShape(5));
    EXPECT_FALSE(window->IsCursorVisible());
    cursor->SetVisible(true);
    EXPECT_TRUE(window->IsCursorVisible());
}

TEST_F(KIVCursorTest, ObserversHearEachChangeOnce)
{
    EXPECT_TRUE(cursor->SelectShape(1));
    EXPECT_TRUE(cursor->SelectShape(101));
    EXPECT_TRUE(cursor->SelectShape(101));
    EXPECT_FALSE(cursor->SelectShape(50));
    cursor->SetShape(0, 0);
    // Five calls leave two entries: 1 was already in force, the second 101 is a repeat and 50 is
    // refused. A repeat still returns true, so the return value tells whether the shape is valid,
    // not whether it changed.
    EXPECT_EQ(log->shapes, (std::vector<u32>{101, 0}));
}

TEST_F(KIVCursorTest, ActivatingMakesItTheManagersCursorAndShowsTheCurrentShape)
{
    // Starting from 5 makes the manager's own shape visible as a change: activation takes the
    // cursor from 5 to 1.
    ASSERT_TRUE(cursor->SelectShape(5));
    window->calls.clear();
    manager->SetCursorVisible(true);
    EXPECT_TRUE(cursor->ActivateCursor());
    EXPECT_EQ(manager->GetCursor(), static_cast<Cursor*>(cursor.Get()));
    EXPECT_EQ(cursor->GetParent(), manager->GetCursorLayer());
    ASSERT_NE(Shown(), nullptr);
    EXPECT_TRUE(window->IsCursorVisible());
    // The manager hands its own shape (the pointer, nothing under the mouse) to its new cursor.
    EXPECT_EQ(cursor->GetShape(), 1u);
}

} // namespace
} // namespace VARO
