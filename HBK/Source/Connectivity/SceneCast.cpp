// Where dragged bricks would snap onto the model: the searches run on the model's scene
// against the cast scene that holds the dragged bricks.

#include "Base/FourCharCode.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Cone.h"
#include "Base/Geometry/Plane.h"
#include "Connectivity/CanConnectPhysicsCollisionCallback.h"
#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionResult.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneHideAwareConePicker.h"
#include "Connectivity/SceneHideAwareOrderedElementsSpherePicker.h"
#include "Connectivity/ScenePrimitiveSpherePicker.h"
#include "ConnectionFields/VisualDebugger.h"

#include <cfloat>
#include <cmath>

namespace VARO {

namespace {

// Finds where the bricks of the cast scene connect to the elements of this scene. BeginCast sets
// the cast scene and key element and empties the caches, CastSphere or CastCone may then run
// repeatedly, and EndCast drops the state. Both searches pair fields of cast elements with fields
// of nearby model elements and turn each snap into a transformation for the whole drag.
// TestCastTransformation judges it, asking CanConnectScene only about transformations it has not
// met yet. CastCone also keeps its last hit in castResult, so that the next call can first try to
// slide along the same connection.
constexpr u32 CastDebugSection = FourCharCode("conn");

Matrix3D WorldOf(PrimitiveElement* element)
{
    Matrix3D world;
    element->GetTransformation(world);
    return world;
}

// The radius is carried over unchanged, so the sphere fits only while placement holds no scaling.
Sphere MovedSphere(PrimitiveElement* element, const Matrix3D& placement)
{
    return Sphere(element->GetBoundingSphere().center * placement, element->GetBoundingSphere().radius);
}

bool IsExcluded(const ConnectionField* field)
{
    return (field->GetFlags() & ConnectionField::ConnectDisabledFlag) != 0;
}

// The drag transformation that brings field f of an element standing at world (in the
// cast scene) to snapped, the world transformation a field search found for f.
Matrix3D DragTransformationFor(const Matrix3D& snapped, const Matrix3D& world, const ConnectionField* field)
{
    Matrix3D inverse;
    inverse.Invert(world * field->GetTransformation());
    return snapped * inverse;
}

bool IsSlidingKind(const ConnectionField* field)
{
    return field->GetKind() == ConnectionFieldKind::Axle || field->GetKind() == ConnectionFieldKind::Slider;
}

} // namespace

// Must come before the casts. Both caches are keyed by the drag transformation alone, so their
// answers hold only for one cast scene and an unchanged model; that is why they are emptied here
// and again in EndCast. A null dragged scene still resets the state, and the casts then return
// false at their first check.
void Scene::BeginCast(Scene* dragged, PrimitiveElement* keyElement, bool onlyKeyElement)
{
    castScene = dragged;
    refusedTransformations.Clear();
    connectionCache.Clear();
    if (castScene)
        physicsScene->BeginHitTest(castScene->GetPhysicsScene());
    castResult.Refuse();
    // Without a key element the restriction is dropped, since it would leave nothing to try.
    keyElementOnly = keyElement ? onlyKeyElement : false;
    keyElementIndex = 0;
    if (keyElement && castScene)
    {
        const BasicArray<RefPointer<PrimitiveElement>>& elements = castScene->GetPrimitiveElements();
        // The element count stands for "not found". GetKeyElement then returns null, while the
        // modulo in GetCastElementsToTry turns this index into 0, so the search order starts at
        // the first element.
        keyElementIndex = elements.GetSize();
        for (u32 i = 0; i < elements.GetSize(); ++i)
        {
            if (elements[i].Get() == keyElement)
            {
                keyElementIndex = i;
                break;
            }
        }
    }
}

void Scene::EndCast()
{
    physicsScene->EndHitTest();
    castScene = nullptr;
    refusedTransformations.Clear();
    connectionCache.Clear();
}

// Runs the full test each time: it neither reads nor fills the caches of TestCastTransformation.
bool Scene::CanConnectToTarget(const Matrix3D& transformation, ConnectionResult& result)
{
    if (!castScene || castScene->GetPrimitiveElements().IsEmpty())
        return false;
    return CanConnectScene(castScene.Get(), transformation, result);
}

// Puts each element of other at its place under transformation, picks the model elements around it
// and lets TestFieldConnections add to result.connections; one refusal ends the whole test. True
// means only that nothing stands in the way: a placement that touches no field also passes, with
// an empty connection list, so callers that need a snap must check the list.
bool Scene::CanConnectScene(Scene* other, const Matrix3D& transformation, ConnectionResult& result)
{
    result.transformation = transformation;
    result.connections.Clear();
    result.connections.Reserve(ConnectionResult::ReservedConnections);
    for (const RefPointer<HingedElement>& hinged : other->GetHingedElements())
    {
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            Matrix3D rigidWorld;
            rigid->GetWorldTransformation(rigidWorld);
            for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
            {
                for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
                {
                    // Read from right to left: the element within its group, the group within its
                    // rigid element, that one in its scene, and last the drag. Changing the order
                    // of the factors would place the element elsewhere.
                    const Matrix3D placed = transformation * rigidWorld * group->GetTransformation() *
                                            element->GetStoredTransformation();
                    PlacedElements candidates;
                    PrimitiveSpherePicker picker(MovedSphere(element.Get(), placed), &candidates);
                    Pick(picker);
                    if (!TestFieldConnections(element.Get(), placed, candidates, result.connections))
                    {
                        result.Refuse();
                        return false;
                    }
                }
            }
        }
    }
    // This has to follow the field loop, because the callback is handed the connections gathered
    // there.
    if (collisionTestEnabled)
    {
        CanConnectPhysicsCollisionCallback collisions(&result.connections);
        // The cast scene was already given to the physics scene by BeginCast, so HitTest needs
        // just the transformation; another scene has to be passed along.
        const bool free =
            other == castScene.Get()
                ? physicsScene->HitTest(transformation, &collisions)
                : physicsScene->TestInsertScene(other->GetPhysicsScene(), transformation, &collisions);
        if (!free)
        {
            result.Refuse();
            return false;
        }
    }
    return true;
}

