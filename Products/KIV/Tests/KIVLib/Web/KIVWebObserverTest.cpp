/*
 * Runs whole web requests over scripted connections and a clock the tests move by hand, checking
 * that each request ends once and within its limits. Run opens a request and plays one prepared
 * reply per connection; a followed redirect opens the next connection and so takes the next reply.
 * The time-out tests do without Run, because they have to move the clock between single bytes.
 */
#include "KIVLib/Web/KIVWebObserver.h"

#include "KIVLib/Web/HTTPCommunicator.h"
#include "Resources/XMLDOM.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

class KIVWebObserverTest : public ScriptedWebTest
{
protected:
    // Opens the request and answers each connection it makes with the next
    // reply, in pieces of at most pieceSize bytes, until the request ends.
    // Returns the bytes delivered.
    u64 Run(TextRequest& request, const char* url, const std::vector<std::string>& replies, size_t pieceSize = 4096)
    {
        request.Open(String(url), AString("form=1"));
        u64 delivered = 0;
        for (size_t index = 0; index < replies.size() && !request.IsFinished(); ++index)
        {
            // No connection was made for this reply, for example because a redirect was refused,
            // so there is nothing left to answer.
            if (ScriptedStreamConnection::Made().size() <= index)
                break;
            ScriptedStreamConnection& connection = Connection(index);
            connection.SetState(StreamConnection::State::Connected);
            Tick();
            const std::string& reply = replies[index];
            // Delivery stops as soon as the request ends, so the returned count shows how much was
            // taken in before a failure, to within one piece.
            for (size_t at = 0; at < reply.size() && !request.IsFinished(); at += pieceSize)
            {
                const std::string piece = reply.substr(at, pieceSize);
                connection.Deliver(piece);
                delivered += piece.size();
                Tick();
            }
            // The peer closes after its reply. That completes a body without a length and breaks
            // off one that is shorter than announced.
            if (!request.IsFinished())
            {
                connection.SetState(StreamConnection::State::Closed);
                Tick();
            }
        }
        return delivered;
    }
};

std::string Repeat(const std::string& text, size_t times)
{
    std::string result;
    for (size_t index = 0; index < times; ++index)
        result += text;
    return result;
}

const std::string ok = "HTTP/1.1 200 OK\r\n";

