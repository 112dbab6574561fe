/*
 * Builds the brick catalog and answers lookups in it by design ID. The family classes append to
 * one shared catalog, then two passes over the filled arrays give the entries a palette heading
 * and, where none was set, a camera. Lookups are linear scans that return pointers into those
 * arrays.
 */
#include "BrickLibrary/BrickCatalog.h"

#include "BrickLibrary/AssemblyFamilies.h"
#include "BrickLibrary/BasicFamilies.h"
#include "BrickLibrary/BeamFamilies.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickLibrary/DesignCameras.h"
#include "BrickLibrary/FigureFamilies.h"
#include "BrickLibrary/FlexibleFamilies.h"
#include "BrickLibrary/JointFamilies.h"
#include "BrickLibrary/MainGroupTable.h"
#include "BrickLibrary/RoofFamilies.h"

#include <utility>

namespace VARO {

namespace {

// Square parts one stud across, which a single stud holds in the real world, and the
// plates whose one stud on top holds what stands on it.
const u32 RigidDesignIDs[] = {3005, 3024,  3070, 14716, 2453, 87087, 4070,
                              4085, 61252, 6541, 54200, 3794, 87580};

} // namespace

BrickCatalog BrickCatalog::MakeLibrary()
{
    BrickCatalog catalog;
    BasicFamilies::AddTo(catalog);
    RoofFamilies::AddTo(catalog);
    BeamFamilies::AddTo(catalog);
    JointFamilies::AddTo(catalog);
    FigureFamilies::AddTo(catalog);
    FlexibleFamilies::AddTo(catalog);
    // Assemblies place their parts by the parts' own fields, so they come last.
    AssemblyFamilies::AddTo(catalog);
    // Both passes see only what is already in the arrays, so they follow the last family. Headings
    // go first because the camera choice reads mainGroup.
    catalog.AssignMainGroups();
    catalog.AssignCameras();
    return catalog;
}

void BrickCatalog::AssignMainGroups()
{
    for (BrickDesign& design : designs)
        design.mainGroup = MainGroupTable::Classify(design.name);
    for (BrickAssembly& assembly : assemblies)
        assembly.mainGroup = MainGroupTable::Classify(assembly.name);
}

void BrickCatalog::AssignCameras()
{
    // A camera that a family has already changed from the default is kept.
    for (BrickDesign& design : designs)
        if (design.camera.IsDefault())
            design.camera = DesignCameras::Choose(design.name, design.outline, design.mainGroup);
    // An assembly stores no outline, so a default box is passed and its own name and heading are
    // what set the choice apart.
    for (BrickAssembly& assembly : assemblies)
        if (assembly.camera.IsDefault())
            assembly.camera = DesignCameras::Choose(assembly.name, BoundingBox(), assembly.mainGroup);
}

void BrickCatalog::Add(DesignBuilder& builder)
{
    designs.Append(builder.Take());
}

void BrickCatalog::Add(BrickDesign design)
{
    designs.Append(std::move(design));
}

// The first match wins, so a later design with the same ID would stay hidden. An unknown ID gives
// null, which callers must check.
const BrickDesign* BrickCatalog::Find(u32 designID) const
{
    for (const BrickDesign& design : designs)
        if (design.designID == designID)
            return &design;
    return nullptr;
}

void BrickCatalog::AddAssembly(BrickAssembly assembly)
{
    assemblies.Append(std::move(assembly));
}

const BrickAssembly* BrickCatalog::FindAssembly(u32 designID) const
{
    for (const BrickAssembly& assembly : assemblies)
        if (assembly.designID == designID)
            return &assembly;
    return nullptr;
}

} // namespace VARO

namespace VARO {

// Copies the fixed table in its order without consulting the catalog, so a listed ID is no proof
// that Find will succeed.
BasicArray<u32> BrickCatalog::GetRigidDesigns() const
{
    BasicArray<u32> listed;
    for (u32 designID : RigidDesignIDs)
        listed.Append(designID);
    return listed;
}

} // namespace VARO
