#pragma once

#include "Base/Command.h"
#include "Storage/Path.h"

namespace VARO {

// Opens a fixed file (the shipped manual) through its file URL with the desktop's default
// handler. Always enabled; a file the desktop cannot open is ignored.
class OpenPathAsURLCommand : public Command
{
public:
    OpenPathAsURLCommand(const Path& path, bool enabled);

    void Do() override;

    const Path& GetPath() const { return path; }

private:
    const Path path;
};

} // namespace VARO
