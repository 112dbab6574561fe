#pragma once

#include "Base/String.h"
#include "Base/Version.h"
#include "KIVLib/Web/KIVWebObserver.h"
#include "KIVLib/Web/TellingOnceCaller.h"

namespace VARO {

class XMLDOMNode;

// The initialise call again, read only for the application version the service offers
// and the collections.
class NewContentCaller : public KIVWebObserver
{
public:
    NewContentCaller();

    virtual void Call();
    void OnReply(u32 contentLength) override;

    // Reads a reply's document element; false when one of its four elements is missing.
    bool ReadReply(XMLDOMNode* reply);

    const String& GetCollections() const { return collections; }
    const Version& GetOfferedVersion() const { return offeredVersion; }

private:
    String collections;
    Version offeredVersion{0, 0, 0, 0};
};

// Hears the outcome of a new-content call, exactly once.
class NewContentCallerHandler
{
public:
    virtual void OnNewContentProgress(u32 received, u32 total) = 0;
    virtual void OnNewContentReceived(u32 contentLength, const String& collections) = 0;
    virtual void OnNewContentFailed() = 0;

protected:
    ~NewContentCallerHandler() = default;
};

// A new-content call that hands its outcome to a handler (not counted).
class NewContentCallerDelegator : public TellingOnceCaller<NewContentCaller>
{
public:
    explicit NewContentCallerDelegator(NewContentCallerHandler* handler);
    // Null: nothing more is heard of this request.
    void SetHandler(NewContentCallerHandler* newHandler) { handler = newHandler; }

private:
    void TellReceived(u32 contentLength) override;
    void TellProgress(u32 received, u32 total) override;
    void TellFailed() override;

    NewContentCallerHandler* handler;
};

} // namespace VARO
