/*
 * Checks how the pick tool turns a press, moves and a release into a click, a drag of an element
 * or a rubber band. What lies under the press decides which are possible: an element can be
 * clicked or dragged, empty space opens a band, and both drag and band wait for the same
 * threshold. A subclass logs the hooks as they are called, so tests can compare their order or
 * count them. Tests clear the log before the gesture they look at.
 */
#include "KIVLib/Tools/PickTool.h"

#include "Connectivity/PrimitiveElement.h"
#include "Support/BrickNumbers.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Logs every hook in order.
class LoggingPickTool : public PickTool
{
public:
    void OnPickStarted() override { Log("started"); }
    void OnElementDragged() override { Log("dragged"); }
    void OnElementClicked() override { Log("clicked"); }
    void OnRectangleStarted() override { Log("band started"); }
    void OnRectangleChanged() override { Log("band changed"); }
    void OnRectangleEnded() override { Log("band ended"); }
    void OnPickEnded() override { Log("ended"); }

    u32 Count(const std::string& what) const
    {
        // Compares whole entries, so counting "ended" leaves out "band ended".
        return static_cast<u32>(std::count(log.begin(), log.end(), what));
    }

    std::vector<std::string> log;

private:
    void Log(const char* what) { log.emplace_back(what); }
};

class PickToolTest : public ToolFixture
{
protected:
    PickToolTest() : ToolFixture("picktool") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        Attach(tool.Get());
    }

    // Rebuilds the view's meshes after each brick, so the scene shown matches the model before the
    // pointer is used. `testPlacement` goes on to PutBrick.
    RefPointer<Brick> Put(u32 design, const Vector3& at, bool testPlacement = true)
    {
        RefPointer<Brick> brick = PutBrick(design, Translation(at), SmallLibrary::kRed, testPlacement);
        view->RebuildSceneMeshes();
        return brick;
    }

    RefPointer<LoggingPickTool> tool = Make<LoggingPickTool>();
};

TEST_F(PickToolTest, AMoveLeavesTheClickOnlyBeyondThreePixelsOneWayAndOneTheOther)
{
    RefPointer<Brick> brick = Put(Brick2x4, Vector3(0.0f, 0.0f, 0.0f));
    const Vector2 onBrick = ScreenOf(brick.Get());
    const Vector2 empty(10.0f, 10.0f);
    struct Case
    {
        float dx;
        float dy;
        bool beyond;
    };
    // The larger offset must exceed 3 and the smaller 1. So (40, 1) fails however far it goes,
    // since 1 is not above 1, and (2, 2) fails because neither is above 3.
    const Case cases[] = {{3, 3, false}, {40, 1, false}, {1, 40, false}, {4, 2, true},
                          {2, 4, true},  {-4, -2, true}, {2, 2, false}};
    for (const Case& test : cases)
    {
        // Each offset runs from the brick and from empty space, to show that both gestures share
        // the threshold.
        for (const bool fromBrick : {true, false})
        {
            const Vector2 from = fromBrick ? onBrick : empty;
            tool->log.clear();
            Press(from);
            ASSERT_EQ(tool->GetPressedElement() != nullptr, fromBrick);
            MoveTo(from + Vector2(test.dx, test.dy));
            const bool started = fromBrick ? tool->IsElementDragging() : tool->IsRectangleActive();
            EXPECT_EQ(started, test.beyond) << test.dx << ", " << test.dy << (fromBrick ? " on a brick" : "");
            // The count shows that the hook was called once, which the state alone would not.
            EXPECT_EQ(tool->Count(fromBrick ? "dragged" : "band started"), test.beyond ? 1u : 0u);
            Release(from + Vector2(test.dx, test.dy));
            EXPECT_FALSE(tool->IsRectangleActive())
                << test.dx << ", " << test.dy << (fromBrick ? " on a brick" : "");
            EXPECT_FALSE(tool->IsPressed());
        }
    }
    // The limits lie at 3 and 1 themselves, with no rounding: 3.5 and 1.5 pass, while 1.0 fails
    // beside 100.
    EXPECT_TRUE(PickTool::IsBeyondDragThreshold(3.5f, 1.5f));
    EXPECT_FALSE(PickTool::IsBeyondDragThreshold(1.0f, 100.0f));
}

