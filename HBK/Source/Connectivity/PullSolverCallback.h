#pragma once

#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverCallback.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

class AnchorPhysicsSolverAnchor;
class PrimitiveElement;
class RigidElement;
class Scene;

// What the two pull callbacks share: the count, the one interface they answer, the solver
// they are told of while it runs, and the way from a solver anchor to its bricks.
class PullSolverCallback : public AnchorPhysicsSolverCallback
{
public:
    // Answers the anchor solver callback only.
    u32 QueryInterface(const InterfaceId& id, void** out) override;
    u32 AddRef() override;
    u32 Release() override;
    void OnStart(PhysicsSolver* startedSolver) override;
    // The solver goes away after this; no anchor may be added to it afterwards.
    void OnStopped(bool* accept) override;

    PhysicsSolver* GetSolver() const { return solver; }
    Scene* GetScene() const { return scene; }

    // The rigid element whose body the anchor holds; null when it holds none.
    static RigidElement* GetAnchoredRigidElement(AnchorPhysicsSolverAnchor* anchor);
    // Whether the element moves with the anchored body, and so can be no target of it.
    static bool IsOnAnchoredBody(const PrimitiveElement* element, AnchorPhysicsSolverAnchor* anchor);
    // Visits every element of the anchored rigid element with its world transformation.
    template <class Visit> static void ForEachAnchoredElement(AnchorPhysicsSolverAnchor* anchor, Visit visit);

protected:
    // One reference, the creator's.
    explicit PullSolverCallback(Scene* owner) : scene(owner) {}
    ~PullSolverCallback() override = default;

    // The running solver as an anchor solver; null before it started or when it is none.
    InterfacePointer<AnchorPhysicsSolver> GetAnchorSolver() const;

    Scene* scene;

private:
    InterfaceCount references;
    PhysicsSolver* solver = nullptr;
};

} // namespace VARO

#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"

namespace VARO {

template <class Visit>
void PullSolverCallback::ForEachAnchoredElement(AnchorPhysicsSolverAnchor* anchor, Visit visit)
{
    const RigidElement* rigid = GetAnchoredRigidElement(anchor);
    if (!rigid)
        return;
    for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
        for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
        {
            Matrix3D world;
            element->GetTransformation(world);
            visit(element.Get(), world);
        }
}

} // namespace VARO
