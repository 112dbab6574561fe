#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "ModelIO/ModelSaver.h"
#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

// The base of the writers of the older formats: Save builds an old tree from the caller's
// StorageScene2 and the format's SaveStorageScene writes it. The old formats keep one
// model of one identity rigid holding every part by its bone's placement, plain and
// multi-part bricks, and the building instructions; bricks with a part of no bone or of
// several bones (flexible elements) are left out whole.
class ModelSaverStorageScene : public ModelSaver
{
public:
    // Steps nested deeper than this are not saved, so a tree cannot exhaust the stack.
    static constexpr u32 MaximumNestingDepth = 100;

    ModelSaverStorageScene();
    ~ModelSaverStorageScene() override;

    bool Save(const Path& path, const StorageScene2& source) override;

    // Fills the empty `scene` from `source`; the cameras are shared, the rest copied.
    void BuildStorageScene(const StorageScene2& source, StorageScene& scene);

private:
    using Events = BasicArray<RefPointer<StorageScene2::BIEvent>>;

    void ConvertBrick(const StorageScene2::Brick& brick, StorageScene::Rigid& rigid);
    void UndoBrick(StorageScene::Rigid& rigid, u32 partCount);
    // `parent` is the step whose events these are, null at the top of an instruction.
    void ConvertEvents(const Events& events, BasicArray<RefPointer<StorageScene::BIStep>>& steps,
                       StorageScene::BIStep* parent, u32 depth);

    // The old part made for each new part; valid during one save only.
    BasicMap<const StorageScene2::Part*, StorageScene::Part*> partMap;
};

} // namespace VARO
