#pragma once

#include "Base/Notifier.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class HTTPCommunicator;

// Hears one exchange. Each exchange ends in exactly one of OnReply, Abort and SetURL.
class HTTPCommunicatorObserver : public Observer<HTTPCommunicator, HTTPCommunicatorObserver>
{
public:
    // The connection is up (after the handshake): write the request now.
    virtual void OnConnected() = 0;
    virtual void OnReply(u32 contentLength) = 0;
    // total is 0 while the length is not known.
    virtual void OnDataReceived(u32 received, u32 total) = 0;
    virtual void Abort() = 0;
    // The server moved the request to url; the connection is closed.
    virtual void SetURL(const String& url) = 0;
};

} // namespace VARO
