#pragma once

#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "KIVLib/BuildingInstructions/BuildingGuideObserver.h"
#include "KIVLib/BuildingView/BuildingInstructionHolder.h"

namespace VARO {

class Scene;

// The building instruction of the model the building view shows. Every replacement or
// clearing is told to the observers, also when nothing visible changed. Main thread only,
// except a model load's own instruction, which the loading thread fills.
class BI : public Notifier<BuildingGuideObserver>, public BuildingInstructionHolder
{
public:
    BI();

    // The instruction a building view holds; null for null.
    static BI* From(BuildingInstructionHolder* holder);
    // Makes the building views hold instructions of this class.
    static void RegisterWithBuildingView();

    // Empties the held storage in place.
    void Clear();
    bool HasInstruction() const override { return !storage->IsEmpty(); }
    // A null storage is taken as an empty one.
    void SetStorage(const RefPointer<BIStorage>& newStorage);
    const RefPointer<BIStorage>& GetStorage() const { return storage; }
    void SetName(const String& name) { storage->SetName(name); }
    const String& GetName() const { return storage->GetName(); }

    // A model load must not free the scene's bricks while a generation walks them.
    void BeginGeneration() { ++generations; }
    void EndGeneration();
    bool IsGenerating() const override { return generations > 0; }

    // Nothing reads the map this would fill.
    static void BuildElementConnectivity(Scene& scene);

    void ClearInstruction() override { Clear(); }
    void LoadInstruction(const StorageScene2::BI& record, const StorageToSceneMaps& maps,
                         Scene* scene) override;
    bool SaveInstruction(StorageScene2& model, const SceneToStorageMaps& maps) const override;
    void TakeInstruction(const BuildingInstructionHolder& other) override;

private:
    RefPointer<BIStorage> storage;
    u32 generations = 0;
};

} // namespace VARO
