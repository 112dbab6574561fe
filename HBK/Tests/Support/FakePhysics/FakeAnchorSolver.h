/*
 * Stands in for a running solver without simulating anything. AddAnchor builds an anchor, fills
 * it, lists it and announces it to the callback; Stop cuts the listed anchors off from the
 * callback and empties the list. Removing an anchor marks the anchor itself and leaves it listed
 * until Stop, so a test can still inspect it through the public list.
 */
#pragma once

#include "Base/BasicArray.h"
#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverCallback.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationSolver.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Support/FakePhysics/FakeAnchorSolverAnchor.h"

#include <algorithm>
#include <vector>

namespace VARO::Testing {

// An anchor solver that moves nothing: it makes fake anchors, which tell its callback as
// the real ones do, and keeps every anchor it made while it runs.
class FakeAnchorSolver : public BaseBrickPhysicsSimulationSolver,
                         public SolverInterfacePart<AnchorPhysicsSolver>
{
public:
    using Object::AddRef;
    using Object::Release;

    FakeAnchorSolver(BaseBrickPhysicsScene* scene, AnchorPhysicsSolverCallback* callback)
        : BaseBrickPhysicsSimulationSolver(scene, callback), anchorCallback(callback)
    {
    }

    AnchorPhysicsSolverAnchor* AddAnchor(BaseBrickPhysicsRigidElement* element,
                                         const Matrix3D& anchorTransformation,
                                         const Matrix3D& targetTransformation, u32 count,
                                         BaseBrickPhysicsRigidElement* const* elements) override
    {
        auto* anchor = new FakeAnchorSolverAnchor(element, anchorCallback);
        // Filled before OnAnchorAdded, so that a callback reading the anchor at once finds its
        // transformations and elements.
        anchor->anchorTransformation = anchorTransformation;
        anchor->targetTransformation = targetTransformation;
        anchor->elements.assign(elements, elements + count);
        anchors.push_back(InterfacePointer<FakeAnchorSolverAnchor>::Adopt(anchor));
        // The list adopted the count the anchor was made with; this one is for the caller, who has
        // to release it.
        anchor->AddRef();
        if (anchorCallback)
            anchorCallback->OnAnchorAdded(anchor);
        return anchor;
    }
    u32 StepSimulation(float) override { return 0; }
    // An anchor whose caller still holds a count outlives the list. With its callback cleared
    // first, a later Remove or target change on it tells nobody.
    void Stop(bool*) override
    {
        // The anchors go with the solver; the callback hears of none of them.
        for (InterfacePointer<FakeAnchorSolverAnchor>& anchor : anchors)
            anchor->callback = nullptr;
        anchors.clear();
    }

    AnchorPhysicsSolver* GetAnchorPart()
    {
        return static_cast<SolverInterfacePart<AnchorPhysicsSolver>*>(this);
    }

    std::vector<InterfacePointer<FakeAnchorSolverAnchor>> anchors;

protected:
    Object& GetSolverObject() override { return *this; }
    PhysicsSolverCallback* GetSolverCallback() override
    {
        return BaseBrickPhysicsSimulationSolver::GetSolverCallback();
    }
    u32 AnswerSolverInterface(const InterfaceId& id, void** out) override
    {
        if (AnswerInterface<AnchorPhysicsSolver>(id, GetAnchorPart(), out))
            return InterfaceResult::Ok;
        return BaseBrickPhysicsSimulationSolver::AnswerSolverInterface(id, out);
    }

private:
    // The callback handed to the base as well, kept here in its own type so that AddAnchor can
    // call OnAnchorAdded.
    AnchorPhysicsSolverCallback* anchorCallback;
};

} // namespace VARO::Testing
