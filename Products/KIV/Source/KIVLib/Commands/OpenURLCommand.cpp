/*
 * Copies the address at construction; each run hands it to the platform and discards the result.
 */
#include "KIVLib/Commands/OpenURLCommand.h"

#include "Base/Platform.h"

namespace VARO {

OpenURLCommand::OpenURLCommand(const String& address, bool enabled) : Command(enabled, false), url(address) {}

void OpenURLCommand::Do()
{
    static_cast<void>(Platform::Get().OpenURL(url));
}

} // namespace VARO
