#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Palettes/BrickPalette.h"

namespace VARO {

class Brick;
class BrickDatabase;
class Part;
class Scene;
struct LazyLoadData;

// Shared operations of the application that many of its parts use; one instance, kept in
// the object registry.
class KIVUtilities : public virtual Object
{
public:
    // Not counted: the registry holds the instance.
    static KIVUtilities* Get();

    KIVUtilities() = default;
    KIVUtilities(const KIVUtilities&) = delete;
    KIVUtilities& operator=(const KIVUtilities&) = delete;

    // Box matrices (KIVUtilitiesBoxes.cpp): map the unit cube onto the brick's or the part's
    // box in world space, grown by 0.025 on every side when asked.
    void GetBoundingBoxMatrix(Brick* brick, Matrix3D& matrix, bool grow);
    void GetPartBoundingBoxMatrix(Part* part, Matrix3D& matrix, bool grow);

    // Stored models (KIVUtilitiesModels.cpp).
    // The palette form of a stored brick; null when its design cannot be resolved.
    RefPointer<BrickPalette::Brick> CreatePaletteBrick(const StorageScene2::Brick& description,
                                                       BrickDatabase* database);
    void CollectDesignsAndMaterials(Scene* scene, LazyLoadData& data);
    // A one-line description of a stored brick for messages.
    String GetModelBrickDescription(BrickDatabase* database, const StorageScene2::Brick& stored);
};

} // namespace VARO
