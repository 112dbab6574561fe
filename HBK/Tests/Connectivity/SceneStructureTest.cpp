/*
 * Tests how a scene finds connections between bricks and what structure it builds from them. The
 * first group asks whether a brick may stand at a place and which stud pairs it would connect; the
 * next checks which contacts the physics callback lets pass. The rest put bricks in, take them out
 * or change them, then compare the resulting rigid elements, hinged elements, change reports and
 * bounds with what the placement calls for. The tests share fixed distances: studs stand 0.8
 * apart, so a shift of 0.4 is half a stud. An element taken out of the scene must also be
 * forgotten by the test world before the world's elements are counted again.
 */
#include "Base/TimeSampler.h"
#include "Connectivity/CanConnectPhysicsCollisionCallback.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveJointType.h"
#include "Connectivity/RigidConnection.h"
#include "LibrarySceneSupport.h"
#include "SceneTestSupport.h"
#include "Support/FakePhysics/FakePhysicsScene.h"
#include "Support/FakePhysics/FakePrimitiveElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace VARO::Testing {
namespace {


// One entry stands for a pair of fields and may hold many point pairs, so the entries' index lists
// are added up: a single entry with eight indices counts as 8, not 1.
u32 CountPairs(const Scene::ConnectionResult& result)
{
    u32 pairs = 0;
    for (const PrimitiveConnectionInfo& info : result.connections)
        pairs += info.indices.GetSize();
    return pairs;
}

// Being a set, it counts bricks welded together once. Each listed element must still be in the
// scene, since a detached one has no primitive rigid element to ask.
std::set<RigidElement*> RigidElementsOf(LibraryScene& world)
{
    std::set<RigidElement*> rigids;
    for (PrimitiveElement* element : world.elements)
        rigids.insert(element->GetPrimitiveRigidElement()->GetRigidElement());
    return rigids;
}

TEST(SceneCanConnectTest, StudsInTubesConnectAndOverlapIsRefused)
{
    LibraryScene world;
    world.Put(Brick2x4, At(Vector3()));
    struct Case
    {
        const char* name;
        u32 design;
        Matrix3D placement;
        bool allowed;
        u32 pairs;
    };
    // The lower brick has studs at x = ±0.4 and z = ±0.4 and ±1.2. A 1x2 plate at x = 0.4, z = 0
    // meets those at z = ±0.4, so it has 2 pairs; at z = 0.4 its middle lines fall between studs
    // and it is refused. The last case shows that a place without any connection is still allowed.
    const Case cases[] = {
        {"a 2x4 brick square on top", Brick2x4, At(Vector3(0, BrickHeight, 0)), true, 8},
        {"a 1x2 plate on two studs", Plate1x2, At(Vector3(0.4f, BrickHeight, 0)), true, 2},
        {"a 1x2 plate half a stud off on the studs", Plate1x2, At(Vector3(0.4f, BrickHeight, 0.4f)), false,
         0},
        {"a 1x2 plate half a stud off below, its studs in the tubes", Plate1x2,
         At(Vector3(0, -PlateHeight, 0.4f)), true, 2},
        {"a 2x4 brick in the same place", Brick2x4, At(Vector3()), false, 0},
        {"a 2x4 brick standing apart", Brick2x4, At(Vector3(5, 0, 0)), true, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        RefPointer<Brick> brick = world.Make(test.design, test.placement);
        Scene::ConnectionResult result;
        // A blank entry left in the result shows that the call empties it first: its null elements
        // would fail the comparison at the end of the loop.
        result.connections.Append(PrimitiveConnectionInfo{});
        EXPECT_EQ(world.scene->CanConnect(world.ElementOf(brick.Get()), test.placement, result),
                  test.allowed);
        EXPECT_EQ(CountPairs(result), test.pairs);
        // A refused placement must leave the default matrix behind, so a caller can't pick up the
        // refused one by mistake.
        EXPECT_EQ(result.transformation, test.allowed ? test.placement : Matrix3D());
        for (const PrimitiveConnectionInfo& info : result.connections)
        {
            // The order is part of the result: A is the element being placed, B the one already
            // standing.
            EXPECT_EQ(info.elementA, world.ElementOf(brick.Get()));
            EXPECT_EQ(info.elementB, world.ElementOf(world.bricks[0].Get()));
        }
    }
}

TEST(SceneCanConnectTest, IsTimedByItsSampler)
{
    LibraryScene world;
    // The sampler is static and keeps samples from earlier tests, so only the growth by one is
    // checked.
    const u32 before = Scene::GetCanConnectSampler().GetSamples().GetSize();
    RefPointer<Brick> brick = world.Make(Brick2x4, At(Vector3()));
    Scene::ConnectionResult result;
    EXPECT_TRUE(world.scene->CanConnect(world.ElementOf(brick.Get()), At(Vector3()), result));
    EXPECT_TRUE(result.connections.IsEmpty()) << "nothing stands in an empty scene";
    EXPECT_EQ(Scene::GetCanConnectSampler().GetSamples().GetSize(), before + 1);
}

TEST(SceneCanConnectTest, AnElementAlreadyConnectedIsNotTestedAgain)
{
    LibraryScene world;
    RefPointer<Brick> bottom = world.Put(Brick2x4, At(Vector3()));
    // On one stud: a rigid element of its own, hinged to the one below.
    RefPointer<Brick> top = world.Put(Brick2x4, At(Vector3(0.8f, BrickHeight, 2.4f)));
    // Two rigid elements are required here: welded together, the bricks would leave no pair
    // between rigid elements to pass over, and the empty result would prove nothing.
    ASSERT_NE(world.RigidOf(top.Get()), world.RigidOf(bottom.Get()));
    BasicArray<RigidElement*> standing;
    standing.Append(world.RigidOf(top.Get()));
    Scene::ConnectionResult result;
    // The query still succeeds with nothing new to connect; an empty result is not a failure.
    ASSERT_TRUE(world.scene->GetConnectionsAt(standing, result));
    EXPECT_TRUE(result.connections.IsEmpty()) << "the stud pair stands connected already";
}

TEST(SceneCanConnectTest, TheWholeBrickTestAsksThePhysicsWithTheConnectionsFound)
{
    LibraryScene world;
    world.Put(Brick2x4, At(Vector3()));
    // The brick is made at the default place, while the test call gets the place on the studs: the
    // placement passed in is the one that counts.
    RefPointer<Brick> brick = world.Make(Brick2x4, Matrix3D());
    auto& physicsScene = *static_cast<FakePhysicsScene*>(world.scene->GetPhysicsScene());
    Scene::ConnectionResult result;
    EXPECT_TRUE(world.scene->TestInsertWithConnections(brick.Get(), At(Vector3(0, BrickHeight, 0)), result));
    EXPECT_EQ(CountPairs(result), 8u);
    EXPECT_EQ(physicsScene.collisionTests, 1u);

    // The same placement with its eight pairs is now refused by the physics alone, and the
    // connections already found must be dropped with it.
    physicsScene.collides = true;
    EXPECT_FALSE(world.scene->TestInsertWithConnections(brick.Get(), At(Vector3(0, BrickHeight, 0)), result));
    EXPECT_TRUE(result.connections.IsEmpty());
    EXPECT_EQ(result.transformation, Matrix3D());

    // The fake still reports a collision, so the allowed answer shows that it was not asked; the
    // count staying at 2 confirms it.
    world.scene->collisionTestEnabled = false;
    EXPECT_TRUE(world.scene->TestInsertWithConnections(brick.Get(), At(Vector3(0, BrickHeight, 0)), result));
    EXPECT_EQ(physicsScene.collisionTests, 2u) << "no physics test while it is switched off";
}

TEST(SceneCanConnectTest, ConnectionsAtFindTouchingRigidElementsFromBothSides)
{
    LibraryScene world;
    RefPointer<Brick> bottom = world.Put(Brick2x4, At(Vector3()));
    // Kept apart so that both stand in structures of their own, then moved together.
    RefPointer<Brick> top = world.Put(Brick2x4, At(Vector3(10, 0, 0)));
    RigidElement* bottomRigid = world.RigidOf(bottom.Get());
    RigidElement* topRigid = world.RigidOf(top.Get());
    // Moving the body directly makes no connection, so the stud pairs are still open when the
    // scene is queried below.
    topRigid->GetPhysicsElement()->SetTransformation(At(Vector3(0, BrickHeight, 0)));
    world.scene->BeginUpdate();
    world.scene->EndUpdate();
    BasicArray<RigidElement*> moved;
    moved.Append(bottomRigid);
    moved.Append(topRigid);
    Scene::ConnectionResult result;
    // Any value other than the default will do: the query has to reset it, as it looks at bricks
    // where they stand.
    result.transformation = At(Vector3(1, 2, 3));
    ASSERT_TRUE(world.scene->GetConnectionsAt(moved, result));
    EXPECT_EQ(result.transformation, Matrix3D());
    // With both rigid elements in the list, the same contact is found once from each side, in list
    // order. A caller that counts entries would count this contact twice.
    ASSERT_EQ(result.connections.GetSize(), 2u);
    EXPECT_EQ(result.connections[0].elementA, world.ElementOf(bottom.Get()));
    EXPECT_EQ(result.connections[1].elementA, world.ElementOf(top.Get()));
}

// The stud shapes of the lower brick meet the upper brick where it stands.
TEST(SceneCollisionCallbackTest, ContactsOnConnectingStudsAreAllowedOthersCollide)
{
    LibraryScene world;
    RefPointer<Brick> bottom = world.Put(Brick2x4, At(Vector3()));
    // Standing on the studs but not connected yet, as while its placement is tested.
    RefPointer<Brick> top = world.Make(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    PrimitiveElement* lower = world.ElementOf(bottom.Get());
    PrimitiveElement* upper = world.ElementOf(top.Get());
    world.StandAlone(upper, At(Vector3(0, BrickHeight, 0)));
    const u32 field = FirstField(lower->GetPrimitive(), ConnectionFieldKind::Planar);
    u32 studShape = PrimitiveElement::NoFeatureShape;
    u32 studPoint = 0;
    // Points without a collision shape answer NoFeatureShape, so the search goes on to the first
    // that has one. The loop ends before studPoint is set again, so it names the very point whose
    // shape was found.
    for (u32 point = 0; point < 64 && studShape == PrimitiveElement::NoFeatureShape; ++point)
    {
        studShape = lower->GetFeatureShape(field, point);
        studPoint = point;
    }
    ASSERT_NE(studShape, PrimitiveElement::NoFeatureShape);
    // Both start at a value that is not expected back, so a call that answers true without writing
    // them is noticed.
    u32 fieldIndex = 99;
    u32 pointIndex = 99;
    ASSERT_TRUE(lower->GetFieldPointOfShape(studShape, fieldIndex, pointIndex));
    EXPECT_EQ(fieldIndex, field);
    EXPECT_EQ(pointIndex, studPoint);
    EXPECT_FALSE(lower->GetFieldPointOfShape(0, fieldIndex, pointIndex)) << "an ordinary volume";
    EXPECT_FALSE(lower->GetFieldPointOfShape(100000, fieldIndex, pointIndex)) << "past the table";

    BaseBrickPhysicsPrimitiveElement* lowerBody = lower->GetPhysicsElement();
    BaseBrickPhysicsPrimitiveElement* upperBody = upper->GetPhysicsElement();
    // Nothing is overridden, so the answers below come from the base class alone.
    struct Helper : CanConnectPhysicsCollisionCallbackHelper
    {
    } helper;
    EXPECT_NE(helper.IsAllowed(lowerBody, studShape, upperBody, 0), 0u) << "a stud in its tube";
    EXPECT_NE(helper.IsAllowed(upperBody, 0, lowerBody, studShape), 0u) << "either way round";
    EXPECT_EQ(helper.IsAllowed(lowerBody, 0, upperBody, 0), 0u) << "two plain volumes";
    // Moved aside, the stud meets nothing it connects to.
    upper->GetPrimitiveRigidElement()->GetRigidElement()->GetPhysicsElement()->SetTransformation(
        At(Vector3(0.4f, BrickHeight, 0.4f)));
    EXPECT_EQ(helper.IsAllowed(lowerBody, studShape, upperBody, 0), 0u);

    // A 1x2 plate standing on two of the eight studs: only those two are allowed.
    RefPointer<Brick> plate = world.Make(Plate1x2, At(Vector3(0.4f, BrickHeight, 0)));
    PrimitiveElement* small = world.ElementOf(plate.Get());
    world.StandAlone(small, At(Vector3(0.4f, BrickHeight, 0)));
    // Each stud shape is tested against the plate's plain volume. The brick has 2 x 4 = 8 studs
    // and the plate stands over 2, so the other six must still count as collisions, though the two
    // bodies do connect elsewhere.
    u32 covered = 0;
    u32 studs = 0;
    for (u32 point = 0; point < 64; ++point)
    {
        const u32 shape = lower->GetFeatureShape(field, point);
        if (shape == PrimitiveElement::NoFeatureShape)
            continue;
        ++studs;
        covered += helper.IsAllowed(lowerBody, shape, small->GetPhysicsElement(), 0) != 0 ? 1 : 0;
    }
    EXPECT_EQ(studs, 8u);
    EXPECT_EQ(covered, 2u);

    // This callback judges by a given list of connections and not by where the bodies stand. An
    // empty list therefore allows nothing.
    BasicArray<PrimitiveConnectionInfo> none;
    CanConnectPhysicsCollisionCallback empty(&none);
    EXPECT_EQ(empty.IsAllowed(lowerBody, studShape, upperBody, 0), 0u) << "no connection of the placement";
    BasicArray<PrimitiveConnectionInfo> found;
    // The upper element is A here, while the calls below pass the lower body first, so the order
    // of the two must not matter. The second index is the lower brick's stud.
    PrimitiveConnectionInfo info{
        upper, lower, upper->GetFields()[0].Get(), lower->GetFields()[field].Get(), {}};
    info.indices.Append(ConnectionFieldIndex{0, studPoint});
    found.Append(info);
    CanConnectPhysicsCollisionCallback placement(&found);
    // The upper body still stands half a stud aside, where the helper refused this same pair, so
    // the permission can only come from the list.
    EXPECT_NE(placement.IsAllowed(lowerBody, studShape, upperBody, 0), 0u);
    // The right bodies are not enough: shape 0 is not the listed stud's shape, so this contact
    // stays a collision.
    EXPECT_EQ(placement.IsAllowed(lowerBody, 0, upperBody, 0), 0u);
}

TEST(SceneStructureTest, ABrickOnABrickWeldsIntoOneRigidElement)
{
    LibraryScene world;
    world.Put(Brick2x4, At(Vector3()));
    world.Put(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    EXPECT_EQ(world.Faults(), std::vector<std::string>{});
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 1u);
    EXPECT_EQ(RigidElementsOf(world).size(), 1u);
    // Sharing the primitive rigid element is stricter than sharing the rigid element: the two
    // bricks are in one welded group.
    EXPECT_EQ(world.elements[0]->GetPrimitiveRigidElement(), world.elements[1]->GetPrimitiveRigidElement());
}

TEST(SceneStructureTest, APlateHalfAStudOffWeldsWhereItsStudsMeetTubes)
{
    LibraryScene world;
    RefPointer<Brick> brick = world.Put(Brick2x4, At(Vector3()));
    RefPointer<Brick> plate = world.Put(Plate1x2, At(Vector3(0, -PlateHeight, 0.4f)));
    ASSERT_EQ(world.elements.size(), 2u);
    // Two studs in two tubes leave no axis to turn about, so the pair welds even off the stud
    // grid. Compare the single stud in the next test, which hinges.
    EXPECT_EQ(world.RigidOf(plate.Get()), world.RigidOf(brick.Get()));
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 1u);
    EXPECT_EQ(world.Faults(), std::vector<std::string>{});
}

TEST(SceneStructureTest, OneStudHingesUnlessTheDesignIsListedRigid)
{
    LibraryScene world;
    world.Put(Brick2x4, At(Vector3()));
    // Overlapping by one stud: a planar connection that can still turn.
    RefPointer<Brick> turning = world.Put(Brick2x4, At(Vector3(0.8f, BrickHeight, 2.4f)));
    ASSERT_EQ(world.elements.size(), 2u);
    // The shift of 0.8 and 2.4 is one stud across and three along, which leaves (2 - 1) x (4 - 3)
    // = 1 stud shared, the one at x = 0.4, z = 1.2.
    PrimitiveConnection* connection = world.elements[1]->FindConnection(world.elements[0]);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->GetJointType(), PrimitiveJointType::Hinge);
    EXPECT_EQ(RigidElementsOf(world).size(), 2u);
    // A hinge parts the bricks into two rigid elements but keeps them in one hinged element.
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 1u);

