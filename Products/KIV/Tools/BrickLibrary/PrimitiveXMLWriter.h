#pragma once

#include "Base/AString.h"
#include "Base/RefPointer.h"

namespace VARO {

struct BrickDesign;
class XMLDOM;

// Writes the primitive file of a design: annotations, outline and geometry boxes,
// collision volumes, connection fields, decoration faces and physics attributes.
class PrimitiveXMLWriter
{
public:
    static RefPointer<XMLDOM> MakeDocument(const BrickDesign& design);
    // The file's UTF-8 text; false when the document cannot be written out.
    static bool Write(const BrickDesign& design, AString& text);
};

} // namespace VARO
