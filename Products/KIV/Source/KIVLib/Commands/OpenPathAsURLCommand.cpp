/*
 * Copies the path at construction; each run hands that copy to the platform and discards the
 * result.
 */
#include "KIVLib/Commands/OpenPathAsURLCommand.h"

#include "Base/Platform.h"
#include "Storage/Directory.h"

namespace VARO {

OpenPathAsURLCommand::OpenPathAsURLCommand(const Path& file, bool enabled) : Command(enabled, false), path(file) {}

void OpenPathAsURLCommand::Do()
{
    static_cast<void>(Platform::Get().OpenPathAsURL(path));
}

} // namespace VARO