    // The weld below rests on the library listing this design, so that is checked first. The plate
    // goes on the opposite corner stud, at x = -0.4, z = -1.2, clear of the turning brick.
    ASSERT_TRUE(GetLibraryDatabase()->GetRigidDesigns().Contains(Plate1x1));
    RefPointer<Brick> plate = world.Put(Plate1x1, At(Vector3(-0.4f, BrickHeight, -1.2f)));
    PrimitiveConnection* welded = world.elements[2]->FindConnection(world.elements[0]);
    ASSERT_NE(welded, nullptr);
    EXPECT_EQ(welded->GetJointType(), PrimitiveJointType::Rigid);
    EXPECT_EQ(welded->GetLockState(), 2u);
    EXPECT_EQ(world.RigidOf(plate.Get()), world.RigidOf(world.bricks[0].Get()));
    EXPECT_EQ(world.Faults(), std::vector<std::string>{});
}

// The rigid elements the last notification reported changed.
struct ChangedRecorder : SceneObserver
{
    void OnRigidElementsChanged(const BasicArray<RigidElement*>&, const BasicArray<RigidElement*>& changed,
                                const BasicArray<RigidElement*>&) override
    {
        // Each notification replaces the one before, and without a notification the old list
        // stays. Tests clear it before a step, or an earlier report could pass for a new one.
        last = changed;
    }
    BasicArray<RigidElement*> last;
};

