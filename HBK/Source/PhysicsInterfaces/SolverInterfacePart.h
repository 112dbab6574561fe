#pragma once

#include "Base/Object.h"
#include "PhysicsInterfaces/PhysicsSolver.h"

namespace VARO {

class PhysicsSolverCallback;

// One interface part of a solver. Solvers count in their VARO::Object, so the part
// forwards the count and answers 0xFFFFFFFF; QueryInterface and GetCallback go to the
// solver, which may hand out several parts of itself.
template <class Interface>
class SolverInterfacePart : public Interface
{
public:
    u32 QueryInterface(const InterfaceId& id, void** out) final { return AnswerSolverInterface(id, out); }
    u32 AddRef() final
    {
        GetSolverObject().AddRef();
        return PhysicsSolver::UncountedAnswer;
    }
    u32 Release() final
    {
        GetSolverObject().Release();
        return PhysicsSolver::UncountedAnswer;
    }
    PhysicsSolverCallback* GetCallback() final { return GetSolverCallback(); }

protected:
    virtual Object& GetSolverObject() = 0;
    virtual u32 AnswerSolverInterface(const InterfaceId& id, void** out) = 0;
    virtual PhysicsSolverCallback* GetSolverCallback() = 0;
};

} // namespace VARO
