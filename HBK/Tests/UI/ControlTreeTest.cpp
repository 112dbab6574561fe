/*
 * Checks how controls behave as a tree: sibling order, the events of attaching and detaching,
 * refused changes, rounding and limits, invalidation, coordinate conversion and the drawing walk.
 * The tests build controls below the background layer or without a parent, change one thing, and
 * compare child lists, logged lines or getters with fixed results. Event logs are cleared after
 * the set-up, so they hold only what the change caused. For the drawing tests, DrawnControl
 * objects write into one shared DrawLog, which shows the order of calls across controls.
 */
#include "ControlTestSupport.h"

#include <algorithm>

namespace VARO::Testing {
namespace {

using ControlTreeTest = ControlFixture;

// Follows the sibling links from the first child. A later entry lies on top of an earlier one, so
// comparing the vectors checks the stacking order as well as the membership.
std::vector<const Control*> Children(const Control* parent)
{
    std::vector<const Control*> children;
    for (const Control* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
        children.push_back(child);
    return children;
}

TEST_F(ControlTreeTest, LayersFormTheTreeAndStartAttachedVisibleEnabledActive)
{
    Control* root = manager->GetRootLayer();
    // The cursor layer comes last and so lies above everything in the background layer.
    EXPECT_EQ(Children(root), (std::vector<const Control*>{Background(), manager->GetCursorLayer()}));
    for (const Control* layer : {root, Background(), manager->GetCursorLayer()})
    {
        EXPECT_TRUE(layer->IsLayer());
        EXPECT_TRUE(layer->IsAttached());
        EXPECT_TRUE(layer->IsEffectivelyVisible() && layer->IsEffectivelyEnabled() &&
                    layer->IsEffectivelyActive());
        EXPECT_EQ(layer->GetSize(), Vector2(800.0f, 600.0f));
    }
    EXPECT_TRUE(root->IsBufferActive());
    // Compared for equality instead of testing one bit, so any further interaction flag on the
    // root would fail here.
    EXPECT_EQ(root->GetInteractionFlags(), Control::InteractionBuffered);
}

// Attaching runs OnAttached over the subtree, then activity, enablement and
// visibility, each pass descending only where the bit changed.
TEST_F(ControlTreeTest, AttachingASubtreeSendsAttachedThenActivatedEnabledShown)
{
    RefPointer<EventLog> log = VARO::Make<EventLog>();
    RefPointer<Control> top = Make(nullptr, Rect(0, 0, 50, 50));
    RefPointer<Control> shown = Make(top.Get(), Rect(0, 0, 10, 10));
    // Leaves out the visible style, so this control gets attached, active and enabled but not
    // shown.
    RefPointer<Control> hidden =
        Make(top.Get(), Rect(0, 0, 10, 10), Control::StyleEnabled | Control::StyleActive);
    // Visible by its own style; only its parent keeps it from being effectively visible.
    RefPointer<Control> underHidden = Make(hidden.Get(), Rect(0, 0, 5, 5));
    EXPECT_FALSE(top->IsAttached());
    EXPECT_FALSE(shown->IsEffectivelyVisible());
    log->Watch(top.Get(), "top");
    log->Watch(shown.Get(), "shown");
    log->Watch(hidden.Get(), "hidden");
    log->Watch(underHidden.Get(), "under");
    log->Clear();

    ASSERT_TRUE(top->SetParent(Background(), nullptr));

    // The first three passes reach all four controls, which makes twelve lines. The visibility
    // pass stops at "hidden", whose bit does not change, so "under" is not visited and only two
    // Shown lines follow. ParentChanged comes once, at the end, for the control that was moved:
    // fifteen lines in all.
    const std::vector<std::string> expected{
        "Attached:top",    "Attached:shown",   "Attached:hidden", "Attached:under", "Activated:top",
        "Activated:shown", "Activated:hidden", "Activated:under", "Enabled:top",    "Enabled:shown",
        "Enabled:hidden",  "Enabled:under",    "Shown:top",       "Shown:shown",    "ParentChanged:top",
    };
    EXPECT_EQ(log->lines, expected);
    // Being attached does not depend on visibility, so a control below a hidden parent still
    // counts as attached.
    EXPECT_TRUE(underHidden->IsAttached());
    EXPECT_FALSE(underHidden->IsEffectivelyVisible());
}

TEST_F(ControlTreeTest, DetachingRecomputesStatesBeforeOnDetached)
{
    RefPointer<EventLog> log = VARO::Make<EventLog>();
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 50, 50));
    log->Watch(control.Get(), "c");
    log->Clear();
    ASSERT_TRUE(control->SetParent(nullptr, nullptr));
    // The mirror image of attaching: visibility goes first, then enablement and activity. A
    // handler of Detached therefore already sees the control hidden, disabled and inactive.
    EXPECT_EQ(log->lines, (std::vector<std::string>{"Hidden:c", "Disabled:c", "Deactivated:c", "Detached:c",
                                                    "ParentChanged:c"}));
    EXPECT_FALSE(control->IsAttached());
}

TEST_F(ControlTreeTest, MovingBetweenDetachedParentsKeepsEffectiveBits)
{
    RefPointer<Control> first = Make(nullptr, Rect(0, 0, 50, 50));
    RefPointer<Control> second = Make(nullptr, Rect(0, 0, 50, 50));
    RefPointer<Control> child = Make(first.Get(), Rect(0, 0, 10, 10));
    RefPointer<EventLog> log = VARO::Make<EventLog>();
    log->Watch(child.Get(), "child");
    log->Clear();
    ASSERT_TRUE(child->SetParent(second.Get(), nullptr));
    // Neither parent is attached, so the effective bits are off before and after the move. With no
    // bit changing, only the new parent is reported.
    EXPECT_EQ(log->lines, (std::vector<std::string>{"ParentChanged:child"}));
    EXPECT_FALSE(child->IsEffectivelyVisible() || child->IsEffectivelyEnabled() ||
                 child->IsEffectivelyActive());
    EXPECT_EQ(child->GetParent(), second.Get());
}

TEST_F(ControlTreeTest, SiblingOrderFollowsTheAfterArgument)
{
    RefPointer<Control> a = Make(Background(), Rect(0, 0, 10, 10));
    RefPointer<Control> b = Make(Background(), Rect(0, 0, 10, 10));
    RefPointer<Control> c = Make(Background(), Rect(0, 0, 10, 10));
    // Created without a sibling argument, each control goes to the end, so the order of creation
    // is the order of the list.
    EXPECT_EQ(Children(Background()), (std::vector<const Control*>{a.Get(), b.Get(), c.Get()}));

    // The current parent and no sibling: to the end, on top.
    ASSERT_TRUE(a->SetParent(Background(), nullptr));
    EXPECT_EQ(Children(Background()), (std::vector<const Control*>{b.Get(), c.Get(), a.Get()}));
    // The current parent as sibling: to the front.
    ASSERT_TRUE(c->SetParent(Background(), Background()));
    EXPECT_EQ(Children(Background()), (std::vector<const Control*>{c.Get(), b.Get(), a.Get()}));
    ASSERT_TRUE(c->MoveAfterSibling(b.Get()));
    EXPECT_EQ(Children(Background()), (std::vector<const Control*>{b.Get(), c.Get(), a.Get()}));
    // No parent given: the sibling's parent.
    ASSERT_TRUE(b->SetParent(nullptr, a.Get()));
    // The list was b, c, a. Taking b out leaves c, a, and placing it after a gives c, a, b.
    EXPECT_EQ(Children(Background()), (std::vector<const Control*>{c.Get(), a.Get(), b.Get()}));

    RefPointer<Control> stranger = Make(c.Get(), Rect(0, 0, 1, 1));
    // The stranger is a child of c and no sibling of a, so there is no place after it in a's list.
    EXPECT_FALSE(a->MoveAfterSibling(stranger.Get()));
    RefPointer<Control> other = Make(Background(), Rect(0, 0, 10, 10));
    // Detached first, so that the next call is a real attach whose sibling belongs to a different
    // parent than the one given.
    ASSERT_TRUE(other->SetParent(nullptr, nullptr));
    EXPECT_FALSE(other->SetParent(Background(), stranger.Get()));
    // The refused calls must leave both lists as they were, with no control half linked.
    EXPECT_EQ(Children(Background()), (std::vector<const Control*>{c.Get(), a.Get(), b.Get()}));
    EXPECT_EQ(Children(c.Get()), (std::vector<const Control*>{stranger.Get()}));
}

TEST_F(ControlTreeTest, AControlCannotBecomeItsOwnDescendant)
{
    RefPointer<Control> top = Make(Background(), Rect(0, 0, 50, 50));
    RefPointer<Control> child = Make(top.Get(), Rect(0, 0, 10, 10));
    RefPointer<Control> grandchild = Make(child.Get(), Rect(0, 0, 5, 5));
    // Accepting this would close a loop top, child, grandchild, top, cut off from the root, and
    // walks up or down the tree would not end.
    EXPECT_FALSE(top->SetParent(grandchild.Get(), nullptr));
    EXPECT_FALSE(top->SetParent(top.Get(), nullptr));
    EXPECT_EQ(top->GetParent(), Background());
    EXPECT_EQ(grandchild->GetFirstChild(), nullptr);
    EXPECT_TRUE(grandchild->IsDescendantOf(top.Get()));
    // The relation is strict: a control is not its own descendant. Code that wants to include the
    // control itself must compare separately.
    EXPECT_FALSE(top->IsDescendantOf(top.Get()));
}

TEST_F(ControlTreeTest, LayerControlsRefuseTreeAndGeometryChanges)
{
    Control* layer = Background();
    EXPECT_FALSE(layer->SetParent(manager->GetCursorLayer(), nullptr));
    // The cursor layer is a true sibling here, so the refusal comes from being a layer and not
    // from a wrong sibling.
    EXPECT_FALSE(layer->MoveAfterSibling(manager->GetCursorLayer()));
    EXPECT_FALSE(layer->Create(nullptr, nullptr, 7, Rect(0, 0, 1, 1), 0, true));
    EXPECT_FALSE(layer->SetRect(Rect(0, 0, 1, 1)));
    EXPECT_FALSE(layer->SetPosition(Vector2(1, 1)));
    EXPECT_FALSE(layer->SetSize(Vector2(1, 1)));
    EXPECT_FALSE(layer->SetScale(Vector2(2, 2)));
    EXPECT_FALSE(layer->SetMinSize(Vector2(1, 1)));
    // Larger than the current 800 x 600, so the limit would not touch the size, and it is still
    // refused.
    EXPECT_FALSE(layer->SetMaxSize(Vector2(1000, 1000)));
    EXPECT_EQ(layer->GetRect(), Rect(0, 0, 800, 600));
    EXPECT_EQ(layer->GetParent(), manager->GetRootLayer());
    EXPECT_TRUE(layer->IsLayer());
}

// Answers false when it is to become active, which SetParent must report as a failure. The
// inherited constructors let Make pass the manager straight through.
class RefusingActivation : public Control
{
public:
    using Control::Control;
    bool OnActivated() override { return false; }
};

TEST_F(ControlTreeTest, ARefusedActivationLeavesTheControlWithoutParent)
{
    RefPointer<Control> oldParent = Make(Background(), Rect(0, 0, 100, 100));
    RefPointer<Control> refusing = VARO::Make<RefusingActivation>(manager.Get());
    // Without a parent the control is not activated, so Create succeeds and the refusal comes only
    // with the attach below.
    ASSERT_TRUE(refusing->Create(nullptr, nullptr, 7, Rect(0, 0, 10, 10), 0, true));
    EXPECT_FALSE(refusing->SetParent(Background(), nullptr));
    EXPECT_EQ(refusing->GetParent(), nullptr);
    EXPECT_FALSE(refusing->IsAttached());
    // The refusal arrives after linking has begun, so the control has to be taken out of the list
    // again; the child already there stays.
    EXPECT_EQ(Children(Background()), (std::vector<const Control*>{oldParent.Get()}));

    // Create reports the refusal through SetParent too.
    RefPointer<Control> other = VARO::Make<RefusingActivation>(manager.Get());
    EXPECT_FALSE(other->Create(Background(), nullptr, 7, Rect(0, 0, 10, 10), 0, true));
    EXPECT_EQ(other->GetParent(), nullptr);
}

TEST_F(ControlTreeTest, PositionsRoundHalfUpAndSizesKeepTheirLimits)
{
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 1, 1));
    struct Case
    {
        float requested;
        float stored;
    };
    // The rule is floor(x + 0.5), which sends halves upward for negative values too: -2.5 gives
    // floor(-2.0) = -2, while -2.51 gives floor(-2.01) = -3. Rounding halves away from zero would
    // turn -2.5 into -3 and fail here.
    for (const Case& c : {Case{10.5f, 11.0f}, Case{-2.5f, -2.0f}, Case{10.4999f, 10.0f}, Case{-2.51f, -3.0f}})
    {
        ASSERT_TRUE(control->SetPosition(Vector2(c.requested, c.requested)));
        // The requested value is added to the message, because the line number alone does not tell
        // which case failed.
        EXPECT_EQ(control->GetPosition().x, c.stored) << c.requested;
        EXPECT_EQ(control->GetPosition().y, c.stored) << c.requested;
    }

    ASSERT_TRUE(control->SetMaxSize(Vector2(5, 5)));
    ASSERT_TRUE(control->SetSize(Vector2(7.5f, 2.5f)));
    // 7.5 rounds to 8 and is then held at the maximum of 5; 2.5 rounds to 3 and fits.
    EXPECT_EQ(control->GetSize(), Vector2(5, 3));

    ASSERT_TRUE(control->SetMaxSize(Vector2(40000, 40000)));
    ASSERT_TRUE(control->SetSize(Vector2(1, 1)));
    ASSERT_TRUE(control->SetMinSize(Vector2(2.5f, 3.4f)));
    EXPECT_EQ(control->GetMinSize(), Vector2(3, 3));
    // Raising the minimum to 3 x 3 also enlarges the 1 x 1 control, without a call to SetSize.
    EXPECT_EQ(control->GetSize(), Vector2(3, 3));
}

