#pragma once

#include "Base/BasicArray.h"
#include "Base/KIVBrands.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

class BrickDatabase;
class ModelLoader;
class Part;
class Path;
class PrimitiveElement;
class PrimitiveElementBrick;
class Scene;
struct LazyLoadData;

// Reading model files and turning stored and placed bricks into palette bricks.
class KIVModelFiles
{
public:
    // Model files (KIVModelFiles.cpp).
    // Reads a QBZ or QBZML file; true when the model is usable. What the read left out is
    // counted in the model's load counts.
    static bool LoadModel(const Path& file, StorageScene2* model, BrickDatabase* database, bool showErrors);
    // One message per kind of error the loader met, shown on the main thread.
    static void ShowLoaderErrors(ModelLoader* loader);
    // False for the kinds that make a model unusable; drops broken building instructions.
    static bool EvaluateLoaderErrors(ModelLoader* loader, StorageScene2* model);
    static bool ReadBrandFromMeta(StorageScene2* model, KIVBrands& brand);
    // Palette bricks of every brick of the model; with `removeInvalid` a brick that makes
    // none leaves the model.
    static bool CreatePaletteBricks(StorageScene2* model, BrickDatabase* database,
                                    BasicArray<RefPointer<BrickPalette::Brick>>& bricks, bool removeInvalid);
    static void CreatePrimitiveElementBricks(const BasicArray<Part*>& parts,
                                             BasicArray<RefPointer<PrimitiveElementBrick>>& bricks);
    static String GetSceneBrickDescription(BrickDatabase* database, PrimitiveElement* element);

    // Stored models (KIVModelFilesStored.cpp).
    // The palette form of a stored brick; null when its design cannot be resolved.
    static RefPointer<BrickPalette::Brick> CreatePaletteBrick(const StorageScene2::Brick& description,
                                                              BrickDatabase* database);
    static void CollectDesignsAndMaterials(Scene* scene, LazyLoadData& data);
    // A one-line description of a stored brick for messages.
    static String GetModelBrickDescription(BrickDatabase* database, const StorageScene2::Brick& stored);
};

} // namespace VARO
