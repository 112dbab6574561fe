/*
 * Puts the web code on scripted connections and a hand-moved clock, so a test decides when a
 * connection changes state and when time passes. The fixture registers a connection maker with the
 * SocketManager; the test then picks the connection out of the static Made() list, sets its state
 * and calls Tick to let the sockets react. The two observers turn the outcome into plain values to
 * compare.
 */
#pragma once

#include "Base/MainUpdater.h"
#include "Base/ManualClock.h"
#include "Base/RefPointer.h"
#include "KIVLib/Web/HTTPCommunicator.h"
#include "KIVLib/Web/HTTPCommunicatorObserver.h"
#include "KIVLib/Web/KIVWebObserver.h"
#include "KIVLib/Web/SocketManager.h"
#include "Support/ScriptedStreamConnection.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {

// Sockets get scripted connections and the clock stands still unless moved.
class ScriptedWebTest : public ::testing::Test
{
protected:
    ScriptedWebTest()
    {
        // The list is static and outlives a fixture, so leftovers would shift the indexes that
        // Connection() takes.
        ScriptedStreamConnection::Made().clear();
        SocketManager::SetConnectionMaker(&ScriptedStreamConnection::Make);
    }
    ~ScriptedWebTest() override
    {
        SocketManager::SetConnectionMaker(nullptr);
        ScriptedStreamConnection::Made().clear();
    }

    static void Tick()
    {
        SocketManager::Get()->Update();
        MainUpdater::Get()->Update();
    }

    static ScriptedStreamConnection& Connection(size_t index)
    {
        return *ScriptedStreamConnection::Made().at(index);
    }

    // Lets the newest connection come up and the sockets see it.
    static ScriptedStreamConnection& ComeUp()
    {
        // A connection must have been made before this call: back() is undefined on an empty list.
        ScriptedStreamConnection& connection = *ScriptedStreamConnection::Made().back();
        connection.SetState(StreamConnection::State::Connected);
        Tick();
        return connection;
    }

    ManualClock clock{1000 * 1000};
};

// Writes down every notification of an exchange, one text each.
class RecordingHTTPObserver : public HTTPCommunicatorObserver
{
public:
    void OnConnected() override { events.push_back("connected"); }
    void OnReply(u32 contentLength) override { events.push_back("reply " + std::to_string(contentLength)); }
    void OnDataReceived(u32 received, u32 total) override
    {
        events.push_back("data " + std::to_string(received) + " " + std::to_string(total));
    }
    void Abort() override { events.push_back("abort"); }
    void SetURL(const String& url) override { events.push_back("url " + ToStd(url)); }

    // The events that end an exchange.
    std::vector<std::string> Outcomes() const
    {
        // "connected", "reply 5", "data 5 5" leaves just "reply 5"; rfind from position 0 matches
        // at the start of the text alone.
        std::vector<std::string> outcomes;
        for (const std::string& event : events)
            if (event.rfind("data", 0) != 0 && event != "connected")
                outcomes.push_back(event);
        return outcomes;
    }

    std::vector<std::string> events;
};

// A request that keeps its reply's body as text.
class TextRequest : public KIVWebObserver
{
public:
    TextRequest(bool isPost, u32 timeout) : KIVWebObserver(isPost, timeout) {}

    void OnReply(u32 contentLength) override
    {
        // CopyBody gets a bare pointer without a size, so the buffer must already hold
        // contentLength bytes. On failure body keeps its old text.
        std::string bytes(contentLength, '\0');
        if (GetCommunicator()->CopyBody(bytes.data()))
        {
            body = bytes;
            Succeed();
        }
        else
            Fail();
    }
    void Abort() override
    {
        ++aborts;
        KIVWebObserver::Abort();
    }

    std::string body;
    int aborts = 0;
};

} // namespace VARO::Testing
