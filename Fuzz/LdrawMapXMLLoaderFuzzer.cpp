// The LDraw mapping file read the way the import and the export read it, from a file of
// the resources folder, into the tables of both directions.

#include "Base/String.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <cmath>

using namespace VARO;

namespace {

// Looks at each element of the matrix in turn and gives up at the first NaN or infinity, so a
// single bad number fails the whole matrix.
bool IsFinite(const Matrix3D& matrix)
{
    for (float element : matrix.m)
    {
        if (!std::isfinite(element))
            return false;
    }
    return true;
}

// A kept joint hangs on an earlier part, with finite numbers, a unit axis and limits in
// order within a half turn either way.
void CheckJoint(const LdrawMapXMLLoader::AssemblyJoint& joint, u32 index)
{
    // An absent joint passes at once, and none of its other fields are looked at.
    if (!joint.present)
        return;
    // The index is the part's own place in its assembly. Strictly smaller means no part hangs on
    // itself and no chain of joints closes into a loop, and the first part, at index 0, can have
    // no joint.
    Fuzz::Check(joint.on < index, "a joint hangs on an earlier part");
    Fuzz::Check(std::isfinite(joint.point.x) && std::isfinite(joint.point.y) && std::isfinite(joint.point.z),
                "a joint's point is finite");
    // A rigid joint needs only its point; axis and limits are held to rules just for one that
    // turns.
    if (!joint.turns)
        return;
    // Lengths between about 0.999 and 1.001 pass. A NaN in the axis fails too, because the
    // comparison is then false.
    Fuzz::Check(std::fabs(joint.axis.GetLength() - 1.0f) < 1.0e-3f, "a turning joint has a unit axis");
    // The bound lies slightly above pi, so a limit of exactly half a turn passes despite rounding.
    // Equal limits are allowed.
    Fuzz::Check(joint.minimum <= joint.maximum && joint.minimum >= -3.1416f && joint.maximum <= 3.1416f,
                "a joint's limits are in order within a half turn");
}

void CheckTransformations(const LdrawMapXMLLoader::TransformationMap& transformations,
                          const LdrawMapXMLLoader::AssemblyMap& assemblies)
{
    for (const auto& [name, matrix] : transformations)
        Fuzz::Check(IsFinite(matrix), "corrections are finite");
    for (const auto& [name, assembly] : assemblies)
    {
        Fuzz::Check(assembly.designID != 0 && !name.IsEmpty(), "an assembly has a name and a design");
        // Goes by index because the joint check needs the part's position. An assembly without
        // parts passes.
        for (u32 index = 0; index < assembly.parts.GetSize(); ++index)
        {
            const LdrawMapXMLLoader::AssemblyPart& part = assembly.parts[index];
            Fuzz::Check(IsFinite(part.transformation), "assembly placements are finite");
            CheckJoint(part.joint, index);
        }
    }
}

} // namespace

KIVMAKER_FUZZ_TARGET(LdrawMapXMLLoaderFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("ldraw.xml", data, size))
        return;
    const Path file = folder.PathTo("ldraw.xml");

    LdrawMapXMLLoader importLoader;
    LdrawMapXMLLoader::BrickMap bricks;
    LdrawMapXMLLoader::MaterialMap materials;
    LdrawMapXMLLoader::TransformationMap importTransformations;
    LdrawMapXMLLoader::AssemblyMap importAssemblies;
    // Each direction has its own loader and tables, so neither result can lean on the other.
    const bool imported =
        importLoader.LoadForImport(file, bricks, materials, importTransformations, importAssemblies);

    LdrawMapXMLLoader exportLoader;
    LdrawMapXMLLoader::PartNameMap partNames;
    LdrawMapXMLLoader::ColourMap colours;
    LdrawMapXMLLoader::TransformationMap exportTransformations;
    LdrawMapXMLLoader::AssemblyMap exportAssemblies;
    const bool exported =
        exportLoader.LoadForExport(file, partNames, colours, exportTransformations, exportAssemblies);

    Fuzz::Check(imported == exported, "both directions accept the same files");
    Fuzz::Check(importLoader.GetErrorText() == exportLoader.GetErrorText(),
                "both directions give the same reason");
    if (imported)
        Fuzz::Check(importLoader.GetErrorText().IsEmpty(), "a load that succeeds has no reason");
    // This runs after failed loads as well, so whatever a refused file leaves in the tables must
    // match too.
    Fuzz::Check(importTransformations.GetSize() == exportTransformations.GetSize() &&
                    importAssemblies.GetSize() == exportAssemblies.GetSize(),
                "both directions hold the same corrections and assemblies");
    // Only emptiness is compared: two names that share one design may fold into one row when keyed
    // the other way round.
    Fuzz::Check(materials.IsEmpty() == colours.IsEmpty() && bricks.IsEmpty() == partNames.IsEmpty(),
                "both directions hold rows of the same kinds");
    for (const auto& [colour, material] : materials)
        Fuzz::Check(colour != 0xFFFFFFFF && material != 0xFFFFFFFF, "colour rows name both numbers");
    for (const auto& [name, design] : bricks)
        Fuzz::Check(!name.IsEmpty() && design != 0xFFFFFFFF, "brick rows name both sides");
    // Only the import tables are walked in detail; the export ones were compared by size.
    CheckTransformations(importTransformations, importAssemblies);
}
