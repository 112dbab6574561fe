// The network stack against the tests' own service on 127.0.0.1, over real
// encrypted connections. Bytes move in Qt's event loop, which the tests run
// by hand between ticks.
#include "Base/MainUpdater.h"
#include "Base/ManualClock.h"
#include "Base/SystemUpdater.h"
#include "Base/Version.h"
#include "KIVLib/Web/KIVWebObserver.h"
#include "KIVLib/Web/SocketManager.h"
#include "KIVLib/Web/TCPSocket.h"
#include "LoopbackService.h"
#include "Platform/Qt/StreamConnection.h"
#include "WebTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace VARO::Testing {
namespace {

// Counts the calls instead of setting flags, so that a test also notices a result reported twice.
class WatchedSocket : public TCPSocket
{
public:
    void OnConnected() override { ++connected; }
    void OnConnectFailed() override { ++connectFailed; }
    int connected = 0;
    int connectFailed = 0;
};

class LoopbackServiceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Qt allows one application object in a process. If another suite has made it, the pointer
        // here stays null and that object is left alone.
        if (!QCoreApplication::instance())
        {
            // Qt keeps referring to argc and argv for as long as the application lives, so they
            // must outlast this function.
            static int argc = 1;
            static char name[] = "KIVLibTests";
            static char* argv[] = {name, nullptr};
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
        std::ifstream authority(LoopbackService::CertificateFile("authority.pem"));
        std::stringstream text;
        text << authority.rdbuf();
        ASSERT_TRUE(TrustCertificateAuthorityForTests(AString(text.str().c_str())));
        // This version appears as "Kivmaker/4.3" in the User-Agent line that
        // TheServiceRecordsTheRequestAsSent compares byte for byte.
        KIVWebObserver::SetApplicationIdentity(String("Kivmaker"), Version{4, 3, 0, 0});
    }

    static void TearDownTestSuite()
    {
        // Gives the main updater a last tick while the Qt application still exists.
        MainUpdater::Get()->Update();
        application.reset();
    }

    // Runs Qt's loop and the program's ticks until the condition holds. The
    // bound only keeps a broken test from hanging; nothing here is timed.
    static void PumpUntil(const std::function<bool()>& condition)
    {
        // Measures real time, so the bound still works in tests whose ManualClock stands still.
        QElapsedTimer guard;
        guard.start();
        while (!condition())
        {
            // A failure leaves this helper but not the test that called it, which goes on to its
            // own checks.
            ASSERT_LT(guard.elapsed(), 30000) << "nothing happened";
            QCoreApplication::processEvents();
            SystemUpdater::Get()->Update();
            MainUpdater::Get()->Update();
            QThread::msleep(1);
        }
    }

    // Pumps for a fixed number of rounds, for tests that expect nothing to happen and so have no
    // condition to wait for. 100 rounds take at least 200 ms of real time, whatever the manual
    // clock says.
    static void Pump(int rounds)
    {
        for (int round = 0; round < rounds; ++round)
        {
            QCoreApplication::processEvents();
            SystemUpdater::Get()->Update();
            QThread::msleep(2);
        }
    }

    static std::string URL(const LoopbackService& service, const std::string& path, const char* scheme = "https")
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(service.GetPort()) + path;
    }

    // Opens a request and pumps until it finishes, so callers can read the body or the failure at
    // once. If the bound runs out, the request comes back unfinished with the failure already
    // recorded.
    static RefPointer<TextRequest> Request(bool post, const std::string& url, const char* form = "")
    {
        RefPointer<TextRequest> request = Make<TextRequest>(post, 30000);
        request->Open(String(url.c_str()), AString(form));
        PumpUntil([&] { return request->IsFinished(); });
        return request;
    }

    static inline std::unique_ptr<QCoreApplication> application;
};

// A port that nothing listens on: the system chose it and it was let go.
int UnusedPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the empty braces, which asks the system to choose one; getsockname
    // then reads back its choice.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

TEST_F(LoopbackServiceTest, ARefusedPortFailsTheConnection)
{
    // The clock stands still, so only the refusal itself can end the attempt.
    ManualClock clock(1000 * 1000);
    const RefPointer<WatchedSocket> socket = Make<WatchedSocket>();
    // True means that the attempt has begun. Its result comes through the callbacks while the loop
    // is pumped.
    ASSERT_TRUE(socket->Connect(AString("127.0.0.1"), u16(UnusedPort()), Socket::OptionEncrypted));
    PumpUntil([&] { return socket->connectFailed > 0; });
    EXPECT_EQ(socket->connected, 0);
    EXPECT_FALSE(socket->IsConnecting());
}

TEST_F(LoopbackServiceTest, AHandshakeThatNeverEndsFailsAfterTheConnectTimeOut)
{
    ManualClock clock(1000 * 1000);
    LoopbackService service({"loopback", false, true});
    const RefPointer<WatchedSocket> socket = Make<WatchedSocket>();
    ASSERT_TRUE(socket->Connect(AString("127.0.0.1"), u16(service.GetPort()), Socket::OptionEncrypted));
    // Real time passes here so that the connection can reach the stalled handshake, while the
    // manual clock does not move.
    Pump(100);
    // The limit itself still counts as in time: at 5000 ms the socket is connecting, and at 5001
    // ms it has failed.
    clock.AdvanceMilliseconds(5000);
    Pump(20);
    EXPECT_EQ(socket->connectFailed, 0);
    EXPECT_TRUE(socket->IsConnecting());
    clock.AdvanceMilliseconds(1);
    // A single system tick has to find the time-out, without help from Qt's events.
    SystemUpdater::Get()->Update();
    EXPECT_EQ(socket->connectFailed, 1);
    EXPECT_EQ(socket->connected, 0);
}

