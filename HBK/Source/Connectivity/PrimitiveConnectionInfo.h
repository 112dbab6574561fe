#pragma once

#include "ConnectionFields/ConnectionFieldIndices.h"

namespace VARO {

class ConnectionField;
class PrimitiveElement;

// One field-to-field connection that a placement would make: the two elements, the two
// fields and the matched points (the flipped flag travels inside the indices).
struct PrimitiveConnectionInfo
{
    PrimitiveElement* elementA = nullptr;
    PrimitiveElement* elementB = nullptr;
    ConnectionField* fieldA = nullptr;
    ConnectionField* fieldB = nullptr;
    ConnectionFieldIndices indices;
};

} // namespace VARO
