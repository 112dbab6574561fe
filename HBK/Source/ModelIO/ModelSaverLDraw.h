#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicSet.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Refusal.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "ModelIO/ModelSaverStorageScene.h"

namespace VARO {

class BrickDatabase;

// Writes a model as an LDraw text file: a title line, an author line, and one type-1 line
// per part, with names, colours and placements translated through the LDraw mapping file.
// A part whose material the mapping file gives no colour is written in LDraw's default colour
// and counted. A flexible part is written by the one placement its rest shape is placed from,
// which takes the brick database; one that the model had bent is counted. What cannot be
// written at all (a design without an LDraw transformation, a flexible part without a
// database) is left out, listed in GetLeftOutParts and written to the trace log.
class ModelSaverLDraw : public ModelSaverStorageScene
{
public:
    // A part that the file does not hold, and why.
    struct LeftOutPart
    {
        u32 designID = 0;
        String reason;
    };

    // The database (may be null) gives flexible parts their placement; when not null it
    // must outlive the saver.
    explicit ModelSaverLDraw(BrickDatabase* database = nullptr);
    ~ModelSaverLDraw() override;

    void SetBrickDatabase(BrickDatabase* database) { brickDatabase = database; }

    bool Save(const Path& path, const StorageScene2& scene) override;
    bool SaveStorageScene(const Path& target, const StorageScene& tree) override;

    // The whole text of the file for `tree`; false when the mapping file cannot be loaded.
    bool WriteText(const StorageScene& tree, String& text);

    bool LoadMapping();
    void WritePart(String& text, const Matrix3D& rigidTransformation, const StorageScene::Part& part);
    bool MapPart(const StorageScene::Part& part, const Matrix3D& rigidTransformation, u32& colour,
                 Matrix3D& placement, String& fileName);
    bool GetLDrawName(String& fileName, u32 designID);
    bool GetLDrawTransformation(Matrix3D& placement, const Matrix3D& world, const String& fileName);

    // Why the last save failed; empty after one that succeeded.
    const String& GetErrorText() const { return saveRefusal.GetReason(); }
    // The parts the last save could not write.
    const BasicArray<LeftOutPart>& GetLeftOutParts() const { return leftOutParts; }
    // How many parts the last save wrote in LDraw's default colour.
    u32 GetFallbackColourCount() const { return fallbackColourCount; }
    // How many flexible parts the last save wrote in their rest shape although the model had
    // them bent.
    u32 GetRestShapeCount() const { return restShapeCount; }

    const LdrawMapXMLLoader::PartNameMap& GetPartNameMap() const { return partNameMap; }
    const LdrawMapXMLLoader::ColourMap& GetColourMap() const { return colourMap; }
    const LdrawMapXMLLoader::TransformationMap& GetTransformationMap() const { return transformationMap; }
    const LdrawMapXMLLoader::AssemblyMap& GetAssemblyMap() const { return assemblyMap; }

private:
    void LeaveOut(u32 designID, const String& reason);
    void ListBricksLeftOutByConversion(const StorageScene2& scene);
    // The scene with every flexible part of a known design held by one bone at its rest
    // placement; the other bricks are shared. The stand-ins of bent parts are kept in
    // bentStandIns.
    RefPointer<StorageScene2> WithOnePlacementPerPart(const StorageScene2& scene);
    RefPointer<StorageScene2::Brick> WithRestPlacements(const StorageScene2::Brick& brick);
    // Finds the parts of `tree`, the conversion of sceneBeingSaved, made from bentStandIns.
    void FindRestShapedParts(const StorageScene& tree);

    LdrawMapXMLLoader::PartNameMap partNameMap;
    LdrawMapXMLLoader::ColourMap colourMap;
    LdrawMapXMLLoader::TransformationMap transformationMap;
    LdrawMapXMLLoader::AssemblyMap assemblyMap;
    BrickDatabase* brickDatabase;
    Refusal saveRefusal;
    BasicArray<LeftOutPart> leftOutParts;
    u32 fallbackColourCount = 0;
    u32 restShapeCount = 0;
    // Set while Save writes it, with what the conversion drops already listed.
    const StorageScene2* sceneBeingSaved = nullptr;
    // The one-bone stand-ins, in sceneBeingSaved, of flexible parts that were bent.
    BasicSet<const StorageScene2::Part*> bentStandIns;
    // Their conversions in the tree being written; only valid while it is written.
    BasicSet<const StorageScene::Part*> restShapedParts;
    // Why MapPart refused the part it was last given.
    Refusal partRefusal;
};

} // namespace VARO
