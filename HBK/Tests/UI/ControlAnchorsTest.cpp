/*
 * Checks how anchors derive a control's position and size from other controls, and how a control
 * is fitted to its children or kept inside its parent. An anchor ties a point of the control to a
 * point of a target, where a null target stands for the parent. Geometry is read straight after
 * each change without an update, so a change has to reach the dependents at once. The tests also
 * follow the lists of sources and dependents, which have to stay in step when controls are moved,
 * given a new parent or released.
 */
#include "ControlTestSupport.h"

#include <cmath>

namespace VARO::Testing {
namespace {

using ControlAnchorsTest = ControlFixture;

TEST_F(ControlAnchorsTest, ACentredControlFollowsItsParentsWidth)
{
    RefPointer<Control> parent = Make(Background(), Rect(0, 0, 300, 100));
    RefPointer<Control> control = Make(parent.Get(), Rect(0, 0, 100, 20));
    // The arguments are axis, own point, target point, offset and target, with points 1, 2 and 3
    // for near edge, middle and far edge. Middle on middle gives (300 - 100) / 2 = 100, and 150
    // once the parent is 400 wide.
    control->SetAnchor(0, 2, 2, 0, nullptr);
    EXPECT_EQ(control->GetPosition().x, 100.0f);
    ASSERT_TRUE(parent->SetSize(Vector2(400, 100)));
    EXPECT_EQ(control->GetPosition().x, 150.0f);
    EXPECT_EQ(control->GetSize(), Vector2(100, 20));
}

TEST_F(ControlAnchorsTest, MarginsInsetOrOutsetBothAxes)
{
    struct Case
    {
        float margin;
        Rect expected;
    };
    for (const Case& c : {Case{-10, Rect(10, 10, 190, 90)}, Case{10, Rect(-10, -10, 210, 110)}})
    {
        RefPointer<Control> parent = Make(Background(), Rect(0, 0, 200, 100));
        RefPointer<Control> control = Make(parent.Get(), Rect(0, 0, 5, 5));
        // The order is left, right, top, bottom, and each value is subtracted from the parent's
        // edge. With -10 the left side is 0 + 10 = 10 and the right side 200 - 10 = 190.
        control->SetMarginAnchors(c.margin, -c.margin, c.margin, -c.margin, nullptr);
        EXPECT_EQ(control->GetRect(), c.expected) << c.margin;
    }
}

TEST_F(ControlAnchorsTest, ANearEdgeAtTheMiddleRoundsThePosition)
{
    RefPointer<Control> reference = Make(Background(), Rect(0, 0, 100, 10));
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 21, 10));
    Control::AnchorEdge edge;
    // Ties the middle of the control to the middle of the reference, 50. Half the width is 10.5,
    // so the near side falls on 39.5 and is rounded to 40; the width has to stay 21.
    edge.Set(0.5f, 0, 0.5f, 0, 0, reference.Get(), false);
    control->SetAnchors(&edge, nullptr, nullptr, nullptr);
    EXPECT_EQ(control->GetPosition().x, 40.0f);
    EXPECT_EQ(control->GetSize().x, 21.0f);
}

TEST_F(ControlAnchorsTest, AnAnchorReadsThroughPositionsAndScalesOnBothSides)
{
    // The dependent's right side lies at root x 10 + (5 + 20) * 2 = 60; the
    // control's parent starts at root x 30 with scale 4, so 60 is 7.5 there.
    RefPointer<Control> left = Make(Background(), Rect(10, 0, 110, 50));
    ASSERT_TRUE(left->SetScale(Vector2(2, 2)));
    RefPointer<Control> dependent = Make(left.Get(), Rect(5, 0, 25, 10));
    RefPointer<Control> right = Make(Background(), Rect(30, 0, 130, 50));
    ASSERT_TRUE(right->SetScale(Vector2(4, 4)));
    RefPointer<Control> control = Make(right.Get(), Rect(0, 0, 3, 3));
    control->SetAnchor(0, 1, 3, 0, dependent.Get());
    // 7.5 is rounded to 8.
    EXPECT_EQ(control->GetPosition().x, 8.0f);

    // Moving anything on the path moves the control.
    ASSERT_TRUE(left->SetPosition(Vector2(50, 0)));
    // The dependent's right side is now at root 50 + 50 = 100, so (100 - 30) / 4 = 17.5, rounded
    // to 18. With scale 2 the last step is 70 / 2 = 35.
    EXPECT_EQ(control->GetPosition().x, 18.0f);
    ASSERT_TRUE(right->SetScale(Vector2(2, 2)));
    EXPECT_EQ(control->GetPosition().x, 35.0f);
    EXPECT_TRUE(left->GetAnchorDependents().Contains(control.Get()));
    EXPECT_TRUE(dependent->GetAnchorDependents().Contains(control.Get()));
    EXPECT_TRUE(right->GetAnchorDependents().Contains(control.Get()));
    // The background is the common ancestor of both sides. Moving it shifts control and target
    // alike, so it needs no entry for this anchor.
    EXPECT_FALSE(Background()->GetAnchorDependents().Contains(control.Get()));
}

