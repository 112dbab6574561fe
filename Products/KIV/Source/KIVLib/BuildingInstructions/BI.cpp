/*
 * Owns the instruction's storage and tells the observers when it is replaced or cleared. Loading
 * and taking over an instruction both go through SetStorage, which keeps the pointer from ever
 * being null, so the other methods use it unchecked.
 */
#include "KIVLib/BuildingInstructions/BI.h"

#include "Base/Assertions.h"
#include "Connectivity/StorageToSceneMaps.h"

namespace VARO {

BI::BI() : storage(Make<BIStorage>()) {}

void BI::Clear()
{
    storage->Clear();
    Notify(&BuildingGuideObserver::OnBuildingGuideChanged, false);
}

void BI::SetStorage(const RefPointer<BIStorage>& newStorage)
{
    storage = newStorage ? newStorage : Make<BIStorage>();
    Notify(&BuildingGuideObserver::OnBuildingGuideChanged, HasInstruction());
}

void BI::EndGeneration()
{
    VARO_ASSERT(generations > 0, "a generation ends that never began");
    // The count is unsigned: taking one from 0 would wrap to 4294967295 and leave IsGenerating
    // true.
    if (generations > 0)
        --generations;
}

void BI::BuildElementConnectivity(Scene& /*scene*/) {}

BI* BI::From(BuildingInstructionHolder* holder)
{
    return dynamic_cast<BI*>(holder);
}

void BI::RegisterWithBuildingView()
{
    BuildingInstructionHolder::SetMaker([]() -> RefPointer<BuildingInstructionHolder> { return Make<BI>(); });
}

void BI::LoadInstruction(const StorageScene2::BI& record, const StorageToSceneMaps& maps, Scene* scene)
{
    // The storage is handed over whether or not it could be read: a failed one is empty.
    SetName(record.name);
    RefPointer<BIStorage> loaded = Make<BIStorage>();
    loaded->Load(record, maps.bones, scene);
    SetStorage(loaded);
}

bool BI::SaveInstruction(StorageScene2& model, const SceneToStorageMaps& maps) const
{
    return storage->Save(model, maps);
}

void BI::TakeInstruction(const BuildingInstructionHolder& other)
{
    const auto* instruction = dynamic_cast<const BI*>(&other);
    // The storage is shared, not copied, so clearing one holder in place empties the other too. A
    // holder of another class leaves an empty storage here.
    SetStorage(instruction ? instruction->GetStorage() : nullptr);
}

} // namespace VARO
