/*
 * Keeps the placed primitives in step across four containers: the set itself, an array sorted by
 * serial, the connectivity graphs and a map from element to primitive. Place and Unplace change
 * these together, and adding or removing a brick goes through those two. An insert direction is
 * sought by taking the directions listed by one placed neighbour, testing each against the
 * connections of the placed neighbours and, when asked, sweeping the brick's elements through the
 * model's physics. The extra set lets a connection query count further primitives as placed
 * without changing the scene.
 */
#include "KIVLib/BuildingInstructions/BGAutomaticScene.h"

#include "Connectivity/Brick.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr float SweepLength = 10.0f;

const Vector3 Upwards(0.0f, 1.0f, 0.0f);

} // namespace

BGAutomaticScene::BGAutomaticScene(Scene* model) : modelScene(model)
{
    if (modelScene)
        modelBricks = modelScene->GetBricks();
}

BGAutomaticScene::~BGAutomaticScene() = default;

bool BGAutomaticScene::ContainsAnyPrimitiveOf(const BIBrick* brick) const
{
    return brick && brick->Overlaps(primitives);
}

bool BGAutomaticScene::ContainsAllPrimitivesOf(const BIBrick* brick) const
{
    return brick && brick->IsSubsetOf(primitives);
}

BIGraph* BGAutomaticScene::FindGraph(BIBrickPrimitive* primitive) const
{
    return BIGraph::FindGraphContaining(graphs, primitive);
}

BIGraph* BGAutomaticScene::FindGraphOfBrick(const BIBrick* brick) const
{
    return BIGraph::FindGraphContainingBrick(graphs, brick);
}

bool BGAutomaticScene::CheckBricks(const BIBrick::BrickSet&) const
{
    return true;
}

// The result may refer to joined, so the caller has to keep joined alive while it uses the result.
// With A and B placed and C extra, joined becomes A, B and C.
const BIBrick::PrimitiveSet& BGAutomaticScene::WithExtra(const BIBrick::PrimitiveSet& extra,
                                                          BIBrick::PrimitiveSet& joined) const
{
    if (extra.IsEmpty())
        return primitives;
    joined = primitives;
    for (BIBrickPrimitive* primitive : extra)
        joined.Insert(primitive);
    return joined;
}

const BasicArray<Vector3>* BGAutomaticScene::FindCandidateDirections(const BIBrick* brick,
                                                                     const BIBrick::PrimitiveSet& placed)
{
    for (const auto& [neighbour, connection] : brick->GetConnections())
    {
        if (connection && !connection->GetDirections().IsEmpty() && neighbour->Overlaps(placed))
            return &connection->GetDirections();
    }
    return nullptr;
}

bool BGAutomaticScene::FindInsertDirection(BIBrick* brick, Vector3& direction, bool checkCollision,
                                           const BIBrick::PrimitiveSet& extra)
{
    if (!brick)
        return false;
    BIBrick::PrimitiveSet joined;
    const BasicArray<Vector3>* candidates = FindCandidateDirections(brick, WithExtra(extra, joined));
    // No placed neighbour lists a direction, as for the first brick of an empty scene, so up is
    // taken without any further test.
    if (!candidates)
    {
        direction = Upwards;
        return true;
    }
    for (const Vector3& candidate : *candidates)
    {
        // The connection test comes first, so a sweep runs only for a direction that the
        // connections admit. The first candidate to pass wins, so the order of the list matters.
        if (IsDirectionAllowed(brick, candidate, extra) &&
            (!checkCollision || CanMoveAlong(brick, candidate)))
        {
            direction = candidate;
            return true;
        }
    }
    return false;
}

bool BGAutomaticScene::IsDirectionAllowed(BIBrick* brick, const Vector3& direction,
                                          const BIBrick::PrimitiveSet& extra)
{
    if (!brick)
        return false;
    BIBrick::PrimitiveSet joined;
    const BIBrick::PrimitiveSet& placed = WithExtra(extra, joined);
    // Only placed neighbours have a say: a brick with none is allowed any direction, while a
    // placed neighbour without a connection refuses them all.
    for (const auto& [neighbour, connection] : brick->GetConnections())
    {
        if (!neighbour->Overlaps(placed))
            continue;
        float best = 0.0f;
        if (!connection || !connection->FindPoint(direction, best))
            return false;
    }
    return true;
}

