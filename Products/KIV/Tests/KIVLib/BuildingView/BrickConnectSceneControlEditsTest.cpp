/*
 * Checks the view's editing operations together with their undo records: deleting, inserting,
 * painting and grouping. Most tests build a small model directly in the scene, edit it through the
 * view, and then step back and forth through the undo manager. They compare the model with its
 * earlier state and count the steps recorded. Many comparisons are by object address, so undo and
 * redo must bring back the same bricks and groups, not equal copies.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Connectivity/Brick.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "Connectivity/Scene.h"
#include "KIVLib/Core/UndoManager.h"
#include "../Application/ModelEditTestSupport.h"
#include "SceneControlTestSupport.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using Parts = BasicArray<RefPointer<Part>>;
using Bricks = BasicArray<RefPointer<Brick>>;
using Description = BrickConnectSceneControl::PartDescription;

// Builds a material list with the same entry count times; a count of zero gives an empty list.
BasicArray<u32> Filled(u32 count, u32 material)
{
    BasicArray<u32> materials;
    for (u32 i = 0; i < count; ++i)
        materials.Append(material);
    return materials;
}

// Writes the selection notices in order.
class SelectionLog : public BrickConnectSceneControlObserver
{
public:
    void OnSelectionEmptyChanged(bool empty) override { log.push_back(empty ? "empty" : "not empty"); }
    void OnSelectionChanged(const Parts& selection) override
    {
        log.push_back("selection " + std::to_string(selection.GetSize()));
    }
    // Both notices write to this one list, so a test can check their order as well as their
    // content.
    std::vector<std::string> log;
};

class SceneControlEditsTest : public SceneControlFixture<UnskinnedView>
{
protected:
    SceneControlEditsTest() : SceneControlFixture("sceneedits") {}

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateInitializedView()); }

    // Places a brick in whatever scene the fixture's scene member holds at that moment; the
    // insertion test swaps that member to fill a second scene. The bricks start out red unless a
    // test asks otherwise, and several expectations rely on that.
    RefPointer<Brick> Put(u32 design, const Vector3& at, bool test = true, u32 material = SmallLibrary::kRed)
    {
        return PutBrick(design, Translation(at), material, test);
    }

    Parts AllParts() const
    {
        Parts parts;
        scene->GetParts(parts);
        return parts;
    }

    // Lists the parts brick by brick in the order given. The description test depends on this,
    // because it matches descriptions to parts by position.
    static Parts PartsOf(std::initializer_list<Brick*> bricks)
    {
        Parts parts;
        for (Brick* brick : bricks)
            for (const RefPointer<Part>& part : brick->GetParts())
                parts.Append(part);
        return parts;
    }

    // The brick must have at least one part. The result is a plain pointer and does not keep the
    // part alive, so the caller holds on to the brick.
    static Part* FirstPart(const RefPointer<Brick>& brick) { return brick->GetParts()[0].Get(); }

    // Counts only steps that can still be undone, so each Undo lowers the number and Redo raises
    // it again.
    u32 UndoSteps() const { return undo->GetUndoStack().GetSize(); }
};

TEST_F(SceneControlEditsTest, DeleteUndoRedoUndoGivesBackTheSameBricksInTheirGroupsAndPlaces)
{
    struct Case
    {
        const char* model;
        std::function<void()> build;
    };
    // The builders capture by reference and run only inside the loop, after the view has been
    // cleared, so every case starts from an empty model.
    const Case cases[] = {
        {"one brick", [&] { Put(Brick2x4, Vector3()); }},
        {"a connected pair",
         [&] {
             Put(Brick2x4, Vector3());
             Put(Brick2x4, Vector3(0.0f, 0.96f, 0.0f));
         }},
        {"a flexible brick of several elements", [&] { Put(Flexible, Vector3(-4.0f, 0.0f, 0.0f), false); }},
        {"a nested group",
         [&] {
             const RefPointer<Brick> outer = Put(Brick2x4, Vector3());
             const RefPointer<Brick> inner = Put(Tile, Vector3(0.0f, 0.96f, 0.0f));
             const RefPointer<Brick> loose = Put(Tile, Vector3(8.0f, 0.0f, 0.0f));
             // The outer brick goes into a top-level group and the inner one into a group below
             // it, while the loose tile stays ungrouped. Undo therefore has to restore three
             // different kinds of membership.
             BrickGroup* parent = scene->CreateBrickGroup(nullptr, {FirstPart(outer)});
             scene->CreateBrickGroup(parent, {FirstPart(inner)});
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.model);
        view->Clear();
        test.build();
        const ModelState before = StateOf(*scene);
        // The stored text is compared in addition to the state, so a difference that shows only
        // when the model is saved is noticed too.
        const std::string stored = RoundTripText(*view, database.Get());
        // Guards against a builder that placed nothing, as the comparisons below would then pass
        // on an empty model.
        ASSERT_FALSE(before.bricks.empty());

        view->DeleteParts(AllParts());
        EXPECT_TRUE(scene->GetBricks().IsEmpty());
        EXPECT_EQ(UndoSteps(), 1u);
        undo->Undo();
        EXPECT_EQ(StateOf(*scene), before);
        undo->Redo();
        EXPECT_TRUE(scene->GetBricks().IsEmpty());
        // The second undo shows that redo leaves the step usable and does not use up what the
        // first undo needed.
        undo->Undo();
        EXPECT_EQ(StateOf(*scene), before);
        EXPECT_EQ(RoundTripText(*view, database.Get()), stored);
    }
}

TEST_F(SceneControlEditsTest, RemovingSelectedBricksTellsTheSelectionAndUndoShowsHiddenBricks)
{
    const RefPointer<Brick> a = Put(Brick2x4, Vector3());
    const RefPointer<Brick> b = Put(Brick2x4, Vector3(8.0f, 0.0f, 0.0f));
    view->SetSelection(PartsOf({a.Get()}));
    view->HideBricks(Bricks{b});
    const RefPointer<SelectionLog> log = Make<SelectionLog>();
    // Connected only after the selection and the hiding are done, so the log holds nothing but
    // notices caused by the removals.
    log->Connect(view.Get());

    view->RemoveBricks(Bricks{b});
    EXPECT_TRUE(log->log.empty()) << "no selected part left";
    view->RemoveBricks(Bricks{a});
    EXPECT_EQ(log->log, (std::vector<std::string>{"empty", "selection 0"}));
    // Steps come back in reverse order: the first undo returns a, the second the hidden b. The
    // local references keep both bricks alive while they are out of the scene.
    undo->Undo();
    undo->Undo();
    EXPECT_FALSE(b->GetParts()[0]->IsHidden()) << "a removed brick comes back shown";

    view->RemoveBricks(Bricks{});
    view->DeleteSelection();
    EXPECT_EQ(UndoSteps(), 0u) << "nothing to remove records nothing";
    log->Disconnect();
}

TEST_F(SceneControlEditsTest, NewContentIsOneStepAndDroppedContentRecordsOnlyAMove)
{
    const RefPointer<Brick> base = Put(Brick2x4, Vector3());
    RefPointer<Scene> content = creator->CreateSceneWithPhysics(nullptr);
    // Put fills the fixture's scene member, so the new scene takes its place while the tile is
    // built. The second swap must follow before the view is used, or scene would still name the
    // pasted content.
    std::swap(scene, content);
    const RefPointer<Brick> pasted = Put(Tile, Vector3(0.0f, 0.96f, 0.0f));
    std::swap(scene, content);

    view->InsertSceneContent(content.Get(), Scene::ConnectionResult(), false);
    ASSERT_EQ(scene->GetBricks().GetSize(), 2u);
    EXPECT_EQ(UndoSteps(), 1u);
    undo->Undo();
    EXPECT_EQ(StateOf(*scene).bricks, std::vector<Brick*>{base.Get()}) << "exactly the pasted bricks leave";
    undo->Redo();
    EXPECT_TRUE(scene->GetBricks().Contains(pasted)) << "redo brings the same brick object";

    // The first insertion moved the tile out of content, so this one inserts an empty scene.
    view->InsertSceneContent(content.Get(), Scene::ConnectionResult(), false);
    EXPECT_EQ(UndoSteps(), 2u) << "content without bricks still records one step";
    undo->Undo();
    EXPECT_FALSE(undo->CanRedo()) << "whose undo changes nothing and leaves nothing to redo";

    struct Drop
    {
        const char* what;
        float offset;
        u32 steps;
    };
    for (const Drop& drop : {Drop{"within the tolerance", 0.000005f, 0u}, Drop{"moved", 1.6f, 1u}})
    {
        SCOPED_TRACE(drop.what);
        undo->Clear();
        const ModelState before = StateOf(*scene);
        // Imitates a drag: the parts leave the model for content, and the insertion below puts
        // them back with an offset. The flag true makes it record a move instead of new bricks.
        view->DetachParts(PartsOf({pasted.Get()}), content.Get());
        Scene::ConnectionResult placement;
        placement.transformation.SetTranslation(Vector3(drop.offset, 0.0f, 0.0f));
        view->InsertSceneContent(content.Get(), placement, true);
        EXPECT_EQ(UndoSteps(), drop.steps);
        // In the first case no step was recorded and the stack is empty, so this undo has nothing
        // to take back and the drop itself must have left the state equal. In the second it
        // reverts the shift of 1.6.
        undo->Undo();
        EXPECT_EQ(StateOf(*scene), before) << "the undo returns the bricks to where they were taken";
    }
    // This scene was created by the test itself, not by the fixture, so the test also has to empty
    // and release it.
    content->Clear();
    content->FinalRelease();
}

TEST_F(SceneControlEditsTest, PaintingRecordsOnlyWhatChangesAndUndoRestoresTheStoredMaterials)
{
    const RefPointer<Brick> tile = Put(Tile, Vector3());
    Part* part = FirstPart(tile);
    ASSERT_GE(part->GetMaterials().GetSize(), 2u) << "the tile has a second surface";
    // A stored 0 on a later surface means that it shows the material of surface 0. This tile is
    // therefore red all over, although its list reads red, 0.
    const Description mixed{BasicArray<u32>{SmallLibrary::kRed, 0u}, part->GetDecorations()};
    view->SetPartDescriptions(Parts{RefPointer<Part>(part)}, BasicArray<Description>{mixed});
    // Drops the step made by the preparation, so that the counts below start from zero.
    undo->Clear();

    view->PaintSurface(part, SmallLibrary::kRed, 0);
    view->PaintSurface(part, SmallLibrary::kRed, 1);
    view->PaintSurface(part, SmallLibrary::kSteel, 7);
    EXPECT_EQ(UndoSteps(), 0u) << "the surfaces show red already (the 0 follows the base); 7 is none";

    view->PaintSurface(part, SmallLibrary::kSteel, 1);
    EXPECT_EQ(part->GetMaterials()[1], SmallLibrary::kSteel);
    // The stored lists run from red, 0 to red, steel and now to matte, 0. The two undos below walk
    // back through them in reverse.
    view->SetPartsMaterial(SmallLibrary::kMatte, Parts{RefPointer<Part>(part)});
    EXPECT_EQ(part->GetMaterials()[0], SmallLibrary::kMatte);
    EXPECT_EQ(part->GetMaterials()[1], 0u) << "every surface follows the new base";
    undo->Undo();
    EXPECT_EQ(part->GetMaterials()[0], SmallLibrary::kRed);
    EXPECT_EQ(part->GetMaterials()[1], SmallLibrary::kSteel);
    undo->Undo();
    EXPECT_EQ(part->GetMaterials()[1], 0u) << "the stored 0 comes back, not the red it showed";
    undo->Redo();
    EXPECT_EQ(part->GetMaterials()[1], SmallLibrary::kSteel);

    undo->Clear();
    view->SetPartsMaterial(SmallLibrary::kMatte, Parts{});
    EXPECT_EQ(UndoSteps(), 0u);
    view->SetPartDescriptions(Parts{RefPointer<Part>(part)},
                              BasicArray<Description>{BrickConnectSceneControl::GetPartDescription(part)});
    EXPECT_EQ(UndoSteps(), 1u) << "equal descriptions still leave one step";
    // The base is red already, yet this is a real change: the list goes from red, steel to red, 0,
    // because setting the material also resets the second surface.
    view->SetPartsMaterial(part->GetMaterials()[0], Parts{RefPointer<Part>(part)});
    EXPECT_EQ(UndoSteps(), 2u);
}

TEST_F(SceneControlEditsTest, DescriptionsThatDoNotFitTheirPartsAreRefused)
{
    const RefPointer<Brick> tile = Put(Tile, Vector3());
    const RefPointer<Brick> brick = Put(Brick2x4, Vector3(8.0f, 0.0f, 0.0f));
    // The tile comes first and the brick second; the descriptions in each case follow the same
    // order.
    const Parts parts = PartsOf({tile.Get(), brick.Get()});
    const Description steelTile{BasicArray<u32>{SmallLibrary::kSteel, SmallLibrary::kSteel}, {}};
    // The list length is taken from the brick itself, so this description fits however many
    // surfaces the design has.
    const Description steelBrick{Filled(brick->GetParts()[0]->GetMaterials().GetSize(), SmallLibrary::kSteel),
                                 {}};
    struct Case
    {
        const char* what;
        BasicArray<Description> descriptions;
    };
    // The first two cases have the wrong number of descriptions. In the other three the number is
    // right and one description fits its part, but the other does not.
    const Case cases[] = {
        {"one description for two parts", {steelTile}},
        {"three descriptions for two parts", {steelTile, steelBrick, steelBrick}},
        {"too few materials", {Description{BasicArray<u32>{SmallLibrary::kSteel}, {}}, steelBrick}},
        {"no materials", {steelTile, Description{}}},
        {"too many materials", {steelTile, Description{Filled(9, SmallLibrary::kSteel), {}}}},
    };
    const ModelState before = StateOf(*scene);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        view->SetPartDescriptions(parts, test.descriptions);
        // Both parts are checked each time, because a single misfit must refuse the whole call:
        // the part whose description fits has to stay red as well.
        EXPECT_EQ(tile->GetParts()[0]->GetMaterials()[0], SmallLibrary::kRed);
        EXPECT_EQ(brick->GetParts()[0]->GetMaterials()[0], SmallLibrary::kRed);
        EXPECT_EQ(UndoSteps(), 0u);
    }
    view->SetPartDescriptions(parts, BasicArray<Description>{steelTile, steelBrick});
    EXPECT_EQ(tile->GetParts()[0]->GetMaterials()[0], SmallLibrary::kSteel) << "fitting ones apply";
}

TEST_F(SceneControlEditsTest, GroupingUndoRedoUndoLeavesThePartsInTheNewGroupsParent)
{
    const RefPointer<Brick> a = Put(Brick2x4, Vector3());
    const RefPointer<Brick> b = Put(Brick2x4, Vector3(8.0f, 0.0f, 0.0f));
    const RefPointer<Brick> c = Put(Brick2x4, Vector3(16.0f, 0.0f, 0.0f));
    BrickGroup* parent = scene->CreateBrickGroup(nullptr, {FirstPart(a)});
    BrickGroup* other = scene->CreateBrickGroup(nullptr, {FirstPart(b)});

    // The three parts come from different places: a from parent itself, b from another group and c
    // from none. That makes it visible whether undo remembers each origin.
    BrickGroup* made = view->AddGroup(parent, PartsOf({a.Get(), b.Get(), c.Get()}));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetParent(), parent);
    EXPECT_EQ(FirstPart(c)->GetGroup(), made);
    undo->Undo();
    EXPECT_EQ(FirstPart(a)->GetGroup(), parent) << "each part back in its own group";
    EXPECT_EQ(FirstPart(b)->GetGroup(), other);
    EXPECT_EQ(FirstPart(c)->GetGroup(), nullptr);
    // The group is read through a plain pointer after leaving the scene, so it has to stay alive
    // for the redo to bring it back.
    EXPECT_EQ(made->GetScene(), nullptr) << "the new group left the model";
    undo->Redo();
    EXPECT_EQ(FirstPart(b)->GetGroup(), made) << "the same group object returns";
    EXPECT_EQ(made->GetParent(), parent);
    // Unlike the first undo, this one does not restore the former groups: b and c also end up in
    // parent, where neither of them was before.
    undo->Undo();
    for (const RefPointer<Brick>& brick : {a, b, c})
        EXPECT_EQ(FirstPart(brick)->GetGroup(), parent) << "the second undo dissolves into the parent";
}

TEST_F(SceneControlEditsTest, DissolvingAGroupWithSubGroupsAndUndoPutsItBackBetweenThem)
{
    const RefPointer<Brick> a = Put(Brick2x4, Vector3());
    const RefPointer<Brick> b = Put(Brick2x4, Vector3(8.0f, 0.0f, 0.0f));
    BrickGroup* top = scene->CreateBrickGroup(nullptr, {});
    BrickGroup* middle = scene->CreateBrickGroup(top, {FirstPart(a)});
    // The chain is top, middle, bottom, with a in middle and b in bottom. Dissolving middle must
    // lift both a and bottom up to top.
    BrickGroup* bottom = scene->CreateBrickGroup(middle, {FirstPart(b)});

    view->UnGroup(middle);
    EXPECT_EQ(bottom->GetParent(), top);
    EXPECT_EQ(FirstPart(a)->GetGroup(), top);
    // Two rounds, so that the step is also undone after it has been redone. The groups are
    // compared by address, so middle must return as the same object.
    for (int round = 0; round < 2; ++round)
    {
        undo->Undo();
        EXPECT_EQ(middle->GetParent(), top);
        EXPECT_EQ(bottom->GetParent(), middle);
        EXPECT_EQ(FirstPart(a)->GetGroup(), middle);
        undo->Redo();
        EXPECT_EQ(bottom->GetParent(), top);
    }
}

TEST_F(SceneControlEditsTest, MovingPartsBetweenGroupsRecordsOnlyWhenAPartMoves)
{
    const RefPointer<Brick> a = Put(Brick2x4, Vector3());
    const RefPointer<Brick> b = Put(Brick2x4, Vector3(8.0f, 0.0f, 0.0f));
    BrickGroup* top = scene->CreateBrickGroup(nullptr, {});
    BrickGroup* sub = scene->CreateBrickGroup(top, {FirstPart(a)});
    BrickGroup* elsewhere = scene->CreateBrickGroup(nullptr, {FirstPart(b)});

    // None of these three calls moves a part: a is already inside top through sub, the second list
    // is empty, and b is not in sub.
    view->AddPartsToGroup(top, PartsOf({a.Get()}));
    view->AddPartsToGroup(top, Parts{});
    view->MovePartsToParentGroup(sub, PartsOf({b.Get()}));
    EXPECT_EQ(UndoSteps(), 0u) << "already inside a sub-group; outside the group";

    // Only b moves here. Since a is already below top, it keeps its deeper place in sub, and the
    // mixed call still records a single step.
    view->AddPartsToGroup(top, PartsOf({a.Get(), b.Get()}));
    EXPECT_EQ(FirstPart(a)->GetGroup(), sub);
    EXPECT_EQ(FirstPart(b)->GetGroup(), top);
    EXPECT_EQ(UndoSteps(), 1u);
    // Parts in sub-groups count as inside too, so a leaves sub and skips top, going straight to
    // top's parent, which is none.
    view->MovePartsToParentGroup(top, PartsOf({a.Get(), b.Get()}));
    EXPECT_EQ(FirstPart(a)->GetGroup(), nullptr) << "a top-level group's parent is none";
    EXPECT_EQ(FirstPart(b)->GetGroup(), nullptr);
    undo->Undo();
    EXPECT_EQ(FirstPart(a)->GetGroup(), sub) << "each back in its own former group";
    EXPECT_EQ(FirstPart(b)->GetGroup(), top);
    undo->Undo();
    EXPECT_EQ(FirstPart(b)->GetGroup(), elsewhere);
}

} // namespace
} // namespace VARO
