/*
 * Checks how BGAutomaticScene chooses the direction in which a brick goes in, keeps account of
 * placed primitives and their graphs, and sweeps a brick against its surroundings. The direction
 * and placement tests use HandMadeBricks, whose connection records are written by hand, so they
 * pass no model scene. The sweep tests use BlockScene, which loads unit blocks into a model scene
 * with real physics and takes their primitives from a repository. AddBrick with true is what puts
 * a brick into the scene, so the tests place the neighbours before they ask.
 */
#include "KIVLib/BuildingInstructions/BGAutomaticScene.h"

#include "BITestSupport.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "Physics/BulletBrickPhysics.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

const Vector3 X(1.0f, 0.0f, 0.0f);
const Vector3 Y(0.0f, 1.0f, 0.0f);
// Where a search that finds nothing must leave the direction.
const Vector3 Untouched(7.0f, 7.0f, 7.0f);

// Compares component by component; name goes into the failure text because the callers loop over
// tables of cases.
void ExpectDirection(const Vector3& actual, const Vector3& expected, const char* name)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << name;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << name;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << name;
}

// Primitives without elements whose connections list the directions the test gives them;
// they order by when they were made.
struct HandMadeBricks
{
    explicit HandMadeBricks(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            made.push_back(Make<BIBrickPrimitive>());
    }

    // The pointer is borrowed: made holds the reference, so it is good only while this fixture
    // lives. The tests declare the bricks before the BGAutomaticScene, which is therefore
    // destroyed first.
    BIBrickPrimitive* operator[](u32 i) const { return made[i].Get(); }

    // from can be joined to to from each of the directions.
    void Connect(u32 from, u32 to, std::initializer_list<Vector3> directions)
    {
        // Starts from the map already there, so an earlier Connect from the same brick is kept; a
        // second one to the same neighbour would replace its record. Only from learns of the link,
        // and a test that wants it both ways connects twice.
        BIBrick::ConnectionMap map = made[from]->GetConnections();
        RefPointer<BIBrick::Connection> connection = Make<BIBrick::Connection>();
        // Every direction gets the same value, 1.0, so the cases differ only in which directions
        // are listed and in what order.
        for (const Vector3& direction : directions)
            connection->AddDirection(direction, 1.0f);
        map[made[to].Get()] = connection;
        made[from]->SetConnections(map);
    }

    std::vector<RefPointer<BIBrickPrimitive>> made;
};

// Brick 0 is to be inserted, with 1 as first and 2 as second neighbour. With {Y, X} against {X},
// the first offers Y, the second refuses it, and X is the answer; with the second not placed, Y is
// taken at once. With no neighbour placed the answer is Y, although both records list only X.
TEST(BGAutomaticSceneTest, TheFirstPlacedNeighbourOffersDirectionsThatEveryPlacedNeighbourMustAdmit)
{
    struct Case
    {
        const char* name;
        std::initializer_list<Vector3> first;
        std::initializer_list<Vector3> second;
        bool firstPlaced;
        bool secondPlaced;
        // Hands the first neighbour over in the extra set instead of adding it to the scene.
        bool firstExtra;
        bool found;
        Vector3 direction;
    };
    // The two tolerance rows mark the limit from both sides: a y difference of 0.09 passes, 0.1
    // does not. The direction returned is the first neighbour's X, not the second's slightly
    // tilted one.
    const Case cases[] = {
        {"no placed neighbour", {X}, {X}, false, false, false, true, Y},
        {"the second admits only the first's second", {Y, X}, {X}, true, true, false, true, X},
        {"an unplaced neighbour has no say", {Y, X}, {X}, true, false, false, true, Y},
        {"0.09 off is admitted", {X}, {Vector3(1.0f, 0.09f, 0.0f)}, true, true, false, true, X},
        {"0.1 off is not", {X}, {Vector3(1.0f, 0.1f, 0.0f)}, true, true, false, false, Untouched},
        {"extra primitives count as placed", {X}, {}, false, false, true, true, X},
    };
    for (const Case& c : cases)
    {
        HandMadeBricks bricks(3);
        bricks.Connect(0, 1, c.first);
        bricks.Connect(0, 2, c.second);
        BGAutomaticScene scene(nullptr);
        if (c.firstPlaced)
            scene.AddBrick(bricks[1], true);
        if (c.secondPlaced)
            scene.AddBrick(bricks[2], true);
        BIBrick::PrimitiveSet extra;
        if (c.firstExtra)
            extra.Insert(bricks[1]);
        // With no model scene behind it the collision check has nothing to hit, so both settings
        // must agree.
        for (bool checkCollision : {false, true})
        {
            // Set anew in each pass, or a failed second search could not be told from one that
            // kept the first pass's result.
            Vector3 direction = Untouched;
            EXPECT_EQ(scene.FindInsertDirection(bricks[0], direction, checkCollision, extra), c.found)
                << c.name;
            ExpectDirection(direction, c.direction, c.name);
        }
    }
}

