#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Refusal.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "ModelIO/ModelSaverStorageScene.h"

namespace VARO {

// Writes a model as an LDraw text file: a title line, an author line, and one type-1 line
// per part, with names, colours and placements translated through the LDraw mapping file.
// LDraw holds less than a model: what cannot be written is left out, listed in
// GetLeftOutParts and written to the trace log.
class ModelSaverLDraw : public ModelSaverStorageScene
{
public:
    // The colour of a part that names no material: LDraw's main colour.
    static constexpr u32 MainColour = 16;

    // A part that the file does not hold, and why.
    struct LeftOutPart
    {
        u32 designID = 0;
        String reason;
    };

    ModelSaverLDraw();
    ~ModelSaverLDraw() override;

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

    const LdrawMapXMLLoader::PartNameMap& GetPartNameMap() const { return partNameMap; }
    const LdrawMapXMLLoader::ColourMap& GetColourMap() const { return colourMap; }
    const LdrawMapXMLLoader::TransformationMap& GetTransformationMap() const { return transformationMap; }
    const LdrawMapXMLLoader::AssemblyMap& GetAssemblyMap() const { return assemblyMap; }

private:
    void LeaveOut(u32 designID, const String& reason);
    void ListBricksLeftOutByConversion(const StorageScene2& scene);

    LdrawMapXMLLoader::PartNameMap partNameMap;
    LdrawMapXMLLoader::ColourMap colourMap;
    LdrawMapXMLLoader::TransformationMap transformationMap;
    LdrawMapXMLLoader::AssemblyMap assemblyMap;
    Refusal saveRefusal;
    BasicArray<LeftOutPart> leftOutParts;
    // Set while Save has already listed what the conversion drops.
    bool listedByConversion = false;
    // Why MapPart refused the part it was last given.
    Refusal partRefusal;
};

} // namespace VARO
