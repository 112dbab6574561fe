/*
 * Runs one HTTP request from opening until it is finished or failed. Open splits the URL, makes a
 * communicator and observes it; OnConnected sends the POST or GET, OnDataReceived records
 * progress, and a redirect returns through SetURL to Open with the same form. One timer serves the
 * idle time-out, the total limit and the ending of slow transfers, and its tick closes the
 * request. The reply limit is handed over when Open makes the communicator, so it has to be set
 * before.
 */
#include "KIVLib/Web/KIVWebObserver.h"

#include "Base/Clock.h"
#include "Base/MainUpdater.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "KIVLib/Web/HTTPCommunicator.h"
#include "Platform/Qt/Application.h"
#include "Resources/XMLDOM.h"
#include "Resources/XMLDOMNode.h"

#include <algorithm>
#include <vector>

namespace VARO {

namespace {

struct StoredIdentity
{
    bool set = false;
    String name;
    Version version{0, 0, 0, 0};
};

// One identity for the whole process, built on first use, so it can be set at any point of
// start-up.
StoredIdentity& Identity()
{
    static StoredIdentity identity;
    return identity;
}

} // namespace

KIVWebObserver::KIVWebObserver(bool isPost, u32 timeout) : post(isPost), timeoutMs(timeout) {}

KIVWebObserver::~KIVWebObserver() = default;

void KIVWebObserver::SetApplicationIdentity(const String& name, const Version& version)
{
    Identity() = StoredIdentity{true, name, version};
}

// The name is filled in either way. An identity set by hand counts as known whatever its version;
// otherwise an unreadable version gives zeros and false.
bool KIVWebObserver::GetApplicationIdentity(String& name, Version& version)
{
    if (Identity().set)
    {
        name = Identity().name;
        version = Identity().version;
        return true;
    }
    const Application* application = Application::Get();
    name = application ? application->GetName() : String("Kivmaker");
    u32 parts[4] = {0, 0, 0, 0};
    const bool known = application && application->GetVersion(parts);
    version = known ? Version{parts[0], parts[1], parts[2], parts[3]} : Version{0, 0, 0, 0};
    return known;
}

// The name and version, version 0 when there is none.
AString KIVWebObserver::GetUserAgent()
{
    String agent;
    Version version{0, 0, 0, 0};
    GetApplicationIdentity(agent, version);
    agent += "/";
    ToString(version, agent);
    return agent.ToAString();
}

bool KIVWebObserver::IsServiceAddress(const String& url)
{
    const String scheme("https://");
    return url.GetLength() > scheme.GetLength() && url.EqualsNoCase(0, scheme.GetLength(), scheme);
}

void KIVWebObserver::OpenServiceAddress(const String& url, const AString& form)
{
    if (IsServiceAddress(url))
    {
        // Stored before Open, because a failure inside Open already reaches Abort, which names
        // this address in the trace.
        unconfirmedAddress = url;
        return Open(url, form);
    }
    String line("Web service: refused the address \"");
    line += url;
    line += "\": only https addresses are followed";
    Trace(line);
    Abort();
}

void KIVWebObserver::Open(const String& url, const AString& form)
{
    // Redirects pass through here again, but the clock starts only once, so the total time limit
    // covers the whole chain.
    if (!started)
    {
        started = true;
        startTime = Clock::NowMilliseconds();
    }
    String host;
    u32 port = 0;
    bool encrypted = false;
    if (!HTTPCommunicator::SplitURL(url, host, port, requestPath, encrypted))
    {
        Abort();
        return;
    }
    currentHost = host;
    currentEncrypted = encrypted;
    RefPointer<HTTPCommunicator> next = Make<HTTPCommunicator>(GetUserAgent());
    // The limit and the observer are both in place before connecting, so no part of the exchange
    // runs without them.
    next->SetBodyLimit(replyLimit);
    communicator = next;
    HTTPCommunicatorObserver::Connect(next.Get());
    if (next->Connect(host.ToAString(), u16(port), encrypted))
        formData = form;
    else
        Abort();
}

void KIVWebObserver::Succeed()
{
    StopTimeout();
    finished = true;
}

void KIVWebObserver::Fail()
{
    StopTimeout();
    finished = true;
    failed = true;
}

void KIVWebObserver::SetMinimumRate(u32 bytesPerSecond, u32 windowMs)
{
    minimumRate = bytesPerSecond;
    rateWindowMs = windowMs;
}

void KIVWebObserver::StartRateWindow(u32 received)
{
    rateWindowStart = Clock::NowMilliseconds();
    rateWindowBytes = received;
}

// Checked as bytes arrive; silence is the idle time-out's business.
bool KIVWebObserver::IsBelowMinimumRate(u32 received)
{
    if (minimumRate == 0 || rateWindowMs == 0)
        return false;
    const u64 now = Clock::NowMilliseconds();
    // A clock that has been set back counts as no time elapsed instead of wrapping to a huge
    // value.
    const u64 elapsed = now > rateWindowStart ? now - rateWindowStart : 0;
    if (elapsed < rateWindowMs)
        return false;
    const u64 brought = received > rateWindowBytes ? received - rateWindowBytes : 0;
    // Compares without dividing, in 64 bits. With a floor of 100 bytes a second and 12000 ms
    // elapsed, 1000 bytes give 1000000 against 1200000, too slow; 1300 bytes give 1300000 and a
    // new window begins.
    if (brought * 1000 < u64(minimumRate) * elapsed)
        return true;
    StartRateWindow(received);
    return false;
}

void KIVWebObserver::OnConnected()
{
    // The connection is up, so a later failure must not be traced as a failed secure connection.
    unconfirmedAddress = String();
    StartRateWindow(0);
    ArmTimeout();
    if (post)
        communicator->Post(requestPath.ToAString(), formData, AString());
    else
        communicator->Get(requestPath.ToAString());
}

void KIVWebObserver::OnDataReceived(u32 received, u32 total)
{
    // Once the transfer is marked too slow, neither branch runs again, so arriving data cannot
    // postpone the tick that ends it.
    if (!tooSlow && IsBelowMinimumRate(received))
    {
        tooSlow = true;
        String line("Web service: ended the transfer from ");
        line += currentHost;
        line += ": fewer than ";
        line.Append(minimumRate);
        line += " bytes a second";
        Trace(line);
        // Ends on the next tick, outside the communicator's notification.
        Trigger::Start(0);
    }
    // Only progress buys time: a peer that repeats itself does not.
    else if (!tooSlow && received > progress.first)
        ArmTimeout();
    progress.first = received;
    progress.second = total;
}

void KIVWebObserver::Abort()
{
    // A request ends once: a late abort cannot turn a success into a failure.
    if (finished)
        return;
    // A certificate that does not verify ends the connection before it is up.
    if (!unconfirmedAddress.IsEmpty())
    {
        String line("Web service: could not connect securely to \"");
        line += unconfirmedAddress;
        line += "\"";
        Trace(line);
    }
    Fail();
}

bool KIVWebObserver::MayFollow(const String& url) const
{
    String host;
    String path;
    u32 port = 0;
    bool encrypted = false;
    // The count rises only after this check, so with a maximum of 5 the sixth redirect is refused.
    if (redirects >= MaximumRedirects || !HTTPCommunicator::SplitURL(url, host, port, path, encrypted))
        return false;
    if (currentEncrypted && !encrypted)
        return false;
    // A form goes only to the host it was meant for.
    return !post || host.EqualsNoCase(currentHost);
}

void KIVWebObserver::SetURL(const String& url)
{
    if (finished)
        return;
    // Following a redirect stops the timer, which would cancel the pending end of a transfer
    // already found too slow.
    if (tooSlow || !MayFollow(url))
    {
        Abort();
        return;
    }
    ++redirects;
    // The redirect arrives from inside the old communicator's notification.
    if (communicator)
        ReleaseAfterUpdate(communicator.Get());
    // Detached before the next connection opens, so late notices from the old exchange do not
    // reach this request.
    HTTPCommunicatorObserver::Disconnect();
    communicator = nullptr;
    StopTimeout();
    Open(url, formData);
}

void KIVWebObserver::Close()
{
    if (communicator)
        communicator->Cancel();
    // A request whose exchange had already ended still ends here.
    if (!finished)
        Abort();
}

void KIVWebObserver::OnTriggered()
{
    Close();
}

void KIVWebObserver::FinalRelease()
{
    // The timer and the communicator are cut off first, so neither can call into an object that is
    // going away.
    StopTimeout();
    HTTPCommunicatorObserver::Disconnect();
    Object::FinalRelease();
}

void KIVWebObserver::ArmTimeout()
{
    u64 milliseconds = timeoutMs;
    if (totalTimeLimitMs > 0)
    {
        const u64 end = startTime + totalTimeLimitMs;
        const u64 now = Clock::NowMilliseconds();
        // The deadline armed before already lies at or before the end.
        if (now >= end && Trigger::IsRunning())
            return;
        // The nearer of the two limits wins: with a 30000 ms time-out, a 120000 ms total and
        // 100000 ms gone, the timer gets 20000.
        milliseconds = std::min<u64>(milliseconds, end > now ? end - now : 0);
    }
    Trigger::Start(u32(milliseconds));
}

bool KIVWebObserver::ReadReplyXML(u32 contentLength, XMLDOM* document)
{
    if (!communicator || !document)
        return false;
    // The extra zero byte ends the text for the conversion below; widening first keeps the largest
    // length from wrapping to 0.
    std::vector<char> body(u64(contentLength) + 1, '\0');
    if (!communicator->CopyBody(body.data()))
        return false;
    return document->Parse(AString(body.data()));
}

// A missing element empties out and returns false, while an empty element returns true.
bool KIVWebObserver::ReadXMLString(XMLDOMNode* node, const String& name, String& out)
{
    XMLDOMNode* child = node ? node->FindChild(name) : nullptr;
    out = child ? child->GetText() : String();
    return child != nullptr;
}

// On a missing or unreadable value out keeps what the caller put there, so defaults survive.
bool KIVWebObserver::ReadXMLInt(XMLDOMNode* node, const String& name, u32& out)
{
    String text;
    u32 value = 0;
    if (!ReadXMLString(node, name, text) || !FromString(value, text))
        return false;
    out = value;
    return true;
}

bool KIVWebObserver::ReadXMLBool(XMLDOMNode* node, const String& name, bool& out)
{
    String text;
    bool value = false;
    if (!ReadXMLString(node, name, text) || !FromString(value, text))
        return false;
    out = value;
    return true;
}

} // namespace VARO