TEST_F(PickToolTest, AReleaseOverThePressedElementIsAClick)
{
    RefPointer<Brick> first = Put(Brick2x4, Vector3(0.0f, 0.0f, 0.0f));
    // Bricks are at most 3.2 long, so 4.0 apart they do not touch.
    RefPointer<Brick> second = Put(Brick2x4, Vector3(4.0f, 0.0f, 0.0f));
    Press(ScreenOf(first.Get()));
    EXPECT_EQ(tool->GetPressedElement(), ElementOf(first.Get()));
    Release(ScreenOf(first.Get()));
    EXPECT_EQ(tool->log, (std::vector<std::string>{"started", "clicked", "ended"}));

    tool->log.clear();
    Press(ScreenOf(first.Get()));
    Release(ScreenOf(second.Get()));
    // Without a click the start and the end still come as a pair. No move was sent in between, so
    // no drag is logged either.
    EXPECT_EQ(tool->log, (std::vector<std::string>{"started", "ended"}));

    // The right button never reaches the hooks.
    tool->log.clear();
    Press(ScreenOf(first.Get()), kRight);
    Release(ScreenOf(first.Get()), kRight);
    EXPECT_TRUE(tool->log.empty());

    // A scene change forgets the pressed element: no click after it.
    tool->log.clear();
    Press(ScreenOf(first.Get()));
    // Called directly, in place of a real change to the scene, between the press and the release.
    tool->OnElementsChanged();
    Release(ScreenOf(first.Get()));
    EXPECT_EQ(tool->log, (std::vector<std::string>{"started", "ended"}));
}

TEST_F(PickToolTest, TheRubberBandCapturesTheMouseAndCollectsWholeParts)
{
    RefPointer<Brick> brick = Put(Brick2x4, Vector3(0.0f, 0.0f, 0.0f));
    const Vector2 from(2.0f, 2.0f);
    Press(from);
    MoveTo(Vector2(kWidth - 2.0f, kHeight - 2.0f));
    ASSERT_TRUE(tool->IsRectangleActive());
    // The capture lasts from the opening of the band to the release, as the check at the end
    // shows.
    EXPECT_TRUE(controls->IsMouseCaptured());
    EXPECT_EQ(controls->GetMouseControl(), view.Get());
    // The open band holds one redraw request and gives it back when it ends, so the count is zero
    // again after the release.
    EXPECT_EQ(view->GetRedrawRequestCount(), 1) << "the press gave the view the focus";
    ASSERT_EQ(tool->GetRectangleParts().GetSize(), 1u);
    EXPECT_EQ(tool->GetRectangleParts()[0].Get(), brick->GetParts()[0].Get());
    // The press is the upper left corner here, because the drag goes right and down.
    EXPECT_EQ(tool->GetDragRect().min.x, 2.0f);

    // Back inside the threshold the band stays open but holds nothing.
    MoveTo(from + Vector2(1.0f, 1.0f));
    EXPECT_TRUE(tool->IsRectangleActive());
    EXPECT_TRUE(tool->GetRectangleParts().IsEmpty());

    tool->log.clear();
    Release(from + Vector2(1.0f, 1.0f));
    // The band ends before the pick does, even when it holds nothing, and no click follows
    // although the release is near the press.
    EXPECT_EQ(tool->log, (std::vector<std::string>{"band ended", "ended"}));
    EXPECT_FALSE(controls->IsMouseCaptured());
    EXPECT_EQ(view->GetRedrawRequestCount(), 0);
}

