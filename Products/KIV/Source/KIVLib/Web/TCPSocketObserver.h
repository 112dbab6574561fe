#pragma once

#include "Base/Notifier.h"

namespace VARO {

class TCPSocketNotifier;

// Hears the events of one socket.
class TCPSocketObserver : public Observer<TCPSocketNotifier, TCPSocketObserver>
{
public:
    virtual void OnDisconnected() {}
    virtual void OnAccepted() {}
    virtual void OnConnected() {}
    virtual void OnConnectFailed() {}
    virtual void OnDataReceived() {}
};

} // namespace VARO