// A brick drawn with its covered studs left out must be drawn again when a brick of
// another rigid element covers or uncovers them.
TEST(SceneStructureTest, AGridConnectionBetweenRigidElementsMarksBothChanged)
{
    LibraryScene world;
    RefPointer<Brick> base = world.Put(Brick2x4, At(Vector3()));
    ChangedRecorder recorder;
    world.scene->AddObserver(&recorder);

    // Only the new brick is put in, yet the standing one must be reported too, as one of its studs
    // is now covered.
    RefPointer<Brick> turning = world.Put(Brick2x4, At(Vector3(0.8f, BrickHeight, 2.4f)));
    RigidElement* below = world.RigidOf(base.Get());
    ASSERT_NE(below, world.RigidOf(turning.Get()));
    EXPECT_TRUE(recorder.last.Contains(below));

    recorder.last.Clear();
    BasicArray<RefPointer<PrimitiveElement>> detached;
    // The reference keeps the element alive through the detaching, so it can still be forgotten by
    // pointer afterwards.
    detached.Append(RefPointer<PrimitiveElement>(world.ElementOf(turning.Get())));
    world.scene->BeginUpdate();
    world.scene->DetachPrimitiveElements(detached, true);
    world.scene->EndUpdate();
    world.Forget(world.ElementOf(turning.Get()));
    EXPECT_TRUE(recorder.last.Contains(below));
    // The recorder is declared after the world and so is destroyed first; it has to be taken off
    // the scene before that.
    world.scene->RemoveObserver(&recorder);
}

