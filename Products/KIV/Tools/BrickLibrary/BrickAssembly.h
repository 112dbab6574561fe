#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"
#include "BrickLibrary/BrickDesign.h"
#include "ModelIO/LDrawAssemblyJoint.h"

namespace VARO {

// One part of an assembly, placed in the assembly's coordinates.
struct AssemblyPart
{
    u32 designID = 0;
    Matrix3D placement;
    // The part this one was placed against: its index in the assembly's parts, or the
    // part's own index for the first.
    u32 placedOn = 0;
    // The part's colour in the assembly as the library ships it, as an LDraw colour number.
    u32 ldrawColour = 0;
    // How the part hangs on the one it was placed against, for the LDraw import to keep a
    // pose within the joint (its `on` is `placedOn`).
    LDrawAssemblyJoint joint;
};

// A design made of several parts ("Assemblies/<id>.qbzml" of the database).
struct BrickAssembly
{
    u32 designID = 0;
    AString name;
    // The file name of the whole in the public LDraw library, without ".dat".
    AString ldrawName;
    // The palette heading the assembly is shown under (MainGroupTable).
    u32 mainGroup = 0;
    BasicArray<AssemblyPart> parts;
    // A wire's part designs, as its "wire" annotation lists them; empty for other assemblies.
    AString wire;
    DesignCamera camera;
};

} // namespace VARO