TEST_F(PickToolTest, AFlexiblePartIsTakenOnlyWhenTheBandHoldsAllOfIt)
{
    // From higher up, so that the whole part lies inside the band's corners.
    view->GetCamera()->SetView(Vector3(0.0f, 30.0f, 0.0f), Vector3(), Vector3(0.0f, 0.0f, -1.0f));
    RefPointer<Brick> hose = Put(Flexible, Vector3(-4.0f, 0.0f, 0.0f), false);
    const BasicArray<RefPointer<PrimitiveElement>>& elements = hose->GetParts()[0]->GetElements();
    // With a single element, a band around the first would already hold the whole part.
    ASSERT_GE(elements.GetSize(), 2u);
    // A band around the first element alone, when it stands apart from the others.
    const Rect first = ScreenRectOf(elements[0].Get());
    // Starts inside out, with its minimum above its maximum, so that the first element's rectangle
    // replaces all four values.
    Rect rest(1e9f, 1e9f, -1e9f, -1e9f);
    for (u32 i = 1; i < elements.GetSize(); ++i)
    {
        const Rect r = ScreenRectOf(elements[i].Get());
        rest = Rect(std::min(rest.min.x, r.min.x), std::min(rest.min.y, r.min.y),
                    std::max(rest.max.x, r.max.x), std::max(rest.max.y, r.max.y));
    }
    ASSERT_TRUE(first.max.x < rest.max.x || first.min.x > rest.min.x) << "the bones lie along x";
    // The band must come from the side where the first element lies, or it would cross the others
    // before reaching it.
    const bool leftFirst = first.max.x < rest.max.x;
    const Vector2 corner(leftFirst ? 1.0f : kWidth - 1.0f, 1.0f);
    // Half a pixel beyond the first element, over nearly the full height of the view, so the band
    // holds that element whole without reaching the far end of the hose.
    const Vector2 partWay(leftFirst ? first.max.x + 0.5f : first.min.x - 0.5f, kHeight - 1.0f);

    Press(corner);
    MoveTo(partWay);
    ASSERT_TRUE(tool->IsRectangleActive());
    // Elements are listed as the band covers them, but their part is listed only once all its
    // elements are in.
    EXPECT_FALSE(tool->GetRectangleElements().empty()) << "part of the hose is inside";
    EXPECT_TRUE(tool->GetRectangleParts().IsEmpty());

    // The same press goes on to the opposite side, so the part joins a band already open.
    MoveTo(Vector2(leftFirst ? kWidth - 1.0f : 1.0f, kHeight - 1.0f));
    ASSERT_EQ(tool->GetRectangleParts().GetSize(), 1u);
    EXPECT_EQ(tool->GetRectangleParts()[0].Get(), hose->GetParts()[0].Get());
    Release(corner);
}

TEST_F(PickToolTest, DetachingDuringARubberBandEndsItOnce)
{
    RefPointer<BrickConnectSceneControlTool> other = Make<BrickConnectSceneControlTool>();
    ASSERT_TRUE(view->SetFocus(true));
    Press(Vector2(2.0f, 2.0f));
    MoveTo(Vector2(50.0f, 50.0f));
    ASSERT_TRUE(tool->IsRectangleActive());
    EXPECT_EQ(view->GetRedrawRequestCount(), 1);

    tool->log.clear();
    // No release has come, so the change of tool alone must end the band, free the mouse and
    // return the redraw request.
    manager->SetCurrentTool(other.Get());
    EXPECT_EQ(tool->Count("band ended"), 1u);
    EXPECT_EQ(tool->Count("ended"), 1u);
    EXPECT_FALSE(tool->IsRectangleActive());
    EXPECT_FALSE(tool->IsPressed());
    EXPECT_FALSE(controls->IsMouseCaptured());
    EXPECT_EQ(view->GetRedrawRequestCount(), 0);
    // The late release must not end the pick a second time.
    Release(Vector2(50.0f, 50.0f));
    EXPECT_EQ(tool->Count("ended"), 1u) << "a detached tool hears no more";
}

} // namespace
} // namespace VARO
