/*
 * Walks a tree of brick groups twice, once to ask for the geometry of its parts and once to build
 * meshes from it. RequestGeometry gathers the needs of the whole tree into one request, and
 * OnGeometryLoaded adds the parts when the data is there. The group is held by a plain pointer, so
 * it must stay alive while it is shown.
 */
#include "KIVLib/Palettes/BrickGroupControl.h"

#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"

namespace VARO {

namespace {

// Visits a group's own parts before those of its subgroups and skips null entries. The first false
// from the visitor ends the whole walk, as each level passes it up.
template <class Visit> bool ForEachPart(const BrickGroup& group, Visit&& visit)
{
    for (const RefPointer<Part>& part : group.GetParts())
    {
        if (part && !visit(*part))
            return false;
    }
    for (const RefPointer<BrickGroup>& child : group.GetGroups())
    {
        if (child && !ForEachPart(*child, visit))
            return false;
    }
    return true;
}

} // namespace

BrickGroupControl::BrickGroupControl(ControlManager* owner, BrickConnectSceneManager* scenes)
    : ModelControl(owner, scenes)
{
}

BrickGroupControl::~BrickGroupControl() = default;

bool BrickGroupControl::SetBrickGroup(BrickGroup* shown, float pitch, float yaw)
{
    group = shown;
    SetViewAngles(Vector2(pitch, yaw));
    RebuildMeshes();
    Show();
    return true;
}

void BrickGroupControl::RebuildMeshes()
{
    Clear();
}

void BrickGroupControl::RequestGeometry()
{
    if (!group)
        return;
    BrickConnectSceneManager::LazyLoadData data;
    data.materialKind = BrickConnectSceneManager::kPaletteKind;
    ForEachPart(*group, [&data](Part& part) {
        data.AddDesignID(part.GetDesignID());
        data.AddMaterialIDs(part.GetMaterials());
        data.AddDecorationIDs(part.GetDecorations());
        return true;
    });
    RequestLazyLoad(data);
}

bool BrickGroupControl::OnGeometryLoaded()
{
    ModelControl::OnGeometryLoaded();
    ForgetRequest();
    // Built afresh each time, so a direct call (rendering into a bitmap) adds nothing twice.
    Meshes().Clear();
    if (!group)
        return true;
    return ForEachPart(*group, [this](Part& part) {
        return Meshes().AddPart(part, BrickConnectSceneManager::kPaletteKind);
    });
}

} // namespace VARO
