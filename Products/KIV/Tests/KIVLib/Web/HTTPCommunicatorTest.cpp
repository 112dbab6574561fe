/*
 * Feeds scripted bytes to an HTTPCommunicator and checks the requests it writes, the events it
 * sends and the body it hands out. Start connects a new communicator and observer and brings the
 * scripted connection up; each Deliver then adds bytes and ticks once, so one call is one piece as
 * the communicator sees it. Connections gather in the shared list Made(), and Connection(0) is its
 * first, so a test that runs several exchanges clears the list between them.
 */
#include "KIVLib/Web/HTTPCommunicator.h"

#include "KIVLib/Web/TCPSocketNotifier.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

class HTTPCommunicatorTest : public ScriptedWebTest
{
protected:
    // A communicator connected to its (scripted) peer.
    void Start(const char* host = "127.0.0.1", u16 port = 443, bool encrypted = true)
    {
        communicator = Make<HTTPCommunicator>(AString("Kivmaker/4.3"));
        observer = Make<RecordingHTTPObserver>();
        observer->Connect(communicator.Get());
        ASSERT_TRUE(communicator->Connect(AString(host), port, encrypted));
        ComeUp();
    }

    void Deliver(const std::string& bytes)
    {
        Connection(0).Deliver(bytes);
        Tick();
    }

    std::string Body()
    {
        // CopyBody is given no size, so the buffer must first be made as long as the content
        // length. A refused copy returns "(no body)", which keeps it apart from a body of zero
        // bytes.
        std::string body(communicator->GetContentLength(), '\0');
        if (!communicator->CopyBody(body.data()))
            return "(no body)";
        return body;
    }

    RefPointer<HTTPCommunicator> communicator;
    RefPointer<RecordingHTTPObserver> observer;
};

TEST_F(HTTPCommunicatorTest, SplitURLTakesSecureAndLoopbackAddresses)
{
    const struct
    {
        const char* url;
        bool valid;
        const char* host;
        u32 port;
        const char* path;
        bool encrypted;
    } cases[] = {
        {"https://service.example/a/b?x=1&y=2", true, "service.example", 443, "/a/b?x=1&y=2", true},
        {"HTTPS://service.example:8443/a", true, "service.example", 8443, "/a", true},
        {"https://service.example", true, "service.example", 443, "/", true},
        {"http://127.0.0.1:8080/q?x", true, "127.0.0.1", 8080, "/q?x", false},
        {"http://LocalHost/", true, "LocalHost", 80, "/", false},
        {"http://[::1]:81/p", true, "::1", 81, "/p", false},
        {"https://[::1]/p", true, "::1", 443, "/p", true},
        {"http://service.example/", false, "", 0, "", false},
        {"http://127.0.0.2/", false, "", 0, "", false},
        {"ftp://service.example/", false, "", 0, "", false},
        {"https:///path", false, "", 0, "", false},
        {"https://service.example:http/", false, "", 0, "", false},
        {"https://service.example:/", false, "", 0, "", false},
        {"https://service.example:65536/", false, "", 0, "", false},
        {"https://service.example:99999999999/", false, "", 0, "", false},
        {"https://user@service.example/", false, "", 0, "", false},
    };
    for (const auto& c : cases)
    {
        String host;
        String path;
        u32 port = 0;
        bool encrypted = false;
        ASSERT_EQ(HTTPCommunicator::SplitURL(String(c.url), host, port, path, encrypted), c.valid) << c.url;
        if (!c.valid)
            continue;
        EXPECT_EQ(ToStd(host), c.host) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_EQ(ToStd(path), c.path) << c.url;
        EXPECT_EQ(encrypted, c.encrypted) << c.url;
    }
}

TEST_F(HTTPCommunicatorTest, RequestsNameTheHostWithItsPortWhenNotTheDefault)
{
    Start("service.example", 8443);
    // An empty content type falls back to the form type. Content-Length counts the body's bytes:
    // model=abc is 9.
    communicator->Post(AString("/up?x=1"), AString("model=abc"), AString());
    EXPECT_EQ(Connection(0).written, "POST /up?x=1 HTTP/1.1\r\nUser-Agent: Kivmaker/4.3\r\nHost: service.example:8443\r\n"
                                     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\n"
                                     "model=abc");
    Connection(0).written.clear();
    communicator->Post(AString("/e"), AString(), AString("text/xml"));
    EXPECT_EQ(Connection(0).written, "POST /e HTTP/1.1\r\nUser-Agent: Kivmaker/4.3\r\nHost: service.example:8443\r\n"
                                     "Content-Type: text/xml\r\nContent-Length: 0\r\n\r\n");
}

TEST_F(HTTPCommunicatorTest, GetOnTheSchemesPortNamesTheHostAlone)
{
    Start("service.example", 443);
    // 443 is the default port of an encrypted connection, so Host leaves it out. Unlike Post, Get
    // asks with HTTP/1.0, and it accepts no coding but identity.
    communicator->Get(AString("/BrickVersion.xml"));
    EXPECT_EQ(Connection(0).written, "GET /BrickVersion.xml HTTP/1.0\r\nHost: service.example\r\nAccept: */*\r\n"
                                     "Accept-Language: en-us, en;q=0.5\r\nAccept-Encoding: identity, *;q=0\r\n"
                                     "Accept-Charset: utf-8, *;q=0\r\nUser-Agent: Kivmaker/4.3\r\n\r\n");
}

