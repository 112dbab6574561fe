/*
 * Gives the view's model-loading and building-instruction calls fixed answers: false for the
 * yes-or-no questions and a default String for the brick description. OnLoadStarted passes its
 * model on to StartModelLoad and drops the result.
 */
#include "KIVLib/Application/BrickConnectSceneControl.h"

namespace VARO {

void BrickConnectSceneControl::SaveToStorageScene2(StorageScene2&) {}

bool BrickConnectSceneControl::StartModelLoad(StorageScene2*)
{
    return false;
}

void BrickConnectSceneControl::OnLoadStarted(StorageScene2* model)
{
    StartModelLoad(model);
}

void BrickConnectSceneControl::OnLoadFinished() {}

bool BrickConnectSceneControl::AssignPaletteBrick(const StorageScene2::Brick&, Brick&, BrickDatabase*)
{
    return false;
}

bool BrickConnectSceneControl::HasBuildingInstruction()
{
    return false;
}

void BrickConnectSceneControl::LoadBuildingInstruction(const StorageScene2::BI&, const StorageToSceneMaps&, Scene*) {}

void BrickConnectSceneControl::ClearBuildingInstruction() {}

String BrickConnectSceneControl::GetModelBrickDescription(BrickDatabase*, const StorageScene2::Brick&)
{
    return String();
}

} // namespace VARO
