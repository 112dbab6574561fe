#pragma once

#include "Base/AString.h"
#include "KIVLib/Web/InitializeFabrikorResult.h"
#include "KIVLib/Web/KIVWebObserver.h"

namespace VARO {

class XMLDOMNode;

// The initialise call the start sends: it names the installation, its language and the
// application's version, and receives the configuration the web communicator keeps.
class InitializeFabrikorCaller : public KIVWebObserver
{
public:
    static constexpr u32 Timeout = 30000;

    InitializeFabrikorCaller();

    // Posts the form to the preference "initialiseFabrikorURL".
    virtual void Call();
    void OnReply(u32 contentLength) override;

    // Valid once the request finished without failure; partly filled after a failure.
    const InitializeFabrikorResult& GetResult() const { return result; }

    // The form both the initialise and the new-content call send.
    static AString BuildForm();
    static String GetServiceURL();
    // The three offered version numbers; false at the first missing or unreadable one.
    static bool ReadOfferedVersion(XMLDOMNode* reply, u32 (&version)[4]);
    // Reads a reply's document element into the result; false when a required element
    // is missing or unreadable.
    bool ReadReply(XMLDOMNode* reply);

private:
    bool ReadRequired(XMLDOMNode* reply);

    InitializeFabrikorResult result;
};

} // namespace VARO