bool BGAutomaticScene::FindInsertDirectionWithNeighbours(BIBrick* brick, Vector3& direction, u32 depth,
                                                         bool checkCollision,
                                                         const BIBrick::PrimitiveSet& extra)
{
    if (!FindInsertDirection(brick, direction, checkCollision, extra))
        return false;
    if (depth == 0)
        return true;
    BIBrick::PrimitiveSet joined;
    const BIBrick::PrimitiveSet& placed = WithExtra(extra, joined);
    // The neighbours are tested as if the brick were already in place. This also stops the
    // recursion from turning back, since the brick then overlaps the placed set and is skipped.
    // With depth 1 the unplaced neighbours are tested, with depth 2 theirs as well.
    BIBrick::PrimitiveSet withBrick = extra;
    for (BIBrickPrimitive* primitive : brick->GetPrimitives())
        withBrick.Insert(primitive);
    for (const auto& [neighbour, connection] : brick->GetConnections())
    {
        if (neighbour->Overlaps(placed))
            continue;
        // A scratch value: the caller's direction stays the one found for its own brick, and is
        // already set even when a neighbour then fails.
        Vector3 neighbourDirection = Upwards;
        if (!FindInsertDirectionWithNeighbours(neighbour, neighbourDirection, depth - 1, checkCollision,
                                               withBrick))
            return false;
    }
    return true;
}

bool BGAutomaticScene::CanMoveAlong(BIBrick* brick, const Vector3& direction)
{
    BaseBrickPhysicsScene* physics = modelScene ? modelScene->GetPhysicsScene() : nullptr;
    if (!brick || !physics)
        return true;
    for (PrimitiveElement* element : brick->GetElements())
    {
        BaseBrickPhysicsPrimitiveElement* physicsElement = element ? element->GetPhysicsElement() : nullptr;
        if (!physicsElement)
            continue;
        BICollisionCallback collisions(brick, physicsElement, placedElements);
        Matrix3D world;
        element->GetTransformation(world);
        // An element at height 2 with direction (0, 1, 0) gets a target at height 12. One element
        // that fails its cast refuses the whole brick.
        const Vector3 target = world.GetTranslation() + direction * SweepLength;
        if (!physics->TestCastPrimitiveElement(physicsElement, target, &collisions))
            return false;
    }
    return true;
}

void BGAutomaticScene::Clear()
{
    graphs.Clear();
    primitives.Clear();
    present.Clear();
    placedElements.Clear();
}

void BGAutomaticScene::Place(BIBrickPrimitive* primitive)
{
    // Placed twice, a primitive would stand twice in its graph.
    if (primitives.Contains(primitive))
        return;
    primitives.Insert(primitive);
    PresentPrimitive entry;
    entry.primitive = primitive;
    entry.serial = primitive->GetSerial();
    entry.magnitude = primitive->GetMagnitude();
    entry.centreSum = primitive->GetWeightedCentre(1.0f);
    present.Insert(FindPresentPosition(primitive), entry);
    BIGraph::AddBrickToGraphs(graphs, primitive);
    for (PrimitiveElement* element : primitive->GetElements())
        placedElements[element] = primitive;
}

void BGAutomaticScene::Unplace(BIBrickPrimitive* primitive)
{
    // For an absent primitive FindPresentPosition gives the place where it would stand, so without
    // this check the erase would hit another primitive's entry or the end of the array.
    if (!primitives.Contains(primitive))
        return;
    primitives.Erase(primitive);
    present.Erase(FindPresentPosition(primitive));
    BIGraph::RemovePrimitiveFromGraphs(graphs, primitive);
    for (PrimitiveElement* element : primitive->GetElements())
        placedElements.Erase(element);
}

// Needs present sorted by serial, which inserting at the returned position maintains. With serials
// 3, 7 and 9, serial 8 gives 2 and serial 10 gives 3, the end.
u32 BGAutomaticScene::FindPresentPosition(const BIBrickPrimitive* primitive) const
{
    const u32 serial = primitive->GetSerial();
    const auto at =
        std::lower_bound(present.begin(), present.end(), serial,
                         [](const PresentPrimitive& entry, u32 wanted) { return entry.serial < wanted; });
    return static_cast<u32>(at - present.begin());
}

bool BGAutomaticScene::AddBrick(BIBrick* brick, bool apply)
{
    if (apply && brick)
    {
        for (BIBrickPrimitive* primitive : brick->GetPrimitives())
            Place(primitive);
    }
    return true;
}

bool BGAutomaticScene::AddBricks(const BIBrick::BrickSet& bricks, bool apply)
{
    for (BIBrick* brick : bricks)
        AddBrick(brick, apply);
    return true;
}

bool BGAutomaticScene::RemoveBrick(BIBrick* brick, bool apply)
{
    // No count is kept of the bricks that share a primitive, so it goes even when another added
    // brick also contains it.
    if (apply && brick)
    {
        for (BIBrickPrimitive* primitive : brick->GetPrimitives())
            Unplace(primitive);
    }
    return true;
}

bool BGAutomaticScene::RemoveBricks(const BIBrick::BrickSet& bricks, bool apply)
{
    for (BIBrick* brick : bricks)
    {
        if (!RemoveBrick(brick, apply))
            return false;
    }
    return true;
}

} // namespace VARO
