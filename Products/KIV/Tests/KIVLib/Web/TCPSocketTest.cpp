/*
 * Drives sockets over scripted connections: a test delivers bytes or sets a connection's state by
 * hand, and the next tick carries that to the socket. The socket's callbacks are written down as
 * words, so a test can compare their order as well as their number. Time moves only when a test
 * advances the clock, which makes the connect timeout exact.
 */
#include "KIVLib/Web/TCPSocket.h"

#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

// Records each callback in the order it comes. Only `OnConnected` goes on to the base class.
class EventSocket : public TCPSocket
{
public:
    void OnDisconnected() override { events.push_back("disconnected"); }
    void OnConnected() override
    {
        events.push_back("connected");
        TCPSocket::OnConnected();
    }
    void OnConnectFailed() override { events.push_back("connect failed"); }
    void OnDataReceived() override
    {
        events.push_back("data");
        // Closes the socket from inside its own data callback, while the tick that delivered the
        // data is still running.
        if (closeOnData)
            Close();
    }

    std::vector<std::string> events;
    bool closeOnData = false;
};

class TCPSocketTest : public ScriptedWebTest
{
protected:
    RefPointer<EventSocket> ConnectedSocket()
    {
        RefPointer<EventSocket> socket = Make<EventSocket>();
        EXPECT_TRUE(socket->Connect(AString("127.0.0.1"), 443, Socket::OptionEncrypted));
        // The socket is up on return, so its `events` already start with "connected".
        ComeUp();
        return socket;
    }
};

TEST_F(TCPSocketTest, ReadLineTakesOneLineWithoutItsEnd)
{
    const struct
    {
        std::vector<std::string> blocks;
        bool found;
        std::string line;
        // Bytes still waiting after the read. In the split case "ab", "c\r", "\nrest" the line end
        // spans two blocks; "abc" is taken and the 4 bytes of "rest" stay. A "\r" without "\n"
        // ends no line, so "abc\r" keeps all 4.
        u64 left;
    } cases[] = {
        {{"abc\r\n"}, true, "abc", 0},
        {{"abc\n"}, true, "abc", 0},
        {{"a\rb\n"}, true, "a\rb", 0},
        {{"\r\n"}, true, "", 0},
        {{"abc"}, false, "unchanged", 3},
        {{"ab", "c\r", "\nrest"}, true, "abc", 4},
        {{"abc\r"}, false, "unchanged", 4},
    };
    for (const auto& c : cases)
    {
        RefPointer<EventSocket> socket = ConnectedSocket();
        for (const std::string& block : c.blocks)
        {
            ScriptedStreamConnection::Made().back()->Deliver(block);
            Tick();
        }
        // The preset text shows that a failed read leaves its argument alone.
        AString line("unchanged");
        EXPECT_EQ(socket->ReadLine(line), c.found) << c.blocks[0];
        EXPECT_EQ(ToStd(line), c.line) << c.blocks[0];
        EXPECT_EQ(socket->GetIncomingCount(), c.left) << c.blocks[0];
    }
}

TEST_F(TCPSocketTest, ReadTakesExactlyTheCountOrNothing)
{
    RefPointer<EventSocket> socket = ConnectedSocket();
    Connection(0).Deliver("ab");
    Tick();
    Connection(0).Deliver("cd");
    Tick();
    char bytes[5] = {};
    // Only 4 bytes are waiting, so asking for 5 takes none; the 3 read next span both blocks.
    EXPECT_FALSE(socket->Read(bytes, 5));
    EXPECT_EQ(socket->GetIncomingCount(), 4u);
    EXPECT_TRUE(socket->Read(bytes, 3));
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_EQ(socket->GetIncomingCount(), 1u);
}

TEST_F(TCPSocketTest, AConnectionThatFailsOrNeverComesUpEndsInConnectFailed)
{
    RefPointer<EventSocket> refused = Make<EventSocket>();
    ASSERT_TRUE(refused->Connect(AString("127.0.0.1"), 1, 0));
    Connection(0).SetState(StreamConnection::State::Failed);
    Tick();
    EXPECT_EQ(refused->events, std::vector<std::string>{"connect failed"});
    EXPECT_FALSE(refused->IsConnecting());

    RefPointer<EventSocket> stalled = Make<EventSocket>();
    ASSERT_TRUE(stalled->Connect(AString("127.0.0.1"), 2, Socket::OptionEncrypted));
    // 5000 ms is still within the limit; the one millisecond added below goes past it.
    clock.AdvanceMilliseconds(5000);
    Tick();
    EXPECT_TRUE(stalled->events.empty());
    clock.AdvanceMilliseconds(1);
    Tick();
    EXPECT_EQ(stalled->events, std::vector<std::string>{"connect failed"});
    EXPECT_TRUE(Connection(1).closedByOwner);
}

TEST_F(TCPSocketTest, BytesBeforeThePeersCloseAreReceivedBeforeTheDisconnect)
{
    RefPointer<EventSocket> socket = ConnectedSocket();
    Connection(0).Deliver("last words");
    // Both changes fall in the same tick, so the order of the events is the socket's own doing.
    Connection(0).SetState(StreamConnection::State::Closed);
    Tick();
    EXPECT_EQ(socket->events, (std::vector<std::string>{"connected", "data", "disconnected"}));
    EXPECT_EQ(socket->GetIncomingCount(), 10u);
}

TEST_F(TCPSocketTest, ASocketThatClosesItselfLeavesTheOthersServed)
{
    RefPointer<EventSocket> first = ConnectedSocket();
    RefPointer<EventSocket> second = ConnectedSocket();
    // The first socket closes during the tick that must still serve the second.
    first->closeOnData = true;
    Connection(0).Deliver("x");
    Connection(1).Deliver("y");
    Tick();
    EXPECT_EQ(first->events, (std::vector<std::string>{"connected", "data", "disconnected"}));
    EXPECT_EQ(second->events, (std::vector<std::string>{"connected", "data"}));
}

TEST_F(TCPSocketTest, WritesReachTheConnectionOnlyWhenConnected)
{
    RefPointer<EventSocket> socket = Make<EventSocket>();
    EXPECT_FALSE(socket->Write("early", 5));
    socket = ConnectedSocket();
    EXPECT_TRUE(socket->Write("0123456789", 10));
    // An empty write succeeds and adds nothing.
    EXPECT_TRUE(socket->Write("", 0));
    EXPECT_EQ(ScriptedStreamConnection::Made().back()->written, "0123456789");
}

TEST_F(TCPSocketTest, ReleasingALiveSocketClosesIt)
{
    RefPointer<EventSocket> socket = ConnectedSocket();
    // Drops the last reference; nobody calls `Close`.
    socket = nullptr;
    EXPECT_TRUE(Connection(0).closedByOwner);
    EXPECT_EQ(SocketManager::Get()->GetConnectedCount(), 0u);
}

} // namespace
} // namespace VARO::Testing
