/*
 * Checks the general selection tool and its filters on a small scene of four bricks, with parts
 * written as letters so that a whole selection compares as one string. One test runs the filters
 * by themselves on a list of parts; the others attach a tool through MakeTool and feed it mouse
 * input or call its notifications directly. They cover toggling, filtered clicks, the rubber band,
 * the box and tooltip under the mouse, and scene changes while the mouse rests. The tools depend
 * on a shared click stick, so TearDown detaches the current tool and releases the tools before the
 * stick.
 */
#include "KIVLib/Tools/SelectionTool.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "KIVLib/Tools/ClickStickTool.h"
#include "KIVLib/Tools/IncludeDesignOnlyFilter.h"
#include "KIVLib/Tools/IncludeMaterialOnlyFilter.h"
#include "KIVLib/Tools/IncludeModelOnlyFilter.h"
#include "KIVLib/Tools/IncludeSceneOnlyFilter.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Support/BrickNumbers.h"
#include "ToolTestSupport.h"
#include "UI/RenderControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Four parts: A and B a red stack (B on A), C a blue brick beside them, D a red tile on
// the other side, each alone on the ground.
class SelectionToolTest : public ToolFixture
{
protected:
    SelectionToolTest() : ToolFixture("selectiontool") {}

    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function; without this wrapper
        // the code below would run on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        // A, B and C share a design, and A, B and D share the default colour. That overlap gives
        // each filter its own answer: ABC by design, ABD by colour, AB by both.
        a = PutBrick(Brick2x4, Translation(Vector3(0.0f, 0.0f, 0.0f)));
        b = PutBrick(Brick2x4, Translation(Vector3(0.0f, 0.96f, 0.0f)));
        c = PutBrick(Brick2x4, Translation(Vector3(2.5f, 0.0f, 0.0f)), SmallLibrary::kSteel);
        d = PutBrick(Tile, Translation(Vector3(-2.5f, 0.0f, 0.0f)));
        view->RebuildSceneMeshes();
        manager->SetBrickConnect(creator.Get());
        clickStick = Make<ClickStickTool>(manager.Get());
        ASSERT_TRUE(clickStick->Initialize(manager->GetRender()));
    }

    void TearDown() override
    {
        // The order matters: first no tool is current, then the selection tools go, then the click
        // stick they were made with, and the base fixture last.
        manager->SetCurrentTool(nullptr);
        for (const RefPointer<SelectionTool>& tool : made)
            tool->FinalRelease();
        clickStick->FinalRelease();
        ToolFixture::TearDown();
    }

    // Makes an initialized and attached tool. The filters are added in the order given, which is
    // the order of the chain a click runs through; with no filters, `toggle` decides whether a
    // click changes the selection at all.
    RefPointer<SelectionTool> MakeTool(bool toggle, std::initializer_list<SelectionToolFilter*> filters = {})
    {
        RefPointer<SelectionTool> tool = Make<SelectionTool>(clickStick.Get(), toggle, true);
        for (SelectionToolFilter* filter : filters)
            tool->AddFilter(filter);
        EXPECT_TRUE(tool->Initialize(manager->GetRender(), manager.Get()));
        // Kept here so that TearDown can release the tool even when the test drops the returned
        // pointer.
        made.push_back(tool);
        Attach(tool.Get());
        return tool;
    }

    void Click(Brick* brick)
    {
        const Vector2 at = ScreenOf(brick);
        Press(at);
        Release(at);
    }

    // The view hears a move only once the mouse is over it.
    void HoverAt(const Vector2& point)
    {
        MoveTo(point + Vector2(1.0f, 0.0f));
        MoveTo(point);
    }

    // The first part stands for the whole brick in these tests.
    static Part* PartOf(Brick* brick) { return brick->GetParts()[0].Get(); }

    // The parts as letters, in order: "AB".
    std::string Letters(const BasicArray<RefPointer<Part>>& parts) const
    {
        // Parts are told apart by address against the bricks the members hold now, so a test that
        // reassigns c or d gets letters for the new bricks. A part of no such brick shows up as
        // "?" and fails the comparison.
        std::string text;
        for (const RefPointer<Part>& part : parts)
            text += part.Get() == PartOf(a.Get())   ? "A"
                    : part.Get() == PartOf(b.Get()) ? "B"
                    : part.Get() == PartOf(c.Get()) ? "C"
                    : part.Get() == PartOf(d.Get()) ? "D"
                                                    : "?";
        return text;
    }

    BasicArray<RefPointer<Part>> Parts(const std::string& letters) const
    {
        BasicArray<RefPointer<Part>> parts;
        // Meant for the letters A to D only, since whatever is not A, B or C gives D. The order of
        // the letters becomes the order of the parts.
        for (char letter : letters)
            parts.Append(RefPointer<Part>(
                PartOf(letter == 'A' ? a.Get() : letter == 'B' ? b.Get() : letter == 'C' ? c.Get() : d.Get())));
        return parts;
    }

    std::string Selection() const { return Letters(view->GetSelection()); }
    // The band collects nearest first; which parts it holds is what counts.
    std::string SortedSelection() const
    {
        std::string letters = Selection();
        std::sort(letters.begin(), letters.end());
        return letters;
    }

    RefPointer<ClickStickTool> clickStick;
    std::vector<RefPointer<SelectionTool>> made;
    RefPointer<Brick> a;
    RefPointer<Brick> b;
    RefPointer<Brick> c;
    RefPointer<Brick> d;
};

