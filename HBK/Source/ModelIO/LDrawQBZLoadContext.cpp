/*
 * Fills the caller's tables for import, keyed by what an LDraw file holds: part name to design ID,
 * colour to material. The base context parses each row and calls the matching Add method, which
 * writes straight into the caller's maps, so these must outlive the read. Where a key repeats, the
 * later row wins.
 */
#include "ModelIO/LDrawQBZLoadContext.h"

namespace VARO {

LDrawQBZLoadContext::LDrawQBZLoadContext(LdrawMapXMLLoader::BrickMap& brickMap,
                                         LdrawMapXMLLoader::MaterialMap& materialMap,
                                         LdrawMapXMLLoader::TransformationMap& transformationMap,
                                         LdrawMapXMLLoader::AssemblyMap& assemblyMap)
    : bricks(&brickMap), materials(&materialMap), transformations(&transformationMap),
      assemblies(&assemblyMap)
{
}

void LDrawQBZLoadContext::AddBrick(const String& name, u32 designID)
{
    (*bricks)[name] = designID;
}

void LDrawQBZLoadContext::AddMaterial(u32 colour, u32 material)
{
    (*materials)[colour] = material;
}

void LDrawQBZLoadContext::AddTransformation(const String& name, const Matrix3D& transformation)
{
    (*transformations)[name] = transformation;
}

void LDrawQBZLoadContext::AddAssemblyPart(const LdrawMapXMLLoader::AssemblyPart& part)
{
    // Part rows are only read inside an Assembly element, so AddAssembly has already set the
    // target.
    AppendAssemblyPart(currentAssembly, part);
}

// A repeated name starts the assembly again: only the parts after the repeat remain.
void LDrawQBZLoadContext::AddAssembly(const String& name, u32 designID, const Vector3& referencePoint)
{
    LdrawMapXMLLoader::Assembly& assembly = (*assemblies)[name];
    assembly =
        LdrawMapXMLLoader::Assembly{BasicArray<LdrawMapXMLLoader::AssemblyPart>(), designID, referencePoint};
    // Points at the entry in the map itself, so the parts that follow land in the caller's table
    // without a final copy.
    currentAssembly = &assembly;
}

} // namespace VARO
