// A reply read by the HTTP client the way the program reads one: through a
// socket whose connection hands the bytes over in pieces. The first byte of
// the input sets the piece size and whether the peer closes after the last.

#include "Base/AString.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Web/HTTPCommunicator.h"
#include "KIVLib/Web/HTTPCommunicatorObserver.h"
#include "KIVLib/Web/SocketManager.h"
#include "Support/FuzzTarget.h"

#include "../HBK/Tests/Support/ScriptedStreamConnection.h"

#include <string>
#include <vector>

using namespace VARO;

namespace {

// Plays a server's reply to an HTTP client over a scripted connection and checks how the exchange
// ends. The connection maker is replaced before connecting; then the connection is marked as
// connected, the request is made and the pieces are delivered, with a manager update after each.
// The observer gathers the outcome for the checks at the end. The maker and the list of made
// connections are static, so both are reset before leaving.
constexpr u64 FuzzBodyLimit = 64 * 1024;

// A reply, an abort and a redirect each count as one outcome, so a second of any kind shows in the
// total.
class OutcomeCounter : public HTTPCommunicatorObserver
{
public:
    void OnConnected() override {}
    void OnReply(u32 contentLength) override
    {
        ++outcomes;
        replyLength = contentLength;
        replied = true;
    }
    void OnDataReceived(u32, u32) override
    {
        Fuzz::Check(outcomes == 0, "no progress after the outcome");
    }
    void Abort() override { ++outcomes; }
    void SetURL(const String& url) override
    {
        ++outcomes;
        Fuzz::Check(!url.IsEmpty(), "a redirect names a place");
    }

    int outcomes = 0;
    bool replied = false;
    u32 replyLength = 0;
};

} // namespace

KIVMAKER_FUZZ_TARGET(HTTPCommunicatorFuzzer)
{
    if (size < 1)
        return;
    // The low six bits give 1 to 64 bytes; the added one keeps the delivery loop moving. A first
    // byte of 0x45 means pieces of 6 bytes and a closing peer.
    const size_t pieceSize = 1 + (data[0] & 0x3F);
    const bool peerCloses = (data[0] & 0x40) != 0;
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);

    ScriptedStreamConnection::Made().clear();
    SocketManager::SetConnectionMaker(&ScriptedStreamConnection::Make);
    const RefPointer<SocketManager> manager = SocketManager::Get();
    {
        const RefPointer<HTTPCommunicator> communicator = Make<HTTPCommunicator>(AString("Fuzz/1"));
        communicator->SetBodyLimit(FuzzBodyLimit);
        const RefPointer<OutcomeCounter> counter = Make<OutcomeCounter>();
        counter->Connect(communicator.Get());
        Fuzz::Check(communicator->Connect(AString("127.0.0.1"), 443, true), "a scripted connection starts");
        // Connecting has just made this connection, so it is the last in the list.
        ScriptedStreamConnection& connection = *ScriptedStreamConnection::Made().back();
        connection.SetState(StreamConnection::State::Connected);
        manager->Update();
        communicator->Get(AString("/"));
        for (size_t at = 0; at < reply.size(); at += pieceSize)
        {
            connection.Deliver(reply.substr(at, pieceSize));
            manager->Update();
        }
        if (peerCloses)
        {
            connection.SetState(StreamConnection::State::Closed);
            manager->Update();
        }
        // Zero is allowed, since a reply cut short on an open connection may have no outcome yet.
        Fuzz::Check(counter->outcomes <= 1, "an exchange ends once");
        if (counter->replied)
        {
            Fuzz::Check(counter->replyLength <= FuzzBodyLimit, "a body keeps to its limit");
            // The extra byte gives even an empty body a real buffer.
            std::vector<char> body(counter->replyLength + 1);
            Fuzz::Check(communicator->CopyBody(body.data()), "a finished body can be copied");
        }
    }
    SocketManager::SetConnectionMaker(nullptr);
    ScriptedStreamConnection::Made().clear();
}
