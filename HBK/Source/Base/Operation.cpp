/*
 * Links operations to the ones they wait for and passes changes of their state on to the engines.
 * Each dependency is recorded on both sides as an uncounted pointer, so both lists must change
 * together under the scheduling mutex. Engines are woken only after this scope's lock is released.
 */
#include "Base/Operation.h"

#include "Base/OperationEngine.h"

namespace VARO {

Operation::~Operation()
{
    bool linked = false;
    {
        OperationEngine::Lock lock(OperationEngine::GetSchedulingMutex());
        linked = !dependents.IsEmpty() || !dependencies.IsEmpty();
        // The links hold no reference, so this object must vanish from both sides before its
        // memory goes.
        for (Operation* dependent : dependents)
        {
            dependent->dependencies.Remove(this);
            if (dependent->dependencies.IsEmpty())
                OperationEngine::NotifyReady(dependent);
        }
        for (Operation* dependency : dependencies)
            dependency->dependents.Remove(this);
        dependents.Clear();
        dependencies.Clear();
    }
    if (linked)
        OperationEngine::WakeAllEngines();
}

void Operation::AddDependency(Operation* other)
{
    if (other == nullptr)
        return;
    OperationEngine::Lock lock(OperationEngine::GetSchedulingMutex());
    // Nothing would ever release this one from waiting for it.
    if (other->finished || other->dropped)
        return;
    dependencies.Append(other);
    other->dependents.Append(this);
}

void Operation::Cancel()
{
    // Set before taking the mutex, so a Run that polls IsCancelled sees it without delay.
    cancelled.store(true, std::memory_order_release);
    {
        OperationEngine::Lock lock(OperationEngine::GetSchedulingMutex());
        OperationEngine::NotifyCancelled(this);
    }
    OperationEngine::WakeAllEngines();
}

void Operation::SetPriority(s32 newPriority)
{
    OperationEngine::Lock lock(OperationEngine::GetSchedulingMutex());
    priority = newPriority;
    // An operation still waiting needs no notice now; the engine hears of it when its last
    // dependency goes.
    if (dependencies.IsEmpty())
        OperationEngine::NotifyReady(this);
}

s32 Operation::GetPriority() const
{
    OperationEngine::Lock lock(OperationEngine::GetSchedulingMutex());
    return priority;
}

bool Operation::IsExecuting() const
{
    OperationEngine::Lock lock(OperationEngine::GetSchedulingMutex());
    return executing;
}

bool Operation::IsFinished() const
{
    OperationEngine::Lock lock(OperationEngine::GetSchedulingMutex());
    return finished;
}

} // namespace VARO
