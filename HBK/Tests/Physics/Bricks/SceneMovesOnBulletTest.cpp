/*
 * Moves library bricks about in a scene on the real physics and checks what becomes of their
 * places, connections and groups. Bricks are built by Make and put in by Insert; they are then
 * moved by setting transformations, by a move-together solver stepped until it finishes, or by
 * extraction to a second scene and a merge back. A refused move is judged by comparing two
 * snapshots of the structure, or by the place the element is left in. Saving and reloading the
 * model shows whether a brick was lost on the way.
 */
#include "Connectivity/LibrarySceneSupport.h"

#include "Base/AString.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/SceneToStorageMaps.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Physics/BulletBrickPhysics.h"
#include "PhysicsInterfaces/MoveTogetherPhysicsSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

constexpr u32 MovesAxle2 = 3704;
constexpr u32 MovesBush = 3713;
constexpr u32 MovesPlate2x3 = 3021;
constexpr u32 MovesPlate2x2 = 3022;

// Counts what the scene tells its observers.
struct MovesObserver : SceneObserver
{
    void OnElementsChanged() override { ++changes; }
    int changes = 0;
};

// The structure as far as a move may change it: every element's place, whom it is
// connected to, and which elements share a rigid element and a hinged element.
struct MovesStructure
{
    // This list and the next have one entry per brick, in the order of the scene's brick list,
    // taken from the element that ElementOf returns.
    std::vector<Matrix3D> transformations;
    std::vector<std::set<const PrimitiveElement*>> connected;
    // Sets of sets, so that the order in which the scene lists its groups plays no part. They hold
    // addresses, so a comparison also demands that the elements are still the same objects.
    std::set<std::set<const PrimitiveElement*>> rigidGroups;
    std::set<std::set<const PrimitiveElement*>> hingedGroups;
};

// The shipped brick library in a scene on the real physics, moved as the tools move it.
class SceneMovesOnBulletTest : public ::testing::Test
{
protected:
    SceneMovesOnBulletTest()
    {
        creator = VARO::Make<BrickConnect>(physics.Get(), GetLibraryDatabase());
        scene = creator->CreateSceneWithPhysics(nullptr);
    }

    // A test that fails halfway can leave a solver running, so it is stopped while the scene still
    // exists.
    ~SceneMovesOnBulletTest() override { scene->StopSolver(false); }

