#pragma once

#include "Base/AString.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "KIVLib/Web/HTTPCommunicatorObserver.h"
#include "KIVLib/Web/TCPSocketObserver.h"

#include <vector>

namespace VARO {

class TCPSocketNotifier;

// One HTTP exchange over one socket: writes the request, parses the reply as
// its bytes arrive, keeps the body and tells its observers how it went. It
// follows no redirect itself. Replies are held to limits: a header block of
// at most HeaderBlockLimit bytes, a body of at most the body limit, sizes
// that fit 32 bits. The body moves out of the socket as it arrives into one
// buffer that at most doubles as it grows, so that however a reply is cut
// up, it holds no more than twice its bytes.
class HTTPCommunicator : public TCPSocketObserver, public NotifierT<HTTPCommunicator, HTTPCommunicatorObserver>
{
public:
    static constexpr u64 HeaderBlockLimit = 64 * 1024;
    static constexpr u64 DefaultBodyLimit = 1024 * 1024;

    explicit HTTPCommunicator(const AString& userAgent);
    ~HTTPCommunicator() override;

    // Accepts "https://" (port 443 unless given) and "http://" to a loopback
    // host only (port 80 unless given); the path keeps its query.
    static bool SplitURL(const String& url, String& host, u32& port, String& path, bool& encrypted);

    // Lengths are reported in 32 bits, so no limit lies above that.
    void SetBodyLimit(u64 bytes) { bodyLimit = bytes < 0xFFFFFFFFull ? bytes : 0xFFFFFFFFull; }
    u64 GetBodyLimit() const { return bodyLimit; }

    // False, with no notification to follow, when the attempt cannot start.
    bool Connect(const AString& host, u16 port, bool encrypted);
    // An empty content type sends the form type.
    void Post(const AString& path, const AString& body, const AString& contentType);
    void Get(const AString& path);
    // Closes the connection and lets the socket go; an exchange still running ends in Abort.
    void Cancel();

    // The body length once the reply is complete; 0 before.
    u32 GetContentLength() const;
    // The whole body, once: the communicator lets go of it with the copy.
    bool CopyBody(void* buffer);
    bool IsFinished() const { return finished; }
    TCPSocketNotifier* GetSocket() const { return socket.Get(); }

    void FinalRelease() override;

    void OnDisconnected() override;
    void OnConnected() override;
    void OnConnectFailed() override;
    void OnDataReceived() override;

private:
    enum class BlockMode
    {
        None,
        Interim,
        Redirect
    };

    void SendRequest(const AString& head, const AString& body);
    void ParseReply();
    bool ParseHeaderLine();
    bool ReadStatusLine(const AString& line);
    bool ReadHeaderLine(const AString& line);
    bool EndHeaderBlock();
    bool ParseChunk();
    bool ReadChunkSize();
    bool TakeChunkData();
    bool ReadChunkEnd();
    void ParsePlainBody();
    // Moves count buffered bytes of the socket to the end of the body.
    void TakeIntoBody(u64 count);
    void ReportProgress(u64 received, u64 total);
    void Finish(u64 length);
    void Redirect(const AString& url);
    void Fail();

    AString host;
    AString userAgent;
    u16 port = 0;
    u16 schemePort = 80;
    RefPointer<TCPSocketNotifier> socket;
    u64 contentLength = 0;
    u64 chunkRemaining = 0;
    u64 bodyLimit = DefaultBodyLimit;
    u64 headerBytes = 0;
    std::vector<u8> replyBody;
    BlockMode mode = BlockMode::None;
    bool statusSeen = false;
    bool lengthGiven = false;
    bool chunked = false;
    bool chunkDataTaken = false;
    bool bodyCopied = false;
    bool readingHeaders = true;
    bool finished = false;
    bool redirected = false;
    // One outcome per exchange: a reply, a failure or a redirect.
    bool ended = false;
};

} // namespace VARO
