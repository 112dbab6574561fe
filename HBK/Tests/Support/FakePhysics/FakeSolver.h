/*
 * Provides a solver and a callback for tests, which write the simulation calls they get as text
 * into a journal, so that one list shows the order of events across both. The solver also plays
 * back queued step results, and either object can change the accept decision handed to it by
 * pointer. The journal is held by plain pointer and must outlive both objects.
 */
#pragma once

#include "Base/BasicArray.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationSolver.h"
#include "PhysicsInterfaces/PhysicsScene.h"

#include <string>
#include <vector>

namespace VARO::Testing {

// A solver that answers the step results it is given (Running once they run out),
// records what the scene tells it into a shared journal, and may overrule the decision
// when stopped.
class FakeSolver : public BaseBrickPhysicsSimulationSolver
{
public:
    FakeSolver(BaseBrickPhysicsScene* scene, PhysicsSolverCallback* listener, std::vector<std::string>* journal)
        : BaseBrickPhysicsSimulationSolver(scene, listener), events(journal)
    {
    }
    // Destruction is an event too, so a test can check when the solver goes relative to the other
    // calls.
    ~FakeSolver() override { Record("destroyed"); }

    void Start() override { Record("solver Start"); }
    void Stop(bool* accept) override
    {
        // The journal gets the decision as it came in; an overrule shows only in what the caller
        // reads back. With decision false, an incoming true is journaled as accept and returned as
        // false.
        Record(*accept ? "solver Stop accept" : "solver Stop reject");
        if (overruleDecision)
            *accept = decision;
    }
    u32 StepSimulation(float) override
    {
        Record("solver Step");
        if (stepResults.empty())
            return SolverStatus::Running;
        // Results are used up from the front: with two queued, the third step answers Running.
        const u32 result = stepResults.front();
        stepResults.erase(stepResults.begin());
        return result;
    }
    void Pause() override { Record("solver Pause"); }
    void OnStructureChanged(const BasicArray<BaseBrickPhysicsRigidElement*>& elements,
                            const BasicArray<BaseBrickPhysicsConnectionHelper*>& helpers) override
    {
        Record("solver OnStructureChanged " + std::to_string(elements.GetSize()) + " " +
               std::to_string(helpers.GetSize()));
    }
    void OnElementAdded(BaseBrickPhysicsRigidElement*, const Matrix3D&) override { Record("solver OnElementAdded"); }
    void OnElementRemoved(BaseBrickPhysicsRigidElement*) override { Record("solver OnElementRemoved"); }

    std::vector<u32> stepResults;
    bool overruleDecision = false;
    bool decision = true;

private:
    void Record(const std::string& event)
    {
        // A solver may be made without a journal; the callback below needs one.
        if (events)
            events->push_back(event);
    }

    std::vector<std::string>* events;
};

// Records the callback's calls into a journal; may change the decision in OnStopping.
class FakeSolverCallback : public PhysicsSolverCallback
{
public:
    explicit FakeSolverCallback(std::vector<std::string>* journal) : events(journal) {}

    u32 QueryInterface(const InterfaceId& id, void** out) override
    {
        if (AnswerInterface<PhysicsSolverCallback>(id, this, out))
            return InterfaceResult::Ok;
        return RefuseInterface(out);
    }
    u32 AddRef() override { return ++count; }
    // Lives on the test's stack: the last Release does not delete.
    u32 Release() override { return --count; }
    void OnStart(PhysicsSolver*) override { events->push_back("callback OnStart"); }
    void OnStopping(bool* accept) override
    {
        // Journaled before the change below, which can turn an accept into a reject but not the
        // other way round.
        events->push_back(*accept ? "callback OnStopping accept" : "callback OnStopping reject");
        if (rejectOnStopping)
            *accept = false;
    }
    void OnStopped(bool* accept) override
    {
        events->push_back(*accept ? "callback OnStopped accept" : "callback OnStopped reject");
    }
    void OnStep(float) override { events->push_back("callback OnStep"); }

    bool rejectOnStopping = false;
    // Starts at one for the test's own reference, so balanced AddRef and Release calls bring it
    // back to one.
    u32 count = 1;

private:
    std::vector<std::string>* events;
};

} // namespace VARO::Testing
