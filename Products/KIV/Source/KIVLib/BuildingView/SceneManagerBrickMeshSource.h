/*
 * Implements the brick mesh interface on top of a scene manager: the overrides that need a design
 * share one private lookup, and the two material queries go straight to the manager.
 */
#pragma once

#include "KIVLib/BuildingView/BrickMeshSource.h"

namespace VARO {

class BrickConnectSceneManager;
class Primitive;

// Brick meshes from the building view's scene manager and its brick database.
class SceneManagerBrickMeshSource : public BrickMeshSource
{
public:
    // A null manager is allowed; the queries then return false or null.
    explicit SceneManagerBrickMeshSource(BrickConnectSceneManager* sceneManager) : manager(sceneManager) {}
    virtual ~SceneManagerBrickMeshSource() = default;

    bool GetDesign(u32 designID, Design& design) override;
    RefPointer<Mesh> CreatePartMesh(u32 designID, u32 slot, u32 materialID, u32 kind) override;
    RefPointer<Mesh> CreateDecorationMesh(u32 designID, u32 slot, u32 decorationID) override;
    Material* GetMaterial(u32 materialID, u32 kind) override;
    Material* GetDecalMaterial(u32 decorationID) override;
    bool CreateFlexPartMeshes(u32 designID, u32 slot, const BasicArray<Matrix3D>& bones, Material* material,
                              Material* decal, RefPointer<Mesh>& mesh, RefPointer<Mesh>& decalMesh) override;

private:
    Primitive* FindPrimitive(u32 designID) const;

    // A plain pointer that does not keep the manager alive, so the manager must outlive the use of
    // this object.
    BrickConnectSceneManager* manager;
};

} // namespace VARO
