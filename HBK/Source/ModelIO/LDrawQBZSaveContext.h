/*
 * Declares the export side of the mapping read, where the base context walks the XML and this
 * class only decides how each row is stored. It holds pointers to four maps owned by the caller
 * and writes to them as the rows arrive.
 */
#pragma once

#include "ModelIO/LDrawQBZContext.h"
#include "ModelIO/LdrawMapXMLLoader.h"

namespace VARO {

// Fills the tables of the export: design ID to LDraw name, material to colour.
class LDrawQBZSaveContext final : public LDrawQBZContext
{
public:
    // Does not clear the maps: entries already there stay unless a row has the same key.
    LDrawQBZSaveContext(LdrawMapXMLLoader::PartNameMap& partNameMap, LdrawMapXMLLoader::ColourMap& colourMap,
                        LdrawMapXMLLoader::TransformationMap& transformationMap,
                        LdrawMapXMLLoader::AssemblyMap& assemblyMap);

    void AddBrick(const String& name, u32 designID) override;
    void AddMaterial(u32 colour, u32 material) override;
    void AddTransformation(const String& name, const Matrix3D& transformation) override;
    void AddAssemblyPart(const LdrawMapXMLLoader::AssemblyPart& part) override;
    void AddAssembly(const String& name, u32 designID, const Vector3& referencePoint) override;

private:
    LdrawMapXMLLoader::PartNameMap* partNames;
    LdrawMapXMLLoader::ColourMap* colours;
    LdrawMapXMLLoader::TransformationMap* transformations;
    LdrawMapXMLLoader::AssemblyMap* assemblies;
    // The entry in assemblies that part rows go to; null until the first AddAssembly, and until
    // then parts are dropped.
    LdrawMapXMLLoader::Assembly* currentAssembly = nullptr;
};

} // namespace VARO
