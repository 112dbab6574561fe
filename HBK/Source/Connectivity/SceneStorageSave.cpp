/*
 * Turns a live scene into a StorageScene2. Each hinged element becomes a rigid system, and the
 * walk down through its bodies to the placed elements creates the stored bricks, parts and bones
 * as they are first met. The maps tie live objects to their stored copies, so later steps find a
 * copy instead of making a second one. Groups come last, because they refer to parts only through
 * those maps.
 */
#include "Connectivity/Brick.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneToStorageMaps.h"

#include <unordered_map>
#include <unordered_set>

namespace VARO {

namespace {

using Stored = StorageScene2;

// The physics type of a hinge connection; every other type is stored as a ball.
constexpr u32 PhysicsHingeType = 1;

// Creates the stored brick at the first request and returns the same one afterwards, so a brick
// whose elements are spread over several bodies is written once. The stored scene holds the
// reference; the map and the caller get bare pointers that rely on it.
Stored::Brick* StoredBrickFor(Brick& brick, Stored& stored, SceneToStorageMaps& maps)
{
    if (Stored::Brick** known = maps.bricks.Lookup(&brick))
        return *known;
    RefPointer<Stored::Brick> made = Make<Stored::Brick>();
    made->designID = brick.GetDesignID();
    made->itemNos = brick.GetItemNos();
    brick.StoreBehaviors(made->behaviors);
    stored.bricks.Append(made);
    maps.bricks[&brick] = made.Get();
    return made.Get();
}

// Works like StoredBrickFor, but the new part is owned by its stored brick and points back to it
// with a bare pointer.
Stored::Part* StoredPartFor(Part& part, Stored::Brick& owner, SceneToStorageMaps& maps)
{
    if (Stored::Part** known = maps.parts.Lookup(&part))
        return *known;
    RefPointer<Stored::Part> made = Make<Stored::Part>(part.GetDesignID());
    made->materials = part.GetMaterials();
    made->decorations = part.GetDecorations();
    // One slot for each element, filled by StoreElement as the walk reaches it. The slots must
    // exist first, because StoreElement writes by index and does not grow the array.
    made->bones.Resize(part.GetElements().GetSize());
    part.StoreBehaviors(made->behaviors);
    made->brick = &owner;
    owner.parts.Append(made);
    maps.parts[&part] = made.Get();
    return made.Get();
}

// Stores one placed element as a bone of its part, held by the rigid body it moves with.
void StoreElement(PrimitiveElement& element, const Matrix3D& primitiveRigidWorld, Stored::Rigid& rigid,
                  Stored& stored, SceneToStorageMaps& maps)
{
    Part* part = element.GetPart();
    Brick* brick = part ? part->GetBrick() : nullptr;
    // An element outside any brick has no place in a model file.
    if (!brick)
        return;
    Stored::Part* storedPart = StoredPartFor(*part, *StoredBrickFor(*brick, stored, maps), maps);
    RefPointer<Stored::Bone> bone = Make<Stored::Bone>();
    // The stored element transformation is relative to its primitive rigid element, so the product
    // places the bone in the world.
    bone->transformation = primitiveRigidWorld * element.GetStoredTransformation();
    element.StoreBehaviors(bone->behaviors);
    bone->part = storedPart;
    // With two slots, bone numbers 0 and 1 are entered here. An element numbered 2 gets no slot in
    // the part but is still added to the body and the map below.
    if (element.GetBone() < storedPart->bones.GetSize())
        storedPart->bones[element.GetBone()] = bone;
    rigid.bones.Append(bone);
    maps.bones[&element] = bone.Get();
}

// Copies the frames unchanged, each in the space of its own body, with side A going to rigid1, a1,
// z1 and t1. An end that is not among the given bodies is stored as null.
Stored::Joint MakeJoint(const RigidConnection& connection,
                        const std::unordered_map<const RigidElement*, Stored::Rigid*>& rigids)
{
    Stored::Joint joint;
    const auto first = rigids.find(connection.GetRigidA());
    const auto second = rigids.find(connection.GetRigidB());
    joint.rigid1 = first != rigids.end() ? first->second : nullptr;
    joint.rigid2 = second != rigids.end() ? second->second : nullptr;
    joint.a1 = connection.GetFrameA().axis;
    joint.z1 = connection.GetFrameA().secondaryAxis;
    joint.t1 = connection.GetFrameA().point;
    joint.a2 = connection.GetFrameB().axis;
    joint.z2 = connection.GetFrameB().secondaryAxis;
    joint.t2 = connection.GetFrameB().point;
    joint.type = connection.GetPhysicsType() == PhysicsHingeType ? Stored::Joint::Hinge : Stored::Joint::Ball;
    return joint;
}

// Works in two passes: the first stores the bodies and fills the lookup from live to stored body,
// the second stores the joints, which need both of their ends in that lookup.
void StoreHingedElement(const HingedElement& hinged, Stored& stored, SceneToStorageMaps& maps)
{
    stored.rigidSystems.Append(Stored::RigidSystem());
    // This refers into the array itself, so nothing else may be appended to rigidSystems while it
    // is in use.
    Stored::RigidSystem& system = stored.rigidSystems.GetLast();
    std::unordered_map<const RigidElement*, Stored::Rigid*> rigids;
    for (const RefPointer<RigidElement>& rigidElement : hinged.GetRigidElements())
    {
        RefPointer<Stored::Rigid> rigid = Make<Stored::Rigid>();
        rigidElement->GetWorldTransformation(rigid->transformation);
        system.rigids.Append(rigid);
        rigids[rigidElement.Get()] = rigid.Get();
        for (const RefPointer<PrimitiveRigidElement>& primitiveRigid :
             rigidElement->GetPrimitiveRigidElements())
        {
            // Placements chain from body to primitive rigid element to element. With plain shifts
            // along one axis, a body at 10, a primitive rigid element at 2 and an element at 1
            // give a bone at 13.
            const Matrix3D primitiveRigidWorld = rigid->transformation * primitiveRigid->GetTransformation();
            for (const RefPointer<PrimitiveElement>& element : primitiveRigid->GetPrimitiveElements())
                StoreElement(*element, primitiveRigidWorld, *rigid, stored, maps);
        }
    }
    // Both ends hold every connection; it is stored once.
    std::unordered_set<const RigidConnection*> done;
    for (const RefPointer<RigidElement>& rigidElement : hinged.GetRigidElements())
    {
        for (const RefPointer<RigidConnection>& connection : rigidElement->GetConnections().GetConnections())
        {
            // The insert reports false when the same connection is met from its other end, so a
            // hinge between two bodies gives one joint. Null entries are skipped.
            if (connection && done.insert(connection.Get()).second)
                system.joints.Append(MakeJoint(*connection, rigids));
        }
    }
}

// The walk over rigid bodies meets a brick's parts in the order the bodies happen to hold
// them; the file lists them in the brick's own order, so a model saved again reads the same.
void PutPartsInBrickOrder(const SceneToStorageMaps& maps)
{
    for (const auto& [brick, storedBrick] : maps.bricks)
    {
        // Holds its own references, so the parts stay alive when the brick's old list is replaced.
        BasicArray<RefPointer<Stored::Part>> ordered;
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            if (Stored::Part* const* storedPart = maps.parts.Lookup(part.Get()))
                ordered.Append(RefPointer<Stored::Part>(*storedPart));
        }
        // The list is replaced only when no stored part would be lost. If a brick has three parts
        // and two were stored, both lists have two entries and the new order is taken; if the
        // counts differ, the order of the walk stays.
        if (ordered.GetSize() == storedBrick->parts.GetSize())
            storedBrick->parts = ordered;
    }
}

} // namespace

