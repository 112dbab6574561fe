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
    // uses for that part today, with ".dat". Designs whose numbers name other real parts
    // take a name of our own, so that no other editor shows them as those parts.
    static AString GetLDrawName(u32 designID);
    // Where the LDraw part's origin lies in the design's own coordinates: the middle of
    // the top of the part without its studs. The transformation row moves it there.
    static Vector3 GetLDrawOrigin(const BrickDesign& design);
    // The turn about y (radians) that lays the design's long side along x, as LDraw lays
    // its parts: a quarter turn for a design longer in z than in x, else none.
    static float GetLDrawTurn(const BrickDesign& design);

    // The correction of the design's transformation row, C(p) = Rc p + tc in our units and
    // axes, such that an LDraw placement P puts the design at P * C once LDraw's flipped
    // y and z are undone. From the design's measured frame where it has one (Rc = F R,
    // tc = F t / 25, F = diag(1, -1, -1)); otherwise the rule above: the turn, with the
    // origin moved to the middle of the part's top.
    static Matrix3D GetCorrection(const BrickDesign& design);
    // The rule alone, whatever frame the design has measured.
    static Matrix3D GetUnmeasuredCorrection(const BrickDesign& design);

    static bool Write(const BrickCatalog& catalog, AString& text);
};

} // namespace VARO
