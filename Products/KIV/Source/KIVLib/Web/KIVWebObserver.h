#pragma once

#include "Base/AString.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Trigger.h"
#include "Base/Types.h"
#include "Base/Version.h"
#include "KIVLib/Web/HTTPCommunicatorObserver.h"

namespace VARO {

class HTTPCommunicator;
class XMLDOM;
class XMLDOMNode;

// One request to the web service (or one download), with its redirects. It
// sends a form POST or a GET once connected, keeps the progress and the
// finished and failed flags, and ends the request when no progress arrives
// for its time-out, or when its whole time limit (if any) runs out. Main thread only.
class KIVWebObserver : public HTTPCommunicatorObserver, public Trigger
{
public:
    static constexpr u32 MaximumRedirects = 5;
    // What the XML calls allow: a reply of at most 1 MB, within 120 s in all.
    static constexpr u64 XMLReplyLimit = 1024 * 1024;
    static constexpr u32 XMLCallTimeLimit = 120000;

    KIVWebObserver(bool post, u32 timeoutMs);
    ~KIVWebObserver() override;

    // The "User-Agent:" of every request, name "/" version: the running
    // application's unless set here.
    static void SetApplicationIdentity(const String& name, const Version& version);
    static AString GetUserAgent();
    // The name and version the requests identify themselves with; false when the
    // version cannot be read.
    static bool GetApplicationIdentity(String& name, Version& version);

    // Larger replies fail before they are stored.
    void SetReplyLimit(u64 bytes) { replyLimit = bytes; }
    // 0: no limit beyond the time-out without progress.
    void SetTotalTimeLimit(u32 milliseconds) { totalTimeLimitMs = milliseconds; }
    // A reply that brings fewer than bytesPerSecond on average over a window of windowMs
    // ends failed; the windows follow one another from the request on. 0: no floor.
    void SetMinimumRate(u32 bytesPerSecond, u32 windowMs);

    void Open(const String& url, const AString& formData);
    // For an address a reply gave: only "https://" is followed (the certificate is
    // checked on connecting); anything else ends the request failed, traced.
    void OpenServiceAddress(const String& url, const AString& formData);
    static bool IsServiceAddress(const String& url);
    void Succeed();
    void Fail();

    void OnConnected() override;
    void OnDataReceived(u32 received, u32 total) override;
    // Ends a request still running as failed; anything later changes nothing.
    void Abort() override;
    // Follows a redirect: at most MaximumRedirects, never from "https://" to
    // "http://", and a POST only on the same host.
    void SetURL(const String& url) override;

    virtual bool IsFinished() const { return finished; }
    virtual bool HasFailed() const { return failed; }
    virtual const Pair<u32, u32>& GetProgress() const { return progress; }
    virtual void Close();

    void FinalRelease() override;

    bool ReadReplyXML(u32 contentLength, XMLDOM* document);
    static bool ReadXMLString(XMLDOMNode* node, const String& name, String& out);
    static bool ReadXMLInt(XMLDOMNode* node, const String& name, u32& out);
    static bool ReadXMLBool(XMLDOMNode* node, const String& name, bool& out);

    HTTPCommunicator* GetCommunicator() const { return communicator.Get(); }
    u32 GetRedirectCount() const { return redirects; }

protected:
    // The time-out.
    void OnTriggered() override;

private:
    void ArmTimeout();
    void StopTimeout() { Trigger::Stop(); }
    void StartRateWindow(u32 received);
    bool IsBelowMinimumRate(u32 received);
    bool MayFollow(const String& url) const;

    String requestPath;
    AString formData;
    bool post;
    Pair<u32, u32> progress{0, 0};
    bool finished = false;
    bool failed = false;
    u32 timeoutMs;
    RefPointer<HTTPCommunicator> communicator;
    u64 replyLimit = XMLReplyLimit;
    u32 totalTimeLimitMs = 0;
    u64 startTime = 0;
    bool started = false;
    u32 minimumRate = 0;
    u32 rateWindowMs = 0;
    u64 rateWindowStart = 0;
    u32 rateWindowBytes = 0;
    // Too slow: the request ends on the next tick, whatever arrives meanwhile.
    bool tooSlow = false;
    String currentHost;
    bool currentEncrypted = false;
    u32 redirects = 0;
    // The address a reply gave, while its connection has not come up.
    String unconfirmedAddress;
};

} // namespace VARO
