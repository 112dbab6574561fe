#pragma once

#include "Base/AString.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

class BrickCatalog;
struct BrickDesign;

// Writes the LDraw mapping file ("ldraw.xml") from the library's own tables: a colour row
// for every built-in material, a part-name row and a transformation row for every design,
// and an assembly row with its parts for every assembly.
class LDrawMappingWriter
{
public:
    static constexpr const char* FileName = "ldraw.xml";

    // The LDraw file name of a design: its number, or the name the public LDraw library
    // uses for that part today, with ".dat".
    static AString GetLDrawName(u32 designID);
    // Where the LDraw part's origin lies in the design's own coordinates: the middle of
    // the top of the part without its studs. The transformation row moves it there.
    static Vector3 GetLDrawOrigin(const BrickDesign& design);
    // The turn about y (radians) that lays the design's long side along x, as LDraw lays
    // its parts: a quarter turn for a design longer in z than in x, else none.
    static float GetLDrawTurn(const BrickDesign& design);

    // The correction of the design's transformation row: the turn, with the origin moved
    // to the LDraw part's origin.
    static Matrix3D GetCorrection(const BrickDesign& design);

    static bool Write(const BrickCatalog& catalog, AString& text);
};

} // namespace VARO
