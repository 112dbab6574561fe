#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"

namespace VARO {

class Socket;
class StreamConnection;

// Drives every live socket once per tick of the system updater (which also
// ticks inside modal loops): completed and failed attempts, time-outs,
// arrived bytes and queued bytes become the sockets' events, in that order.
// The registry's entry 'SOCK'. Holds no references to sockets; a socket holds
// one to the manager while it is live.
class SocketManager : public UpdateObserver
{
public:
    using ConnectionMaker = RefPointer<StreamConnection> (*)();

    static RefPointer<SocketManager> Get();
    // Tests give sockets a scripted connection; null restores the network.
    static void SetConnectionMaker(ConnectionMaker maker);

    SocketManager();

    bool ConnectSocket(Socket* socket, const AString& host, u16 port, u32 options);
    // The one way a socket leaves: it hears OnDisconnected when it was
    // connected, OnConnectFailed when it was connecting.
    void RemoveSocket(Socket* socket);

    void Update() override;

    u32 GetConnectedCount() const { return connectedSockets.GetSize(); }
    u32 GetConnectingCount() const { return connectingSockets.GetSize(); }

private:
    void ServeConnected();
    void ServeConnecting();
    void CompleteConnection(Socket* socket);

    BasicArray<Socket*> connectedSockets;
    BasicArray<Socket*> connectingSockets;
};

} // namespace VARO
