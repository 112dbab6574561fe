/*
 * Counts the scene's structure from the hinged elements down to single primitive elements, in one
 * walk. Running totals go straight into the result, while designs, materials, decorations, bricks
 * and parts pass through sets, whose sizes become the unique and instance counts at the end.
 * Connections are met from both ends during the walk and halved afterwards. Nothing in the scene
 * is changed.
 */
#include "BrickDatabase/Primitive.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "Connectivity/Brick.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"

#include <set>

namespace VARO {

namespace {

// The sets behind the unique and instance counts.
struct StatisticsSets
{
    std::set<u32> brickDesigns;
    std::set<u32> partDesigns;
    std::set<u32> materials;
    std::set<u32> decorations;
    std::set<const Brick*> bricks;
    std::set<const Part*> parts;
};

// The configuration a stud shape shows while its point is free: the grid cell decides.
u32 GetDefaultConfiguration(const PrimitiveElement& element, u32 fieldIndex, u32 pointIndex)
{
    const ConnectionField* field = element.GetFields()[fieldIndex].Get();
    const auto* grid = dynamic_cast<const ConnectionFieldPlanar*>(field);
    // Anything that is not a point of a planar grid falls back to configuration 1.
    if (!grid || field->GetKind() != ConnectionFieldKind::Planar || pointIndex >= grid->GetPointCount())
        return 1;
    const ConnectionPoint& point = grid->GetPoint(pointIndex);
    // The type decides before the flags: type 31 gives 6 even with flag 4 set.
    switch (point.type)
    {
    case 30:
        return 5;
    case 31:
        return 6;
    case 36:
        return 7;
    default:
        break;
    }
    // The lowest of the three flags wins: flags 20 (16 + 4) give 2, and flags 24 (16 + 8) give 3.
    if (point.flags & 4)
        return 2;
    if (point.flags & 8)
        return 3;
    if (point.flags & 16)
        return 4;
    return 1;
}

void CountCollisionVolumes(const PrimitiveElement& element, Scene::Statistics& out)
{
    BaseBrickPhysicsPrimitiveElement* physics = element.GetPhysicsElement();
    // An element without a physics counterpart adds no volumes.
    if (!physics)
        return;
    const u32 count = physics->GetShapeCount();
    for (u32 index = 0; index < count; ++index)
    {
        PhysicsShape shape;
        if (!physics->GetShape(index, shape) || !shape.geometry)
            continue;
        // Takes over the reference that came with the shape, so it is released on the early
        // continue as well.
        const auto geometry = InterfacePointer<PhysicsGeometry>::Adopt(shape.geometry);
        if (geometry->GetType() != PhysicsGeometryType::Configable)
        {
            // A plain geometry is one volume by default, and counts as active unless its
            // configuration is 0.
            ++out.defaultCollisionVolumes;
            if (shape.configuration != 0)
                ++out.activeCollisionVolumes;
            continue;
        }
        auto* configurable = static_cast<PhysicsGeometryConfigable*>(geometry.Get());
        const u32 configurations = configurable->GetConfigurationCount();
        // A configuration past the last one adds no active volumes.
        if (shape.configuration < configurations)
            out.activeCollisionVolumes += configurable->GetGeometryCount(shape.configuration);
        u32 fieldIndex = 0;
        u32 pointIndex = 0;
        // Only a shape that belongs to a field point has a default configuration to count. If a
        // stud's default is 2 and configuration 2 holds three geometries, three volumes are added.
        if (element.GetFieldPointOfShape(index, fieldIndex, pointIndex))
        {
            const u32 standard = GetDefaultConfiguration(element, fieldIndex, pointIndex);
            if (standard < configurations)
                out.defaultCollisionVolumes += configurable->GetGeometryCount(standard);
        }
    }
}

// Runs once per element, so a part with two bones adds its material and decoration instances
// twice, while the sets keep it once.
void CountDesigns(PrimitiveElement& element, StatisticsSets& sets, Scene::Statistics& out)
{
    Part* part = element.GetPart();
    Brick* brick = part ? part->GetBrick() : nullptr;
    if (!part)
        return;
    if (brick)
    {
        sets.brickDesigns.insert(brick->GetDesignID());
        sets.bricks.insert(brick);
    }
    Primitive* primitive = part->GetPrimitive();
    // Only the first part of a design adds its bones: ten parts of one two-bone design add 2 here,
    // but 20 to the instance bones.
    if (sets.partDesigns.insert(part->GetDesignID()).second && primitive)
        out.uniqueBones += primitive->GetBoneCount();
    sets.parts.insert(part);
    ++out.instanceBones;
    const BasicArray<u32>* redirects = primitive ? &primitive->GetSubMaterialRedirectTable() : nullptr;
    const BasicArray<u32>& materials = part->GetMaterials();
    for (u32 slot = 0; slot < materials.GetSize(); ++slot)
    {
        sets.materials.insert(materials[slot]);
        // A slot that the table sends to another slot is not counted as an instance. With the
        // table {0, 0, 2} and three materials, slots 0 and 2 count; slot 1 still enters the set of
        // materials.
        const bool redirected = redirects && slot < redirects->GetSize() && (*redirects)[slot] != slot;
        if (!redirected)
            ++out.instanceMaterials;
    }
    for (u32 decoration : part->GetDecorations())
    {
        // 0 stands for a place without a decoration.
        if (decoration == 0)
            continue;
        sets.decorations.insert(decoration);
        ++out.instanceDecorations;
    }
}

void CountElement(PrimitiveElement& element, StatisticsSets& sets, Scene::Statistics& out)
{
    ++out.primitiveElements;
    out.primitiveConnections += element.GetConnections().GetSize();
    out.connectionFields += element.GetFields().GetSize();
    for (const RefPointer<PrimitiveConnection>& connection : element.GetConnections().GetConnections())
        out.fieldConnections += connection->GetConnections().GetSize();
    CountDesigns(element, sets, out);
    CountCollisionVolumes(element, out);
}

} // namespace

void Scene::GetStatistics(Statistics& out) const
{
    // Totals left from an earlier call are cleared, so the struct can be used again.
    out = Statistics();
    StatisticsSets sets;
    for (const RefPointer<HingedElement>& hinged : hingedElements)
    {
        ++out.hingedElements;
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            ++out.rigidElements;
            out.rigidConnections += rigid->GetConnections().GetSize();
            for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
            {
                ++out.primitiveRigidElements;
                out.primitiveRigidConnections += group->GetConnections().GetSize();
                for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
                    CountElement(*element, sets, out);
            }
        }
    }
    // Every connection is reached from both of its ends.
    out.rigidConnections /= 2;
    out.primitiveRigidConnections /= 2;
    out.primitiveConnections /= 2;
    out.fieldConnections /= 2;
    out.uniqueBricks = static_cast<u32>(sets.brickDesigns.size());
    out.uniqueParts = static_cast<u32>(sets.partDesigns.size());
    out.uniqueMaterials = static_cast<u32>(sets.materials.size());
    out.uniqueDecorations = static_cast<u32>(sets.decorations.size());
    out.instanceBricks = static_cast<u32>(sets.bricks.size());
    out.instanceParts = static_cast<u32>(sets.parts.size());
}

} // namespace VARO