TEST_F(ControlTreeTest, LimitsAndScaleRefuseValuesOutOfRange)
{
    RefPointer<Control> control = Make(Background(), Rect(0, 0, 10, 10));
    EXPECT_TRUE(control->SetMaxSize(Vector2(40000, 40000)));
    EXPECT_TRUE(control->SetMaxSize(Vector2(33554432.0f, 10)));
    // The limit is 33554432, which is 2 to the power of 25. Floats are 4 apart from there on, so
    // 33554436 is the smallest value that can be refused.
    EXPECT_FALSE(control->SetMaxSize(Vector2(33554436.0f, 10)));
    EXPECT_EQ(control->GetMaxSize(), Vector2(33554432.0f, 10));
    EXPECT_FALSE(control->SetMinSize(Vector2(-1, 0)));
    // The maximum height is still 10 from the accepted call above, and a minimum may not exceed
    // the maximum.
    EXPECT_FALSE(control->SetMinSize(Vector2(0, 10.5f)));
    ASSERT_TRUE(control->SetMinSize(Vector2(4, 4)));
    // Refused against the minimum of 4, although 3.9 would round to 4.
    EXPECT_FALSE(control->SetMaxSize(Vector2(3.9f, 100)));
    EXPECT_EQ(control->GetMinSize(), Vector2(4, 4));

    // 0.00001 is refused and 0.00002 accepted below, so the smallest valid scale lies between
    // them. One bad component is enough to refuse the whole vector.
    EXPECT_FALSE(control->SetScale(Vector2(0.00001f, 2)));
    EXPECT_FALSE(control->SetScale(Vector2(2, -1)));
    EXPECT_EQ(control->GetScale(), Vector2(1, 1));
    EXPECT_TRUE(control->SetScale(Vector2(0.00002f, 2)));
}

