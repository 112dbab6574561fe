/*
 * Answers questions about a brick design by looking its primitive up in the scene manager's
 * database and handing mesh building back to the manager. The lookup is repeated on every call;
 * nothing is cached here.
 */
#include "KIVLib/Application/SceneManagerBrickMeshSource.h"

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "KIVLib/Application/BrickConnectSceneManager.h"
#include "Render/OpenGLRender/Mesh.h"

#include <algorithm>

namespace VARO {

Primitive* SceneManagerBrickMeshSource::FindPrimitive(u32 designID) const
{
    // Without a manager or a database the design counts as unknown, which callers see as false or
    // an empty pointer.
    BrickDatabase* database = manager ? manager->GetBrickDatabase() : nullptr;
    return database ? database->GetPrimitive(designID) : nullptr;
}

bool SceneManagerBrickMeshSource::GetDesign(u32 designID, Design& design)
{
    Primitive* primitive = FindPrimitive(designID);
    if (!primitive)
        return false;
    // At least one slot, so a design with an empty redirect table still has slot 0.
    design.slotCount = std::max<u32>(primitive->GetSubMaterialRedirectTable().GetSize(), 1);
    design.boneCount = primitive->GetBoneCount();
    design.bounds = primitive->GetBoundingBox();
    return true;
}

RefPointer<Mesh> SceneManagerBrickMeshSource::CreatePartMesh(u32 designID, u32 slot, u32 materialID, u32 kind)
{
    Primitive* primitive = FindPrimitive(designID);
    // A primitive is found only through a manager, so its test also covers the dereference of the
    // manager.
    return primitive ? RefPointer<Mesh>(manager->CreatePartMesh(primitive, slot, materialID, kind).Get())
                     : RefPointer<Mesh>();
}

RefPointer<Mesh> SceneManagerBrickMeshSource::CreateDecorationMesh(u32 designID, u32 slot, u32 decorationID)
{
    Primitive* primitive = FindPrimitive(designID);
    return primitive ? RefPointer<Mesh>(manager->CreateDecorationMesh(primitive, slot, decorationID).Get())
                     : RefPointer<Mesh>();
}

} // namespace VARO
