/*
 * Tells a listener when a solver's anchors are added, removed or given another target, on top of
 * what PhysicsSolverCallback already reports.
 */
#pragma once

#include "PhysicsInterfaces/PhysicsSolverCallback.h"

namespace VARO {

class AnchorPhysicsSolverAnchor;

class AnchorPhysicsSolverCallback : public PhysicsSolverCallback
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual void OnAnchorAdded(AnchorPhysicsSolverAnchor* anchor) = 0;
    virtual void OnAnchorRemoved(AnchorPhysicsSolverAnchor* anchor) = 0;
    virtual void OnTargetChanged(AnchorPhysicsSolverAnchor* anchor) = 0;
};

} // namespace VARO