// The studs of the element's grids that a mate covers, as the patch table names them
// (by the point's index), each with what its patch test answers.
std::vector<std::pair<u32, int>> CoveredStuds(PrimitiveElement* element)
{
    std::vector<std::pair<u32, int>> studs;
    for (const RefPointer<ConnectionField>& field : element->GetFields())
    {
        const auto* grid = ConnectionField::As<ConnectionFieldPlanar>(field.Get());
        // A field of another kind gives a null grid, and the condition then ends the loop before
        // the first step.
        for (u32 index = 0; grid && index < grid->GetPointCount(); ++index)
        {
            if (!grid->GetPoint(index).mate)
                continue;
            // The index is written low byte first: 300 becomes 44, 1, 0, 0. Two bytes hold indices
            // up to 65535.
            const u8 word[4] = {static_cast<u8>(index), static_cast<u8>(index >> 8), 0, 0};
            studs.emplace_back(index, grid->GetPatchVisibility(true, 1, word));
        }
    }
    return studs;
}

// A stud is left out of its brick's mesh while a brick covers it; hiding the covering brick,
// or making it see-through, must have the covered brick drawn again, also when the covering
// brick turns on that one stud and is a rigid element of its own.
TEST(SceneStructureTest, HidingOrClearingACoveringBrickOfAnotherRigidElementRedrawsTheCoveredOne)
{
    // If this material were opaque, the see-through case would change nothing that uncovers a
    // stud.
    ASSERT_TRUE(GetLibraryDatabase()->IsMaterialTransparent(ClearGlass));
    const struct
    {
        const char* name;
        std::function<void(Brick&, bool)> uncover;
    } cases[] = {
        {"hidden", [](Brick& brick, bool on) { brick.SetHidden(on); }},
        {"made see-through",
         [](Brick& brick, bool on) {
             Part& part = *brick.GetParts()[0];
             // Works on a copy and hands it back through SetMaterials, so that the change passes
             // through the part and not around it.
             BasicArray<u32> materials = part.GetMaterials();
             for (u32& material : materials)
                 material = on ? ClearGlass : Red;
             part.SetMaterials(materials);
         }},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        LibraryScene world;
        world.scene->trackHiddenChanges = true;
        world.scene->trackMaterialChanges = true;
        RefPointer<Brick> base = world.Put(Brick2x4, At(Vector3()));
        // On the base's corner stud: it turns there, a rigid element of its own.
        RefPointer<Brick> cover = world.Put(Plate2x4, At(Vector3(0.8f, BrickHeight, 2.4f)));
        // Puts the cover in its covering state first. For the material case this paints it opaque,
        // whatever colour it was made with.
        test.uncover(*cover, false);
        RigidElement* below = world.RigidOf(base.Get());
        ASSERT_NE(below, world.RigidOf(cover.Get()));
        PrimitiveElement* covered = world.ElementOf(base.Get());
        // Exactly one covered stud makes entry 0 in the checks below the stud under the cover.
        ASSERT_EQ(CoveredStuds(covered).size(), 1u);
        EXPECT_EQ(CoveredStuds(covered)[0].second, 0) << "covered: left out";
        ChangedRecorder recorder;
        world.scene->AddObserver(&recorder);

        // Uncovering and covering again are each checked, since either one alone could leave the
        // base with an outdated mesh. The stud's patch test goes from 0 to 2 and back to 0.
        for (const bool uncovered : {true, false})
        {
            SCOPED_TRACE(uncovered ? "uncovered" : "covered again");
            world.scene->BeginUpdate();
            test.uncover(*cover, uncovered);
            world.scene->EndUpdate();
            EXPECT_EQ(CoveredStuds(covered)[0].second, uncovered ? 2 : 0);
            // Only the cover was changed; the base has to be reported because its stud shows or
            // vanishes with it.
            EXPECT_TRUE(recorder.last.Contains(below)) << "the base's mesh is built again";
            EXPECT_TRUE(recorder.last.Contains(world.RigidOf(cover.Get())));
            recorder.last.Clear();
        }
        world.scene->RemoveObserver(&recorder);
    }
}

