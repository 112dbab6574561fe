#pragma once

#include "Base/Geometry/Matrix3D.h"

namespace VARO {

class BaseBrickPhysicsRigidElement;

// A rigid element with its transformation at one moment.
struct TransformedElement
{
    TransformedElement() = default;
    // From the identity; with read, the element's present transformation.
    TransformedElement(BaseBrickPhysicsRigidElement* rigidElement, bool read);

    BaseBrickPhysicsRigidElement* element = nullptr;
    Matrix3D transformation;
};

} // namespace VARO