TEST_F(KIVWebObserverTest, HostileRepliesFailOnceWithinTheirCaps)
{
    const u64 headerCap = HTTPCommunicator::HeaderBlockLimit;
    const u64 bodyCap = KIVWebObserver::XMLReplyLimit;
    const std::string loop = "HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1/again\r\n\r\n";
    // The 4096 added to a cap is one piece, since the failure shows after the piece that crosses
    // it. A bound of 4096 alone means the announced size must fail at once, before the body comes.
    // 80 filler lines of 1002 bytes make 80160, above 64 KB. 4294967296 and hex 100000000 are both
    // 2 to the 32nd and would become 0 in 32 bits. The redirect loop may take 6 replies: the first
    // and five followed.
    const struct
    {
        const char* name;
        bool post;
        std::vector<std::string> replies;
        // The request must have failed before more than this was delivered.
        u64 deliveredAtMost;
    } cases[] = {
        {"a header block over 64 KB", false, {ok + Repeat("X-Filler: " + std::string(990, 'x') + "\r\n", 80) + "\r\n"},
         headerCap + 4096},
        {"a line without end", false, {ok + "X-Filler: " + std::string(200000, 'x')}, headerCap + 4096},
        {"a Content-Length over 32 bits", false, {ok + "Content-Length: 4294967296\r\n\r\nabc"}, 1000},
        {"a Content-Length over the cap",
         false,
         {ok + "Content-Length: " + std::to_string(bodyCap + 1) + "\r\n\r\n" + std::string(bodyCap + 1, 'b')},
         4096},
        {"a chunk size over 32 bits", false, {ok + "Transfer-Encoding: chunked\r\n\r\n100000000\r\nabc"}, 1000},
        {"a chunk size over the cap",
         false,
         {ok + "Transfer-Encoding: chunked\r\n\r\n100001\r\n" + std::string(0x100001, 'c') + "\r\n0\r\n\r\n"},
         4096},
        {"chunks adding up over the cap",
         false,
         {ok + "Transfer-Encoding: chunked\r\n\r\n" + Repeat("80000\r\n" + std::string(0x80000, 'c') + "\r\n", 3)},
         bodyCap + 4096},
        {"a close-delimited body over the cap", false, {ok + "\r\n" + std::string(bodyCap + 10000, 'b')}, bodyCap + 4096},
        {"a body cut short", false, {ok + "Content-Length: 10\r\n\r\nabcd"}, 1000},
        {"a chunked body cut short", false, {ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nabc"}, 1000},
        {"a malformed chunk end", false, {ok + "Transfer-Encoding: chunked\r\n\r\n3\r\nabcXY0\r\n\r\n"}, 1000},
        {"a redirect loop", false, {loop, loop, loop, loop, loop, loop, loop, loop}, 6 * loop.size()},
        {"a redirect to http://", false, {"HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1/plain\r\n\r\n"}, 1000},
        {"a POST redirected to another host", true,
         {"HTTP/1.1 307 Moved\r\nLocation: https://elsewhere.example/x\r\n\r\n"}, 1000},
        {"a 3xx without Location", false, {"HTTP/1.1 302 Found\r\nContent-Length: 2\r\n\r\nok"}, 1000},
        {"an empty Location", false, {"HTTP/1.1 302 Found\r\nLocation: \r\n\r\n"}, 1000},
        {"a status line that is none", false, {"SPDY 200 OK\r\n\r\n"}, 1000},
        {"a coding other than chunks", false, {ok + "Transfer-Encoding: gzip\r\n\r\nabc"}, 1000},
    };
    for (const auto& c : cases)
    {
        ScriptedStreamConnection::Made().clear();
        const RefPointer<TextRequest> request = Make<TextRequest>(c.post, 30000);
        const u64 delivered = Run(*request, "https://127.0.0.1/service", c.replies);
        EXPECT_TRUE(request->IsFinished() && request->HasFailed()) << c.name;
        EXPECT_EQ(request->aborts, 1) << c.name;
        EXPECT_LE(delivered, c.deliveredAtMost) << c.name;
    }
}

TEST_F(KIVWebObserverTest, FollowsUpToFiveRedirects)
{
    const std::string hop = "HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1/again\r\n\r\n";
    const RefPointer<TextRequest> request = Make<TextRequest>(false, 30000);
    // Five hops are followed and the sixth reply is the answer; a sixth hop would fail, as the
    // redirect loop case shows.
    Run(*request, "https://127.0.0.1/start", {hop, hop, hop, hop, hop, ok + "Content-Length: 4\r\n\r\ndone"});
    EXPECT_FALSE(request->HasFailed());
    EXPECT_EQ(request->body, "done");
    EXPECT_EQ(request->GetRedirectCount(), 5u);
}

TEST_F(KIVWebObserverTest, APostRedirectedOnTheSameHostIsSentAgainAsTheSamePost)
{
    const RefPointer<TextRequest> request = Make<TextRequest>(true, 30000);
    Run(*request, "https://127.0.0.1:8443/first",
        {"HTTP/1.1 307 Moved\r\nLocation: https://127.0.0.1:8443/second?x=2\r\n\r\n", ok + "Content-Length: 2\r\n\r\nok"});
    ASSERT_EQ(ScriptedStreamConnection::Made().size(), 2u);
    const std::string& second = Connection(1).written;
    EXPECT_EQ(second.substr(0, second.find("\r\n")), "POST /second?x=2 HTTP/1.1");
    EXPECT_NE(second.find("Host: 127.0.0.1:8443\r\n"), std::string::npos);
    // The last 10 characters are the blank line's 4 and the 6 of form=1, so the body directly
    // follows the headers and was sent again unchanged.
    EXPECT_EQ(second.substr(second.size() - 10), "\r\n\r\nform=1");
    EXPECT_EQ(request->body, "ok");
}

TEST_F(KIVWebObserverTest, OnlyProgressReArmsTheIdleTimeOut)
{
    const RefPointer<TextRequest> request = Make<TextRequest>(false, 1000);
    request->Open(String("https://127.0.0.1/slow"), AString());
    ScriptedStreamConnection& connection = ComeUp();
    connection.Deliver(ok + "Content-Length: 10\r\n\r\n");
    Tick();
    // Five waits of 900 ms add up to 4500, far beyond the 1000 allowed, but each new byte starts
    // the wait afresh. With 5 of 10 bytes in, the request is still open.
    for (int step = 0; step < 5; ++step)
    {
        clock.AdvanceMilliseconds(900);
        connection.Deliver("x");
        Tick();
    }
    EXPECT_FALSE(request->IsFinished());
    // Exactly 1000 ms of silence is still within the limit; the next millisecond ends the request.
    clock.AdvanceMilliseconds(1000);
    Tick();
    EXPECT_FALSE(request->IsFinished());
    clock.AdvanceMilliseconds(1);
    Tick();
    EXPECT_TRUE(request->IsFinished() && request->HasFailed());
    EXPECT_EQ(request->aborts, 1);
    EXPECT_TRUE(connection.closedByOwner);
}

TEST_F(KIVWebObserverTest, RepeatedHeadersDoNotHoldTheRequestOpen)
{
    const RefPointer<TextRequest> request = Make<TextRequest>(false, 1000);
    request->Open(String("https://127.0.0.1/slow"), AString());
    ScriptedStreamConnection& connection = ComeUp();
    connection.Deliver(ok);
    // Each length line reports progress (0, 10): no progress at all.
    for (int step = 0; step < 3; ++step)
    {
        // Three waits of 400 ms make 1200. The limit of 1000 is passed in the third step, provided
        // that the repeated lines did not restart the wait.
        clock.AdvanceMilliseconds(400);
        connection.Deliver("Content-Length: 10\r\n");
        Tick();
    }
    EXPECT_TRUE(request->IsFinished() && request->HasFailed());
}

TEST_F(KIVWebObserverTest, AWholeTimeLimitEndsATrickle)
{
    const RefPointer<TextRequest> request = Make<TextRequest>(true, 30000);
    request->SetTotalTimeLimit(KIVWebObserver::XMLCallTimeLimit);
    request->Open(String("https://127.0.0.1/initialise"), AString("a=b"));
    ScriptedStreamConnection& connection = ComeUp();
    // The length is set far above what the trickle is meant to deliver, so the request cannot
    // simply complete while the time limit is being tested.
    connection.Deliver(ok + "Content-Length: 1000\r\n\r\n");
    Tick();
    u64 elapsed = 0;
    // One byte a second keeps the idle time-out of 30000 ms away, so just the total limit can end
    // this. The second condition stops the loop if that limit fails to act.
    while (!request->IsFinished() && elapsed <= KIVWebObserver::XMLCallTimeLimit)
    {
        clock.AdvanceMilliseconds(1000);
        elapsed += 1000;
        connection.Deliver("x");
        Tick();
    }
    EXPECT_TRUE(request->HasFailed());
    // The clock moves in steps of 1000 ms, so the end can be placed to within one step on either
    // side of the limit.
    EXPECT_GT(elapsed, KIVWebObserver::XMLCallTimeLimit - 1000);
    EXPECT_LE(elapsed, KIVWebObserver::XMLCallTimeLimit + 1000);
}

TEST_F(KIVWebObserverTest, OutcomesAreFinal)
{
    const RefPointer<TextRequest> request = Make<TextRequest>(false, 30000);
    request->Open(String("ftp://127.0.0.1/"), AString());
    EXPECT_TRUE(request->IsFinished() && request->HasFailed());
    // Open already refused the ftp address, which counted the first abort. This call raises the
    // count to 2, but neither it nor Succeed changes the outcome.
    request->Abort();
    request->Succeed();
    EXPECT_TRUE(request->HasFailed());
    EXPECT_EQ(request->aborts, 2);

    const RefPointer<TextRequest> done = Make<TextRequest>(false, 30000);
    Run(*done, "https://127.0.0.1/x", {ok + "Content-Length: 1\r\n\r\n1"});
    // The same holds the other way round: an abort after success does not turn it into a failure.
    done->Abort();
    EXPECT_FALSE(done->HasFailed());
}

TEST_F(KIVWebObserverTest, AnXMLReplyIsReadUpToItsFirstZeroByte)
{
    class XMLRequest : public TextRequest
    {
    public:
        XMLRequest() : TextRequest(true, 30000) {}
        void OnReply(u32 contentLength) override
        {
            const RefPointer<XMLDOM> document = Make<XMLDOM>();
            // The reads run in order and stop at the first that goes wrong. The missing element
            // must return false and leave number at its 7, and "yes" has to read as true.
            if (ReadReplyXML(contentLength, document.Get()) && ReadXMLString(document.Get(), String("a"), text) &&
                !ReadXMLInt(document.Get(), String("missing"), number) && ReadXMLBool(document.Get(), String("b"), flag))
                Succeed();
            else
                Fail();
        }
        String text;
        u32 number = 7;
        bool flag = false;
    };
    // The zero is appended as a char, so the string keeps it and size() counts it and the tail.
    // Content-Length therefore covers the unclosed "<garbage", which would spoil the document if
    // it were parsed too.
    const std::string body = std::string("<r><a>text</a><b>yes</b></r>") + '\0' + "<garbage";
    const RefPointer<XMLRequest> request = Make<XMLRequest>();
    Run(*request, "https://127.0.0.1/x", {ok + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body});
    EXPECT_FALSE(request->HasFailed());
    EXPECT_EQ(ToStd(request->text), "text");
    EXPECT_EQ(request->number, 7u);
    EXPECT_TRUE(request->flag);
}

} // namespace
} // namespace VARO::Testing