// Many field pairs of one drag lead to the same transformation, for example two studs side by side
// that snap together, so each answer is kept. Accepted placements are stored with their
// connections, refused ones only as a key. An accepted placement with no connections is cached as
// well and returns true.
bool Scene::TestCastTransformation(const Matrix3D& transformation, ConnectionResult& result)
{
    if (!castScene || castScene->GetPrimitiveElements().IsEmpty())
        return false;
    if (refusedTransformations.Contains(transformation))
        return false;
    auto cached = connectionCache.Find(transformation);
    if (cached != connectionCache.end())
    {
        result.transformation = cached->first;
        result.connections = cached->second;
        return true;
    }
    if (CanConnectScene(castScene.Get(), transformation, result))
    {
        connectionCache.Insert(result.transformation, result.connections);
        return true;
    }
    refusedTransformations.Insert(transformation);
    return false;
}

// Needs a cast scene. When BeginCast got no key element the index is 0, so this returns the first
// element rather than null.
PrimitiveElement* Scene::GetKeyElement() const
{
    const BasicArray<RefPointer<PrimitiveElement>>& elements = castScene->GetPrimitiveElements();
    return keyElementIndex < elements.GetSize() ? elements[keyElementIndex].Get() : nullptr;
}

// The key element comes first and the others follow in a circle: with 4 elements and key index 2
// the order is 2, 3, 0, 1. If only the key element is wanted but is not in the cast scene, the
// list is empty.
BasicArray<PrimitiveElement*> Scene::GetCastElementsToTry() const
{
    BasicArray<PrimitiveElement*> tried;
    const BasicArray<RefPointer<PrimitiveElement>>& elements = castScene->GetPrimitiveElements();
    const u32 count = elements.GetSize();
    if (keyElementOnly)
    {
        if (PrimitiveElement* key = GetKeyElement())
            tried.Append(key);
        return tried;
    }
    tried.Reserve(count);
    for (u32 i = 0; i < count; ++i)
        tried.Append(elements[(keyElementIndex + i) % count].Get());
    return tried;
}