// Clearing takes every connection apart but leaves the stud collision shapes alone:
// the bricks go with their bodies.
TEST(SceneStructureTest, ClearingDoesNotRebuildTheStudShapesOfItsBricks)
{
    LibraryScene world;
    RefPointer<Brick> base = world.Put(Brick2x4, At(Vector3()));
    world.Put(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    PrimitiveElement* below = world.ElementOf(base.Get());
    // The cast to the fake body gives access to its shape list, where each shape's configuration
    // can be read.
    auto* volumes = dynamic_cast<FakePrimitiveElement*>(below->GetPhysicsElement());
    ASSERT_NE(volumes, nullptr);
    std::vector<u32> covered;
    for (const FakePrimitiveElement::Shape& shape : volumes->shapes)
        covered.push_back(shape.configuration);
    // A brick with nothing on it supplies the configurations of open studs. They must differ from
    // the covered ones, or the comparison at the end would hold even if the shapes were rebuilt.
    const RefPointer<Brick> alone = world.Make(Brick2x4, At(Vector3(10, 0, 0)));
    auto* loose = dynamic_cast<FakePrimitiveElement*>(world.ElementOf(alone.Get())->GetPhysicsElement());
    ASSERT_NE(loose, nullptr);
    std::vector<u32> uncovered;
    for (const FakePrimitiveElement::Shape& shape : loose->shapes)
        uncovered.push_back(shape.configuration);
    ASSERT_NE(covered, uncovered) << "stacking changes no stud shape";

    world.scene->Clear();
    // The list must not keep elements that have left the scene. The brick itself lives on through
    // base, so its element and body can still be read below.
    world.elements.clear();
    EXPECT_TRUE(below->GetConnections().IsEmpty());
    for (const RefPointer<ConnectionField>& field : below->GetFields())
    {
        if (const auto* grid = ConnectionField::As<ConnectionFieldPlanar>(field.Get()))
        {
            EXPECT_FALSE(grid->HasPointsInUse());
        }
    }
    std::vector<u32> after;
    for (const FakePrimitiveElement::Shape& shape : volumes->shapes)
        after.push_back(shape.configuration);
    // The points are free again but the shapes keep their covered configuration, so the two
    // disagree on purpose after a clear.
    EXPECT_EQ(after, covered);
}

TEST(SceneStructureTest, AHingeBrickStaysHinged)
{
    LibraryScene world;
    RefPointer<Brick> base = world.Put(HingeBase, At(Vector3()));
    RefPointer<Brick> top = world.Put(HingeTop, TopOnBase(At(Vector3())));
    ASSERT_EQ(world.elements.size(), 2u);
    RigidElement* baseRigid = world.RigidOf(base.Get());
    RigidElement* topRigid = world.RigidOf(top.Get());
    ASSERT_NE(baseRigid, topRigid);
    // The joint is looked up between rigid elements and not between bricks, as this is the level
    // on which the physics hinge is made.
    RigidConnection* joint = baseRigid->FindConnection(topRigid);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetPhysicsType(), PhysicsConnectionType::Hinge);
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 1u);
    EXPECT_EQ(world.Faults(), std::vector<std::string>{});
}

