#include "Connectivity/PrimitiveElement.h"

#include "Base/Assertions.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/PrimitiveConnectionInfo.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Physics/Interfaces/BaseBrickPhysics.h"
#include "Physics/Interfaces/PhysicsGeometry.h"


namespace VARO {

PrimitiveElement::PrimitiveElement(Primitive* definition, u32 boneIndex, const Matrix3D& placement,
                                   BrickConnect* creator)
    : primitive(definition), bone(boneIndex), transformation(placement)
{
    VARO_ASSERT(boneIndex < definition->GetBoneCount(), "a primitive element for a bone the primitive lacks");
    const Primitive::Bone& boneRecord = definition->GetBone(boneIndex);
    boundingSphere = Sphere(boneRecord.boundingBox);
    for (const RefPointer<ConnectionField>& field : boneRecord.connectionFields)
    {
        RefPointer<ConnectionField> clone = field->Clone();
        clone->SetContext(this);
        clone->SetIndex(fields.GetSize());
        fields.Append(clone);
    }
    if (creator)
        MakePhysicsElement(creator);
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
        if (shape.geometry)
            shapes.Append(shape);
    }
    PhysicsElementDescription description;
    description.frame = transformation;
    physicsElement = InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(
        creator->GetPhysics()->CreatePrimitiveElement(shapes.GetData(), shapes.GetSize(), description));
    if (physicsElement)
        physicsElement->SetOwner(this);
}

void PrimitiveElement::GetBoundingBox(BoundingBox& box, bool /*world*/)
{
    box = primitive->GetBone(bone).boundingBox;
}

Scene* PrimitiveElement::GetScene()
{
    return primitiveRigidElement ? primitiveRigidElement->GetScene() : nullptr;
}

void PrimitiveElement::GetTransformation(Matrix3D& out)
{
    if (!primitiveRigidElement)
    {
        out = transformation;
        return;
    }
    Matrix3D owner;
    primitiveRigidElement->GetWorldTransformation(owner);
    Matrix3D::Multiply(out, owner, transformation);
}

bool PrimitiveElement::IsSameRigid(ConnectionFieldContext* other)
{
    auto* otherElement = static_cast<PrimitiveElement*>(other);
    if (!primitiveRigidElement || !otherElement || !otherElement->primitiveRigidElement)
        return false;
    RigidElement* rigid = primitiveRigidElement->GetRigidElement();
    return rigid && rigid == otherElement->primitiveRigidElement->GetRigidElement();
}

void PrimitiveElement::OnMaterialsChanged(const BasicArray<Pair<bool, u32>>& changes)
{
    // The grid points keep their surface's transparency as a mark indexed by surface.
    ConnectionPointMarkTable marks;
    for (const Pair<bool, u32>& change : changes)
        marks.Append(ConnectionPointMark{static_cast<u8>(change.first ? 1 : 0), change.second});
    for (const RefPointer<ConnectionField>& field : fields)
        field->ApplyPointMarks(marks);

    Scene* scene = GetScene();
    if (scene && scene->trackMaterialChanges && primitiveRigidElement)
        scene->MarkRigidElementChanged(primitiveRigidElement->GetRigidElement());
}

void PrimitiveElement::SetHidden(bool hide, bool mark, Scene* scene)
{
    hidden = hide;
    for (const RefPointer<ConnectionField>& field : fields)
        field->SetPointsMarked(hide);
    if (mark && scene && primitiveRigidElement)
        scene->MarkRigidElementChanged(primitiveRigidElement->GetRigidElement());
}

void PrimitiveElement::FinalRelease()
{
    fields.Clear();
    // The map entries are the owning references: take them out before releasing them.
    BasicArray<PrimitiveElement*> others;
    BasicArray<RefPointer<PrimitiveConnection>> held;
    connections.TakeAll(others, held);
    for (PrimitiveElement* other : others)
        other->EraseConnection(this);
    held.Clear();
    BehaviorElement::FinalRelease();
}

PrimitiveElement::AddConnectionResult PrimitiveElement::AddConnection(const PrimitiveConnectionInfo& info,
                                                                      PrimitiveElement* other)
{
    VARO_ASSERT(info.elementA == this && info.elementB == other, "a pair handed to the wrong element");
    ConnectionField::Attributes attributes;
    info.fieldA->Connect(info.fieldB, info.indices, attributes);

    AddConnectionResult result;
    if (PrimitiveConnection* existing = connections.Find(other))
    {
        result.connection = existing;
        result.changed = existing->AddConnection(info, attributes);
        return result;
    }
    result.connection = new PrimitiveConnection(info, attributes);
    result.changed = true;
    return result;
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

bool PrimitiveElement::AllFieldsFull() const
{
    for (const RefPointer<ConnectionField>& field : fields)
    {
        if (!field->IsFull())
            return false;
    }
    return true;
}

} // namespace VARO
