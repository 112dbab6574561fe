#pragma once

#include "Base/AString.h"
#include "Base/Types.h"
#include "KIVLib/Web/Socket.h"

#include <deque>
#include <vector>

namespace VARO {

// A socket with buffered writing and reading. Received bytes stay in the
// blocks they arrived in until taken, and stay readable after a close.
class TCPSocket : public Socket
{
public:
    // The most bytes taken from the connection in one block.
    static constexpr u32 ReceiveBlockSize = 32768;

    // Queues a copy; false when not connected; size 0 queues nothing.
    bool Write(const void* data, u32 size);
    // Takes exactly size bytes, or nothing when fewer are buffered.
    bool Read(void* buffer, u32 size);
    // Copies without taking; false when fewer are buffered.
    bool Peek(void* buffer, u32 size) const;
    // Takes one line without its LF and the CR just before it; false, taking
    // nothing, when no LF is buffered.
    bool ReadLine(AString& line);

    u64 GetIncomingCount() const { return incomingCount; }
    u64 GetOutgoingCount() const { return outgoingCount; }

    void FinalRelease() override;

protected:
    virtual void OnDataReceived() {}

    void Receive() override;
    void Send() override;
    void OnException() override {}

private:
    struct Block
    {
        std::vector<u8> bytes;
        u32 position = 0;
    };

    void Take(void* buffer, u64 size);

    std::deque<Block> incoming;
    std::vector<u8> outgoing;
    u64 incomingCount = 0;
    u64 outgoingCount = 0;
};

} // namespace VARO