TEST_F(ControlAnchorsTest, AnchorsOutsideTheTreeHaveNoEffect)
{
    RefPointer<FakeWindow> otherWindow = VARO::Make<FakeWindow>();
    RefPointer<ControlManager> otherManager = VARO::Make<ControlManager>(otherWindow.Get());
    otherManager->Initialize();
    otherManager->SetSize(Vector2(100, 100));
    RefPointer<Control> foreign = VARO::Make<Control>(otherManager.Get());
    ASSERT_TRUE(foreign->Create(otherManager->GetBackground(), nullptr, 7, Rect(50, 50, 60, 60), 0, true));

    RefPointer<Control> control = Make(Background(), Rect(7, 7, 17, 17));
    // Neither target shares an ancestor with the control in its tree, so the edge keeps a null
    // common ancestor and the position stays as created.
    for (Control* unreachable : {manager->GetRootLayer(), foreign.Get()})
    {
        control->SetAnchor(0, 1, 3, 0, unreachable);
        control->SetAnchor(1, 1, 3, 0, unreachable);
        EXPECT_EQ(control->GetPosition(), Vector2(7, 7));
        EXPECT_EQ(control->GetAnchorEdge(0, true)->commonAncestor, nullptr);
    }
    // Replaces only the x anchor, this time with the control itself; the y anchor still names the
    // foreign control when that is released on the next line.
    control->SetAnchor(0, 1, 1, 0, control.Get());
    foreign = nullptr;
}

TEST_F(ControlAnchorsTest, SettingTheSameAnchorsAgainSolvesNothing)
{
    RefPointer<Control> parent = Make(Background(), Rect(0, 0, 200, 100));
    RefPointer<Control> control = Make(parent.Get(), Rect(0, 0, 10, 10));
    control->SetMarginAnchors(-10, 10, -10, 10, nullptr);
    manager->Update();
    // The mouse-over flag serves as the witness: Update clears it, and a solve that changes
    // geometry sets it again. Repeating equal anchors must therefore leave it clear.
    ASSERT_FALSE(manager->IsMouseOverDirty());
    control->SetMarginAnchors(-10, 10, -10, 10, nullptr);
    EXPECT_FALSE(manager->IsMouseOverDirty());
    control->SetMarginAnchors(-10, 10, -10, 20, nullptr);
    EXPECT_TRUE(manager->IsMouseOverDirty());
    EXPECT_EQ(control->GetRect(), Rect(10, 10, 190, 80));
}

TEST_F(ControlAnchorsTest, AParentAnchorMovesWithTheControlToItsNewParent)
{
    RefPointer<Control> first = Make(Background(), Rect(0, 0, 200, 100));
    RefPointer<Control> second = Make(Background(), Rect(0, 0, 400, 300));
    RefPointer<Control> control = Make(first.Get(), Rect(0, 0, 10, 10));
    control->SetMarginAnchors(0, 0, 0, 0, nullptr);
    EXPECT_EQ(control->GetSize(), Vector2(200, 100));
    ASSERT_TRUE(control->SetParent(second.Get(), nullptr));
    // Axis 1 with false is the bottom edge. Its target was given as null, so it follows the
    // control to the new parent, and resizing the old one has no effect any more.
    EXPECT_EQ(control->GetAnchorEdge(1, false)->dependent, second.Get());
    EXPECT_EQ(control->GetSize(), Vector2(400, 300));
    EXPECT_FALSE(first->GetAnchorDependents().Contains(control.Get()));
    ASSERT_TRUE(first->SetSize(Vector2(50, 50)));
    EXPECT_EQ(control->GetSize(), Vector2(400, 300));
}

TEST_F(ControlAnchorsTest, AControlGoingAwayLeavesNoAnchorBehind)
{
    RefPointer<Control> reference = Make(Background(), Rect(100, 0, 150, 10));
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 10, 10));
    control->SetAnchor(0, 1, 3, 0, reference.Get());
    ASSERT_EQ(control->GetPosition().x, 150.0f);
    // Dropping this pointer ends the control although it has a parent, since a parent does not
    // keep its children alive.
    reference = nullptr;
    EXPECT_EQ(control->GetAnchorEdge(0, true)->dependent, nullptr);
    EXPECT_TRUE(control->GetAnchorSources().IsEmpty());
    // With the anchor gone the position is free again; a leftover anchor would pull x back to 150.
    ASSERT_TRUE(control->SetPosition(Vector2(3, 3)));
    EXPECT_EQ(control->GetPosition(), Vector2(3, 3));

    RefPointer<Control> follower = Make(Background(), Rect(0, 0, 10, 10));
    follower->SetAnchor(0, 1, 3, 0, control.Get());
    control = nullptr;
    EXPECT_TRUE(follower->GetAnchorSources().IsEmpty());
    EXPECT_TRUE(Background()->GetAnchorDependents().IsEmpty());
}