TEST_F(LoopbackServiceTest, CertificatesThatDoNotCheckFailBeforeAByteIsSent)
{
    for (const char* certificate : {"untrusted", "othername"})
    {
        LoopbackService service({certificate, false, false});
        // With a reply ready, a request that got through would be answered and recorded, so the
        // empty record below means something.
        service.AddFixture("service/call", "never");
        const RefPointer<WatchedSocket> socket = Make<WatchedSocket>();
        ASSERT_TRUE(socket->Connect(AString("127.0.0.1"), u16(service.GetPort()), Socket::OptionEncrypted));
        // Waits for either result, so a connection wrongly accepted fails the checks below instead
        // of running to the bound.
        PumpUntil([&] { return socket->connectFailed + socket->connected > 0; });
        EXPECT_EQ(socket->connectFailed, 1) << certificate;
        EXPECT_EQ(socket->connected, 0) << certificate;
        const RefPointer<TextRequest> request = Request(true, URL(service, "/service/call"), "secret=1");
        EXPECT_TRUE(request->HasFailed()) << certificate;
        EXPECT_EQ(request->aborts, 1) << certificate;
        // Covers both attempts, the bare socket and the post with its form.
        EXPECT_TRUE(service.Requests().empty()) << certificate;
    }
}

TEST_F(LoopbackServiceTest, TheServiceRecordsTheRequestAsSent)
{
    LoopbackService service({});
    service.AddFixture("service/call", "<reply/>");
    // The escapes and the bare space must go out exactly as given, neither decoded nor escaped
    // again. The form is 31 bytes long, which is also the Content-Length expected.
    const std::string form = "model=YWJj%2B%2F&targetSite=a b";
    const RefPointer<TextRequest> request = Request(true, URL(service, "/service/call?x=1&y=2"), form.c_str());
    EXPECT_FALSE(request->HasFailed());
    EXPECT_EQ(request->body, "<reply/>");
    ASSERT_EQ(service.Requests().size(), 1u);
    const std::string port = std::to_string(service.GetPort());
    EXPECT_EQ(service.Requests()[0], "POST /service/call?x=1&y=2 HTTP/1.1\r\nUser-Agent: Kivmaker/4.3\r\n"
                                     "Host: 127.0.0.1:" + port + "\r\n"
                                     "Content-Type: application/x-www-form-urlencoded\r\n"
                                     "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form);
}

TEST_F(LoopbackServiceTest, APostRedirectedOnTheSameHostIsSentAgain)
{
    LoopbackService service({});
    // The port is known only once the service runs, so the text carries {PORT} for the service to
    // fill in. A 307 asks for the same method and body again, where other redirects may turn a
    // post into a get.
    service.AddFixture("raw/moved",
                       "HTTP/1.1 307 Temporary Redirect\r\nLocation: https://127.0.0.1:{PORT}/service/call\r\n"
                       "Content-Length: 0\r\n\r\n");
    service.AddFixture("service/call", "done");
    const RefPointer<TextRequest> request = Request(true, URL(service, "/raw/moved"), "a=1&b=2");
    EXPECT_FALSE(request->HasFailed());
    EXPECT_EQ(request->body, "done");
    const std::vector<std::string> requests = service.Requests();
    // The first record is the post to /raw/moved and the second its repeat. The count must hold
    // before requests[1] is read.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "POST /service/call HTTP/1.1");
    // The form is 7 characters long, so this compares the whole body at the end of the request.
    EXPECT_EQ(requests[1].substr(requests[1].size() - 7), "a=1&b=2");
}

TEST_F(LoopbackServiceTest, RepliesOfEveryShapeArriveWhole)
{
    LoopbackService service({});
    // The first chunk has size 4 and an extension to be skipped, and gives "Bric". The second has
    // the hexadecimal size b, 11 bytes, and gives "kVersion ok". The chunk of size 0 ends the
    // body.
    service.AddFixture("raw/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\nBric\r\n"
                                      "b\r\nkVersion ok\r\n0\r\n\r\n");
    // With neither a length nor chunks, the end of the connection is what ends the body, and must
    // not count as a failure.
    service.AddFixture("raw/to-the-end", "HTTP/1.0 200 OK\r\n\r\nread to the close");
    // A TLS record holds at most 16384 bytes, so this body needs at least seven and has to be put
    // together from them.
    service.AddFixture("BrickVersion.xml", std::string(100000, 'v'));
    EXPECT_EQ(Request(false, URL(service, "/raw/chunked"))->body, "BrickVersion ok");
    EXPECT_EQ(Request(false, URL(service, "/raw/to-the-end"))->body, "read to the close");
    EXPECT_EQ(Request(false, URL(service, "/BrickVersion.xml"))->body, std::string(100000, 'v'));
    EXPECT_TRUE(Request(false, URL(service, "/missing"))->HasFailed());
}

TEST_F(LoopbackServiceTest, PlainLoopbackServiceAnswersHTTP)
{
    LoopbackService service({"loopback", true, false});
    service.AddFixture("file", "plain");
    EXPECT_EQ(Request(false, URL(service, "/file", "http"))->body, "plain");
}

TEST_F(LoopbackServiceTest, APeerThatResetsEndsTheRequestWithoutASignal)
{
    LoopbackService service({});
    // A form this large makes it likely that bytes are still being written when the peer resets.
    // Writing to such a connection raises SIGPIPE by default, which would end the whole test
    // program.
    const std::string form(8 * 1024 * 1024, 'f');
    const RefPointer<TextRequest> request = Request(true, URL(service, "/reset"), form.c_str());
    EXPECT_TRUE(request->HasFailed());
    EXPECT_EQ(request->aborts, 1);
}

} // namespace
} // namespace VARO::Testing
