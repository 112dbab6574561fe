#pragma once

#include "Base/Command.h"
#include "Base/String.h"

namespace VARO {

// Opens a fixed web address with the desktop's default handler. Always enabled; an
// address the desktop refuses is ignored.
class OpenURLCommand : public Command
{
public:
    OpenURLCommand(const String& url, bool enabled);

    void Do() override;

    const String& GetURL() const { return url; }

private:
    const String url;
};

} // namespace VARO
