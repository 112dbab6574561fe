#pragma once

#include "Base/AString.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

namespace VARO {

class SocketManager;
class StreamConnection;

// One outgoing stream, driven by the socket manager's tick on the main
// thread. Idle, connecting or connected; what happens reaches subclasses as
// the virtual events below.
class Socket : public virtual Object
{
public:
    // Option bits of Connect.
    static constexpr u32 OptionEncrypted = 4;

    Socket();
    ~Socket() override;

    virtual void OnDisconnected() {}
    virtual void OnAccepted() {}
    virtual void OnConnected() {}
    // The attempt failed, timed out (TCP and handshake together), or was closed before it completed.
    virtual void OnConnectFailed() {}
    virtual u32 GetConnectTimeout() const { return 5000; }

    // False, with no event to follow, when already connecting or connected
    // or when the attempt cannot start.
    bool Connect(const AString& host, u16 port, u32 options);
    // False and nothing done when idle.
    bool Close();

    bool IsConnecting() const { return connecting; }
    bool IsConnected() const { return connected; }
    const AString& GetHost() const { return host; }
    u16 GetPort() const { return port; }

protected:
    // Bytes arrived on the connection.
    virtual void Receive() = 0;
    // The connection can take bytes.
    virtual void Send() = 0;
    virtual void OnException() = 0;

    StreamConnection* GetConnection() const { return connection.Get(); }

private:
    friend class SocketManager;

    RefPointer<SocketManager> manager;
    RefPointer<StreamConnection> connection;
    AString host;
    u16 port = 0;
    // Of the injectable clock: the start of the attempt, then the moment it completed.
    u64 timeStamp = 0;
    bool connecting = false;
    bool connected = false;
};

} // namespace VARO
