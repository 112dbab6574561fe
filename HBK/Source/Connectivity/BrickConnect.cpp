/*
 * Creates the objects of a scene and shares physics shapes among them. The constructor takes hold
 * of the physics first, then fills the configurable geometry with the presets and reads the lookup
 * tables. Later calls either build a new object or look up a shape by its size key in one of three
 * caches, making it with the physics if it is absent. One mutex guards the caches, which keep
 * their shapes until the creator is destroyed.
 */
#include "Connectivity/BrickConnect.h"

#include "Base/Assertions.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"

#include <numbers>

namespace VARO {

namespace {

// One box of a preset: an index into presetShapes, the position of its centre, and whether it is
// turned a quarter about the y axis.
struct PresetEntry
{
    u32 shape;
    Vector3 position;
    bool turned;
};

struct Preset
{
    u32 id;
    BasicArray<PresetEntry> entries;
};

// The four boxes of the presets, as half extents.
const Vector3 presetShapes[4] = {
    Vector3(0.16f, 0.078f, 0.16f),
    Vector3(0.015f, 0.078f, 0.114f),
    Vector3(0.317f, 0.2155f, 0.317f),
    Vector3(0.0285f, 0.2155f, 0.23f),
};

// In the order they are registered.
const BasicArray<Preset>& GetPresets()
{
    // Built once, on the first call. Boxes 0 and 1 are centred at y 0.088 with half height 0.078
    // and so reach from 0.01 to 0.166; boxes 2 and 3, at 0.2255 with 0.2155, reach from 0.01 to
    // 0.441.
    static const BasicArray<Preset> presets = [] {
        const PresetEntry edge[4] = {{1, Vector3(-0.19f, 0.088f, 0), false},
                                     {1, Vector3(0.19f, 0.088f, 0), false},
                                     {1, Vector3(0, 0.088f, -0.19f), true},
                                     {1, Vector3(0, 0.088f, 0.19f), true}};
        const PresetEntry wall[4] = {{3, Vector3(-0.3775f, 0.2255f, 0), false},
                                     {3, Vector3(0.3775f, 0.2255f, 0), false},
                                     {3, Vector3(0, 0.2255f, -0.3775f), true},
                                     {3, Vector3(0, 0.2255f, 0.3775f), true}};
        BasicArray<Preset> list;
        list.Append(Preset{1, {PresetEntry{0, Vector3(0, 0.088f, 0), false}}});
        list.Append(Preset{4, {edge[0]}});
        list.Append(Preset{3, {edge[0], edge[1], edge[2]}});
        list.Append(Preset{2, {edge[0], edge[1], edge[2], edge[3]}});
        list.Append(Preset{5, {PresetEntry{2, Vector3(0, 0.2255f, 0), false}}});
        list.Append(Preset{6, {wall[0], wall[1], wall[2], wall[3]}});
        list.Append(Preset{7, {wall[0], wall[1]}});
        return list;
    }();
    return presets;
}

// The turn swaps the box's x and z extents in place and leaves the position as listed. Box 1,
// turned at z -0.19, reaches 0.114 to either side in x and spans z from -0.205 to -0.175.
Matrix3D PresetPlacement(const PresetEntry& entry)
{
    Matrix3D placement;
    if (entry.turned)
        placement.SetRotationY(static_cast<float>(std::numbers::pi / 2));
    placement.SetTranslation(entry.position);
    return placement;
}

} // namespace

BrickConnect::BrickConnect(BaseBrickPhysics* physicsObject, BrickDatabase* database) : brickDatabase(database)
{
    VARO_ASSERT(physicsObject && database, "the creator needs its physics and its brick database");
    // Must come before RegisterPresetConfigurations, which makes its boxes through this member.
    physics = InterfacePointer<BaseBrickPhysics>(physicsObject);
    RegisterPresetConfigurations();
    lookupTables = Make<ConnectivityWorldLookupTables>(database);
}

BrickConnect::~BrickConnect()
{
    // The shapes are let go before the reference to the physics that made them.
    boxes.Clear();
    spheres.Clear();
    capsules.Clear();
    configurableGeometry.Reset();
    physics.Reset();
    lookupTables = nullptr;
    brickDatabase = nullptr;
}

void BrickConnect::RegisterPresetConfigurations()
{
    InterfacePointer<PhysicsGeometryBox> shapes[4];
    for (u32 i = 0; i < 4; ++i)
        shapes[i] = InterfacePointer<PhysicsGeometryBox>::Adopt(physics->CreateBox(presetShapes[i]));
    configurableGeometry = InterfacePointer<PhysicsGeometryConfigable>::Adopt(physics->CreateConfigable());
    // The creator is then left without presets, and GetConfigurableGeometry returns null.
    if (!configurableGeometry)
        return;
    for (const Preset& preset : GetPresets())
    {
        BasicArray<PhysicsPlacedGeometry> entries;
        for (const PresetEntry& entry : preset.entries)
            entries.Append(PhysicsPlacedGeometry{shapes[entry.shape].Get(), PresetPlacement(entry)});
        configurableGeometry->SetConfiguration(preset.id, entries.GetData(), entries.GetSize());
    }
    // The configurable geometry keeps its own references to the four boxes.
}

Scene* BrickConnect::CreateScene(BaseBrickPhysicsScene* physicsScene)
{
    return new Scene(this, physics.Get(), physicsScene);
}

Brick* BrickConnect::CreateBrick(u32 designID)
{
    return new Brick(designID);
}

Part* BrickConnect::CreatePart(Primitive* primitive)
{
    return new Part(primitive);
}

PrimitiveElement* BrickConnect::CreatePrimitiveElement(Primitive* primitive, u32 bone, const Matrix3D& transformation)
{
    return new PrimitiveElement(primitive, bone, transformation, this);
}

BrickGroup* BrickConnect::CreateBrickGroup(Scene* scene)
{
    return new BrickGroup(scene);
}

Brick* BrickConnect::CloneBrick(Brick* brick)
{
    return CreateBrick(brick->GetDesignID());
}

Part* BrickConnect::ClonePart(Part* part)
{
    return CreatePart(part->GetPrimitive());
}

PrimitiveElement* BrickConnect::ClonePrimitiveElement(PrimitiveElement* element)
{
    // The clone is placed by the world transformation, which is what CreatePrimitiveElement
    // expects.
    Matrix3D world;
    element->GetTransformation(world);
    return CreatePrimitiveElement(element->GetPrimitive(), element->GetBone(), world);
}

Scene* BrickConnect::CreateSceneWithPhysics(void* universe)
{
    BaseBrickPhysicsScene* physicsScene = physics->CreatePhysicsScene(universe);
    if (!physicsScene)
        return nullptr;
    Scene* scene = CreateScene(physicsScene);
    // The scene keeps its own reference.
    physicsScene->Release();
    return scene;
}

PhysicsGeometryBox* BrickConnect::GetSharedBox(const Vector3& halfExtents)
{
    const ShapeCacheKey key = ShapeCacheKey::FromSizes(halfExtents, ShapeCacheKey::BoxStep);
    // The mutex is recursive, so a thread that already holds it through GetCacheMutex can still
    // ask for shapes.
    std::lock_guard lock(cacheMutex);
    InterfacePointer<PhysicsGeometryBox>& box = boxes[key];
    // The box is made from the key's sizes, not the requested ones, so it does not depend on which
    // of several nearly equal requests came first. If the physics returns null, the empty entry
    // stays and the next request tries again.
    if (!box)
        box = InterfacePointer<PhysicsGeometryBox>::Adopt(physics->CreateBox(key.GetSizes(ShapeCacheKey::BoxStep)));
    return box.Get();
}

PhysicsGeometrySphere* BrickConnect::GetSharedSphere(float radius)
{
    const ShapeCacheKey key = ShapeCacheKey::FromSize(radius, ShapeCacheKey::SphereStep);
    std::lock_guard lock(cacheMutex);
    InterfacePointer<PhysicsGeometrySphere>& sphere = spheres[key];
    if (!sphere)
        sphere = InterfacePointer<PhysicsGeometrySphere>::Adopt(
            physics->CreateSphere(key.GetSizes(ShapeCacheKey::SphereStep).x));
    return sphere.Get();
}

PhysicsGeometryCapsule* BrickConnect::GetSharedCapsule(float radius, float height)
{
    // The key has the height in x and the radius in y, while CreateCapsule takes the radius first,
    // hence the swapped sizes below.
    const ShapeCacheKey key = ShapeCacheKey::FromSizes(Vector3(height, radius, 0), ShapeCacheKey::BoxStep);
    std::lock_guard lock(cacheMutex);
    InterfacePointer<PhysicsGeometryCapsule>& capsule = capsules[key];
    if (!capsule)
    {
        const Vector3 sizes = key.GetSizes(ShapeCacheKey::BoxStep);
        capsule = InterfacePointer<PhysicsGeometryCapsule>::Adopt(physics->CreateCapsule(sizes.y, sizes.x));
    }
    return capsule.Get();
}

} // namespace VARO