TEST(SceneStructureTest, RemovingTheMiddleOfAStackOfThreeSplitsIt)
{
    LibraryScene world;
    for (int level = 0; level < 3; ++level)
        world.Put(Brick2x4, At(Vector3(0, BrickHeight * static_cast<float>(level), 0)));
    ASSERT_EQ(RigidElementsOf(world).size(), 1u);
    PrimitiveElement* middle = world.elements[1];
    BasicArray<RefPointer<PrimitiveElement>> detached;
    detached.Append(RefPointer<PrimitiveElement>(middle));
    // The removal and the split it causes belong to one update; the structure is read only after
    // it has ended.
    world.scene->BeginUpdate();
    world.scene->DetachPrimitiveElements(detached, true);
    world.scene->EndUpdate();
    world.Forget(middle);
    EXPECT_EQ(world.Faults(), std::vector<std::string>{});
    // With the middle gone nothing joins the outer bricks, not even a hinge, so both counts rise
    // from 1 to 2.
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 2u);
    EXPECT_EQ(RigidElementsOf(world).size(), 2u);
    EXPECT_EQ(middle->GetPrimitiveRigidElement(), nullptr);
    EXPECT_TRUE(middle->GetConnections().IsEmpty());
    EXPECT_FALSE(world.scene->GetPrimitiveElements().Contains(RefPointer<PrimitiveElement>(middle)));
    Matrix3D kept;
    middle->GetTransformation(kept);
    EXPECT_EQ(kept, At(Vector3(0, BrickHeight, 0))) << "a detached element keeps its place";
    Matrix3D top;
    // Forgetting the middle closed the gap in the list, so index 1 is now the top brick. It must
    // not have dropped down: its height is still twice BrickHeight.
    world.elements[1]->GetTransformation(top);
    EXPECT_EQ(top, At(Vector3(0, 2 * BrickHeight, 0)));
}

