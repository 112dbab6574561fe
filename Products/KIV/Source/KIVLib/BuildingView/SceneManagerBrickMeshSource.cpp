/*
 * Answers requests for designs, meshes and materials by number, finding each design in the scene
 * manager's brick database and handing the primitive to the manager, which makes the meshes. When
 * the manager, the database or the design is missing, the answer is false, null or an empty
 * pointer.
 */
#include "KIVLib/BuildingView/SceneManagerBrickMeshSource.h"

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/SkinnedVertexBuffer.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <algorithm>

namespace VARO {

// A primitive can only be found through a manager, so callers that got one use `manager` without
// testing it again.
Primitive* SceneManagerBrickMeshSource::FindPrimitive(u32 designID) const
{
    BrickDatabase* database = manager ? manager->GetBrickDatabase() : nullptr;
    return database ? database->GetPrimitive(designID) : nullptr;
}

bool SceneManagerBrickMeshSource::GetDesign(u32 designID, Design& design)
{
    Primitive* primitive = FindPrimitive(designID);
    if (!primitive)
        return false;
    // A design with an empty redirect table still has one slot; a table of three gives three.
    design.slotCount = std::max<u32>(primitive->GetSubMaterialRedirectTable().GetSize(), 1);
    design.boneCount = primitive->GetBoneCount();
    design.bounds = primitive->GetBoundingBox();
    // The caller may pass in a Design that was filled before, so the old bones go first. Both
    // arrays are filled in the same order: one index means the same bone in each.
    design.boneTransformations.Clear();
    design.boneBounds.Clear();
    for (const Primitive::Bone& bone : primitive->GetBones())
    {
        design.boneTransformations.Append(bone.transformation);
        design.boneBounds.Append(bone.boundingBox);
    }
    return true;
}

RefPointer<Mesh> SceneManagerBrickMeshSource::CreatePartMesh(u32 designID, u32 slot, u32 materialID, u32 kind)
{
    Primitive* primitive = FindPrimitive(designID);
    return primitive ? RefPointer<Mesh>(manager->CreatePartMesh(primitive, slot, materialID, kind).Get())
                     : RefPointer<Mesh>();
}

RefPointer<Mesh> SceneManagerBrickMeshSource::CreateDecorationMesh(u32 designID, u32 slot, u32 decorationID)
{
    Primitive* primitive = FindPrimitive(designID);
    return primitive ? RefPointer<Mesh>(manager->CreateDecorationMesh(primitive, slot, decorationID).Get())
                     : RefPointer<Mesh>();
}

Material* SceneManagerBrickMeshSource::GetMaterial(u32 materialID, u32 kind)
{
    return manager ? manager->GetMaterial(materialID, kind) : nullptr;
}

Material* SceneManagerBrickMeshSource::GetDecalMaterial(u32 decorationID)
{
    return manager ? manager->GetDecalMaterial(decorationID) : nullptr;
}

// Builds one vertex buffer for the slot from the given bone matrices. On false neither mesh is
// touched, as both are assigned only once the buffer exists; without a decal material decalMesh
// keeps what the caller had in it.
bool SceneManagerBrickMeshSource::CreateFlexPartMeshes(u32 designID, u32 slot,
                                                       const BasicArray<Matrix3D>& bones, Material* material,
                                                       Material* decal, RefPointer<Mesh>& mesh,
                                                       RefPointer<Mesh>& decalMesh)
{
    Primitive* primitive = FindPrimitive(designID);
    const BrickGeometry* geometry = primitive ? manager->GetFlexPartGeometry(primitive, slot) : nullptr;
    RefPointer<VertexBuffer> buffer;
    if (!geometry ||
        !CreateRoundEdgeVertexBuffer(primitive, geometry, bones, manager->GetRender(), false, buffer))
        return false;
    // The part and its decal draw from the same buffer, so the decal follows the bent surface
    // exactly.
    mesh = Make<SingleMesh>(material, buffer.Get());
    if (decal)
        decalMesh = Make<SingleMesh>(decal, buffer.Get());
    return true;
}

} // namespace VARO