TEST_F(ControlTreeTest, ARectangleWithinTheToleranceChangesNothing)
{
    RefPointer<Control> control = Make(Background(), Rect(10, 10, 30, 30));
    RefPointer<EventLog> log = VARO::Make<EventLog>();
    log->Watch(control.Get(), "c");
    log->Clear();
    // Each edge is off by at most 0.000005. The call still returns true: nothing to do counts as
    // success, not as refusal.
    EXPECT_TRUE(control->SetRect(Rect(10.000005f, 9.999995f, 30.000005f, 30)));
    EXPECT_TRUE(log->lines.empty());
    // A shift by one unit with the size still 20 x 20 gives a single event.
    EXPECT_TRUE(control->SetRect(Rect(11, 10, 31, 30)));
    EXPECT_EQ(log->lines, (std::vector<std::string>{"RectangleChanged:c"}));
}

TEST_F(ControlTreeTest, InvalidationStaysLocal)
{
    RefPointer<Control> parent = Make(Background(), Rect(0, 0, 100, 100));
    RefPointer<Control> hidden = Make(parent.Get(), Rect(10, 10, 20, 20), Control::StyleEnabled);
    RefPointer<Control> outside = Make(parent.Get(), Rect(200, 200, 220, 220));
    RefPointer<Control> mover = Make(parent.Get(), Rect(150, 0, 160, 10));
    // Drawing clears the marks left by the set-up. The assertions after it stop the test if that
    // fails, as the later checks would prove nothing.
    DrawAll();
    ASSERT_FALSE(parent->NeedsRedraw());
    ASSERT_FALSE(Background()->NeedsRedraw());

    // A hidden child under a visible parent marks itself only.
    hidden->Invalidate(true);
    EXPECT_TRUE(hidden->NeedsRedraw());
    EXPECT_FALSE(parent->NeedsRedraw());

    // Resizing outside the parent, before and after, marks nothing.
    ASSERT_TRUE(outside->SetSize(Vector2(30, 30)));
    // The control covers 200 to 220 before and 200 to 230 after, both beyond the parent's 100 x
    // 100.
    EXPECT_FALSE(outside->NeedsRedraw());
    EXPECT_FALSE(parent->NeedsRedraw());

    // Moving into the parent's area marks the parent, not the control.
    ASSERT_TRUE(mover->SetPosition(Vector2(50, 50)));
    // The control's own content has not changed, only its place. The parent has to repaint that
    // area, and the mark climbs from there to the root.
    EXPECT_FALSE(mover->NeedsRedraw());
    EXPECT_TRUE(parent->NeedsRedraw());
    EXPECT_TRUE(Background()->NeedsRedraw());
    EXPECT_TRUE(manager->GetRootLayer()->NeedsRedraw());
}

