/*
 * Answers interface queries for an anchor and forwards its reference counting to the owning
 * Object, so that one count governs its life.
 */
#include "Physics/BulletAnchorInterfacePart.h"

#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsSolver.h"

namespace VARO {

u32 BulletAnchorInterfacePart::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<AnchorPhysicsSolverAnchor>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 BulletAnchorInterfacePart::AddRef()
{
    GetAnchorObject().AddRef();
    return PhysicsSolver::UncountedAnswer;
}

u32 BulletAnchorInterfacePart::Release()
{
    // This may destroy the anchor, so the answer is a constant and nothing of this object may be
    // read afterwards.
    GetAnchorObject().Release();
    return PhysicsSolver::UncountedAnswer;
}

} // namespace VARO
