/*
 * Checks that the solver context hands out only its callback interface and keeps a correct
 * reference count. It is created with a null argument, as no solver is needed for these questions.
 */
#include "Connectivity/MoveTogetherSolverContext.h"

#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsSolver.h"
#include "PhysicsInterfaces/PhysicsSolverCallback.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

TEST(MoveTogetherSolverContextTest, AnswersOnlyAsASolverCallbackAndCountsItsReferences)
{
    auto context = InterfacePointer<MoveTogetherSolverContext>::Adopt(new MoveTogetherSolverContext(nullptr));
    const struct
    {
        const InterfaceId& id;
        u32 result;
        bool answered;
    } cases[] = {
        {PhysicsSolverCallback::GetInterfaceId(), InterfaceResult::Ok, true},
        {IUnknown::GetInterfaceId(), InterfaceResult::NoInterface, false},
        {PhysicsSolver::GetInterfaceId(), InterfaceResult::NoInterface, false},
    };
    for (const auto& test : cases)
    {
        // Starts as a non-null value, so a null afterwards proves that a refused query cleared the
        // pointer.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(context->QueryInterface(test.id, &out), test.result);
        EXPECT_EQ(out, test.answered ? static_cast<PhysicsSolverCallback*>(context.Get()) : nullptr);
        if (test.answered)
        {
            // A successful query adds a reference for the caller. Giving it back takes the count
            // from 2 to 1, the reference adopted at the start, and the next row begins from there.
            EXPECT_EQ(context->Release(), 1u) << "the answer held one reference";
        }
    }
    EXPECT_EQ(context->AddRef(), 2u);
    EXPECT_EQ(context->Release(), 1u);
}

} // namespace
} // namespace VARO
