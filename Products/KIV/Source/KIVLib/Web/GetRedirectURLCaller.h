#pragma once

#include "Base/AString.h"
#include "Base/String.h"
#include "KIVLib/Web/KIVWebObserver.h"

namespace VARO {

// Asks the web service for the page that shows an uploaded model: posts to the upload's
// result address and reads the page address from the reply.
class GetRedirectURLCaller : public KIVWebObserver
{
public:
    static constexpr u32 Timeout = 3000000;

    GetRedirectURLCaller();

    // Posts the address's query (the text after its first "?") as the form.
    virtual void Call(const String& url);
    void OnReply(u32 contentLength) override;

    const String& GetRedirectURL() const { return redirectURL; }

    // The page address in a reply: after "?id=" the first "'https:" (or "'http:") up to
    // "';"; else after "url=" a Base64 text. Only an https address counts.
    static bool ExtractRedirectURL(const AString& body, String& out);

private:
    String redirectURL;
};

} // namespace VARO
