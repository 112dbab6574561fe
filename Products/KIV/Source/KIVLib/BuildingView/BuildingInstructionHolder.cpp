/*
 * Keeps one process-wide maker and calls it for each Create; the atomic allows registering and
 * creating on different threads.
 */
#include "KIVLib/BuildingView/BuildingInstructionHolder.h"

#include <atomic>

namespace VARO {

namespace {

std::atomic<BuildingInstructionHolder::Maker>& RegisteredMaker()
{
    static std::atomic<BuildingInstructionHolder::Maker> maker{nullptr};
    return maker;
}

} // namespace

void BuildingInstructionHolder::SetMaker(Maker maker)
{
    RegisteredMaker().store(maker);
}

RefPointer<BuildingInstructionHolder> BuildingInstructionHolder::Create()
{
    // Loaded once, so the test and the call use the same pointer.
    const Maker maker = RegisteredMaker().load();
    return maker ? maker() : nullptr;
}

} // namespace VARO
