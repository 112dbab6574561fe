#pragma once

#include "Base/BasicArray.h"
#include "BrickLibrary/BrickAssembly.h"
#include "BrickLibrary/BrickDesign.h"

namespace VARO {

class DesignBuilder;

// Every design of the library, in the order the families add them.
class BrickCatalog
{
public:
    // The whole library: bricks, plates, tiles, slopes, round parts, beams, axles, pins,
    // joints, figures, the play ball, flexible parts and the assemblies made of them.
    static BrickCatalog MakeLibrary();

    void Add(DesignBuilder& builder);
    void Add(BrickDesign design);
    const BasicArray<BrickDesign>& GetDesigns() const { return designs; }
    const BrickDesign* Find(u32 designID) const;

    void AddAssembly(BrickAssembly assembly);
    const BasicArray<BrickAssembly>& GetAssemblies() const { return assemblies; }
    const BrickAssembly* FindAssembly(u32 designID) const;
    // The designs whose planar connections are always made rigid: square parts that stand
    // on one stud, which would otherwise turn on it, and single-stud plates.
    BasicArray<u32> GetRigidDesigns() const;

private:
    // Gives every design and assembly the main group its name falls under.
    void AssignMainGroups();
    // Gives designs and assemblies that keep the default camera the one their kind needs.
    void AssignCameras();

    BasicArray<BrickDesign> designs;
    BasicArray<BrickAssembly> assemblies;
};

} // namespace VARO
