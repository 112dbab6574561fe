/*
 * Opens and closes a stream by way of the shared socket manager, which sets the state flags, holds
 * the connection and raises the events. The methods here only check the state and forward the
 * request.
 */
#include "KIVLib/Web/Socket.h"

#include "KIVLib/Web/SocketManager.h"
#include "Platform/Qt/StreamConnection.h"

namespace VARO {

Socket::Socket() = default;

Socket::~Socket() = default;

bool Socket::Connect(const AString& newHost, u16 newPort, u32 options)
{
    if (connecting || connected)
        return false;
    // The manager can be null, in which case the attempt is refused like one that cannot start.
    const RefPointer<SocketManager> socketManager = SocketManager::Get();
    return socketManager && socketManager->ConnectSocket(this, newHost, newPort, options);
}

bool Socket::Close()
{
    if (!connecting && !connected)
        return false;
    // A local reference is needed because RemoveSocket clears the member while it is still
    // running.
    const RefPointer<SocketManager> socketManager = manager;
    socketManager->RemoveSocket(this);
    return true;
}

} // namespace VARO