// Searches around each cast element at its dragged place and returns at the first model element
// that gives a connected, accepted placement. Later model elements are not compared with it. The
// fallback flag is always false here.
bool Scene::CastSphere(const Matrix3D& transformation, float maxDistance, ConnectionResult& result,
                       bool* fallback)
{
    if (fallback)
        *fallback = false;
    if (!castScene || castScene->GetPrimitiveElements().IsEmpty())
        return false;
    if (visualDebugger)
        visualDebugger->ClearSection(CastDebugSection);
    castResult.Refuse();
    for (PrimitiveElement* element : GetCastElementsToTry())
    {
        const Matrix3D world = WorldOf(element);
        ElementsByDistance near;
        HideAwareOrderedElementsSpherePicker picker(MovedSphere(element, transformation * world), &near);
        Pick(picker);
        for (const PrimitiveElementWithDistance& candidate : near)
        {
            const Matrix3D candidateWorld = WorldOf(candidate.element);
            // Starts afresh for each model element and shrinks with each accepted snap: with
            // maxDistance 2 it begins at 4, and a snap at squared distance 1 lowers it to 1 for
            // the pairs that follow.
            float limitSquared = maxDistance * maxDistance;
            bool found = false;
            for (const RefPointer<ConnectionField>& field : element->GetFields())
            {
                const Matrix3D fieldWorld = transformation * world * field->GetTransformation();
                for (const RefPointer<ConnectionField>& target : candidate.element->GetFields())
                {
                    if (!target->CanConnectType(field.Get()))
                        continue;
                    float distanceSquared = 0.0f;
                    Matrix3D snapped;
                    const u32 answer =
                        target->FindSnap(candidateWorld * target->GetTransformation(), field.Get(),
                                         fieldWorld, limitSquared, distanceSquared, snapped);
                    if (!VARO::ConnectionResult::IsConnected(answer))
                        continue;
                    ConnectionResult tested;
                    // The snap fits one pair of fields only, so the whole drag is tested at the
                    // resulting place. The limit is lowered only after this passes; a blocked snap
                    // therefore does not shut out a farther one that is free.
                    if (TestCastTransformation(DragTransformationFor(snapped, world, field.Get()), tested) &&
                        !tested.connections.IsEmpty())
                    {
                        result = tested;
                        limitSquared = distanceSquared;
                        found = true;
                    }
                }
            }
            if (found)
                return true;
        }
    }
    // No snap was found, so the drag is tested just where it is. This may return true with no
    // connections at all.
    return TestCastTransformation(transformation, result);
}

// Goes through the connections of the last CastCone hit and searches again on the same pairs of
// fields, so that a brick on an axle or slider follows the view along it instead of jumping to
// another element. When nothing fits, result is left untouched and CastCone goes on with its full
// search.
bool Scene::ContinueCastAlongAxle(const Vector3& origin, const Vector3& direction,
                                  const Matrix3D& transformation, float maxDistance, ConnectionResult& result)
{
    const BasicArray<PrimitiveConnectionInfo>& records = castResult.connections;
    const u32 count = records.GetSize();
    PrimitiveElement* key = GetKeyElement();
    u32 first = 0;
    for (u32 i = 0; i < count; ++i)
    {
        if (records[i].elementA == key || records[i].elementB == key)
        {
            first = i;
            break;
        }
    }
    for (u32 visited = 0; visited < count; ++visited)
    {
        // Starts at the first record that involves the key element and wraps around: with 5
        // records and first 3 the order is 3, 4, 0, 1, 2.
        const PrimitiveConnectionInfo& record = records[(first + visited) % count];
        // Either side of a record may be the dragged one, so the scene of elementA decides which
        // is which.
        const bool castIsA = record.elementA->GetScene() == castScene.Get();
        PrimitiveElement* castElement = castIsA ? record.elementA : record.elementB;
        PrimitiveElement* modelElement = castIsA ? record.elementB : record.elementA;
        ConnectionField* castField = castIsA ? record.fieldA : record.fieldB;
        ConnectionField* modelField = castIsA ? record.fieldB : record.fieldA;
        if (!IsSlidingKind(castField))
            continue;
        const Matrix3D castWorld = WorldOf(castElement);
        float distanceSquared = 0.0f;
        Matrix3D snapped;
        const u32 answer =
            modelField->FindSnapInView(WorldOf(modelElement) * modelField->GetTransformation(), castField,
                                       transformation * castWorld * castField->GetTransformation(), origin,
                                       direction, maxDistance * maxDistance, distanceSquared, snapped);
        if (!VARO::ConnectionResult::IsConnected(answer))
            continue;
        ConnectionResult tested;
        if (TestCastTransformation(DragTransformationFor(snapped, castWorld, castField), tested) &&
            !tested.connections.IsEmpty())
        {
            result = tested;
            // records refers to the connections inside castResult, so this assignment replaces the
            // list being walked; the loop must end here.
            castResult = result;
            return true;
        }
    }
    return false;
}

