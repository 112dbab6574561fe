/*
 * Fills the caller's tables for export. Bricks and materials are turned round, so that the number
 * from our side is the key; transformations and assemblies stay keyed by LDraw name, as the rows
 * give them. Rows before an invalid one have already been written when the read stops.
 */
#include "ModelIO/LDrawQBZSaveContext.h"

namespace VARO {

LDrawQBZSaveContext::LDrawQBZSaveContext(LdrawMapXMLLoader::PartNameMap& partNameMap,
                                         LdrawMapXMLLoader::ColourMap& colourMap,
                                         LdrawMapXMLLoader::TransformationMap& transformationMap,
                                         LdrawMapXMLLoader::AssemblyMap& assemblyMap)
    : partNames(&partNameMap), colours(&colourMap), transformations(&transformationMap),
      assemblies(&assemblyMap)
{
}

void LDrawQBZSaveContext::AddBrick(const String& name, u32 designID)
{
    (*partNames)[designID] = name;
}

// Several colours may share one material, and the last row decides which is written: colours 4 and
// 5 both mapped to material 21 leave 21 giving 5.
void LDrawQBZSaveContext::AddMaterial(u32 colour, u32 material)
{
    (*colours)[material] = colour;
}

void LDrawQBZSaveContext::AddTransformation(const String& name, const Matrix3D& transformation)
{
    (*transformations)[name] = transformation;
}

void LDrawQBZSaveContext::AddAssemblyPart(const LdrawMapXMLLoader::AssemblyPart& part)
{
    AppendAssemblyPart(currentAssembly, part);
}

// A repeated name starts the assembly again: only the parts after the repeat remain.
void LDrawQBZSaveContext::AddAssembly(const String& name, u32 designID, const Vector3& referencePoint)
{
    LdrawMapXMLLoader::Assembly& assembly = (*assemblies)[name];
    // Assigning a fresh value empties the parts list of an entry that was already there.
    assembly =
        LdrawMapXMLLoader::Assembly{BasicArray<LdrawMapXMLLoader::AssemblyPart>(), designID, referencePoint};
    currentAssembly = &assembly;
}

} // namespace VARO
