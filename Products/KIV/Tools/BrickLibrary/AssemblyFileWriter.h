#pragma once

#include "Base/AString.h"

namespace VARO {

struct BrickAssembly;

// Writes an assembly as the small model file the brick database reads from its
// "Assemblies" folder: one brick of the assembly's design holding the parts, and the meta
// records "Annotation" (its name), "DefaultCamera" and one "PartMap" per part after the
// first, which finds each part again by the point where it meets the part it was placed on.
class AssemblyFileWriter
{
public:
    // The camera angles (radians) the database takes for a design that names none.
    static constexpr float CameraLatitude = -0.80046701f;
    static constexpr float CameraLongitude = 0.76566267f;

    static bool Write(const BrickAssembly& assembly, AString& text);
};

} // namespace VARO