// Looks from origin through each cast element and snaps to the model elements inside that cone. On
// a hit the fallback flag stays false, even if refused snaps were met on the way. Without one it
// returns false, and a true flag says that result.transformation holds a refused placement.
bool Scene::CastCone(const Vector3& origin, const Vector3& direction, const Matrix3D& transformation,
                     float maxDistance, ConnectionResult& result, bool* fallback)
{
    bool fellBack = false;
    if (fallback)
        *fallback = false;
    if (!castScene || castScene->GetPrimitiveElements().IsEmpty())
        return false;
    if (visualDebugger)
        visualDebugger->ClearSection(CastDebugSection);
    // Has to run before castResult is refused below, since it reads the previous hit.
    if (!castResult.connections.IsEmpty() &&
        ContinueCastAlongAxle(origin, direction, transformation, maxDistance, result))
        return true;

    BoundingBox box;
    castScene->GetBoundingBox(box, true);
    const Vector3 centre = (box.min + box.max) * 0.5f;
    const Plane viewPlane(direction, origin);
    castResult.Refuse();
    float best = FLT_MAX;
    Matrix3D fallbackPlacement;

    for (PrimitiveElement* element : GetCastElementsToTry())
    {
        const Matrix3D world = WorldOf(element);
        const Sphere sphere = MovedSphere(element, transformation * world);
        const Vector3 towards = sphere.center - origin;
        const float length = towards.GetLength();
        // A sphere around the eye spans no cone.
        if (!(length > sphere.radius))
            continue;
        ElementsByDistance inCone;
        // The cone is as wide as the sphere looks from the eye: radius 1 at distance 10 gives
        // atan(0.1), about 5.7 degrees. The division relies on the check above, which also rules
        // out a length of zero.
        HideAwareConePicker picker(Cone(origin, towards / length, std::atan(sphere.radius / length)),
                                   &inCone);
        Pick(picker);
        for (const PrimitiveElementWithDistance& candidate : inCone)
        {
            const Matrix3D candidateWorld = WorldOf(candidate.element);
            float limitSquared = maxDistance * maxDistance;
            bool found = false;
            for (const RefPointer<ConnectionField>& field : element->GetFields())
            {
                if (IsExcluded(field.Get()))
                    continue;
                const Matrix3D fieldWorld = transformation * world * field->GetTransformation();
                for (const RefPointer<ConnectionField>& target : candidate.element->GetFields())
                {
                    if (IsExcluded(target.Get()) || !target->CanConnectType(field.Get()))
                        continue;
                    float distanceSquared = 0.0f;
                    Matrix3D snapped;
                    const u32 answer = target->FindSnapInView(candidateWorld * target->GetTransformation(),
                                                              field.Get(), fieldWorld, origin, direction,
                                                              limitSquared, distanceSquared, snapped);
                    if (!VARO::ConnectionResult::IsConnected(answer))
                        continue;
                    const Matrix3D moved = DragTransformationFor(snapped, world, field.Get());
                    ConnectionResult tested;
                    // An accepted placement without connections falls between the two branches: it
                    // is neither a hit nor a fallback.
                    if (TestCastTransformation(moved, tested))
                    {
                        if (!tested.connections.IsEmpty())
                        {
                            result = tested;
                            limitSquared = distanceSquared;
                            found = true;
                        }
                    }
                    else if (!found)
                    {
                        // Among refused snaps the one whose box centre has the smallest distance
                        // from the view plane is kept, over all elements: depths 12, 8 and 9 leave
                        // 8. Once this model element has given a hit, refusals no longer matter,
                        // because the method is about to return that hit.
                        const float depth = viewPlane.GetDistance(centre * moved);
                        if (depth < best)
                        {
                            best = depth;
                            fallbackPlacement = moved;
                            fellBack = true;
                        }
                    }
                }
            }
            if (found)
            {
                // Kept for the next call, which tries to continue along these connections first.
                castResult = result;
                return true;
            }
        }
    }
    // Only the transformation is written; the connections in result are not those of the fallback
    // placement.
    if (fellBack)
        result.transformation = fallbackPlacement;
    if (fallback)
        *fallback = fellBack;
    return false;
}

} // namespace VARO
