#include "KIVLib/Core/ApplicationServices.h"

#include <atomic>

namespace VARO {

namespace {

// Read from loading threads too (their alerts go to the main thread through it).
std::atomic<ApplicationServices*>& Registered()
{
    static std::atomic<ApplicationServices*> registered{nullptr};
    return registered;
}

} // namespace

ApplicationServices* ApplicationServices::Get()
{
    return Registered().load(std::memory_order_acquire);
}

void ApplicationServices::Register(ApplicationServices* services)
{
    Registered().store(services, std::memory_order_release);
}

void ApplicationServices::Unregister(ApplicationServices* services)
{
    ApplicationServices* expected = services;
    Registered().compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

} // namespace VARO
