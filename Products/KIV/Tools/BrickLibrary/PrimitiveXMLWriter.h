#pragma once

#include "Base/AString.h"

namespace VARO {

struct BrickDesign;

// Writes the primitive file of a design: annotations, outline and geometry boxes,
// collision volumes, connection fields, decoration faces and physics attributes.
class PrimitiveXMLWriter
{
public:
    static AString Write(const BrickDesign& design);
};

} // namespace VARO