TEST_F(ControlTreeTest, AbsolutePositionAppliesEveryAncestorsScale)
{
    RefPointer<Control> grand = Make(Background(), Rect(0, 0, 100, 100));
    RefPointer<Control> parent = Make(grand.Get(), Rect(0, 0, 100, 100));
    RefPointer<Control> child = Make(parent.Get(), Rect(10, 0, 20, 10));
    ASSERT_TRUE(grand->SetScale(Vector2(3, 3)));
    ASSERT_TRUE(parent->SetScale(Vector2(2, 2)));
    // The child's x of 10 is multiplied by the parent's scale 2 and the grandparent's scale 3,
    // giving 60. A null target means the root.
    EXPECT_EQ(child->ConvertPointTo(nullptr, Vector2(0, 0)), Vector2(60, 0));
    EXPECT_EQ(child->GetAbsolutePosition(), Vector2(60, 0));

    Vector2 point = child->ConvertPointTo(nullptr, Vector2(4, 5));
    // The offset is added before scaling: (10 + 4) * 2 * 3 = 84 and 5 * 2 * 3 = 30.
    EXPECT_EQ(point, Vector2(84, 30));
    // Works in place and undoes the steps in reverse: 84 / 6 - 10 = 4 and 30 / 6 = 5.
    child->ConvertPointFromRoot(point);
    EXPECT_EQ(point, Vector2(4, 5));
    // The target's own scale is not applied, only those below it: (10 + 4) * 2 = 28 and 5 * 2 =
    // 10.
    EXPECT_EQ(child->ConvertPointTo(grand.Get(), Vector2(4, 5)), Vector2(28, 10));
}

