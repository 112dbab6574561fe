#pragma once

#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

class Scene;
struct SceneToStorageMaps;
struct StorageToSceneMaps;

// What the building view does with the building instruction of its model, without knowing
// the instruction's classes, which stand above the view: the instruction library registers
// the maker at start-up. A view made before that, or without it, keeps no instruction.
class BuildingInstructionHolder : public virtual Object
{
public:
    using Maker = RefPointer<BuildingInstructionHolder> (*)();

    static void SetMaker(Maker maker);
    // Null when no maker is registered.
    static RefPointer<BuildingInstructionHolder> Create();

    virtual bool HasInstruction() const = 0;
    // Forgets the instruction and tells whoever listens.
    virtual void ClearInstruction() = 0;
    // On the loading thread: takes the name and the stored instruction of the record, read
    // through the load's maps. A record that cannot be read leaves no instruction.
    virtual void LoadInstruction(const StorageScene2::BI& record, const StorageToSceneMaps& maps,
                                 Scene* scene) = 0;
    // Appends the instruction to the saved model; false when it wrote nothing.
    virtual bool SaveInstruction(StorageScene2& model, const SceneToStorageMaps& maps) const = 0;
    // Takes over the instruction (and its name) that other holds.
    virtual void TakeInstruction(const BuildingInstructionHolder& other) = 0;
    // While instructions are generated the model's bricks must stay as they are.
    virtual bool IsGenerating() const = 0;
};

} // namespace VARO