    // Builds a brick outside any scene, with one element per bone, at the brick's placement
    // combined with the bone's own. Within the fixture this name hides the free function template,
    // which is why the other calls spell out VARO::Make.
    RefPointer<Brick> Make(u32 designID, const Matrix3D& placement)
    {
        Primitive* primitive = LibraryScene::Design(designID);
        RefPointer<Brick> brick(creator->CreateBrick(designID));
        RefPointer<Part> part(creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
        {
            RefPointer<PrimitiveElement> element(creator->CreatePrimitiveElement(
                primitive, bone, placement * primitive->GetBone(bone).transformation));
            part->SetElement(bone, element.Get());
        }
        return brick;
    }

    // As the building view drops a brick: tested where it stands, put in when it may be.
    RefPointer<Brick> Insert(u32 designID, const Matrix3D& placement)
    {
        RefPointer<Brick> brick = Make(designID, placement);
        Scene::ConnectionResult result;
        // The brick's elements already carry their world placement, so the offset to test is the
        // identity. The check is an EXPECT because GoogleTest's ASSERT macros need a function that
        // returns void; the insertion goes ahead even when it fails.
        EXPECT_TRUE(scene->TestInsertWithConnections(brick.Get(), Matrix3D(), result)) << designID;
        scene->Insert(brick.Get(), result);
        return brick;
    }

    // The first element of the first part, which stands for the whole brick in these tests. The
    // brick must have at least one part with an element.
    static PrimitiveElement* ElementOf(Brick* brick) { return brick->GetParts()[0]->GetElements()[0].Get(); }

    static Matrix3D TransformationOf(PrimitiveElement* element)
    {
        Matrix3D transformation;
        element->GetTransformation(transformation);
        return transformation;
    }

    MovesStructure Structure()
    {
        MovesStructure structure;
        for (const RefPointer<Brick>& brick : scene->GetBricks())
        {
            PrimitiveElement* element = ElementOf(brick.Get());
            structure.transformations.push_back(TransformationOf(element));
            // The connections are keyed by the element at the other end, so the keys alone tell
            // whom this one is joined to.
            std::set<const PrimitiveElement*> connected;
            for (u32 i = 0; i < element->GetConnections().GetSize(); ++i)
                connected.insert(element->GetConnections().GetKey(i));
            structure.connected.push_back(connected);
        }
        for (const RefPointer<HingedElement>& hinged : scene->GetHingedElements())
        {
            std::set<const PrimitiveElement*> inHinged;
            for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
            {
                std::set<const PrimitiveElement*> inRigid;
                for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
                    for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
                        inRigid.insert(element.Get());
                // A hinged group is the union of its rigid groups: rigid groups {a, b} and {c}
                // give the hinged group {a, b, c}.
                inHinged.insert(inRigid.begin(), inRigid.end());
                structure.rigidGroups.insert(inRigid);
            }
            structure.hingedGroups.insert(inHinged);
        }
        return structure;
    }

    static void ExpectSameStructure(const MovesStructure& before, const MovesStructure& after)
    {
        // The loop indexes both lists by the same number, so unequal sizes must end the comparison
        // first.
        ASSERT_EQ(before.transformations.size(), after.transformations.size());
        for (size_t i = 0; i < before.transformations.size(); ++i)
            EXPECT_TRUE(before.transformations[i].IsEqual(after.transformations[i], 1e-5f)) << "brick " << i;
        // Places may differ by rounding, but the connections and groups must match exactly.
        EXPECT_EQ(before.connected, after.connected);
        EXPECT_EQ(before.rigidGroups, after.rigidGroups);
        EXPECT_EQ(before.hingedGroups, after.hingedGroups);
    }

    // Every brick of the scene stands in its structure.
    void ExpectEveryBrickPlaced()
    {
        // Asks the elements themselves, because the brick list alone would not show that an
        // element had left the scene.
        for (const RefPointer<Brick>& brick : scene->GetBricks())
            for (const RefPointer<Part>& part : brick->GetParts())
                for (const RefPointer<PrimitiveElement>& element : part->GetElements())
                    EXPECT_EQ(element->GetScene(), scene.Get()) << "design " << brick->GetDesignID();
    }

    // Saved as a QBZML 5 document and read back: the bricks the file holds, and those a new
    // scene places from it.
    std::pair<u32, u32> RoundTrip()
    {
        RefPointer<StorageScene2> saved = VARO::Make<StorageScene2>();
        SceneToStorageMaps maps;
        scene->SaveToStorageScene(*saved, maps);
        RefPointer<ModelSaverQBZML5> saver = VARO::Make<ModelSaverQBZML5>();
        AString document;
        saver->WriteDocument(document, *saved);

        RefPointer<StorageScene2> read = VARO::Make<StorageScene2>();
        RefPointer<ModelLoaderQBZML5> loader = VARO::Make<ModelLoaderQBZML5>(GetLibraryDatabase());
        EXPECT_TRUE(loader->Read(document, *read, 0));
        // The document is loaded into a fresh scene, so nothing of the original can stand in for a
        // brick that was not saved.
        RefPointer<Scene> loaded = creator->CreateSceneWithPhysics(nullptr);
        StorageToSceneMaps loadMaps;
        Scene::StoredBrickList unplaceable;
        Scene::StoredBrickList missing;
        // Stored bricks that cannot be placed go to a list of their own, so the second number
        // falls short of the first when one fails.
        loaded->LoadFromStorageScene(*read, loadMaps, unplaceable, missing, GetLibraryDatabase(), nullptr,
                                     nullptr);
        return {read->bricks.GetSize(), loaded->GetBricks().GetSize()};
    }

    // The first field of kind on the element.
    static ConnectionField* FieldOf(PrimitiveElement* element, u32 kind)
    {
        // Returns null when the element has no such field; the callers assert on that before they
        // start a solver.
        for (const RefPointer<ConnectionField>& field : element->GetFields())
            if (field->GetKind() == kind)
                return field.Get();
        return nullptr;
    }

    // The planar field highest up (1) or lowest down (-1) on an upright element.
    static ConnectionField* PlanarFieldFacing(PrimitiveElement* element, float up)
    {
        const Matrix3D world = TransformationOf(element);
        ConnectionField* found = nullptr;
        float best = -1e9f;
        for (const RefPointer<ConnectionField>& field : element->GetFields())
        {
            if (field->GetKind() != ConnectionFieldKind::Planar)
                continue;
            // Multiplying by up turns the search for the lowest field into one for the highest:
            // with -1, heights 0 and 0.96 become 0 and -0.96, and the field at 0 wins.
            const float height = up * (world * field->GetTransformation()).GetTranslation().y;
            if (height > best)
            {
                best = height;
                found = field.Get();
            }
        }
        return found;
    }

    // The top of a hinge brick on the base's hinge, turned about it.
    static Matrix3D TurnedTopOnBase(const Matrix3D& base, float angle)
    {
        Primitive* basePrimitive = LibraryScene::Design(HingeBase);
        Primitive* topPrimitive = LibraryScene::Design(HingeTop);
        const Matrix3D& baseField =
            basePrimitive->GetBone(0).connectionFields[FirstField(basePrimitive, ConnectionFieldKind::Hinge)]->GetTransformation();
        const Matrix3D& topField =
            topPrimitive->GetBone(0).connectionFields[FirstField(topPrimitive, ConnectionFieldKind::Hinge)]->GetTransformation();
        Matrix3D turn;
        turn.SetRotationY(angle);
        // Read from the right: the top is shifted so that its hinge field lies at the origin,
        // turned about y, then set on the base's hinge field and carried into the world. At angle
        // 0 the two fields coincide.
        return base * baseField * turn * Inverse(topField);
    }

    static Matrix3D Inverse(const Matrix3D& matrix)
    {
        Matrix3D inverse;
        inverse.Invert(matrix);
        return inverse;
    }

    // The grid point of the field nearest to a world point, and its frame in the field.
    static Vector3 LocalPoint(PrimitiveElement* element, ConnectionField* field, const Vector3& world)
    {
        Matrix3D inverse;
        inverse.Invert(TransformationOf(element) * field->GetTransformation());
        // The world point is brought into the field's own space and snapped to steps of 0.4, and
        // its height is dropped. A local x of 0.75 is 1.875 steps, which rounds to 2 and gives
        // 0.8.
        const Vector3 local = world * inverse;
        return Vector3(0.4f * std::round(local.x / 0.4f), 0.0f, 0.4f * std::round(local.z / 0.4f));
    }
    static u32 IndexOf(PrimitiveElement* element, ConnectionField* field, const Vector3& world)
    {
        const auto* grid = ConnectionField::As<ConnectionFieldPlanar>(field);
        const Vector3 local = LocalPoint(element, field, world);
        // Points are numbered row by row along x, with width + 1 points in a row. For a width of
        // 4, the point at x 0.4 and z 0.8 is 2 × 5 + 1 = 11. The point must lie on the grid, as a
        // negative step has no index.
        return static_cast<u32>(std::lround(local.z / 0.4f)) * (grid->GetWidth() + 1) +
               static_cast<u32>(std::lround(local.x / 0.4f));
    }
    // Uses the same snapped point as IndexOf, so the index and the offset given to a target always
    // name one grid point.
    static Matrix3D PointOffset(PrimitiveElement* element, ConnectionField* field, const Vector3& world)
    {
        Matrix3D offset;
        offset.SetTranslation(LocalPoint(element, field, world));
        return offset;
    }

    static u32 FirstStudIndex(ConnectionField* field)
    {
        const auto* grid = ConnectionField::As<ConnectionFieldPlanar>(field);
        // The point one step in along both axes is 1 × (width + 1) + 1, which is width + 2: index
        // 6 for a width of 4. A field that is not planar gives 0.
        return grid ? grid->GetWidth() + 2 : 0;
    }

    u32 RunSolverToEnd(u32& calls)
    {
        u32 status = SolverStatus::Running;
        // The cap of 3000 steps at 1/60 s is 50 s of simulated time. A solver that never settles
        // comes back as Running and fails the caller's check instead of hanging the test. On
        // return, calls is the number of steps made.
        for (calls = 0; status == SolverStatus::Running && calls < 3000; ++calls)
            status = scene->RunSolver(1.0f / 60.0f);
        return status;
    }

    // Declared first and therefore destroyed last, after the scenes and the creator that work on
    // it.
    InterfacePointer<BulletBrickPhysics> physics =
        InterfacePointer<BulletBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> scene;
};

TEST_F(SceneMovesOnBulletTest, AMoveIntoACollisionRollsBackToTheExactFormerStructure)
{
    RefPointer<Brick> base = Insert(Brick2x4, At(Vector3()));
    RefPointer<Brick> top = Insert(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    RefPointer<Brick> other = Insert(Brick2x4, At(Vector3(6, 0, 6)));
    ASSERT_NE(ElementOf(top.Get())->FindConnection(ElementOf(base.Get())), nullptr);
    // Taken while the top is still joined to the base, so the comparison also shows that this
    // connection is back after the refusal.
    const MovesStructure before = Structure();

    Scene::PlacedElements targets;
    // The target is exactly where the third brick stands, so the move must collide.
    targets.Append({ElementOf(top.Get()), At(Vector3(6, 0, 6))});
    EXPECT_FALSE(scene->SetElementTransformations(targets, true));
    ExpectSameStructure(before, Structure());
    ExpectEveryBrickPlaced();
    EXPECT_EQ(RoundTrip(), std::make_pair(3u, 3u));
}

TEST_F(SceneMovesOnBulletTest, AMoveThatFitsConnectsWhereItLandsAndAnUnchangedOneTellsNobody)
{
    RefPointer<Brick> base = Insert(Brick2x4, At(Vector3()));
    RefPointer<Brick> top = Insert(Brick2x4, At(Vector3(6, 0, 6)));
    MovesObserver observer;
    scene->AddObserver(&observer);

    Scene::PlacedElements unchanged;
    // Asks for the element's present place and hands it straight back as the target: the move
    // succeeds, but with nothing changed the observers hear nothing.
    scene->GetElementTransformations({ElementOf(top.Get())}, unchanged);
    EXPECT_TRUE(scene->SetElementTransformations(unchanged, true));
    EXPECT_EQ(observer.changes, 0);

    Scene::PlacedElements targets;
    // One stud to the side and one brick height up, the top covers only part of the base, which is
    // enough to connect them.
    targets.Append({ElementOf(top.Get()), At(Vector3(StudPitch, BrickHeight, 0))});
    EXPECT_TRUE(scene->SetElementTransformations(targets, true));
    EXPECT_TRUE(TransformationOf(ElementOf(top.Get())).IsEqual(targets[0].second, 1e-5f));
    EXPECT_NE(ElementOf(top.Get())->FindConnection(ElementOf(base.Get())), nullptr);
    // A single notice for the whole move, although the element both changed place and gained a
    // connection.
    EXPECT_EQ(observer.changes, 1);
    // The observer is a local variable and the scene outlives it, so it has to be taken off before
    // the test returns.
    scene->RemoveObserver(&observer);
}

TEST_F(SceneMovesOnBulletTest, TheTransformationListsAppendOrStartAfresh)
{
    RefPointer<Brick> base = Insert(Brick2x4, At(Vector3()));
    RefPointer<Brick> top = Insert(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    Scene::PlacedElements list;
    // A deliberately wrong place, to tell the two calls apart: the first must keep this entry and
    // append to it, the second must throw it away.
    list.Append({ElementOf(base.Get()), At(Vector3(9, 9, 9))});
    scene->GetElementTransformations({ElementOf(top.Get())}, list);
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_TRUE(list[1].second.IsEqual(At(Vector3(0, BrickHeight, 0)), 1e-5f));
    // Two entries again and not four, and the loop below finds the true place in both.
    scene->GetAllElementTransformations(list);
    ASSERT_EQ(list.GetSize(), 2u);
    for (const auto& [element, transformation] : list)
        EXPECT_TRUE(transformation.IsEqual(TransformationOf(element), 1e-6f));

    Scene::PlacedElements moved;
    Scene::PlacedElements previous;
    Scene::PlacedElements targets;
    targets.Append({ElementOf(base.Get()), At(Vector3(0, 0, 0.00001f))});
    targets.Append({ElementOf(top.Get()), At(Vector3(0, BrickHeight, 0.5f))});
    // The base is asked to move by 1e-5 and the top by 0.5, so only the top is collected. The
    // entries of previous run parallel to those of moved and hold the places before the move.
    scene->CollectMovedElements(targets, moved, &previous);
    ASSERT_EQ(moved.GetSize(), 1u) << "within 1e-5 counts as unmoved";
    EXPECT_EQ(moved[0].first, ElementOf(top.Get()));
    EXPECT_TRUE(previous[0].second.IsEqual(At(Vector3(0, BrickHeight, 0)), 1e-5f));
}

TEST_F(SceneMovesOnBulletTest, AnAxleMovedTogetherWithABushConnectsAndEveryBrickIsSaved)
{
    // The bush beside the axle's line, at no particular depth along it, either way round.
    for (const float turn : {0.0f, 3.14159265f})
    {
        // The scene is shared by both rounds, so the bricks of the round before must go first.
        scene->Clear();
        RefPointer<Brick> axle = Insert(MovesAxle2, At(Vector3()));
        const Matrix3D bushAt = At(Vector3(0.2f, 1.0f, 0.3f), turn);
        RefPointer<Brick> bush = Insert(MovesBush, bushAt);
        PrimitiveElement* axleElement = ElementOf(axle.Get());
        PrimitiveElement* bushElement = ElementOf(bush.Get());
        // The bricks must start apart, or the connection found at the end would prove nothing.
        ASSERT_EQ(axleElement->FindConnection(bushElement), nullptr);
        Scene::MoveTogetherTarget a{axleElement, FieldOf(axleElement, ConnectionFieldKind::Axle), 0,
                                    Matrix3D()};
        Scene::MoveTogetherTarget b{bushElement, FieldOf(bushElement, ConnectionFieldKind::Axle), 0,
                                    Matrix3D()};
        ASSERT_NE(a.field, nullptr);
        ASSERT_NE(b.field, nullptr);

        // The axle is given first and the bush second; the bush is the one expected to stay where
        // it is.
        InterfacePointer<MoveTogetherPhysicsSolver> solver = scene->SolveMoveTogether(a, b);
        ASSERT_TRUE(solver);
        u32 calls = 0;
        EXPECT_EQ(RunSolverToEnd(calls), SolverStatus::Accepted) << "turn " << turn << " calls " << calls;
        // At least three steps show that the solver worked its way there and did not accept at the
        // first call.
        EXPECT_GE(calls, 3u);
        EXPECT_NE(axleElement->FindConnection(bushElement), nullptr) << "committed into the structure";
        EXPECT_TRUE(TransformationOf(bushElement).IsEqual(bushAt, 1e-5f)) << "stayed";
        ExpectEveryBrickPlaced();
        EXPECT_EQ(RoundTrip(), std::make_pair(2u, 2u));
    }
}

// Pulled by one stud onto a 2 × 4, a plate ends with every stud under it in its tubes, as
// a plain placement there would put it: the studs that go in with the chosen one do not
// count against the move.
TEST_F(SceneMovesOnBulletTest, APlateMovedTogetherOntoA2x4ConnectsEveryStudItCovers)
{
    struct Case
    {
        u32 design;
        // The number of studs the plate covers, which is its length times its width: 2 × 3 gives
        // 6.
        size_t pairs;
    };
    for (const Case& plate : {Case{Plate1x2, 2}, Case{MovesPlate2x2, 4}, Case{MovesPlate2x3, 6}})
    {
        scene->Clear();
        RefPointer<Brick> base = Insert(Plate2x4, At(Vector3()));
        // Starts above the base and off its grid along both axes, so it is not connected and has
        // to be pulled sideways as well as down.
        RefPointer<Brick> moved = Insert(plate.design, At(Vector3(0.3f, 1.2f, -0.25f)));
        PrimitiveElement* baseElement = ElementOf(base.Get());
        PrimitiveElement* movedElement = ElementOf(moved.Get());
        ASSERT_EQ(movedElement->FindConnection(baseElement), nullptr);
        ConnectionField* studs = PlanarFieldFacing(baseElement, 1.0f);
        ConnectionField* tubes = PlanarFieldFacing(movedElement, -1.0f);
        ASSERT_NE(studs, nullptr);
        ASSERT_NE(tubes, nullptr);
        // The first stud of either grid: one step in along both axes.
        Scene::MoveTogetherTarget a{movedElement, tubes, FirstStudIndex(tubes), Matrix3D()};
        // Only this one pair of points is named; the remaining pairs counted below must come from
        // the way the plate lands.
        Scene::MoveTogetherTarget b{baseElement, studs, FirstStudIndex(studs), Matrix3D()};

        InterfacePointer<MoveTogetherPhysicsSolver> solver = scene->SolveMoveTogether(a, b);
        ASSERT_TRUE(solver) << plate.design;
        u32 calls = 0;
        EXPECT_EQ(RunSolverToEnd(calls), SolverStatus::Accepted) << "design " << plate.design << ", calls " << calls;
        PrimitiveConnection* joined = movedElement->FindConnection(baseElement);
        ASSERT_NE(joined, nullptr) << plate.design;
        size_t pairs = 0;
        // A connection between two elements can consist of several parts, each with its own list
        // of indices, so the pairs are added up over them.
        for (const PrimitiveConnection::Connection& connection : joined->GetConnections())
            pairs += connection.indices.GetSize();
        EXPECT_EQ(pairs, plate.pairs) << plate.design;
        EXPECT_NEAR(TransformationOf(movedElement).GetTranslation().y, PlateHeight, 0.01f) << plate.design;
        ExpectEveryBrickPlaced();
    }
}

// Two hinge bricks side by side on a plate, a 2 × 3 plate on the left one's top, turned up
// with it: aligned by a stud with the right one's top, in either order, the plate comes
// down and closes the loop, connected to both tops.
TEST_F(SceneMovesOnBulletTest, AHingeLoopClosesWithA2x3CouplerInEitherClickOrder)
{
    const float quarter = 1.5707964f;
    const float tilt = 0.3f;
    for (bool couplerFirst : {false, true})
    {
        scene->Clear();
        Insert(Plate2x4, At(Vector3(), quarter));
        std::vector<PrimitiveElement*> tops;
        Matrix3D leftTurn;
        // The left side comes first, so tops[0] is the left top and tops[1] the right one.
        for (float x : {-0.4f, 0.4f})
        {
            const Matrix3D baseAt = At(Vector3(x, PlateHeight, 0.0f));
            Insert(HingeBase, baseAt);
            const Matrix3D flat = TopOnBase(baseAt);
            // Only the left top is turned up; the right one lies flat and later supplies the
            // height and the stud to aim at.
            const Matrix3D turned = x < 0.0f ? TurnedTopOnBase(baseAt, tilt) : flat;
            // The motion in world space that carries the flat left top to its turned place. The
            // round for the right side keeps the value from the left.
            leftTurn = x < 0.0f ? turned * Inverse(flat) : leftTurn;
            tops.push_back(ElementOf(Insert(HingeTop, turned).Get()));
        }
        ConnectionField* rightStuds = PlanarFieldFacing(tops[1], 1.0f);
        ASSERT_NE(rightStuds, nullptr);
        const float topY = (TransformationOf(tops[1]) * rightStuds->GetTransformation()).GetTranslation().y;
        // The coupler is placed as if both tops lay flat and then carried along by the left top's
        // turn, so it sits on the left top and clears the right one. The two assertions below
        // confirm just that.
        PrimitiveElement* coupler =
            ElementOf(Insert(MovesPlate2x3, leftTurn * At(Vector3(0.0f, topY, 0.4f))).Get());
        ASSERT_NE(coupler->FindConnection(tops[0]), nullptr);
        ASSERT_EQ(coupler->FindConnection(tops[1]), nullptr);
        ConnectionField* tubes = PlanarFieldFacing(coupler, -1.0f);
        const Vector3 stud(0.4f, topY, 0.4f);
        // The stud is a world point, while the coupler is still tilted. IndexOf and PointOffset
        // take the coupler's grid point nearest to it, which is the one to be brought down onto
        // the stud.
        const Scene::MoveTogetherTarget onCoupler{coupler, tubes, IndexOf(coupler, tubes, stud),
                                                  PointOffset(coupler, tubes, stud)};
        const Scene::MoveTogetherTarget onStud{tops[1], rightStuds, IndexOf(tops[1], rightStuds, stud),
                                               PointOffset(tops[1], rightStuds, stud)};

        // The same two targets in both rounds, only swapped, since the outcome must not depend on
        // which was clicked first.
        InterfacePointer<MoveTogetherPhysicsSolver> solver = couplerFirst
                                                                 ? scene->SolveMoveTogether(onCoupler, onStud)
                                                                 : scene->SolveMoveTogether(onStud, onCoupler);
        ASSERT_TRUE(solver);
        u32 calls = 0;
        EXPECT_EQ(RunSolverToEnd(calls), SolverStatus::Accepted) << "coupler first " << couplerFirst;
        // The old connection to the left top must have survived the move that made the new one to
        // the right.
        EXPECT_NE(coupler->FindConnection(tops[0]), nullptr) << "coupler first " << couplerFirst;
        EXPECT_NE(coupler->FindConnection(tops[1]), nullptr) << "coupler first " << couplerFirst;
        ExpectEveryBrickPlaced();
    }
}

TEST_F(SceneMovesOnBulletTest, AnElementWhoseRollBackIsRefusedStaysInTheModel)
{
    RefPointer<Brick> base = Insert(Brick2x4, At(Vector3()));
    // A copy forced into the same place, where no field test would let it stand.
    RefPointer<Brick> copy = Make(Brick2x4, At(Vector3()));
    Scene::ConnectionResult refused;
    ASSERT_FALSE(scene->CanConnect(ElementOf(copy.Get()), At(Vector3()), refused));
    // An empty result, not the one from the refused test: Insert puts the brick in with what it is
    // given and does not turn it away for the overlap.
    Scene::ConnectionResult forced;
    scene->Insert(copy.Get(), forced);
    ASSERT_EQ(ElementOf(copy.Get())->GetScene(), scene.Get());

    Scene::PlacedElements targets;
    // A shift of 0.001 is well above the 1e-5 that counts as unmoved, so the move is really tried.
    // It collides with the base, and so does the place to go back to.
    targets.Append({ElementOf(copy.Get()), At(Vector3(0, 0, 0.001f))});
    EXPECT_FALSE(scene->SetElementTransformations(targets, false));
    ExpectEveryBrickPlaced();
    // Back at its former place in spite of the overlap there, and not dropped from the scene.
    EXPECT_TRUE(TransformationOf(ElementOf(copy.Get())).IsEqual(At(Vector3()), 1e-5f));
    // Only the count in the file is checked, not how many of two coinciding bricks a new scene
    // would place.
    EXPECT_EQ(RoundTrip().first, 2u) << "the file holds both";
}

TEST_F(SceneMovesOnBulletTest, ExtractedBricksLeaveWithTheirElementsAndMergeBack)
{
    RefPointer<Brick> base = Insert(Brick2x4, At(Vector3()));
    RefPointer<Brick> top = Insert(Brick2x4, At(Vector3(0, BrickHeight, 0)));
    RefPointer<Scene> drag = creator->CreateSceneWithPhysics(nullptr);
    MovesObserver observer;
    scene->AddObserver(&observer);
    // An empty list of parts extracts nothing, so the observer must not be told of a change.
    scene->ExtractElementsTo({}, drag.Get());
    EXPECT_EQ(observer.changes, 0);

    scene->ExtractElementsTo(top->GetParts(), drag.Get());
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
    EXPECT_EQ(drag->GetBricks().GetSize(), 1u);
    // The same element object has changed scenes and kept its world place, which is why the merge
    // below can use the identity.
    EXPECT_EQ(ElementOf(top.Get())->GetScene(), drag.Get());
    EXPECT_TRUE(TransformationOf(ElementOf(top.Get())).IsEqual(At(Vector3(0, BrickHeight, 0)), 1e-5f));

    Scene::ConnectionResult placement;
    // The test fills in placement, which the merge needs, so a refusal has to end the test here.
    ASSERT_TRUE(scene->CanConnectScene(drag.Get(), Matrix3D(), placement));
    scene->MergeIfNotEmpty(drag.Get(), placement);
    EXPECT_EQ(scene->GetBricks().GetSize(), 2u);
    EXPECT_TRUE(drag->GetBricks().IsEmpty());
    ExpectEveryBrickPlaced();
    // The first merge emptied the drag scene, so this one must do nothing, even though it is given
    // the same placement again.
    scene->MergeIfNotEmpty(drag.Get(), placement);
    EXPECT_EQ(scene->GetBricks().GetSize(), 2u) << "an empty scene merges nothing";
    scene->RemoveObserver(&observer);
}

} // namespace
} // namespace VARO::Testing
