#include "Physics/BulletPhysicsPrimitiveElement.h"

#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/Kit/KitPart.h"

#include "Physics/BulletCollisionGeometryMaker.h"
#include "Physics/BulletPhysicsGeometry.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitMessages.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"

#include <cmath>

namespace VARO {

namespace {

// The kit side of a geometry, counted for the caller; none for a foreign one.
BulletPhysicsGeometry* KitSideOf(PhysicsGeometry* geometry)
{
    if (!geometry)
        return nullptr;
    void* out = nullptr;
    geometry->QueryInterface(BulletPhysicsGeometry::GetInterfaceId(), &out);
    return static_cast<BulletPhysicsGeometry*>(out);
}

bool IsIdentity(const Matrix3D& matrix)
{
    const Matrix3D& identity = Matrix3D::GetIdentity();
    for (int i = 0; i < 16; ++i)
        if (std::abs(static_cast<double>(matrix.m[i]) - identity.m[i]) > 1e-14)
            return false;
    return true;
}

} // namespace

BulletPhysicsPrimitiveElement::BulletPhysicsPrimitiveElement(
    const PhysicsShape* entries, u32 count, const PhysicsElementDescription& elementDescription)
    : BaseBrickPhysicsPrimitiveElement(elementDescription.frame), description(elementDescription)
{
    shapes.reserve(count);
    for (u32 i = 0; i < count; ++i)
    {
        BulletPhysicsGeometry* geometry = KitSideOf(entries[i].geometry);
        if (!geometry)
        {
            KitMessages::Write(
                KitMessageChannel::Warning,
                "BulletPhysicsPrimitiveElement: a shape's geometry is not a Bullet geometry.\n");
            continue;
        }
        shapes.push_back(std::make_unique<BulletPhysicsBrickPlacedGeometry>(
            0, geometry, entries[i].placement, entries[i].configuration, static_cast<u32>(shapes.size()),
            this));
        shapes.back()->SetFilter(&filter);
        geometry->Release();
    }
}

BulletPhysicsPrimitiveElement::~BulletPhysicsPrimitiveElement() = default;

void BulletPhysicsPrimitiveElement::SetShapeConfiguration(u32 index, u32 configuration)
{
    if (index >= shapes.size())
        return;
    if (shapes[index]->GetConfiguration() != configuration)
        shapes[index]->setConfiguration(configuration);
}

bool BulletPhysicsPrimitiveElement::GetShape(u32 index, PhysicsShape& out)
{
    if (index >= shapes.size())
        return false;
    void* geometry = nullptr;
    shapes[index]->GetGeometry()->QueryInterface(PhysicsGeometry::GetInterfaceId(), &geometry);
    if (!geometry)
        return false;
    out.geometry = static_cast<PhysicsGeometry*>(geometry);
    out.placement = shapes[index]->GetPlacement();
    out.configuration = shapes[index]->GetConfiguration();
    return true;
}

void BulletPhysicsPrimitiveElement::Link(BaseBrickPhysicsPrimitiveElement* other)
{
    auto* kitOther = dynamic_cast<BulletPhysicsPrimitiveElement*>(other);
    if (!kitOther)
        return;
    filter.Link(&kitOther->filter);
    kitOther->filter.Link(&filter);
}

void BulletPhysicsPrimitiveElement::Unlink(BaseBrickPhysicsPrimitiveElement* other)
{
    auto* kitOther = dynamic_cast<BulletPhysicsPrimitiveElement*>(other);
    if (!kitOther)
        return;
    filter.Unlink(&kitOther->filter);
    kitOther->filter.Unlink(&filter);
}

void BulletPhysicsPrimitiveElement::SetShapeEnabled(u32 index, bool enabled)
{
    if (index == allShapes)
    {
        for (auto& shape : shapes)
            shape->SetEnabled(enabled);
    }
    else if (index < shapes.size())
    {
        shapes[index]->SetEnabled(enabled);
    }
    // The body's shape takes the change in, so that the simulation honours it too.
    auto* body = dynamic_cast<BulletPhysicsRigidElement*>(GetRigidElement());
    if (KitPart* part = body ? body->GetPart() : nullptr)
        part->UpdateGeometry();
}

std::unique_ptr<KitCollisionGeometry> BulletPhysicsPrimitiveElement::CreateCollisionGeometry(bool local) const
{
    if (shapes.empty())
        return nullptr;
    auto composite = std::make_unique<KitCollisionGeometry>(static_cast<u32>(shapes.size()));
    for (const auto& shape : shapes)
    {
        if (!shape->IsEnabled())
            continue;
        std::unique_ptr<KitCollisionGeometry> child = BulletCollisionGeometryMaker::Make(
            *shape->GetGeometry(), shape->GetConfiguration(), shape->GetPlacement());
        child->SetUserData(shape.get());
        composite->AddChild(std::move(child));
    }
    if (composite->GetChildCount() == 0)
        return nullptr;
    if (!local && !IsIdentity(transformationInRigid))
        composite->SetTransform(KitTransform::FromMatrix(transformationInRigid));
    return composite;
}

} // namespace VARO
