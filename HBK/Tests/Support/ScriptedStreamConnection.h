/*
 * Plays the network side of a stream connection in memory. Make hands a connection to the code
 * under test and keeps a second reference in a shared list, through which a test can find it, move
 * its state, deliver bytes for Read and look at what Write collected. Open only notes the target
 * and goes to Connecting; success or failure comes later through SetState.
 */
#pragma once

#include "Base/AString.h"
#include "Base/RefPointer.h"
#include "Platform/Qt/StreamConnection.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace VARO {

// A stream connection that a test (or a fuzz target) drives by hand: it
// decides when the attempt succeeds or fails, hands over the peer's bytes and
// reads what was written.
class ScriptedStreamConnection : public StreamConnection
{
public:
    // Every connection made through Make, oldest first.
    static std::vector<RefPointer<ScriptedStreamConnection>>& Made()
    {
        // Nothing here empties the list, so connections stay alive and in front of newer ones
        // until a test clears it.
        static std::vector<RefPointer<ScriptedStreamConnection>> made;
        return made;
    }

    static RefPointer<StreamConnection> Make()
    {
        RefPointer<ScriptedStreamConnection> connection(new ScriptedStreamConnection());
        Made().push_back(connection);
        return RefPointer<StreamConnection>(connection.Get());
    }

    bool Open(const AString& newHost, u16 newPort, bool isEncrypted) override
    {
        host = std::string(newHost.GetData(), newHost.GetLength());
        port = newPort;
        encrypted = isEncrypted;
        state = State::Connecting;
        return true;
    }
    State GetState() const override { return state; }
    u64 GetAvailable() const override { return received.size(); }
    u32 Read(void* buffer, u32 capacity) override
    {
        // The minimum is taken in 64 bits before narrowing. With a capacity of 4 and 10 bytes
        // waiting, 4 are copied and 6 stay. The state is not looked at, so bytes delivered before
        // a close can still be read.
        const u32 count = u32(std::min<u64>(capacity, received.size()));
        std::copy_n(received.begin(), count, static_cast<char*>(buffer));
        received.erase(received.begin(), received.begin() + count);
        return count;
    }
    bool Write(const void* bytes, u32 count) override
    {
        if (state != State::Connected)
            return false;
        written.append(static_cast<const char*>(bytes), count);
        return true;
    }
    void Close() override
    {
        // Set even when the state stays as it is, so a test can tell the owner's close from an end
        // it scripted itself. Closing during the attempt counts as a failure.
        closedByOwner = true;
        if (state == State::Connecting)
            state = State::Failed;
        else if (state == State::Connected)
            state = State::Closed;
    }

    void Deliver(const std::string& bytes) { received.insert(received.end(), bytes.begin(), bytes.end()); }
    void SetState(State newState) { state = newState; }

    std::string host;
    u16 port = 0;
    bool encrypted = false;
    bool closedByOwner = false;
    std::string written;

private:
    State state = State::Idle;
    std::deque<char> received;
};

} // namespace VARO
