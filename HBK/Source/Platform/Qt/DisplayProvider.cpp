/*
 * Gives out the installed display provider or, when the atomic pointer is null, a desktop one
 * built on the first call that needs it.
 */
#include "Platform/Qt/DisplayProvider.h"

#include "Platform/Qt/QtDisplayProvider.h"

#include <atomic>

namespace VARO {

namespace {

std::atomic<DisplayProvider*>& InstalledDisplayProvider()
{
    static std::atomic<DisplayProvider*> installed{nullptr};
    return installed;
}

} // namespace

DisplayProvider::~DisplayProvider() = default;

DisplayProvider& DisplayProvider::Get()
{
    // A single load serves both the test and the return, so a concurrent Install cannot slip a
    // null in between.
    if (DisplayProvider* installed = InstalledDisplayProvider().load())
        return *installed;
    static QtDisplayProvider desktop;
    return desktop;
}

void DisplayProvider::Install(DisplayProvider* provider)
{
    InstalledDisplayProvider().store(provider);
}

} // namespace VARO
