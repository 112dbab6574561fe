/*
 * Keeps a process-wide list of start-up extensions and runs them in the order they were added. It
 * stores bare pointers and filters no duplicates, so an extension added twice runs twice.
 */
#include "KIVLib/Application/StartupExtensions.h"

#include "KIVLib/Application/StartupExtension.h"

#include <vector>

namespace VARO {

namespace {

std::vector<StartupExtension*>& RegisteredStartupExtensions()
{
    // Built on first use, so Add also works during static initialisation.
    static std::vector<StartupExtension*> extensions;
    return extensions;
}

} // namespace

void StartupExtensions::Add(StartupExtension& extension)
{
    RegisteredStartupExtensions().push_back(&extension);
}

u32 StartupExtensions::GetCount()
{
    return static_cast<u32>(RegisteredStartupExtensions().size());
}

void StartupExtensions::StartAll()
{
    // An extension must not call Add from here: growing the vector would invalidate this loop.
    for (StartupExtension* extension : RegisteredStartupExtensions())
        extension->Start();
}

void StartupExtensions::PublishAllToScripts(LuaPlus::LuaState& state)
{
    for (StartupExtension* extension : RegisteredStartupExtensions())
        extension->PublishToScripts(state);
}

} // namespace VARO