TEST_F(HTTPCommunicatorTest, ProgressOfAPlainBodyThatArrivesInPieces)
{
    Start();
    Deliver("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
    Deliver("0123");
    Deliver("456789");
    // Progress counts body bytes alone: two events stand at 0 of 10, then the pieces of 4 and 6
    // bytes take it to 4 and 10, the last just before the reply event.
    EXPECT_EQ(observer->events,
              (std::vector<std::string>{"connected", "data 0 10", "data 0 10", "data 4 10", "data 10 10", "reply 10"}));
    EXPECT_EQ(Body(), "0123456789");
}

TEST_F(HTTPCommunicatorTest, ErrorStatusAbortsWithoutABody)
{
    Start();
    // The body arrives in full, yet the error status ends in an abort, with nothing to copy and
    // the connection closed from this side.
    Deliver("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_EQ(observer->Outcomes(), std::vector<std::string>{"abort"});
    char buffer[4];
    EXPECT_FALSE(communicator->CopyBody(buffer));
    EXPECT_TRUE(Connection(0).closedByOwner);
}

// What a reply comes to, whatever pieces it arrives in.
struct ReplyCase
{
    const char* name;
    std::string reply;
    // The peer closes after sending it.
    bool closes;
    std::string outcome;
    std::string body;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const ReplyCase& replyCase, std::ostream* out)
{
    *out << replyCase.name;
}

// Add new cases at the end, because a later test picks the chunked one by its index 3. Header
// names match whole and without regard to case, so X-Content-Length does not replace the length 2.
// Chunked coding beats a Content-Length before or after it: 99 and 1 are both ignored and the
// chunk gives 2. A 100 reply is skipped and the one after it counts.
const ReplyCase replyCases[] = {
    {"plain", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, "reply 5", "hello"},
    {"names without case", "HTTP/1.1 200 OK\r\ncontent-LENGTH:5\r\n\r\nhello", false, "reply 5", "hello"},
    {"a name inside another", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Content-Length: 3\r\n\r\nhi", false,
     "reply 2", "hi"},
    {"chunked with an extension",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;name=value\r\nabc\r\n5\r\ndefgh\r\n0\r\n\r\n", false,
     "reply 8", "abcdefgh"},
    {"chunked overrides an earlier length",
     "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\nContent-Length: 1\r\n\r\n"
     "2\r\nab\r\n0\r\n\r\n",
     false, "reply 2", "ab"},
    {"close-delimited", "HTTP/1.0 200 OK\r\nServer: loopback\r\n\r\nto the end", true, "reply 10", "to the end"},
    {"empty close-delimited", "HTTP/1.0 200 OK\r\n\r\n", true, "reply 0", ""},
    {"302 with Location", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: https://127.0.0.1/next?x=1\r\n\r\n",
     false, "url https://127.0.0.1/next?x=1", "(no body)"},
    {"100 then 200", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, "reply 2",
     "ok"},
    {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno", false, "abort", "(no body)"},
};

class ReplyPiecesTest : public HTTPCommunicatorTest, public ::testing::WithParamInterface<ReplyCase>
{
protected:
    // Delivers the reply in the given pieces; the peer closes after the last when the case says so.
    void Run(const std::vector<std::string>& pieces)
    {
        Start();
        communicator->Get(AString("/"));
        for (const std::string& piece : pieces)
            Deliver(piece);
        if (GetParam().closes)
        {
            // A reply with neither length nor chunks has no other end than the close, so its
            // outcome comes with this tick.
            Connection(0).SetState(StreamConnection::State::Closed);
            Tick();
        }
    }
};

TEST_P(ReplyPiecesTest, SameOutcomeInOnePieceAndSplitAtEveryByte)
{
    const ReplyCase& c = GetParam();
    // Split 0 sends the reply whole; split 1 sends its first byte and then the rest, and so on up
    // to the last byte alone. The cut thus falls once inside each header name, line end and chunk
    // size, and no piece is empty.
    for (size_t split = 0; split < c.reply.size(); ++split)
    {
        std::vector<std::string> pieces;
        if (split > 0)
            pieces.push_back(c.reply.substr(0, split));
        pieces.push_back(c.reply.substr(split));
        Run(pieces);
        EXPECT_EQ(observer->Outcomes(), std::vector<std::string>{c.outcome}) << "split at " << split;
        EXPECT_EQ(Body(), c.body) << "split at " << split;
        // Without this, Connection(0) in the next round would still be the old connection and the
        // new communicator would receive nothing.
        ScriptedStreamConnection::Made().clear();
    }
}

std::string ReplyCaseName(const ::testing::TestParamInfo<ReplyCase>& replyCase)
{
    // GoogleTest allows letters, digits and underscores in these names, so "100 then 200" becomes
    // 100_then_200. Two cases must not end up with the same name.
    std::string name;
    for (const char c : std::string(replyCase.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyPiecesTest, ::testing::ValuesIn(replyCases), ReplyCaseName);

TEST_F(HTTPCommunicatorTest, AByteAtATimeGivesTheSameReply)
{
    Start();
    // The chunked case with an extension, 3 and 5 bytes long. Here the parser has to stop and
    // resume at each byte, not just at one cut.
    const std::string reply = replyCases[3].reply;
    for (const char byte : reply)
        Deliver(std::string(1, byte));
    EXPECT_EQ(observer->Outcomes(), std::vector<std::string>{"reply 8"});
    EXPECT_EQ(Body(), "abcdefgh");
}

// Hears only how an exchange ends: a long reply brings a progress event per chunk.
class OutcomeObserver : public HTTPCommunicatorObserver
{
public:
    void OnConnected() override {}
    void OnReply(u32 contentLength) override { outcomes.push_back("reply " + std::to_string(contentLength)); }
    void OnDataReceived(u32, u32) override {}
    void Abort() override { outcomes.push_back("abort"); }
    void SetURL(const String& url) override { outcomes.push_back("url " + ToStd(url)); }

    std::vector<std::string> outcomes;
};

// A service may cut its reply into the smallest chunks there are; the body is kept whole
// up to the cap and the first chunk past it ends the exchange.
TEST_F(HTTPCommunicatorTest, AMegabyteOfOneByteChunksUpToTheCap)
{
    constexpr u64 cap = 1024 * 1024;
    std::string expected;
    std::string chunks;
    // Each chunk takes 6 bytes on the wire, such as "1", CR LF, "a", CR LF, so the whole is 6 MB.
    // That makes 96 pieces of 64 KB, and as 65536 is no multiple of 6, the pieces also end in the
    // middle of chunks.
    for (u64 at = 0; at < cap; ++at)
    {
        const char byte = char('a' + at % 26);
        expected += byte;
        chunks += std::string("1\r\n") + byte + "\r\n";
    }
    // The first ending closes the body at exactly the cap, which is still allowed. The second adds
    // one byte, cap + 1, and must abort although a proper last chunk follows.
    const struct
    {
        const char* ending;
        std::string outcome;
    } endings[] = {
        {"0\r\n\r\n", "reply " + std::to_string(cap)},
        {"1\r\nz\r\n0\r\n\r\n", "abort"},
    };
    for (const auto& ending : endings)
    {
        SCOPED_TRACE(ending.outcome);
        ScriptedStreamConnection::Made().clear();
        communicator = Make<HTTPCommunicator>(AString("Kivmaker/4.3"));
        communicator->SetBodyLimit(cap);
        const RefPointer<OutcomeObserver> outcomes = Make<OutcomeObserver>();
        outcomes->Connect(communicator.Get());
        ASSERT_TRUE(communicator->Connect(AString("127.0.0.1"), 443, true));
        ComeUp();
        communicator->Get(AString("/patch"));
        Deliver("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        constexpr size_t piece = 64 * 1024;
        for (size_t at = 0; at < chunks.size(); at += piece)
            Deliver(chunks.substr(at, piece));
        // Reaching the cap is no end by itself: the exchange still waits for the next chunk line.
        EXPECT_TRUE(outcomes->outcomes.empty());
        Deliver(ending.ending);
        EXPECT_EQ(outcomes->outcomes, std::vector<std::string>{ending.outcome});
        if (ending.outcome == "abort")
            continue;
        ASSERT_EQ(communicator->GetContentLength(), cap);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both megabyte strings on a
        // mismatch.
        EXPECT_TRUE(Body() == expected);
    }
}

TEST_F(HTTPCommunicatorTest, ABodyIsCopiedOnceAndWhatFollowsItStaysInTheSocket)
{
    const struct
    {
        const char* name;
        std::string reply;
        // The last chunk's trailer is not read either.
        u64 left;
    } cases[] = {
        {"plain", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcrest", 4},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\nrest", 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedStreamConnection::Made().clear();
        Start();
        Deliver(c.reply);
        EXPECT_EQ(observer->Outcomes(), std::vector<std::string>{"reply 3"});
        EXPECT_EQ(communicator->GetSocket()->GetIncomingCount(), c.left);
        // The first copy uses the body up and the second is refused, while the content length
        // stays at 3.
        EXPECT_EQ(Body(), "abc");
        EXPECT_EQ(Body(), "(no body)");
        EXPECT_EQ(communicator->GetContentLength(), 3u);
    }
}

TEST_F(HTTPCommunicatorTest, CancelEndsARunningExchangeOnce)
{
    Start();
    Deliver("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhe");
    // Two of five bytes have arrived. The second Cancel and the peer's close both come after the
    // end and must add no further abort.
    communicator->Cancel();
    communicator->Cancel();
    Connection(0).SetState(StreamConnection::State::Closed);
    Tick();
    EXPECT_EQ(observer->Outcomes(), std::vector<std::string>{"abort"});
}

} // namespace
} // namespace VARO::Testing