// The hinged elements must be stored before the groups, since that walk is what fills the part
// map. One group system is appended at the end even when the scene has no groups.
void Scene::SaveToStorageScene(StorageScene2& stored, SceneToStorageMaps& maps)
{
    StoreBehaviors(stored.behaviors);
    for (const RefPointer<HingedElement>& hinged : hingedElements)
        StoreHingedElement(*hinged, stored, maps);
    PutPartsInBrickOrder(maps);
    Stored::GroupSystem groupSystem;
    for (const RefPointer<BrickGroup>& group : groups)
        SaveGroup(*group, groupSystem.groups, maps);
    stored.groupSystems.Append(groupSystem);
}

// Recurses through the subgroups, giving each stored group its children in its own list. The maps
// are read only here, so a group never causes a part to be stored. The group tree must be free of
// cycles for the recursion to end.
void Scene::SaveGroup(const BrickGroup& group, BasicArray<RefPointer<StorageScene2::Group>>& groups,
                      const SceneToStorageMaps& maps)
{
    RefPointer<Stored::Group> made = Make<Stored::Group>();
    groups.Append(made);
    group.StoreBehaviors(made->behaviors);
    made->name = group.name;
    made->transformation = group.transformation;
    made->pivot = group.pivot;
    for (const RefPointer<Part>& part : group.GetParts())
    {
        // A part that was not saved is left out rather than named as nothing.
        Stored::Part* const* storedPart = maps.parts.Lookup(part.Get());
        if (storedPart)
            made->parts.AppendUnique(RefPointer<Stored::Part>(*storedPart));
    }
    for (const RefPointer<BrickGroup>& subGroup : group.GetGroups())
        SaveGroup(*subGroup, made->groups, maps);
}

} // namespace VARO