// Brick 0 finds X beside 1. At depth 1, brick 2 is then asked with 0 counted as in: 0 offers it Y,
// and 3 has to admit Y too. If 3 lists X the whole search fails, if it lists Y it succeeds. At
// depth 0 the same refusal by 3 has no effect.
TEST(BGAutomaticSceneTest, ANeighbourStillToComeMustFindADirectionOnceTheBrickIsIn)
{
    struct Case
    {
        const char* name;
        u32 depth;
        std::initializer_list<Vector3> besideNeighbour;
        bool found;
    };
    const Case cases[] = {
        {"depth 0 asks no neighbour", 0, {X}, true},
        {"the neighbour's placed neighbour refuses its only way", 1, {X}, false},
        {"the neighbour's placed neighbour agrees", 1, {Y}, true},
    };
    for (const Case& c : cases)
    {
        // 0 goes in beside the placed 1; 2 is still to come, joined to 0 and to the placed 3.
        HandMadeBricks bricks(4);
        bricks.Connect(0, 1, {X});
        bricks.Connect(0, 2, {X});
        bricks.Connect(2, 0, {Y});
        bricks.Connect(2, 3, c.besideNeighbour);
        BGAutomaticScene scene(nullptr);
        scene.AddBrick(bricks[1], true);
        scene.AddBrick(bricks[3], true);
        Vector3 direction = Untouched;
        EXPECT_EQ(scene.FindInsertDirectionWithNeighbours(bricks[0], direction, c.depth, false,
                                                          BIBrick::PrimitiveSet()),
                  c.found)
            << c.name;
        // Only the brick's own direction comes back, found before its neighbour was asked.
        ExpectDirection(direction, X, c.name);
        // Only 1 and 3 may be left: 0 counts as in just while its neighbour is asked, and must not
        // stay behind whether or not the search succeeds.
        EXPECT_EQ(scene.GetPrimitives().GetSize(), 2u) << c.name;
    }
}

// The second argument of AddBrick and RemoveBrick decides whether anything changes: with false the
// call still answers true, but the scene stays as it was. The steps build on each other, so their
// order matters.
TEST(BGAutomaticSceneTest, BricksArePlacedAndTakenAwayOnlyWhenApplied)
{
    HandMadeBricks bricks(3);
    // Linked from both sides, 0 and 1 make one graph; 2 has no link and gets a graph of its own.
    bricks.Connect(0, 1, {Y});
    bricks.Connect(1, 0, {Y});
    BIBrick::PrimitiveSet pair;
    pair.Insert(bricks[0]);
    pair.Insert(bricks[1]);
    RefPointer<BIBrickSubstep> substep = Make<BIBrickSubstep>(pair, nullptr, 1.0f);
    BGAutomaticScene scene(nullptr);

    EXPECT_TRUE(scene.AddBrick(substep.Get(), false));
    EXPECT_TRUE(scene.IsEmpty());
    // One of the pair is now in, which is enough for ContainsAnyPrimitiveOf but not for
    // ContainsAllPrimitivesOf.
    EXPECT_TRUE(scene.AddBrick(bricks[0], true));
    EXPECT_TRUE(scene.ContainsAnyPrimitiveOf(substep.Get()));
    EXPECT_FALSE(scene.ContainsAllPrimitivesOf(substep.Get()));
    EXPECT_TRUE(scene.AddBrick(bricks[1], true));
    EXPECT_TRUE(scene.ContainsAllPrimitivesOf(substep.Get()));
    ASSERT_EQ(scene.GetGraphs().GetSize(), 1u);
    EXPECT_EQ(scene.FindGraph(bricks[1]), scene.FindGraphOfBrick(substep.Get()));

    // Placed again, a brick stands in its graph once.
    EXPECT_TRUE(scene.AddBrick(bricks[2], true));
    EXPECT_TRUE(scene.AddBrick(bricks[2], true));
    EXPECT_EQ(scene.GetGraphs().GetSize(), 2u);

    // The trial removal leaves all three primitives, 0, 1 and 2, in place.
    EXPECT_TRUE(scene.RemoveBrick(substep.Get(), false));
    EXPECT_EQ(scene.GetPrimitives().GetSize(), 3u);
    // Taking 0 away for real leaves it without a graph, while its former partner 1 still has one.
    EXPECT_TRUE(scene.RemoveBrick(bricks[0], true));
    EXPECT_FALSE(scene.ContainsAnyPrimitiveOf(bricks[0]));
    EXPECT_EQ(scene.FindGraph(bricks[0]), nullptr);
    EXPECT_NE(scene.FindGraph(bricks[1]), nullptr);

    scene.Clear();
    EXPECT_TRUE(scene.IsEmpty());
    EXPECT_TRUE(scene.GetGraphs().IsEmpty());
}

// A unit block whose collision box stands 0.005 inside it: blocks side by side are apart by
// less than the margin the physics adds to every box, as touching bricks are.
constexpr u32 BlockDesign = 9001;
// The box sizes are half extents: 0.5 plus or minus 0.495 spans 0.005 to 0.995. Two blocks one
// unit apart therefore have a gap of 0.01 between their boxes.
const char* const BlockPrimitiveText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\">"
    "<Bounding><AABB minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"1\" maxY=\"1\" maxZ=\"1\"/></Bounding>"
    "<Collision><Box sX=\"0.495\" sY=\"0.495\" sZ=\"0.495\" tx=\"0.5\" ty=\"0.5\" tz=\"0.5\"/></Collision>"
    "<PhysicsAttributes inertiaTensor=\"1,0,0,0,1,0,0,0,1\" centerOfMass=\"0,0.5,0\" mass=\"1\"/>"
    "</VAROPrimitive>";

