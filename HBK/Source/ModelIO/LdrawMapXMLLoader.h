#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Less.h"
#include "Base/Refusal.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "ModelIO/LDrawAssemblyJoint.h"

namespace VARO {

class LDrawQBZContext;
class Path;

// Reads the LDraw mapping file: the XML that translates LDraw part names, colour numbers
// and placements into design IDs, materials and transformations and back. Every import and
// export reads it afresh into tables of its own.
class LdrawMapXMLLoader
{
public:
    using AssemblyJoint = LDrawAssemblyJoint;

    struct AssemblyPart
    {
        String name;
        u32 colour = 0;
        Matrix3D transformation;
        AssemblyJoint joint;
    };

    struct Assembly
    {
        BasicArray<AssemblyPart> parts;
        u32 designID = 0;
        Vector3 referencePoint;
    };

    // The preference that names the file in the resources folder, and its default.
    static const char* MappingFilePreference() { return "LDrawMapFile"; }
    static const char* DefaultMappingFileName() { return "ldraw.xml"; }
    static constexpr u32 ResourcesFolderId = 8;

    // LDraw's file names ignore case (older editors write them in capitals), so every table
    // keyed by one does.
    using BrickMap = BasicMap<String, u32, StringCaseInsensitiveLess<String>>;
    using MaterialMap = BasicMap<u32, u32, Less<u32>>;
    using TransformationMap = BasicMap<String, Matrix3D, StringCaseInsensitiveLess<String>>;
    using AssemblyMap = BasicMap<String, Assembly, StringCaseInsensitiveLess<String>>;
    using PartNameMap = BasicMap<u32, String, Less<u32>>;
    using ColourMap = BasicMap<u32, u32, Less<u32>>;

    LdrawMapXMLLoader() = default;
    virtual ~LdrawMapXMLLoader() = default;

    // The mapping file in the resources folder under the name the preference gives (only
    // its last path component, so a preference cannot point elsewhere). False, with the
    // reason in `errorText`, when the resources folder cannot be opened.
    static bool LocateMappingFile(Path& file, Refusal& refusal);

    // Both start from empty tables; after a failure the rows before the fault remain.
    bool LoadForImport(const Path& file, BrickMap& bricks, MaterialMap& materials,
                       TransformationMap& transformations, AssemblyMap& assemblies);
    bool LoadForExport(const Path& file, PartNameMap& partNames, ColourMap& colours,
                       TransformationMap& transformations, AssemblyMap& assemblies);
    bool Parse(const Path& file, LDrawQBZContext& context);

    // Why the last load failed (may be empty for a document that is not well formed).
    const String& GetErrorText() const { return errorText; }

private:
    String errorText;
};

} // namespace VARO
