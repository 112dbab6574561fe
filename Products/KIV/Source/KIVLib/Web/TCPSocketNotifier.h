#pragma once

#include "Base/Notifier.h"
#include "KIVLib/Web/TCPSocket.h"
#include "KIVLib/Web/TCPSocketObserver.h"

namespace VARO {

// A socket that tells its observers of every event, in list order.
class TCPSocketNotifier : public TCPSocket, public NotifierT<TCPSocketNotifier, TCPSocketObserver>
{
public:
    // The observers are detached first, so none hears the closing of a live socket.
    void FinalRelease() override;

    void OnDisconnected() override { Notify(&TCPSocketObserver::OnDisconnected); }
    void OnAccepted() override { Notify(&TCPSocketObserver::OnAccepted); }
    void OnConnected() override { Notify(&TCPSocketObserver::OnConnected); }
    void OnConnectFailed() override { Notify(&TCPSocketObserver::OnConnectFailed); }

protected:
    void OnDataReceived() override { Notify(&TCPSocketObserver::OnDataReceived); }
};

} // namespace VARO
