#pragma once

#include "Base/AString.h"

namespace VARO {

struct BrickAssembly;

// Writes an assembly as the small model file the brick database reads from its
// "Assemblies" folder: one brick of the assembly's design holding the parts, and the meta
// records "Annotation" (its name, group and wire list), "DefaultCamera" and one "PartMap" per part after the
// first, which finds each part again by the point where it meets the part it was placed on.
class AssemblyFileWriter
{
public:
    static bool Write(const BrickAssembly& assembly, AString& text);
};

} // namespace VARO