TEST_F(SelectionToolTest, FiltersTurnTheClickedElementIntoParts)
{
    enum Filter
    {
        SceneOnly,
        ModelOnly,
        DesignOnly,
        MaterialOnly
    };
    struct Case
    {
        const char* name;
        std::vector<Filter> chain;
        std::string start;
        std::string expected;
    };
    // A is the clicked element in every row. The scene and assembly filters ignore what they are
    // given: C becomes ABCD, and CD becomes AB. The design and colour filters only strike parts
    // out, so ABCD shrinks to ABC by design and then to AB by colour, and DCBA keeps its order as
    // CBA.
    const std::vector<Case> cases = {
        {"the scene, brick by brick", {SceneOnly}, "C", "ABCD"},
        {"the assembly of the clicked part", {ModelOnly}, "CD", "AB"},
        {"the same design anywhere", {SceneOnly, DesignOnly}, "", "ABC"},
        {"the same colour anywhere", {SceneOnly, MaterialOnly}, "", "ABD"},
        {"the same design and colour", {SceneOnly, DesignOnly, MaterialOnly}, "", "AB"},
        {"the design kept in the given order", {DesignOnly}, "DCBA", "CBA"},
        {"the colour kept in the given order", {MaterialOnly}, "DCBA", "DBA"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        BasicArray<RefPointer<Part>> parts = Parts(test.start);
        for (Filter kind : test.chain)
        {
            // The casts give the branches one common type, which the conditional operator needs
            // for pointers to different classes.
            RefPointer<SelectionToolFilter> filter(
                kind == SceneOnly    ? static_cast<SelectionToolFilter*>(new IncludeSceneOnlyFilter)
                : kind == ModelOnly  ? static_cast<SelectionToolFilter*>(new IncludeModelOnlyFilter)
                : kind == DesignOnly ? static_cast<SelectionToolFilter*>(new IncludeDesignOnlyFilter)
                                     : static_cast<SelectionToolFilter*>(new IncludeMaterialOnlyFilter));
            // Each filter rewrites the same array, so the next one in the chain starts from its
            // result.
            filter->Apply(ElementOf(a.Get()), parts);
        }
        EXPECT_EQ(Letters(parts), test.expected);
    }
}

TEST_F(SelectionToolTest, ClicksToggleOrApplyTheFiltersAndEmptySpaceClears)
{
    struct Case
    {
        const char* name;
        bool toggle;
        bool filtered;
        std::vector<Brick*> clicks;
        std::string expected;
    };
    // In the last row the click on C leaves only C, the one part of its colour, and the click on D
    // then leaves ABD. C is gone, so filters win over toggling even when the tool has both.
    const std::vector<Case> cases = {
        {"a click selects", true, false, {c.Get()}, "C"},
        {"a second click deselects", true, false, {c.Get(), c.Get()}, ""},
        {"another part is added", true, false, {c.Get(), d.Get()}, "CD"},
        {"without toggling a click changes nothing", false, false, {c.Get()}, ""},
        {"filters replace the selection", false, true, {d.Get()}, "ABD"},
        {"filters replace it on every click", true, true, {c.Get(), d.Get()}, "ABD"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The rows share one view, so what the row before left selected must not leak into this
        // one.
        view->ClearSelection();
        RefPointer<SelectionTool> tool =
            test.filtered ? MakeTool(test.toggle, {new IncludeSceneOnlyFilter, new IncludeMaterialOnlyFilter})
                          : MakeTool(test.toggle);
        for (Brick* brick : test.clicks)
            Click(brick);
        EXPECT_EQ(Selection(), test.expected);
        EXPECT_FALSE(tool->IsClearedOnPress());

        // A press and release on empty space leaves nothing selected.
        Press(Vector2(2.0f, 2.0f));
        // The flag tells a press on empty space from one on a brick, and it is already up before
        // the button is released.
        EXPECT_TRUE(tool->IsClearedOnPress());
        Release(Vector2(2.0f, 2.0f));
        EXPECT_EQ(Selection(), "");
    }
}

TEST_F(SelectionToolTest, ARubberBandSelectsThePartsInsideItAsItGrowsAndShrinks)
{
    MakeTool(true);
    view->SetSelection(Parts("C"));
    const Rect left = ScreenRectOf(ElementOf(d.Get()));
    // Two pixels left of D and near the view's edge, so the press meets no brick and starts a
    // band. Moving to two pixels right of D then encloses D alone over nearly the full height.
    const Vector2 from(left.min.x - 2.0f, 2.0f);
    Press(from);
    MoveTo(Vector2(left.max.x + 2.0f, kHeight - 2.0f));
    EXPECT_EQ(Selection(), "D") << "the earlier selection is gone";
    MoveTo(Vector2(kWidth - 2.0f, kHeight - 2.0f));
    EXPECT_EQ(SortedSelection(), "ABCD");
    // Going back to the narrower band must drop A, B and C again: the selection follows the band
    // as it is now, not all it has ever touched.
    MoveTo(Vector2(left.max.x + 2.0f, kHeight - 2.0f));
    EXPECT_EQ(Selection(), "D");
    Release(Vector2(left.max.x + 2.0f, kHeight - 2.0f));
    EXPECT_EQ(Selection(), "D") << "a band is no press on empty space";
}

TEST_F(SelectionToolTest, PartsChosenOutsideTheViewAreAddedToTheSelection)
{
    RefPointer<SelectionTool> tool = MakeTool(true);
    view->SetSelection(Parts("C"));
    // C is in both lists and stays once, in its old place, although this tool toggles on clicks. D
    // and A follow in the order given, hence CDA.
    tool->ApplyToParts(Parts("DCA"));
    EXPECT_EQ(Selection(), "CDA");
}

TEST_F(SelectionToolTest, TheMagentaBoxFollowsTheMouseAndGoesWhenItLeaves)
{
    RefPointer<SelectionTool> tool = MakeTool(true);
    auto queued = [&tool, this] {
        // A new queue for each call, so the count covers this one rendering and nothing from
        // before.
        RefPointer<RenderQueue> queue = Make<RenderQueue>(manager->GetRender(), 10);
        tool->OnRender(Matrix3D(), manager->GetRender(), queue.Get(), nullptr);
        u32 count = 0;
        // Adding up all lists keeps the test independent of which list the box is put into.
        for (int list = 0; list < RenderQueue::kListCount; ++list)
            count += queue->GetList(static_cast<RenderQueue::ListKind>(list)).GetSize();
        return count;
    };

    HoverAt(ScreenOf(c.Get()));
    EXPECT_EQ(tool->GetHoverElement(), ElementOf(c.Get()));
    EXPECT_EQ(tool->GetBrickTooltip()->GetHoverElement(), ElementOf(c.Get()));
    EXPECT_EQ(queued(), 1u);
    // The hover box is a matrix that maps a unit cube onto the element, so the cube's middle lands
    // on the middle of the brick, at x 2.5 for C.
    const Vector3 boxCentre = Vector3(0.5f, 0.5f, 0.5f) * tool->GetHoverBox();
    EXPECT_NEAR(boxCentre.x, 2.5f, 0.05f);

    HoverAt(Vector2(2.0f, 2.0f));
    EXPECT_EQ(tool->GetHoverElement(), nullptr);
    EXPECT_EQ(queued(), 0u);

    HoverAt(ScreenOf(d.Get()));
    EXPECT_EQ(tool->GetHoverElement(), ElementOf(d.Get()));
    // The point passed is still over D, so it is the leaving itself that has to clear the element,
    // not a new search under the mouse.
    tool->OnMouseLeave(view.Get(), ScreenOf(d.Get()));
    EXPECT_EQ(tool->GetHoverElement(), nullptr);
    EXPECT_EQ(tool->GetBrickTooltip()->GetHoverElement(), nullptr);
    EXPECT_EQ(queued(), 0u);
}

TEST_F(SelectionToolTest, ChangingBricksUnderARestingMouseMovesTheBox)
{
    RefPointer<SelectionTool> tool = MakeTool(true);
    // Taken once and never computed anew: the mouse stays at this point while the bricks change
    // beneath it.
    const Vector2 rest = ScreenOf(c.Get());
    HoverAt(rest);
    ASSERT_EQ(tool->GetHoverElement(), ElementOf(c.Get()));
    auto boxCentreX = [&tool] { return (Vector3(0.5f, 0.5f, 0.5f) * tool->GetHoverBox()).x; };

    // C moves a little: the same element stays under the mouse, its box goes with it.
    Scene::PlacedElements targets{{ElementOf(c.Get()), Translation(Vector3(2.9f, 0.0f, 0.0f))}};
    ASSERT_TRUE(scene->SetElementTransformations(targets, false));
    // No mouse move is sent, so this call alone must bring the box up to date, from x 2.5 to 2.9.
    tool->OnElementsMoved();
    EXPECT_EQ(tool->GetHoverElement(), ElementOf(c.Get()));
    EXPECT_NEAR(boxCentreX(), 2.9f, 0.05f);

    // C leaves the spot and D takes its place.
    BasicArray<RefPointer<Brick>> moved{c, d};
    // The hovered element leaves the scene here. `moved` still holds the old bricks when c and d
    // are given new ones below.
    scene->RemoveBricks(moved);
    c = PutBrick(Brick2x4, Translation(Vector3(5.0f, 0.0f, 0.0f)), SmallLibrary::kSteel);
    d = PutBrick(Tile, Translation(Vector3(2.5f, 0.0f, 0.0f)));
    // The tool has to search again at the resting point: D's new tile is there now, and C stands
    // at 5.0.
    tool->OnElementsChanged();
    EXPECT_EQ(tool->GetHoverElement(), ElementOf(d.Get()));
    EXPECT_NEAR(boxCentreX(), 2.5f, 0.05f);
}

TEST_F(SelectionToolTest, TheBrickTooltipNeedsBothSwitches)
{
    RefPointer<RenderControl> shared = Make<RenderControl>(controls.Get());
    ObjectRegistry::Get()->Register(FourCharCode("STTC"), shared.Get());
    RefPointer<SelectionTool> tool = MakeTool(true);
    // The tooltip describes the hovered element, so one must be under the mouse before the
    // switches are tried.
    HoverAt(ScreenOf(c.Get()));
    struct Case
    {
        const char* brickTooltip;
        const char* developerMode;
        bool shown;
    };
    // All four combinations of the two switches; one alone is not enough, whichever it is.
    for (const Case& test : {Case{"0", "0", false}, Case{"1", "0", false}, Case{"0", "1", false},
                             Case{"1", "1", true}})
    {
        SCOPED_TRACE(std::string(test.brickTooltip) + test.developerMode);
        driver.preferences->SetPreference(String("BRICKTOOLTIP"), String(test.brickTooltip));
        driver.preferences->SetPreference(String("DeveloperMode"), String(test.developerMode));
        RefPointer<Control> shown;
        TooltipAugmentation::Parts parts;
        // The return value and the control handed back must agree: a refused tooltip leaves the
        // pointer null.
        EXPECT_EQ(tool->GetBrickTooltip()->CreateTooltipControl(shown, parts), test.shown);
        EXPECT_EQ(shown.Get() != nullptr, test.shown);
        if (test.shown)
        {
            EXPECT_FALSE(tool->GetBrickTooltip()->GetText().IsEmpty());
        }
    }
}

} // namespace
} // namespace VARO
