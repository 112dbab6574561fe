#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/PhysicsSolver.h"

namespace VARO {

class AnchorPhysicsSolverAnchor;
class BaseBrickPhysicsRigidElement;
class Matrix3D;

// Drags elements through the simulation: each anchor holds one element and moves the
// elements given with it, while everything connected follows through its connections.
class AnchorPhysicsSolver : public PhysicsSolver
{
public:
    static const InterfaceId& GetInterfaceId();

    // One reference for the caller; the solver keeps another until the anchor is removed.
    virtual AnchorPhysicsSolverAnchor* AddAnchor(BaseBrickPhysicsRigidElement* element,
                                                 const Matrix3D& anchorTransformation,
                                                 const Matrix3D& targetTransformation, u32 count,
                                                 BaseBrickPhysicsRigidElement* const* elements) = 0;
};

} // namespace VARO