// Two edges on one own point, or an anchor into the control's own subtree,
// would divide by zero or follow its own geometry: they stay inactive.
TEST_F(ControlAnchorsTest, DegenerateAnchorsStayInactive)
{
    RefPointer<Control> parent = Make(Background(), Rect(0, 0, 200, 100));
    RefPointer<Control> control = Make(parent.Get(), Rect(5, 5, 25, 25));
    // Both edges use the control's own middle, against the parent's near and far edges. The
    // distance between the own points is 0, so no width can be derived from them.
    control->SetAnchorRange(0, 2, 1, 0, nullptr, 2, 3, 0, nullptr);
    EXPECT_EQ(control->GetRect(), Rect(5, 5, 25, 25));
    EXPECT_TRUE(std::isfinite(control->GetPosition().x));

    RefPointer<Control> child = Make(control.Get(), Rect(2, 2, 4, 4));
    control->SetAnchor(1, 1, 3, 0, child.Get());
    EXPECT_EQ(control->GetRect(), Rect(5, 5, 25, 25));
    EXPECT_FALSE(control->GetAnchorDependents().Contains(control.Get()));
    // The control must not react, or it would carry the child along and chase it.
    ASSERT_TRUE(child->SetPosition(Vector2(8, 8)));
    EXPECT_EQ(control->GetPosition().y, 5.0f);

    // Moved out of the subtree, the same anchor takes effect.
    ASSERT_TRUE(child->SetParent(parent.Get(), nullptr));
    // The child keeps its position (8, 8) and its height of 2 in the new parent, so its bottom
    // edge is at 10.
    EXPECT_EQ(control->GetPosition().y, 10.0f);
}

TEST_F(ControlAnchorsTest, FittingToChildrenMovesTheControlAndShiftsThemBack)
{
    RefPointer<Control> control = Make(Background(), Rect(50, 50, 60, 60));
    RefPointer<Control> a = Make(control.Get(), Rect(10, 20, 40, 50));
    RefPointer<Control> b = Make(control.Get(), Rect(60, 5, 70, 15));
    // The children span (10, 5) to (70, 50). The control moves by (10, 5) and becomes 60 x 45, and
    // the children move by (-10, -5), so that they stay where they were on screen.
    control->FitToChildren(true, true, true, true);
    EXPECT_EQ(control->GetPosition(), Vector2(60, 55));
    EXPECT_EQ(control->GetSize(), Vector2(60, 45));
    EXPECT_EQ(a->GetPosition(), Vector2(0, 15));
    EXPECT_EQ(b->GetPosition(), Vector2(50, 0));

    // Margins widen the chosen sides; a side without one stays put.
    const float margin = 4.5f;
    // The pointers stand for left, top, right and bottom, null meaning that the side is left
    // alone. The size 60 x 45 grows by 4.5 to 64.5 x 49.5, which comes out as 65 x 50.
    control->FitToChildrenWithMargins(nullptr, nullptr, &margin, &margin);
    EXPECT_EQ(control->GetRect(), Rect(60, 55, 125, 105));
}

TEST_F(ControlAnchorsTest, ExpandingOnlyGrowsTowardsChildrenThatStickOut)
{
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 100, 100));
    RefPointer<Control> child = Make(control.Get(), Rect(10, 10, 90, 90));
    // The child is smaller than the control, so fitting would shrink the control here, but
    // expanding must not.
    control->ExpandToChildren(true, true, true, true);
    EXPECT_EQ(control->GetRect(), Rect(0, 0, 100, 100));
    ASSERT_TRUE(child->SetSize(Vector2(110, 20)));
    control->ExpandToChildren(true, true, true, true);
    // Only the right side is passed, by 10 + 110 = 120; the child's bottom at 30 leaves the height
    // at 100.
    EXPECT_EQ(control->GetRect(), Rect(0, 0, 120, 100));
    EXPECT_EQ(child->GetPosition(), Vector2(10, 10));
}

TEST_F(ControlAnchorsTest, MovingInsideTheParentFavoursTheTopLeft)
{
    struct Case
    {
        Rect start;
        Vector2 end;
    };
    RefPointer<Control> parent = Make(Background(), Rect(0, 0, 300, 200));
    // The first control is 500 wide in a parent of 300: lining up its right side would put it at
    // -200, so the left side wins with 0. The second is 30 high and moves up to 200 - 30 = 170.
    // The last already fits and still reports true.
    for (const Case& c :
         {Case{Rect(20, 0, 520, 10), Vector2(0, 0)}, Case{Rect(250, 190, 300, 220), Vector2(250, 170)},
          Case{Rect(-5, -5, 5, 5), Vector2(0, 0)}, Case{Rect(10, 10, 20, 20), Vector2(10, 10)}})
    {
        RefPointer<Control> control = Make(parent.Get(), c.start);
        EXPECT_TRUE(control->MoveInsideParent());
        EXPECT_EQ(control->GetPosition(), c.end);
    }
}

} // namespace
} // namespace VARO::Testing
