/*
 * Places one bone of a primitive in a scene, with its own copies of the connection fields, its
 * collision shapes and its map of connections to other elements. AddConnection joins two fields,
 * switches the shapes of the studs that become covered and records the pair; DisconnectFields runs
 * the same steps backwards. Stud shapes are found by number: they follow the bone's collision
 * volumes, and firstFeatureShape marks where they begin. The physics element exists only if a
 * creator was given, and the scene is reached through the primitive rigid element, so code using
 * either copes with its absence.
 */
#include "Connectivity/PrimitiveElement.h"

#include "Base/Assertions.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/BrickConnect.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "Connectivity/FigureConnectionFieldObserver.h"
#include "Connectivity/GridPointShape.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveConnectionInfo.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneGridNeighbours.h"
#include "PhysicsInterfaces/BaseBrickPhysics.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"
#include "PhysicsInterfaces/PhysicsPrimitiveElement.h"

#include <vector>

namespace VARO {

namespace {

// The stud shapes one connection covers or uncovers, handed over together so that the
// physics takes in the element's new set of shapes once, not once a stud.
class ShapeChanges
{
public:
    // Entry n of one array belongs to entry n of the other, so both grow together here.
    void Add(u32 shape, u32 configuration)
    {
        shapes.push_back(shape);
        configurations.push_back(configuration);
    }
    void ApplyTo(PhysicsPrimitiveElement& element) const
    {
        // A connection that touches no stud shape leaves the physics element alone.
        if (!shapes.empty())
            element.SetShapeConfigurations(shapes.data(), configurations.data(), static_cast<u32>(shapes.size()));
    }

private:
    std::vector<u32> shapes;
    std::vector<u32> configurations;
};

// The side of a planar pair whose grid carries the stud shapes: the grid of odd type.
struct FeatureSide
{
    ConnectionFieldPlanar* studs = nullptr;
    ConnectionFieldPlanar* opposite = nullptr;
    PrimitiveElement* element = nullptr;
    // Whether the stud grid's points are the first of each index pair.
    bool first = true;
};

// Fails unless both fields are planar, so other kinds of connection never touch stud shapes. On
// success the caller can rely on all three pointers of side being set.
bool FindFeatureSide(ConnectionField* fieldA, ConnectionField* fieldB, PrimitiveElement* elementA,
                     PrimitiveElement* elementB, FeatureSide& side)
{
    auto* gridA = ConnectionField::As<ConnectionFieldPlanar>(fieldA);
    auto* gridB = ConnectionField::As<ConnectionFieldPlanar>(fieldB);
    if (!gridA || !gridB)
        return false;
    // Only the type of gridA is tested: type 5 gives 5 & 1 = 1 and puts the studs on A, while an
    // even type takes B's grid for them.
    const bool studsOnA = (gridA->GetType() & 1) != 0;
    side.studs = studsOnA ? gridA : gridB;
    side.opposite = studsOnA ? gridB : gridA;
    side.element = studsOnA ? elementA : elementB;
    side.first = studsOnA;
    return side.element != nullptr;
}

// What a covered stud collides as: a point of type 9 or 11 that leaves room under it
// keeps an edge, type 16 leaves the stud as it was, anything else hides it.
constexpr u32 KeepShape = 0xFFFFFFFFu;
// KeepShape cannot be 0, because 0 is itself a configuration, the one that hides the stud. For
// example, type 9 with flags 0x24 has bit 0x20 set and gives 2; type 9 with flags 0x04 gives 0.
u32 ConfigurationWhenCovered(const ConnectionPoint& opposite)
{
    constexpr u32 RoomUnderFlag = 0x20;
    if ((opposite.type == 9 || opposite.type == 11) && (opposite.flags & RoomUnderFlag) != 0)
        return 2;
    if (opposite.type == 16)
        return KeepShape;
    return 0;
}

bool IsStudPoint(const ConnectionPoint& point)
{
    return (point.flags & ConnectionPoint::StudFlag) != 0;
}

} // namespace

PrimitiveElement::PrimitiveElement(Primitive* definition, u32 boneIndex, const Matrix3D& placement,
                                   BrickConnect* creator)
    : primitive(definition), bone(boneIndex), transformation(placement)
{
    VARO_ASSERT(boneIndex < definition->GetBoneCount(), "a primitive element for a bone the primitive lacks");
    const Primitive::Bone& boneRecord = definition->GetBone(boneIndex);
    boundingSphere = Sphere(boneRecord.boundingBox);
    fields.Reserve(boneRecord.connectionFields.GetSize());
    for (const RefPointer<ConnectionField>& field : boneRecord.connectionFields)
    {
        // Cloned because connecting, hiding and marking change a field's points, and the
        // primitive's own fields serve as the pattern for other elements.
        RefPointer<ConnectionField> clone = field->Clone();
        clone->SetContext(this);
        // The index equals the position in fields. GetFeatureShape is later called with it, so the
        // order of the bone's fields must be kept.
        clone->SetIndex(fields.GetSize());
        fields.Append(clone);
    }
    // Comes after the fields are filled: the stud shapes are placed and configured from the cloned
    // grids.
    if (creator)
        MakePhysicsElement(creator);
    if (FilterConnectionFieldObserver* observer =
            FigureConnectionFieldObserver::ForDesign(definition->GetDesignID(), boneRecord))
        observer->Attach(fields);
}

void PrimitiveElement::MakePhysicsElement(BrickConnect* creator)
{
    BasicArray<PhysicsShape> shapes;
    for (const Primitive::CollisionVolume& volume : primitive->GetBone(bone).collisionVolumes)
    {
        PhysicsShape shape;
        shape.placement = volume.transformation;
        if (volume.type == Primitive::CollisionVolume::Box)
            shape.geometry = creator->GetSharedBox(volume.size);
        else if (volume.type == Primitive::CollisionVolume::Sphere)
            shape.geometry = creator->GetSharedSphere(volume.size.x);
        else if (volume.type == Primitive::CollisionVolume::Capsule)
            shape.geometry = creator->GetSharedCapsule(volume.size.y, volume.size.x);
        // A volume without geometry takes no shape number. The numbers of the shapes can therefore
        // differ from those of the bone's volumes, which is why the stud shapes count from the
        // real size of the array.
        if (shape.geometry)
            shapes.Append(shape);
    }
    // Appended last, so that the stud shapes form one unbroken run at the end of the list.
    AppendFeatureShapes(creator, shapes);
    PhysicsElementDescription description;
    description.frame = transformation;
    physicsElement = InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(
        creator->GetPhysics()->CreatePrimitiveElement(shapes.GetData(), shapes.GetSize(), description));
    if (physicsElement)
        physicsElement->SetOwner(this);
}

void PrimitiveElement::AppendFeatureShapes(BrickConnect* creator, BasicArray<PhysicsShape>& shapes)
{
    // Set before the early return below, so it holds the count of plain volume shapes even when no
    // stud shape follows.
    firstFeatureShape = shapes.GetSize();
    const Primitive::CollisionVolumeToAndFromFeatureLookup& lookup = primitive->GetBone(bone).featureLookup;
    // The database fills the lookups while it loads, so that scenes built on several
    // threads only read them.
    VARO_ASSERT(lookup.IsFilled(), "a primitive element of a primitive whose feature lookups were never filled");
    PhysicsGeometryConfigable* studShape = creator->GetConfigurableGeometry();
    if (!lookup.IsFilled() || !studShape)
        return;
    u32 skipped = 0;
    for (const Primitive::CollisionVolumeToAndFromFeatureLookup::Feature& feature : lookup.features)
    {
        PhysicsShape shape;
        shape.geometry = studShape;
        const ConnectionFieldPlanar* grid = nullptr;
        if (feature.fieldIndex < fields.GetSize())
            grid = ConnectionField::As<ConnectionFieldPlanar>(fields[feature.fieldIndex].Get());
        if (!grid || feature.pointIndex >= grid->GetPointCount())
        {
            // A feature that names no grid point gets a shape that never collides, so that
            // the features after it keep their shape numbers.
            shape.configuration = 0;
            shapes.Append(shape);
            ++skipped;
            continue;
        }
        // A grid has one more point per row than its width. With width 4 a row holds 5 points, so
        // point 7 lies in row 7 / 5 = 1 and column 7 % 5 = 2, two steps along x and one along z.
        const u32 row = feature.pointIndex / (grid->GetWidth() + 1);
        const u32 column = feature.pointIndex % (grid->GetWidth() + 1);
        Matrix3D offset;
        offset.SetTranslationMatrix(Vector3(static_cast<float>(column) * ConnectionFieldPlanar::GridStep, 0.0f,
                                            static_cast<float>(row) * ConnectionFieldPlanar::GridStep));
        const ConnectionPoint& point = grid->GetPoint(feature.pointIndex);
        // The offset is in the grid's own coordinates; the grid's transformation on the left
        // carries it into those of the element.
        shape.placement = grid->GetTransformation() * offset;
        // Each stud starts out as it would stand after a disconnect, which is the state
        // UncoverFeaturePoints returns it to.
        shape.configuration = GridPointShape::ConfigurationAfterDisconnect(point.type, point.flags);
        shapes.Append(shape);
    }
    if (skipped != 0)
    {
        String line("PrimitiveElement: ");
        line.Append(skipped);
        line += " entries of the feature table of design ";
        line.Append(primitive->GetDesignID());
        line += ", bone ";
        line.Append(bone);
        line += ", name no grid point; their studs are left out.";
        Trace(line);
    }
}

// Gives the physics shape number of a grid point, or NoFeatureShape for anything the lookup does
// not know, so callers may pass points that have no stud shape.
u32 PrimitiveElement::GetFeatureShape(u32 fieldIndex, u32 pointIndex) const
{
    const Primitive::CollisionVolumeToAndFromFeatureLookup& lookup = primitive->GetBone(bone).featureLookup;
    if (!lookup.IsFilled() || fieldIndex >= lookup.fieldPointVolumes.GetSize())
        return NoFeatureShape;
    const BasicArray<u32>& pointVolumes = lookup.fieldPointVolumes[fieldIndex];
    if (pointIndex >= pointVolumes.GetSize())
        return NoFeatureShape;
    const u32 volume = pointVolumes[pointIndex];
    if (volume == Primitive::CollisionVolumeToAndFromFeatureLookup::NoVolume)
        return NoFeatureShape;
    // Moves the number from the lookup's counting to that of the physics shapes. With featureBase
    // 3 and firstFeatureShape 2, volume 5 becomes 5 - 3 + 2 = 4, the third stud shape.
    return volume - static_cast<u32>(lookup.featureBase) + firstFeatureShape;
}

// The way back from GetFeatureShape: shape number to field and point. The outputs are written only
// when the result is true, and a plain collision volume, numbered below firstFeatureShape, gives
// false.
bool PrimitiveElement::GetFieldPointOfShape(u32 shape, u32& fieldIndex, u32& pointIndex) const
{
    const Primitive::CollisionVolumeToAndFromFeatureLookup& lookup = primitive->GetBone(bone).featureLookup;
    if (!lookup.IsFilled() || shape < firstFeatureShape)
        return false;
    const u32 entry = shape - firstFeatureShape;
    if (entry >= lookup.features.GetSize())
        return false;
    const Primitive::CollisionVolumeToAndFromFeatureLookup::Feature& feature = lookup.features[entry];
    if (feature.fieldIndex >= fields.GetSize())
        return false;
    const auto* grid = ConnectionField::As<ConnectionFieldPlanar>(fields[feature.fieldIndex].Get());
    if (grid && feature.pointIndex >= grid->GetPointCount())
        return false;
    fieldIndex = feature.fieldIndex;
    pointIndex = feature.pointIndex;
    return true;
}

// Appends to out without clearing it, so a caller can gather the shapes of several points in one
// list.
void PrimitiveElement::GetFeatureForCollisionVolume(
    u32 fieldIndex, u32 pointIndex, BasicArray<Pair<BaseBrickPhysicsPrimitiveElement*, u32>>& out) const
{
    const u32 shape = GetFeatureShape(fieldIndex, pointIndex);
    if (shape != NoFeatureShape && physicsElement)
        out.Append(Pair<BaseBrickPhysicsPrimitiveElement*, u32>{physicsElement.Get(), shape});
}

void PrimitiveElement::VisitCollisionVolumes(CollisionVolumeVisitor& visitor, const Matrix3D& placement) const
{
    VisitShapes(visitor, placement, false);
}

void PrimitiveElement::VisitEveryCollisionVolume(CollisionVolumeVisitor& visitor,
                                                 const Matrix3D& placement) const
{
    VisitShapes(visitor, placement, true);
}

// Reads the shapes back from the physics element rather than from the primitive, so studs covered
// since construction appear in their present configuration. Without a physics element nothing is
// visited.
void PrimitiveElement::VisitShapes(CollisionVolumeVisitor& visitor, const Matrix3D& placement,
                                   bool everyConfiguration) const
{
    if (!physicsElement)
        return;
    const u32 count = physicsElement->GetShapeCount();
    for (u32 index = 0; index < count; ++index)
    {
        PhysicsShape shape;
        if (!physicsElement->GetShape(index, shape) || !shape.geometry)
            continue;
        // GetShape hands over a reference.
        const auto geometry = InterfacePointer<PhysicsGeometry>::Adopt(shape.geometry);
        // With everyConfiguration the state of a stud is ignored, and a covered one is visited
        // too.
        VisitCollisionGeometry(visitor, geometry.Get(),
                               everyConfiguration ? kEveryConfiguration : shape.configuration,
                               placement * shape.placement);
    }
}

// Calls itself for the members of a configurable geometry, multiplying their placements on the way
// down, so the visitor receives only boxes, spheres and capsules with their final placement.
void PrimitiveElement::VisitCollisionGeometry(CollisionVolumeVisitor& visitor, PhysicsGeometry* geometry,
                                              u32 configuration, const Matrix3D& world)
{
    switch (geometry->GetType())
    {
    case PhysicsGeometryType::Box:
        visitor.VisitBox(static_cast<PhysicsGeometryBox*>(geometry), world);
        break;
    case PhysicsGeometryType::Sphere:
        visitor.VisitSphere(static_cast<PhysicsGeometrySphere*>(geometry), world);
        break;
    case PhysicsGeometryType::Capsule:
        visitor.VisitCapsule(static_cast<PhysicsGeometryCapsule*>(geometry), world);
        break;
    case PhysicsGeometryType::Configable:
    {
        // Configuration 0 shows nothing: a covered stud.
        auto* configurable = static_cast<PhysicsGeometryConfigable*>(geometry);
        // Sets a half-open range of configurations. Configuration 2 alone gives 2 to 3, one pass;
        // all of them with a count of 3 gives 1 to 3, passes 1 and 2. A first of 0 stops the loop
        // at once through the id != 0 test.
        const u32 first = configuration == kEveryConfiguration ? 1 : configuration;
        const u32 last =
            configuration == kEveryConfiguration ? configurable->GetConfigurationCount() : first + 1;
        for (u32 id = first; id != 0 && id < last; ++id)
        {
            const u32 members = configurable->GetGeometryCount(id);
            for (u32 i = 0; i < members; ++i)
            {
                PhysicsPlacedGeometry member;
                // The 0 handed down matters only for a configurable member, which would then show
                // nothing.
                if (configurable->GetGeometry(id, i, member) && member.geometry)
                    VisitCollisionGeometry(visitor, member.geometry, 0, world * member.placement);
            }
        }
        break;
    }
    default:
        // Cylinders and height fields are no volumes of a primitive.
        break;
    }
}

void PrimitiveElement::GetBoundingBox(BoundingBox& box, bool /*world*/)
{
    box = primitive->GetBone(bone).boundingBox;
}

// Null until the element belongs to a primitive rigid element, so callers have to test the result.
Scene* PrimitiveElement::GetScene()
{
    return primitiveRigidElement ? primitiveRigidElement->GetScene() : nullptr;
}

VisualDebugger* PrimitiveElement::GetVisualDebugger()
{
    Scene* scene = GetScene();
    return scene ? scene->GetVisualDebugger() : nullptr;
}

void PrimitiveElement::GetWorldTransformation(Matrix3D& out) const
{
    if (!primitiveRigidElement)
    {
        // An element that stands in no group has no owner frame, so its own transformation is
        // taken as the world one.
        out = transformation;
        return;
    }
    Matrix3D owner;
    primitiveRigidElement->GetWorldTransformation(owner);
    Matrix3D::Multiply(out, owner, transformation);
}

bool PrimitiveElement::IsSameRigid(ConnectionFieldContext* other)
{
    // The cast is unchecked: other must be null or a PrimitiveElement, which is what the
    // constructor sets as the context of its fields.
    auto* otherElement = static_cast<PrimitiveElement*>(other);
    if (!primitiveRigidElement || !otherElement || !otherElement->primitiveRigidElement)
        return false;
    // Two groups not yet placed in rigid elements count as one rigid body too.
    return primitiveRigidElement->GetRigidElement() == otherElement->primitiveRigidElement->GetRigidElement();
}

// The position of an entry in changes is the surface it speaks of, so the list must run through
// the surfaces in order, without gaps.
void PrimitiveElement::OnMaterialsChanged(const BasicArray<Pair<bool, u32>>& changes)
{
    // The grid points keep their surface's transparency as a mark indexed by surface.
    ConnectionPointMarkTable marks;
    // One mark for each change, in the same order, because the points look their mark up by
    // surface number.
    for (const Pair<bool, u32>& change : changes)
        marks.Append(ConnectionPointMark{static_cast<u8>(change.first ? 1 : 0), change.second});
    for (const RefPointer<ConnectionField>& field : fields)
        field->ApplyPointMarks(marks);

    Scene* scene = GetScene();
    // The marks above are set in any case; only the report to the scene depends on tracking and on
    // the element having been placed.
    if (scene && scene->trackMaterialChanges && primitiveRigidElement)
    {
        scene->MarkRigidElementChanged(primitiveRigidElement->GetRigidElement());
        MarkGridNeighboursOfChanged(*scene, this);
    }
}

// The flag and the points are always updated. A caller that hides many elements can pass mark as
// false and report the change to the scene itself.
void PrimitiveElement::SetHidden(bool hide, bool mark, Scene* scene)
{
    hidden = hide;
    for (const RefPointer<ConnectionField>& field : fields)
        field->SetPointsMarked(hide);
    if (mark && scene && primitiveRigidElement)
    {
        scene->MarkRigidElementChanged(primitiveRigidElement->GetRigidElement());
        MarkGridNeighboursOfChanged(*scene, this);
    }
}

// Takes the element out of its neighbours' maps before it goes, as they know it by plain pointer
// and would otherwise keep an entry for an element that is gone.
void PrimitiveElement::FinalRelease()
{
    fields.Clear();
    // The map entries are the owning references: take them out before releasing them.
    BasicArray<PrimitiveElement*> others;
    BasicArray<RefPointer<PrimitiveConnection>> held;
    connections.TakeAll(others, held);
    // The references in held keep each connection alive while the other side drops its own, so no
    // connection is destroyed in the middle of this loop.
    for (PrimitiveElement* other : others)
        other->EraseConnection(this);
    held.Clear();
    BehaviorElement::FinalRelease();
}

// Must be called on the element that info names as elementA, since the physics link is made from
// this side and the map is searched for other. The result's changed flag tells the caller whether
// the structure above needs an update.
PrimitiveElement::AddConnectionResult PrimitiveElement::AddConnection(const PrimitiveConnectionInfo& info,
                                                                      PrimitiveElement* other)
{
    VARO_ASSERT(info.elementA == this && info.elementB == other, "a pair handed to the wrong element");
    ConnectionField::Attributes attributes;
    // Comes first because it fills attributes, which both the collision link and the connection
    // record below depend on.
    info.fieldA->Connect(info.fieldB, info.indices, attributes);
    // Linked once for each pair that excludes collision; DisconnectFields unlinks once for each
    // such pair, so the two stay in balance.
    if (attributes.excludeCollision && physicsElement && other->physicsElement)
        physicsElement->Link(other->physicsElement.Get());
    CoverFeaturePoints(info);

    AddConnectionResult result;
    // Two elements share a single connection however many fields join them; a further field pair
    // is added to it.
    if (PrimitiveConnection* existing = connections.Find(other))
    {
        result.connection = existing;
        result.changed = existing->AddConnection(info, attributes);
        return result;
    }
    // No entry in the maps is made here, as the constructor enters the connection on both sides.
    result.connection = Make<PrimitiveConnection>(info, attributes);
    result.changed = true;
    return result;
}

// Works for studs on either element, so the shapes changed may belong to elementB although the
// call was made on elementA.
void PrimitiveElement::CoverFeaturePoints(const PrimitiveConnectionInfo& info)
{
    FeatureSide side;
    if (!FindFeatureSide(info.fieldA, info.fieldB, info.elementA, info.elementB, side) || !side.element->physicsElement)
        return;
    ShapeChanges changes;
    for (const ConnectionFieldIndex& pair : info.indices)
    {
        // Each index pair lists A's point first. For the pair (3, 7) with the studs on B,
        // studIndex is 7 and oppositeIndex is 3.
        const u32 studIndex = side.first ? pair.first : pair.second;
        const u32 oppositeIndex = side.first ? pair.second : pair.first;
        // The range tests stand before GetPoint, so an index outside its grid is passed over and
        // never read.
        if (studIndex >= side.studs->GetPointCount() || oppositeIndex >= side.opposite->GetPointCount() ||
            !IsStudPoint(side.studs->GetPoint(studIndex)))
            continue;
        const u32 shape = side.element->GetFeatureShape(side.studs->GetIndex(), studIndex);
        const u32 configuration = ConfigurationWhenCovered(side.opposite->GetPoint(oppositeIndex));
        // A point may be a stud and still have no shape of its own, or be met by a point that
        // leaves it unchanged; neither goes into the list.
        if (shape != NoFeatureShape && configuration != KeepShape)
            changes.Add(shape, configuration);
    }
    changes.ApplyTo(*side.element->physicsElement);
}

// Needs only the stud's side of each pair: the restored configuration follows from the stud's own
// type and flags, whatever covered it.
void PrimitiveElement::UncoverFeaturePoints(const PrimitiveConnection::Connection& pair, PrimitiveElement* elementA,
                                            PrimitiveElement* elementB)
{
    FeatureSide side;
    if (!FindFeatureSide(pair.fieldA, pair.fieldB, elementA, elementB, side) || !side.element->physicsElement)
        return;
    ShapeChanges changes;
    for (const ConnectionFieldIndex& index : pair.indices)
    {
        const u32 studIndex = side.first ? index.first : index.second;
        if (studIndex >= side.studs->GetPointCount())
            continue;
        const ConnectionPoint& point = side.studs->GetPoint(studIndex);
        const u32 shape = side.element->GetFeatureShape(side.studs->GetIndex(), studIndex);
        if (IsStudPoint(point) && shape != NoFeatureShape)
            changes.Add(shape, GridPointShape::ConfigurationAfterDisconnect(point.type, point.flags));
    }
    changes.ApplyTo(*side.element->physicsElement);
}

// Undoes the field side of every pair but leaves the connection in both maps with its joint as it
// was. Removing the map entries is a separate step, through EraseConnection.
void PrimitiveElement::DisconnectFields(PrimitiveConnection* connection)
{
    VARO_ASSERT(connection && connection->GetElementA() == this, "fields disconnected through the wrong element");
    PrimitiveElement* other = connection->GetElementB();
    for (const PrimitiveConnection::Connection& pair : connection->GetConnections())
    {
        // The fields come apart before the studs are uncovered, so the points are read in their
        // disconnected state.
        pair.fieldA->Disconnect(pair.fieldB, pair.indices);
        if (pair.attributes->excludeCollision && physicsElement && other->physicsElement)
            physicsElement->Unlink(other->physicsElement.Get());
        UncoverFeaturePoints(pair, this, other);
    }
    // Only after the loop, which walks this very list. From here on IsFieldEmpty no longer counts
    // these pairs, even while the connection stays in the map.
    connection->ClearConnections();
}

PrimitiveConnection* PrimitiveElement::FindConnection(const PrimitiveElement* other) const
{
    return connections.Find(other);
}

void PrimitiveElement::SetConnection(PrimitiveElement* other, PrimitiveConnection* connection)
{
    connections.Set(other, connection);
}

void PrimitiveElement::EraseConnection(const PrimitiveElement* other)
{
    connections.Erase(other);
}

// An element without fields counts as full, and AllFieldsEmpty calls it empty as well, so the two
// are not opposites.
bool PrimitiveElement::AllFieldsFull() const
{
    for (const RefPointer<ConnectionField>& field : fields)
    {
        if (!field->IsFull())
            return false;
    }
    return true;
}

// Judges by the recorded pairs, not by the field's points. It looks at both sides of each pair
// because this element can be elementA in one connection and elementB in another.
bool PrimitiveElement::IsFieldEmpty(const ConnectionField* field) const
{
    for (const RefPointer<PrimitiveConnection>& connection : connections.GetConnections())
    {
        for (const PrimitiveConnection::Connection& pair : connection->GetConnections())
        {
            if (pair.fieldA == field || pair.fieldB == field)
                return false;
        }
    }
    return true;
}

bool PrimitiveElement::AllFieldsEmpty() const
{
    for (const RefPointer<ConnectionField>& field : fields)
    {
        if (!IsFieldEmpty(field.Get()))
            return false;
    }
    return true;
}

void PrimitiveElement::SetStoredTransformation(const Matrix3D& stored)
{
    // Stored before the group is told, so that the group finds the new placement if it reads it
    // during the call.
    transformation = stored;
    if (primitiveRigidElement)
        primitiveRigidElement->OnElementMoved();
}

} // namespace VARO
