/*
 * Moves sockets from connecting to connected to idle and raises their events on each update.
 * ConnectSocket opens a stream and lists the socket as connecting; Update then either completes it
 * or removes it, and serves the connected ones. The lists hold plain pointers, so a socket must be
 * removed before it is destroyed. Events can call back into the manager, so flags and lists are
 * brought up to date before an event is raised.
 */
#include "KIVLib/Web/SocketManager.h"

#include "Base/Clock.h"
#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "Base/SystemUpdater.h"
#include "KIVLib/Web/Socket.h"
#include "Platform/Qt/StreamConnection.h"

namespace VARO {

namespace {

class SocketManagerInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return Make<SocketManager>(); }
};

// Returns a reference to one static shared by the whole process, so SetConnectionMaker can assign
// through it. A new maker affects later attempts only; open connections stay as they are.
SocketManager::ConnectionMaker& CurrentConnectionMaker()
{
    static SocketManager::ConnectionMaker maker = nullptr;
    return maker;
}

// Any state other than these two counts as ended, whether the stream was closed or failed.
bool IsLive(StreamConnection::State state)
{
    return state == StreamConnection::State::Connecting || state == StreamConnection::State::Connected;
}

// Walks a list that callbacks may shrink: the index moves on only when the
// socket just served is still where it was.
template <class Serve>
void ForEachSocket(BasicArray<Socket*>& sockets, Serve&& serve)
{
    // With A and B listed, removing A while it is served puts B at index 0, so the index stays and
    // B is served next. The pointer is only compared after the call, not followed, because the
    // socket may be gone by then.
    u32 index = 0;
    while (index < sockets.GetSize())
    {
        Socket* socket = sockets[index];
        serve(socket);
        if (index < sockets.GetSize() && sockets[index] == socket)
            ++index;
    }
}

} // namespace

RefPointer<SocketManager> SocketManager::Get()
{
    SocketManagerInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("SOCK"), instantiator);
    // Gives null when the registry entry is of another type; Socket::Connect tests for that.
    return RefPointer<SocketManager>(dynamic_cast<SocketManager*>(object.Get()));
}

void SocketManager::SetConnectionMaker(ConnectionMaker maker)
{
    CurrentConnectionMaker() = maker;
}

SocketManager::SocketManager()
{
    UpdateObserver::Connect(SystemUpdater::Get().Get());
}

bool SocketManager::ConnectSocket(Socket* socket, const AString& host, u16 port, u32 options)
{
    const ConnectionMaker maker = CurrentConnectionMaker();
    RefPointer<StreamConnection> connection = maker ? maker() : MakeNetworkStreamConnection();
    // The socket is not touched until the stream has opened, so a refused attempt leaves it idle
    // and raises no event.
    if (!connection || !connection->Open(host, port, (options & Socket::OptionEncrypted) != 0))
        return false;
    socket->connection = connection;
    // This reference keeps the manager alive while the socket is live; RemoveSocket drops it.
    socket->manager = RefPointer<SocketManager>(this);
    socket->host = host;
    socket->port = port;
    socket->timeStamp = Clock::NowMilliseconds();
    socket->connecting = true;
    connectingSockets.Append(socket);
    return true;
}

void SocketManager::RemoveSocket(Socket* socket)
{
    // The socket may hold the last reference to the manager, and it is released below while the
    // lists are still needed.
    const RefPointer<SocketManager> self(this);
    if (socket->connection)
        socket->connection->Close();
    socket->connection = nullptr;
    socket->manager = nullptr;
    if (socket->connected)
    {
        connectedSockets.Remove(socket);
        // The flag is cleared and the socket unlisted before the event, so a handler can call
        // Connect again at once.
        socket->connected = false;
        socket->OnDisconnected();
    }
    else if (socket->connecting)
    {
        connectingSockets.Remove(socket);
        socket->connecting = false;
        socket->OnConnectFailed();
    }
}

void SocketManager::Update()
{
    // Sockets removed during the tick give up their references, so the manager holds itself until
    // both passes are done.
    const RefPointer<SocketManager> self(this);
    // Connected sockets go first, so one that completes in this tick gets its first Receive and
    // Send from the next tick.
    ServeConnected();
    ServeConnecting();
}

void SocketManager::ServeConnected()
{
    ForEachSocket(connectedSockets, [this](Socket* socket) {
        // Keeps the socket alive through its own handlers, which may release the last outside
        // reference. Each step below tests the flag again, because the step before may have closed
        // the socket and dropped its connection.
        const RefPointer<Socket> keep(socket);
        if (socket->connected && socket->connection->GetAvailable() > 0)
            socket->Receive();
        if (socket->connected)
            socket->Send();
        // Every byte that arrived before the end was received above.
        if (socket->connected && !IsLive(socket->connection->GetState()) &&
            socket->connection->GetAvailable() == 0)
            RemoveSocket(socket);
    });
}

void SocketManager::ServeConnecting()
{
    const u64 now = Clock::NowMilliseconds();
    ForEachSocket(connectingSockets, [this, now](Socket* socket) {
        const RefPointer<Socket> keep(socket);
        const StreamConnection::State state = socket->connection->GetState();
        if (state == StreamConnection::State::Connected)
            CompleteConnection(socket);
        else if (state != StreamConnection::State::Connecting)
            RemoveSocket(socket);
        else if (socket->timeStamp + socket->GetConnectTimeout() < now)
            RemoveSocket(socket);
    });
}

void SocketManager::CompleteConnection(Socket* socket)
{
    socket->connecting = false;
    socket->connected = true;
    socket->timeStamp = Clock::NowMilliseconds();
    // The socket changes lists before OnConnected, so a handler that closes it at once takes the
    // connected path in RemoveSocket and hears OnDisconnected.
    connectingSockets.Remove(socket);
    connectedSockets.Append(socket);
    socket->OnConnected();
}

} // namespace VARO
