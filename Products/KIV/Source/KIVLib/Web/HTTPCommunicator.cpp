/*
 * Runs one HTTP exchange as a state machine fed by socket notifications. Connect opens the socket,
 * an observer answers OnConnected with Post or Get, and arriving bytes drive ParseReply through
 * the header lines and then a chunked or plain body. The line and chunk steps return false when
 * they need more bytes or the exchange is over, so each arrival resumes where the last one
 * stopped. Finish, Redirect and Fail set ended before they notify, which keeps the outcome to a
 * single one. Observers may cancel from inside a notification, so ended is tested again after
 * progress reports.
 */
#include "KIVLib/Web/HTTPCommunicator.h"

#include "Base/Assertions.h"
#include "Base/TraceHook.h"
#include "KIVLib/Web/TCPSocketNotifier.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace VARO {

namespace {

constexpr u32 SocketReuseAndKeepAlive = 3;
constexpr u64 LargestSize = 0xFFFFFFFFull;

std::string LowerASCII(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

int DigitValue(char c, u32 base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value;
}

// The leading number of text; false without a digit or above 32 bits. With
// wholeText, anything after the digits fails too.
bool ReadReplySize(const std::string& text, u32 base, bool wholeText, u64& value)
{
    value = 0;
    size_t at = 0;
    while (at < text.size() && DigitValue(text[at], base) >= 0)
    {
        value = value * base + u64(DigitValue(text[at], base));
        // Tested at each digit, so value stays far below the 64-bit range however long the text
        // is. In base 16 "1a;x" gives 26 without wholeText and fails with it.
        if (value > LargestSize)
            return false;
        ++at;
    }
    return at > 0 && (!wholeText || at == text.size());
}

bool IsLoopbackHost(const std::string& host)
{
    return host == "127.0.0.1" || host == "::1" || LowerASCII(host) == "localhost";
}

std::string ToStdText(const AString& text)
{
    return std::string(text.GetData(), text.GetLength());
}

AString ToAText(const std::string& text)
{
    return AString(text.data(), u32(text.size()));
}

} // namespace

HTTPCommunicator::HTTPCommunicator(const AString& agent) : userAgent(agent) {}

HTTPCommunicator::~HTTPCommunicator() = default;

bool HTTPCommunicator::SplitURL(const String& url, String& hostOut, u32& portOut, String& pathOut, bool& encryptedOut)
{
    if (!url.IsASCII())
        return false;
    const std::string text = ToStdText(url.ToAString());
    const std::string scheme = LowerASCII(text.substr(0, 8));
    bool encrypted = false;
    size_t hostStart = 0;
    if (scheme == "https://")
    {
        encrypted = true;
        hostStart = 8;
    }
    else if (scheme.compare(0, 7, "http://") == 0)
        hostStart = 7;
    else
        return false;
    const size_t slash = text.find('/', hostStart);
    const std::string hostPart = text.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
    const std::string path = slash == std::string::npos ? std::string("/") : text.substr(slash);

    std::string host = hostPart;
    std::string portText;
    // Brackets hold an IPv6 address, whose own colons must not be taken for the port's:
    // "[::1]:8080" gives host "::1" and port text "8080".
    if (!hostPart.empty() && hostPart[0] == '[')
    {
        const size_t close = hostPart.find(']');
        if (close == std::string::npos)
            return false;
        host = hostPart.substr(1, close - 1);
        const std::string rest = hostPart.substr(close + 1);
        if (!rest.empty() && rest[0] != ':')
            return false;
        portText = rest.empty() ? rest : rest.substr(1);
        if (!rest.empty() && portText.empty())
            return false;
    }
    else if (const size_t colon = hostPart.find(':'); colon != std::string::npos)
    {
        host = hostPart.substr(0, colon);
        portText = hostPart.substr(colon + 1);
        if (portText.empty())
            return false;
    }
    u64 port = encrypted ? 443 : 80;
    if (!portText.empty() && (!ReadReplySize(portText, 10, true, port) || port == 0 || port > 65535))
        return false;
    if (host.empty() || host.find_first_of(" \t\r\n@") != std::string::npos)
        return false;
    if (!encrypted && !IsLoopbackHost(host))
        return false;
    // The outputs are written only once everything has passed, so a refused address leaves them
    // untouched.
    hostOut = String(ToAText(host));
    portOut = u32(port);
    pathOut = String(ToAText(path));
    encryptedOut = encrypted;
    return true;
}

bool HTTPCommunicator::Connect(const AString& newHost, u16 newPort, bool encrypted)
{
    VARO_ASSERT(!socket && !ended, "a communicator serves one exchange and connects once");
    host = newHost;
    port = newPort;
    // Kept so that the Host line names the port only when it differs from the scheme's: 8443 is
    // written for an encrypted connection, 443 is not.
    schemePort = encrypted ? 443 : 80;
    socket = Make<TCPSocketNotifier>();
    // Observing starts before the attempt, so no early notification is missed.
    TCPSocketObserver::Connect(socket.Get());
    return socket->Socket::Connect(host, port, SocketReuseAndKeepAlive | (encrypted ? Socket::OptionEncrypted : 0));
}

void HTTPCommunicator::Post(const AString& path, const AString& body, const AString& contentType)
{
    std::string head = "POST " + ToStdText(path) + " HTTP/1.1\r\n";
    head += "User-Agent: " + ToStdText(userAgent) + "\r\n";
    head += "Host: " + ToStdText(host) + (port != schemePort ? ":" + std::to_string(port) : std::string()) + "\r\n";
    head += "Content-Type: " +
            (contentType.IsEmpty() ? std::string("application/x-www-form-urlencoded") : ToStdText(contentType)) +
            "\r\n";
    head += "Content-Length: " + std::to_string(body.GetLength()) + "\r\n";
    SendRequest(ToAText(head), body);
}

void HTTPCommunicator::Get(const AString& path)
{
    std::string head = "GET " + ToStdText(path) + " HTTP/1.0\r\n";
    head += "Host: " + ToStdText(host) + (port != schemePort ? ":" + std::to_string(port) : std::string()) + "\r\n";
    head += "Accept: */*\r\n";
    head += "Accept-Language: en-us, en;q=0.5\r\n";
    // The parser undoes chunks but no compression, so a compressed body would reach the observers
    // still packed.
    head += "Accept-Encoding: identity, *;q=0\r\n";
    head += "Accept-Charset: utf-8, *;q=0\r\n";
    head += "User-Agent: " + ToStdText(userAgent) + "\r\n";
    SendRequest(ToAText(head), AString());
}

void HTTPCommunicator::SendRequest(const AString& head, const AString& body)
{
    TraceVerbose(String(head));
    if (!socket)
        return;
    AString request(head);
    // The head already ends its last line; this second line end makes the blank line that closes
    // the header block.
    request.Append("\r\n");
    request.Append(body);
    socket->Write(request.GetData(), request.GetLength());
}

void HTTPCommunicator::Cancel()
{
    // An observer may drop the last outside reference while it is being notified; self keeps the
    // object alive until the method returns. The socket handlers below do the same.
    const RefPointer<HTTPCommunicator> self(this);
    if (socket)
        socket->Close();
    // Fail then finds no socket to close and only reports, or does nothing when the exchange had
    // already ended.
    socket = nullptr;
    Fail();
}

u32 HTTPCommunicator::GetContentLength() const
{
    // A redirect sets finished as well, so it is ruled out separately.
    return finished && !redirected ? u32(contentLength) : 0;
}

bool HTTPCommunicator::CopyBody(void* buffer)
{
    if (!finished || redirected || bodyCopied || replyBody.size() != contentLength)
        return false;
    std::copy(replyBody.begin(), replyBody.end(), static_cast<u8*>(buffer));
    bodyCopied = true;
    // Swapping with an empty vector frees the memory, which clear would not do.
    std::vector<u8>().swap(replyBody);
    return true;
}

void HTTPCommunicator::FinalRelease()
{
    DetachAllObservers();
    TCPSocketObserver::Disconnect();
    Object::FinalRelease();
}

void HTTPCommunicator::OnConnected()
{
    const RefPointer<HTTPCommunicator> self(this);
    Notify(&HTTPCommunicatorObserver::OnConnected);
}

void HTTPCommunicator::OnConnectFailed()
{
    const RefPointer<HTTPCommunicator> self(this);
    Fail();
}

void HTTPCommunicator::OnDisconnected()
{
    const RefPointer<HTTPCommunicator> self(this);
    // The outcome is out already; the closing of the connection adds nothing.
    if (ended)
        return;
    // A reply that gave neither a length nor chunks ends with the connection.
    if (!readingHeaders && !chunked && !lengthGiven && socket)
    {
        // Bytes that came just before the close may still wait in the socket. Taking them can fail
        // on the body limit or lead an observer to cancel, hence the test of ended that follows.
        ParsePlainBody();
        if (!ended)
            Finish(replyBody.size());
        return;
    }
    Fail();
}

void HTTPCommunicator::OnDataReceived()
{
    const RefPointer<HTTPCommunicator> self(this);
    ParseReply();
}

void HTTPCommunicator::ParseReply()
{
    // Each pass consumes one header line or one chunk. Observers called on the way may end the
    // exchange or let the socket go, so both are tested before the next pass.
    while (!ended && socket)
    {
        if (readingHeaders)
        {
            if (!ParseHeaderLine())
                return;
        }
        else if (chunked)
        {
            if (!ParseChunk())
                return;
        }
        else
        {
            ParsePlainBody();
            return;
        }
    }
}

bool HTTPCommunicator::ParseHeaderLine()
{
    AString line;
    if (!socket->ReadLine(line))
    {
        // Counts the unfinished line too, so a line without an end cannot grow past the limit:
        // 60,000 bytes read and 6,000 waiting exceed 65,536.
        if (headerBytes + socket->GetIncomingCount() > HeaderBlockLimit)
            Fail();
        return false;
    }
    headerBytes += u64(line.GetLength()) + 2;
    if (headerBytes > HeaderBlockLimit)
    {
        Fail();
        return false;
    }
    if (line.IsEmpty())
        return EndHeaderBlock();
    TraceVerbose(String(line));
    if (!statusSeen)
    {
        statusSeen = true;
        return ReadStatusLine(line);
    }
    return ReadHeaderLine(line);
}

bool HTTPCommunicator::ReadStatusLine(const AString& line)
{
    const std::string text = ToStdText(line);
    const size_t blank = text.find(' ');
    u64 status = 0;
    // For "HTTP/1.1 200 OK" the number after the first blank is 200; the words behind it are
    // ignored.
    if (text.compare(0, 5, "HTTP/") != 0 || blank == std::string::npos ||
        !ReadReplySize(text.substr(blank + 1), 10, false, status))
    {
        Fail();
        return false;
    }
    if (status >= 400 && status <= 599)
    {
        Fail();
        return false;
    }
    if (status >= 100 && status <= 199)
        mode = BlockMode::Interim;
    else if (status >= 300 && status <= 399)
        mode = BlockMode::Redirect;
    else
        mode = BlockMode::None;
    return true;
}

bool HTTPCommunicator::ReadHeaderLine(const AString& line)
{
    const std::string text = ToStdText(line);
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return true;
    const std::string name = LowerASCII(text.substr(0, colon));
    const std::string value = TrimBlanks(text.substr(colon + 1));
    if (mode == BlockMode::Interim)
        return true;
    if (mode == BlockMode::Redirect)
    {
        if (name != "location")
            return true;
        Redirect(ToAText(value));
        return false;
    }
    // Chunks win over a length in either order: a length after them is skipped here, and one
    // before them is reset below. lengthGiven then stays true, which is why other places test
    // chunked as well.
    if (name == "content-length" && !chunked)
    {
        u64 length = 0;
        if (!ReadReplySize(value, 10, true, length) || length > bodyLimit)
        {
            Fail();
            return false;
        }
        contentLength = length;
        lengthGiven = true;
        ReportProgress(0, contentLength);
    }
    else if (name == "transfer-encoding")
    {
        // Only chunks are understood; a body in any other coding would be read wrong.
        if (LowerASCII(value) != "chunked")
        {
            Fail();
            return false;
        }
        chunked = true;
        contentLength = 0;
        chunkRemaining = 0;
        ReportProgress(0, 1);
    }
    return !ended;
}

bool HTTPCommunicator::EndHeaderBlock()
{
    if (!statusSeen)
    {
        Fail();
        return false;
    }
    if (mode == BlockMode::Interim)
    {
        // Starts over for the final reply's status line. headerBytes keeps its count, so all
        // blocks together share one limit.
        mode = BlockMode::None;
        statusSeen = false;
        return true;
    }
    if (mode == BlockMode::Redirect)
    {
        // A move without a destination.
        Fail();
        return false;
    }
    readingHeaders = false;
    return true;
}

bool HTTPCommunicator::ParseChunk()
{
    VARO_ASSERT(!readingHeaders && !ended, "a body is read after its headers and before the end");
    // The two fields tell where the last call stopped: nothing remaining and no data taken means a
    // size line is due, a remainder means data, and chunkDataTaken means the line end. Without
    // that flag a chunk just emptied would look like the start of a new one.
    if (chunkRemaining == 0 && !chunkDataTaken && !ReadChunkSize())
        return false;
    if (!chunkDataTaken && !TakeChunkData())
        return false;
    return ReadChunkEnd();
}

// False when the line is not all there yet, the reply is refused, or it was the last chunk.
bool HTTPCommunicator::ReadChunkSize()
{
    AString line;
    if (!socket->ReadLine(line))
    {
        if (socket->GetIncomingCount() > HeaderBlockLimit)
            Fail();
        return false;
    }
    u64 size = 0;
    // Both numbers fit 32 bits, so their sum cannot overflow. Text after the hexadecimal size,
    // such as a chunk extension, is ignored.
    if (!ReadReplySize(ToStdText(line), 16, false, size) || contentLength + size > bodyLimit)
    {
        Fail();
        return false;
    }
    if (size == 0)
    {
        Finish(contentLength);
        return false;
    }
    chunkRemaining = size;
    return true;
}

// The chunk's data is taken as it arrives, so the socket never holds a chunk whole.
bool HTTPCommunicator::TakeChunkData()
{
    // With 1,000 bytes remaining and 600 buffered, 600 are taken and 400 stay due, so the step
    // returns false until more arrive.
    const u64 count = std::min(socket->GetIncomingCount(), chunkRemaining);
    TakeIntoBody(count);
    contentLength += count;
    chunkRemaining -= count;
    if (chunkRemaining > 0)
        return false;
    chunkDataTaken = true;
    ReportProgress(contentLength, 0);
    return !ended;
}

// The data's line end: CR LF, or a lone LF.
bool HTTPCommunicator::ReadChunkEnd()
{
    u8 end[2] = {0, 0};
    // Only peeks, because a CR can arrive before its LF; both are read once they are there.
    if (!socket->Peek(end, 1) || (end[0] == '\r' && !socket->Peek(end, 2)))
        return false;
    const u32 endLength = end[0] == '\n' ? 1 : (end[0] == '\r' && end[1] == '\n' ? 2 : 0);
    if (endLength == 0)
    {
        Fail();
        return false;
    }
    socket->Read(end, endLength);
    chunkDataTaken = false;
    return true;
}

void HTTPCommunicator::ParsePlainBody()
{
    VARO_ASSERT(!readingHeaders && !ended, "a body is read after its headers and before the end");
    const u64 buffered = socket->GetIncomingCount();
    if (!lengthGiven)
    {
        if (replyBody.size() + buffered > bodyLimit)
        {
            Fail();
            return;
        }
        TakeIntoBody(buffered);
        ReportProgress(replyBody.size(), 0);
        return;
    }
    // Bytes after the body stay in the socket.
    TakeIntoBody(std::min(buffered, contentLength - replyBody.size()));
    ReportProgress(replyBody.size(), contentLength);
    // A length of 0 finishes here too, as ParseReply goes on from the headers to the body without
    // waiting for data.
    if (!ended && replyBody.size() == contentLength)
        Finish(contentLength);
}

void HTTPCommunicator::TakeIntoBody(u64 count)
{
    if (count == 0)
        return;
    const u64 held = replyBody.size();
    if (held + count > replyBody.capacity())
    {
        // Doubling keeps the spare room below what is held; a reply whose length is known
        // never gets room beyond it.
        const u64 ceiling = lengthGiven && !chunked ? contentLength : bodyLimit;
        // Holding 1,000 bytes in a full buffer, 10 more reserve 2,000, or 1,500 when that is the
        // known length. The callers have already kept held + count within the ceiling.
        replyBody.reserve(std::min(std::max(held + count, u64(replyBody.capacity()) * 2), ceiling));
    }
    replyBody.resize(held + count);
    socket->Read(replyBody.data() + held, u32(count));
}

void HTTPCommunicator::ReportProgress(u64 received, u64 total)
{
    Notify(&HTTPCommunicatorObserver::OnDataReceived, u32(std::min(received, LargestSize)), u32(total));
}

void HTTPCommunicator::Finish(u64 length)
{
    if (ended)
        return;
    // Set before notifying, so a Cancel from inside OnReply changes nothing in the outcome, and
    // finished lets OnReply call CopyBody.
    ended = true;
    finished = true;
    contentLength = length;
    // Bytes after the body stay unread in the socket.
    TCPSocketObserver::Disconnect();
    Notify(&HTTPCommunicatorObserver::OnReply, u32(contentLength));
}

void HTTPCommunicator::Redirect(const AString& url)
{
    if (ended)
        return;
    // Set first, so that a disconnect notification caused by Close finds the exchange over.
    ended = true;
    finished = true;
    redirected = true;
    if (socket)
        socket->Close();
    if (url.IsEmpty())
        Notify(&HTTPCommunicatorObserver::Abort);
    else
        Notify(&HTTPCommunicatorObserver::SetURL, String(url));
}

void HTTPCommunicator::Fail()
{
    if (ended)
        return;
    // finished stays false, so GetContentLength gives 0 and CopyBody refuses whatever part of the
    // body had arrived.
    ended = true;
    if (socket)
        socket->Close();
    Notify(&HTTPCommunicatorObserver::Abort);
}

} // namespace VARO