// Logs the drawing calls with the geometry of the context.
class DrawLog
{
public:
    std::vector<std::string> lines;
};

class DrawnControl : public Control
{
public:
    DrawnControl(ControlManager* owner, DrawLog& drawLog, std::string controlName)
        : Control(owner), log(drawLog), name(std::move(controlName))
    {
    }

    void Draw(ControlRenderContext& context) override
    {
        // Written before the base call, so the control's own line precedes anything the base leads
        // to.
        log.lines.push_back("Draw:" + name + Describe(context));
        Control::Draw(context);
    }
    void DrawBuffer(ControlRenderContext& context) override
    {
        // The base version is not called here or in BeginBufferRender, so these two steps leave a
        // line and do nothing else.
        log.lines.push_back("DrawBuffer:" + name + Describe(context));
    }
    void BeginBufferRender(ControlRenderContext& context) override
    {
        log.lines.push_back("BeginBufferRender:" + name + Describe(context));
    }

private:
    // Uses EventLog::Point, so fractions are cut: a scale of 1.5 would read as 1. The tests keep
    // to whole numbers for that reason to matter nowhere.
    static std::string Describe(const ControlRenderContext& c)
    {
        return " offset" + EventLog::Point(c.offset) + " scale" + EventLog::Point(c.scale) + " clip" +
               EventLog::Point(c.clip.min) + EventLog::Point(c.clip.max) + " size" +
               EventLog::Point(c.controlSize);
    }

