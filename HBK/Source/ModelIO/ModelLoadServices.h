#pragma once

#include "Base/String.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

class Brick;
class BrickDatabase;
class Scene;
struct StorageToSceneMaps;

// What the model-loading thread asks of the application above it: the palette entry of
// each brick, the building instruction, and descriptions for the trace. Called on the
// loading thread while the main thread leaves these alone.
class ModelLoadServices
{
public:
    // Finds the palette entry of a created brick (in the current bucket, else in any
    // bucket with the same key) and gives it to the brick; false when there is none.
    virtual bool AssignPaletteBrick(const StorageScene2::Brick& stored, Brick& created,
                                    BrickDatabase* database) = 0;
    // Whether the load has a building instruction to fill.
    virtual bool HasBuildingInstruction() = 0;
    // Fills the building instruction from a stored one, through the maps of the load.
    virtual void LoadBuildingInstruction(const StorageScene2::BI& stored, const StorageToSceneMaps& maps,
                                         Scene* scene) = 0;
    virtual void ClearBuildingInstruction() = 0;
    // A one-line description of a stored brick for the trace.
    virtual String GetModelBrickDescription(BrickDatabase* database, const StorageScene2::Brick& stored) = 0;

protected:
    ~ModelLoadServices() = default;
};

} // namespace VARO
