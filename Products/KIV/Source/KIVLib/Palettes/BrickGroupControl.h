#pragma once

#include "KIVLib/Palettes/ModelControl.h"

namespace VARO {

class BrickGroup;

// A brick group of the scene, with its subgroups, drawn in 3D. The scene keeps the group.
class BrickGroupControl : public ModelControl
{
public:
    BrickGroupControl(ControlManager* owner, BrickConnectSceneManager* sceneManager);
    ~BrickGroupControl() override;

    bool SetBrickGroup(BrickGroup* shown, float pitch, float yaw);
    BrickGroup* GetBrickGroup() const { return group; }
    // Drops the meshes; the next Draw asks for the group's geometry again.
    void RebuildMeshes();

    void RequestGeometry() override;
    bool OnGeometryLoaded() override;

private:
    BrickGroup* group = nullptr;
};

} // namespace VARO