    // A reference, so the log must outlive the control. The tests declare the log first, which
    // destroys it last.
    DrawLog& log;
    std::string name;
};

TEST_F(ControlTreeTest, TheDrawingWalkRendersBuffersThenDrawsTheTree)
{
    DrawLog log;
    RefPointer<Control> panel = VARO::Make<DrawnControl>(manager.Get(), log, "panel");
    ASSERT_TRUE(panel->Create(Background(), nullptr, 7, Rect(100, 50, 300, 250), 0, true));
    ASSERT_TRUE(panel->SetScale(Vector2(2, 2)));
    RefPointer<Control> inside = VARO::Make<DrawnControl>(manager.Get(), log, "inside");
    ASSERT_TRUE(inside->Create(panel.Get(), nullptr, 7, Rect(10, 10, 30, 20), 0, true));
    RefPointer<Control> buffered = VARO::Make<DrawnControl>(manager.Get(), log, "buffered");
    ASSERT_TRUE(buffered->Create(Background(), nullptr, 7, Rect(0, 0, 40, 30), 0, true));
    ASSERT_TRUE(buffered->SetBuffered(true));
    RefPointer<Control> clipped = VARO::Make<DrawnControl>(manager.Get(), log, "clipped");
    // Starts at x = 900, outside the layer's width of 800, so no drawing call is expected for it.
    ASSERT_TRUE(clipped->Create(Background(), nullptr, 7, Rect(900, 0, 950, 10), 0, true));
    // Marked on purpose, so that the check after drawing shows the walk clearing the mark.
    clipped->Invalidate(true);
    ASSERT_TRUE(clipped->NeedsRedraw());

    DrawAll();
    // The buffer is rendered first, in the control's own coordinates. The tree then follows in
    // sibling order, where "buffered" appears only as DrawBuffer. For "inside" the offset is 100 +
    // 10 * 2 = 120 and 50 + 10 * 2 = 70, and its clip ends at 120 + 20 * 2 = 160 and 70 + 10 * 2 =
    // 90. The size stays unscaled at 20 x 10.
    const std::vector<std::string> expected{
        "BeginBufferRender:buffered offset(0,0) scale(1,1) clip(0,0)(40,30) size(40,30)",
        "Draw:buffered offset(0,0) scale(1,1) clip(0,0)(40,30) size(40,30)",
        "Draw:panel offset(100,50) scale(2,2) clip(100,50)(500,450) size(200,200)",
        "Draw:inside offset(120,70) scale(2,2) clip(120,70)(160,90) size(20,10)",
        "DrawBuffer:buffered offset(0,0) scale(1,1) clip(0,0)(40,30) size(40,30)",
    };
    EXPECT_EQ(log.lines, expected);
    // A control outside the clip loses its mark although it was not drawn.
    EXPECT_FALSE(clipped->NeedsRedraw());

    // A clean buffered control keeps its buffer; only the screen pass draws it.
    log.lines.clear();
    // Marks the root but not the buffered control, so the second walk has a reason to draw and
    // none to render that buffer again.
    manager->GetRootLayer()->Invalidate(true);
    DrawAll();
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "Draw:buffered offset(0,0) scale(1,1) clip(0,0)(40,30) size(40,30)"),
              0);
}

