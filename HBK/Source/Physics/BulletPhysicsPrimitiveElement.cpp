/*
 * Holds an element's shapes and shows them to a rigid body through one collision geometry that
 * refers to a shared set. The constructor fills the shapes; later changes of configuration or
 * enabled state go to the shapes first and then to ShowChangedShapes, which looks up the matching
 * set again if the element stands in a body. The shapes share the element's filter, and Link and
 * Unlink change the filters of both elements, so either side knows of the other.
 */
#include "Physics/BulletPhysicsPrimitiveElement.h"

#include "Physics/BulletPhysicsGeometry.h"
#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/BulletShapeSets.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/Kit/KitMessages.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"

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
            // Skipped entries leave no gap: if the second of three is foreign, the third becomes
            // shape 1, so later indices count the shapes kept, not the entries given.
            continue;
        }
        // Within the room reserved: the shapes never move, for bodies and contacts name them.
        shapes.emplace_back(0, geometry, entries[i].placement, entries[i].configuration,
                            static_cast<u32>(shapes.size()), this);
        shapes.back().SetFilter(&filter);
        // Gives back the reference from KitSideOf; the shape holds its own.
        geometry->Release();
    }
}

BulletPhysicsPrimitiveElement::~BulletPhysicsPrimitiveElement() = default;

void BulletPhysicsPrimitiveElement::SetShapeConfiguration(u32 index, u32 configuration)
{
    if (ChangeShapeConfiguration(index, configuration))
        ShowChangedShapes();
}

void BulletPhysicsPrimitiveElement::SetShapeConfigurations(const u32* indices, const u32* configurations, u32 count)
{
    bool changed = false;
    // The call stands on the left of the || so that it runs for every entry; the other way round,
    // the first change would stop the rest from being applied.
    for (u32 i = 0; i < count; ++i)
        changed = ChangeShapeConfiguration(indices[i], configurations[i]) || changed;
    if (changed)
        ShowChangedShapes();
}

bool BulletPhysicsPrimitiveElement::ChangeShapeConfiguration(u32 index, u32 configuration)
{
    // Asking for the configuration already shown counts as no change, which spares the search for
    // a set.
    if (index >= shapes.size() || shapes[index].GetConfiguration() == configuration)
        return false;
    shapes[index].setConfiguration(configuration);
    return true;
}

bool BulletPhysicsPrimitiveElement::GetShape(u32 index, PhysicsShape& out)
{
    if (index >= shapes.size())
        return false;
    void* geometry = nullptr;
    // The reference gained by this query passes to the caller with out.geometry. On failure out is
    // left untouched.
    shapes[index].GetGeometry()->QueryInterface(PhysicsGeometry::GetInterfaceId(), &geometry);
    if (!geometry)
        return false;
    out.geometry = static_cast<PhysicsGeometry*>(geometry);
    out.placement = shapes[index].GetPlacement();
    out.configuration = shapes[index].GetConfiguration();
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
    // An index beyond the end that is not allShapes changes no shape, though the refresh below
    // still runs.
    if (index == allShapes)
    {
        for (BulletPhysicsBrickPlacedGeometry& shape : shapes)
            shape.SetEnabled(enabled);
    }
    else if (index < shapes.size())
    {
        shapes[index].SetEnabled(enabled);
    }
    // The shared set is brought up to date before the part is told to update; in the other order
    // the part could take in the old set.
    ShowChangedShapes();
    // The body's shape takes the change in, so that the simulation honours it too.
    auto* body = dynamic_cast<BulletPhysicsRigidElement*>(GetRigidElement());
    if (KitPart* part = body ? body->GetPart() : nullptr)
        part->UpdateGeometry();
}

KitCollisionGeometry& BulletPhysicsPrimitiveElement::UseBodyGeometry(BulletShapeSets& sets)
{
    std::shared_ptr<const KitCollisionGeometry> set = sets.Find(*this, bodyEntries);
    // The geometry is made once and then kept, so references to it stay valid; only its shared set
    // is exchanged, and only when Find returns a different one.
    if (!bodyGeometry)
        bodyGeometry = std::make_unique<KitCollisionGeometry>(std::move(set));
    else if (bodyGeometry->GetShared() != set.get())
        bodyGeometry->SetShared(std::move(set));
    // The entries may have moved in memory even when the set stayed.
    bodyGeometry->SetEntryUserData(bodyEntries.data(), static_cast<u32>(bodyEntries.size()));
    return *bodyGeometry;
}

void BulletPhysicsPrimitiveElement::ShowChangedShapes()
{
    // Out of a body nothing shows the shapes: the next body finds their set.
    if (!bodyGeometry || !bodyGeometry->GetPart())
        return;
    // Without a scene there are no shape sets to search, so the geometry keeps the set it has.
    auto* body = dynamic_cast<BulletPhysicsRigidElement*>(GetRigidElement());
    if (BulletPhysicsScene* scene = body ? body->GetBulletScene() : nullptr)
        UseBodyGeometry(scene->GetShapeSets());
}

} // namespace VARO
