/*
 * Buffers bytes in both directions between the stream and the socket's users. Receive stores
 * arriving bytes as a queue of blocks, and Read, Peek and ReadLine consume or inspect them across
 * block borders. Write appends to one outgoing buffer, which Send empties into the stream.
 * incomingCount must equal the unread bytes in all blocks, since the readers rely on it to know
 * how far they may go.
 */
#include "KIVLib/Web/TCPSocket.h"

#include "Platform/Qt/StreamConnection.h"

#include <algorithm>
#include <cstring>

namespace VARO {

bool TCPSocket::Write(const void* data, u32 size)
{
    if (!IsConnected())
        return false;
    if (size == 0)
        return true;
    // Only a write into an empty buffer sends at once; otherwise bytes are already waiting and go
    // out in order with the next Send.
    const bool wasEmpty = outgoing.empty();
    const u8* bytes = static_cast<const u8*>(data);
    outgoing.insert(outgoing.end(), bytes, bytes + size);
    outgoingCount += size;
    if (wasEmpty)
        Send();
    return true;
}

bool TCPSocket::Read(void* buffer, u32 size)
{
    if (incomingCount < size)
        return false;
    Take(buffer, size);
    return true;
}

bool TCPSocket::Peek(void* buffer, u32 size) const
{
    // This test also bounds the loop below, which has no check of its own for the end of the
    // queue.
    if (incomingCount < size)
        return false;
    u8* write = static_cast<u8*>(buffer);
    u64 left = size;
    for (auto block = incoming.begin(); left > 0; ++block)
    {
        const u64 count = std::min<u64>(left, block->bytes.size() - block->position);
        std::memcpy(write, block->bytes.data() + block->position, count);
        write += count;
        left -= count;
    }
    return true;
}

bool TCPSocket::ReadLine(AString& line)
{
    u64 lineLength = 0;
    bool found = false;
    // Tells whether the last byte seen was a CR, and carries over when CR and LF arrive in
    // different blocks. A CR inside the line is reset by the next byte and stays in the text.
    bool carriageReturnBefore = false;
    for (const Block& block : incoming)
    {
        for (u32 at = block.position; at < block.bytes.size() && !found; ++at)
        {
            if (block.bytes[at] == '\n')
                found = true;
            else
            {
                carriageReturnBefore = block.bytes[at] == '\r';
                ++lineLength;
            }
        }
        if (found)
            break;
    }
    if (!found || lineLength - (carriageReturnBefore ? 1 : 0) >= AString::npos)
        return false;
    // For "AB" followed by CR and LF, lineLength is 3 with the CR, so the text is 2 bytes long and
    // 2 terminator bytes are taken after it.
    const u32 textLength = u32(lineLength - (carriageReturnBefore ? 1 : 0));
    AString text;
    if (textLength > 0)
    {
        text.Reserve(textLength, true);
        Take(text.GetBuffer(), textLength);
        text.SetLength(textLength);
    }
    char terminator[2];
    Take(terminator, carriageReturnBefore ? 2 : 1);
    // Assigned only on success, so the caller's line is unchanged when false is returned.
    line = text;
    return true;
}

// Needs size to be at most incomingCount, which the callers check, as front() on an empty queue is
// undefined. Taking 80 bytes when the first block has 70 left copies those 70, drops the block and
// takes 10 from the next.
void TCPSocket::Take(void* buffer, u64 size)
{
    u8* write = static_cast<u8*>(buffer);
    while (size > 0)
    {
        Block& block = incoming.front();
        const u64 count = std::min<u64>(size, block.bytes.size() - block.position);
        std::memcpy(write, block.bytes.data() + block.position, count);
        write += count;
        size -= count;
        incomingCount -= count;
        block.position += u32(count);
        if (block.position == block.bytes.size())
            incoming.pop_front();
    }
}

void TCPSocket::Receive()
{
    // An event may close this socket and drop its connection.
    while (IsConnected() && GetConnection()->GetAvailable() > 0)
    {
        StreamConnection* stream = GetConnection();
        Block block;
        block.bytes.resize(std::min<u64>(stream->GetAvailable(), ReceiveBlockSize));
        // Cut down to what Read really delivered, so the block holds no filler bytes and the count
        // stays true.
        block.bytes.resize(stream->Read(block.bytes.data(), u32(block.bytes.size())));
        if (block.bytes.empty())
            return;
        incomingCount += block.bytes.size();
        // Queued and counted before the event, so the handler can read the bytes straight away. If
        // 70000 bytes are waiting and reads come back full, it is called three times, after 32768,
        // 32768 and 4464 bytes.
        incoming.push_back(std::move(block));
        OnDataReceived();
    }
}

void TCPSocket::Send()
{
    if (outgoing.empty())
        return;
    std::vector<u8> bytes;
    // The buffer is emptied before writing, so a failed write discards the rest instead of leaving
    // it for a later connection.
    bytes.swap(outgoing);
    outgoingCount = 0;
    constexpr u64 piece = 1 << 20;
    // Written in pieces of at most 1 MiB, so each count fits the u32 parameter: 2.5 MiB goes out
    // as 1, 1 and 0.5.
    for (u64 done = 0; done < bytes.size(); done += piece)
    {
        const u32 count = u32(std::min<u64>(piece, bytes.size() - done));
        if (!GetConnection()->Write(bytes.data() + done, count))
        {
            Close();
            return;
        }
    }
}

void TCPSocket::FinalRelease()
{
    // The manager lists this socket by plain pointer, so it must be unlisted before the object
    // goes. Closing here rather than in a destructor also lets the closing event reach the
    // overrides of derived classes.
    Close();
    Socket::FinalRelease();
}

} // namespace VARO