// The box a rigid element would have if it were computed afresh from its elements' bones,
// in its own frame.
BoundingBox BoxFromBones(RigidElement* rigid)
{
    BoundingBox box;
    // The union has to start from an empty box, or the starting values would count as part of the
    // bounds.
    box.SetEmpty();
    for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
    {
        for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
        {
            BoundingBox bone;
            element->GetBoundingBox(bone, false);
            // A bone's box is carried through the element's place in its group and the group's
            // place in the rigid element, ending in the frame of the stored box.
            box.Union(bone * (group->GetTransformation() * element->GetStoredTransformation()));
        }
    }
    return box;
}

TEST(SceneStructureTest, AfterARemovalEveryRigidElementHasTheBoundsOfTheBricksThatRemain)
{
    struct Case
    {
        const char* name;
        int removed;
        u32 rigidElements;
    };
    // Levels 0 to 2 of a stack of three bricks.
    const Case cases[] = {{"the top: one part shrinks", 2, 1},
                          {"the middle: a split", 1, 2},
                          {"the bottom: one part shrinks", 0, 1}};
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        LibraryScene world;
        for (int level = 0; level < 3; ++level)
            world.Put(Brick2x4, At(Vector3(0, BrickHeight * static_cast<float>(level), 0)));
        // Taken before the removal, because the element is needed afterwards to make the world
        // forget it.
        PrimitiveElement* removed = world.elements[static_cast<std::size_t>(testCase.removed)];
        BasicArray<RefPointer<Brick>> bricks;
        bricks.Append(world.bricks[static_cast<std::size_t>(testCase.removed)]);
        world.scene->RemoveBricks(bricks);
        world.Forget(removed);
        EXPECT_EQ(world.Faults(), std::vector<std::string>{});
        const std::set<RigidElement*> rigids = RigidElementsOf(world);
        ASSERT_EQ(rigids.size(), testCase.rigidElements);
        for (RigidElement* rigid : rigids)
        {
            BoundingBox stored;
            rigid->GetBoundingBox(stored, false);
            const BoundingBox expected = BoxFromBones(rigid);
            // A box left over from before the removal would fail here: with the top brick gone it
            // would still be one BrickHeight too tall. The small tolerance allows for rounding.
            EXPECT_NEAR(stored.min.y, expected.min.y, 1e-4f);
            EXPECT_NEAR(stored.max.y, expected.max.y, 1e-4f);
            EXPECT_NEAR(stored.min.x, expected.min.x, 1e-4f);
            EXPECT_NEAR(stored.max.x, expected.max.x, 1e-4f);
            EXPECT_NEAR(stored.min.z, expected.min.z, 1e-4f);
            EXPECT_NEAR(stored.max.z, expected.max.z, 1e-4f);
        }
    }
}

} // namespace
} // namespace VARO::Testing
