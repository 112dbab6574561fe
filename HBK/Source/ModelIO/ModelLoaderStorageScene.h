#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Connectivity/ModelLoadCounts.h"
#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelLoader.h"

namespace VARO {

// The base of the readers of the older formats: the format's ReadStorageScene fills an
// old tree, which is then converted into the caller's StorageScene2. Every old model
// becomes a rigid system, every old rigid a rigid, every old part one bone; parts are
// gathered into bricks by their assembly and flexible-element records.
class ModelLoaderStorageScene : public ModelLoader
{
public:
    // Steps nested deeper than this are neither read nor converted, so a hostile file
    // cannot exhaust the stack.
    static constexpr u32 MaximumNestingDepth = 100;
    // An instruction names each part once, so a few steps per part are all it can need;
    // one with more (a hostile file may hold millions) is read no further.
    static constexpr u32 MaximumStepsPerPart = 8;
    static constexpr u32 StepAllowance = 1024;
    // A surface or control-point number makes a list grow to the number plus one entries;
    // no brick of the database has more surfaces or bones than this.
    static constexpr u32 MaximumSurfaceCount = 1024;
    static constexpr u32 MaximumControlPointCount = 1024;

    ModelLoaderStorageScene();
    ~ModelLoaderStorageScene() override;

    // The old tree is converted into `target` unless the read met a fault of the whole
    // document (see KeepsModelDespiteFaults); then `target` is left as it was.
    bool Read(const AString& data, StorageScene2& target, u32 options) override;

    // Fills `scene` and records the problems met; true when it is to be converted.
    virtual bool ReadStorageScene(const AString& data, StorageScene& scene, u32 options) = 0;

    // Moves the cameras and meta records out of `source` and normalises its matrices in
    // place. Appends to the bricks, rigid systems and instructions of `target`.
    void ConvertToStorageScene2(StorageScene& source, StorageScene2& target);

    // What the last read left out or changed without failing; Read adds it to the tree's
    // load counts.
    const ModelLoadCounts& GetReadCounts() const { return readCounts; }
    u32 GetLeftOutCount() const { return readCounts.leftOut; }
    bool IsTruncated() const { return readCounts.truncated; }
    // The parts the last read kept but moved from where the file put them (into a pose
    // their joint allows).
    u32 GetReposedCount() const { return readCounts.reposedParts; }

protected:
    void ResetReadCounts() { readCounts = ModelLoadCounts(); }
    void CountLeftOut(u32 count = 1) { readCounts.leftOut += count; }
    void CountReposed(u32 count = 1) { readCounts.reposedParts += count; }
    // Left out, and counted as a part that the library holds only inside an assembly.
    void CountAssemblyOnly(u32 count = 1)
    {
        readCounts.leftOut += count;
        readCounts.assemblyOnlyParts += count;
    }
    void MarkTruncated() { readCounts.truncated = true; }

    ModelLoadCounts readCounts;

private:
    using Events = BasicArray<RefPointer<StorageScene2::BIEvent>>;

    void ClearMaps();
    void ConvertModel(StorageScene::Model& model, StorageScene2& target);
    void ConvertPart(StorageScene::Part& part, const Matrix3D& rigidTransformation,
                     StorageScene2::Rigid& rigid, StorageScene2& target);
    StorageScene2::Part* MakePart(const StorageScene::Part& source, u32 designID, u32 boneCount,
                                  StorageScene2::Brick& brick);
    StorageScene2::Brick* MakeBrick(u32 designID, const String& itemNos, StorageScene2& target);
    void ConvertDecorations(const StorageScene::Part& source, StorageScene2::Part& part);
    void ConvertSteps(const BasicArray<RefPointer<StorageScene::BIStep>>& steps, Events& events, u32 depth);
    void ConvertStepPart(StorageScene::BIPart& stepPart, Events& events);

    // Brick made for each old assembly, part for each old flexible element, new part of
    // each old part, and the flexible elements that already have a part event.
    BasicMap<const StorageScene::Assembly*, StorageScene2::Brick*> assemblyMap;
    BasicMap<const StorageScene::Flex*, StorageScene2::Part*> flexMap;
    BasicMap<const StorageScene::Part*, StorageScene2::Part*> partMap;
    BasicArray<const StorageScene::Flex*> listedFlexes;
};

} // namespace VARO