TEST_F(ControlTreeTest, ABufferedControlBelowOneUnitDoesNotRenderItsBuffer)
{
    DrawLog log;
    RefPointer<Control> thin = VARO::Make<DrawnControl>(manager.Get(), log, "thin");
    ASSERT_TRUE(thin->Create(Background(), nullptr, 7, Rect(0, 0, 40, 0.4f), 0, true));
    ASSERT_TRUE(thin->SetBuffered(true));
    ControlRenderContext context;
    // Called directly, without the manager, so only the buffer pass can write to the log.
    thin->RenderBuffers(context);
    EXPECT_TRUE(log.lines.empty());
    ASSERT_TRUE(thin->SetSize(Vector2(40, 1)));
    thin->RenderBuffers(context);
    // At 40 x 1 the buffer is rendered: one line for BeginBufferRender and one for Draw.
    EXPECT_EQ(log.lines.size(), 2u);

    // Switching off keeps the buffer flag and sends nothing.
    RefPointer<EventLog> events = VARO::Make<EventLog>();
    events->Watch(thin.Get(), "thin");
    events->Clear();
    ASSERT_TRUE(thin->SetBuffered(false));
    EXPECT_FALSE(thin->IsBufferActive());
    // The flag and the active state are separate: after switching off, IsBufferActive is false
    // while the flag stays set. Code that asks whether a buffer is in use must not rely on the
    // flag.
    EXPECT_TRUE(thin->GetInteractionFlags() & Control::InteractionBuffered);
    EXPECT_TRUE(events->lines.empty());
}

TEST_F(ControlTreeTest, ReleasingAParentDetachesItsChildrenLastFirst)
{
    RefPointer<EventLog> log = VARO::Make<EventLog>();
    RefPointer<Control> parent = Make(Background(), Rect(0, 0, 100, 100));
    RefPointer<Control> first = Make(parent.Get(), Rect(0, 0, 10, 10));
    RefPointer<Control> second = Make(parent.Get(), Rect(0, 0, 10, 10));
    log->Watch(first.Get(), "first");
    log->Watch(second.Get(), "second");
    log->Clear();
    // Drops the only reference the test holds. The parent goes although it is still linked below
    // the background, while both children live on through their own references.
    parent = nullptr;
    const std::vector<std::string> parentChanges{"ParentChanged:second", "ParentChanged:first"};
    std::vector<std::string> seen;
    for (const std::string& line : log->lines)
    {
        // Searching backward from position 0 can match only at the start, which makes this a
        // prefix test. The other events of detaching are skipped, as only the order of the
        // children matters here.
        if (line.rfind("ParentChanged", 0) == 0)
            seen.push_back(line);
    }
    EXPECT_EQ(seen, parentChanges);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_FALSE(second->IsAttached());
    // The sibling link is cleared as well, so "first" does not keep pointing at "second" once they
    // share no parent.
    EXPECT_EQ(first->GetNextSibling(), nullptr);
}

} // namespace
} // namespace VARO::Testing