// Blocks where the test puts them, in a model scene on the real physics, each a primitive of
// the scene's repository.
struct BlockScene
{
    explicit BlockScene(std::initializer_list<Vector3> places)
        : own({{BlockDesign, BlockPrimitiveText}}, Blocks(places),
              InterfacePointer<BaseBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance())),
          scene(own.scene)
    {
        // Build has to come first, since the lookups below ask the repository for the primitives
        // of the elements. blocks[i] then belongs to the i-th place.
        repository->Build(*scene);
        for (u32 i = 0; i < places.size(); ++i)
            blocks.push_back(repository->GetPrimitive(own.ElementOf(i), false));
    }

    // Static because the constructor calls it while own is still being initialised.
    static std::vector<OwnLibraryScene::Placed> Blocks(std::initializer_list<Vector3> places)
    {
        std::vector<OwnLibraryScene::Placed> blocks;
        for (const Vector3& place : places)
            blocks.push_back({BlockDesign, place});
        return blocks;
    }

    // Members are initialised in this order, and scene reads own.scene, so own has to stay ahead
    // of it.
    OwnLibraryScene own;
    RefPointer<Scene> scene;
    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    std::vector<BIBrickPrimitive*> blocks;
};

// The lower block is swept up along Y. An upper block at 3 stands 2 above the lower one's top and
// is met; at 12 the gap is 11, which the sweep does not reach. The remaining rows each take away
// one condition: placed, active, or foreign to the moving brick.
TEST(BGAutomaticSceneTest, OnlyAPlacedActiveBrickOtherThanItselfStopsABricksWay)
{
    enum class Moving
    {
        Lower,
        BothAsOne,
    };
    struct Case
    {
        const char* name;
        float upperHeight;
        bool upperPlaced;
        bool upperActive;
        Moving moving;
        bool free;
    };
    const Case cases[] = {
        {"a placed active brick in the way", 3.0f, true, true, Moving::Lower, false},
        {"beyond the sweep", 12.0f, true, true, Moving::Lower, true},
        {"not placed", 3.0f, false, true, Moving::Lower, true},
        {"not active", 3.0f, true, false, Moving::Lower, true},
        {"the moving brick's own element", 3.0f, true, true, Moving::BothAsOne, true},
    };
    for (const Case& c : cases)
    {
        BlockScene world({Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, c.upperHeight, 0.0f)});
        BIBrickPrimitive* lower = world.blocks[0];
        BIBrickPrimitive* upper = world.blocks[1];
        upper->SetActive(c.upperActive);
        BGAutomaticScene scene(world.scene.Get());
        scene.AddBrick(lower, true);
        if (c.upperPlaced)
            scene.AddBrick(upper, true);
        BIBrick::PrimitiveSet both;
        both.Insert(lower);
        both.Insert(upper);
        RefPointer<BIBrickSubstep> substep = Make<BIBrickSubstep>(both, nullptr, 1.0f);
        // The cast gives both branches the common type BIBrick*, which the conditional needs, as
        // primitive and substep pointers do not convert to each other. substep stays the owner.
        BIBrick* moving = c.moving == Moving::Lower ? static_cast<BIBrick*>(lower) : substep.Get();
        EXPECT_EQ(scene.CanMoveAlong(moving, Y), c.free) << c.name;
        // Away from the upper block nothing is met.
        EXPECT_TRUE(scene.CanMoveAlong(moving, Y * -1.0f)) << c.name;
    }
}

// Unshrunk, the margins of the side blocks reach the middle one, so even a move along Y, which
// runs past them, counts as blocked. Shrunk, Y is free, while X stays blocked in both passes
// because the right-hand block really stands there.
TEST(BGAutomaticSceneTest, WithTheMarginShrunkABrickSlidesOutFromBetweenTouchingNeighbours)
{
    BlockScene world({Vector3(-1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)});
    BGAutomaticScene scene(world.scene.Get());
    for (BIBrickPrimitive* block : world.blocks)
        scene.AddBrick(block, true);
    BaseBrickPhysicsScene* physics = world.scene->GetPhysicsScene();
    for (bool shrunk : {false, true})
    {
        physics->SetSharedGeometryMargin(shrunk);
        EXPECT_EQ(scene.CanMoveAlong(world.blocks[1], Y), shrunk) << shrunk;
        EXPECT_EQ(scene.CanMoveAlong(world.blocks[1], X), false) << shrunk;
        // Puts the setting back so that it does not stay shrunk after the test. The checks above
        // are EXPECT, which carry on after a failure, so this line is still reached.
        if (shrunk)
            physics->SetSharedGeometryMargin(false);
    }
}

} // namespace
} // namespace VARO
