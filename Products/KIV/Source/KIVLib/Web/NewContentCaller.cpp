#include "KIVLib/Web/NewContentCaller.h"

#include "KIVLib/Web/HTTPCommunicator.h"
#include "KIVLib/Web/InitializeFabrikorCaller.h"
#include "Resources/XMLDOM.h"
#include "Resources/XMLDOMNode.h"

namespace VARO {

NewContentCaller::NewContentCaller() : KIVWebObserver(true, InitializeFabrikorCaller::Timeout)
{
    SetTotalTimeLimit(XMLCallTimeLimit);
}

void NewContentCaller::Call()
{
    Open(InitializeFabrikorCaller::GetServiceURL(), InitializeFabrikorCaller::BuildForm());
}

void NewContentCaller::OnReply(u32 contentLength)
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>();
    u32 offered[4] = {0, 0, 0, 0};
    String text;
    if (!ReadReplyXML(contentLength, document.Get()) ||
        !InitializeFabrikorCaller::ReadOfferedVersion(document.Get(), offered) ||
        !ReadXMLString(document.Get(), String("collections"), text))
        return Fail();
    offeredVersion = Version{offered[0], offered[1], offered[2], 0};
    collections = text;
    Succeed();
}

NewContentCallerDelegator::NewContentCallerDelegator(NewContentCallerHandler* callHandler) : handler(callHandler) {}

void NewContentCallerDelegator::OnReply(u32 contentLength)
{
    NewContentCaller::OnReply(contentLength);
    if (HasFailed())
        return Abort();
    if (told)
        return;
    told = true;
    if (handler)
        handler->OnNewContentReceived(contentLength, GetCollections());
}

void NewContentCallerDelegator::OnDataReceived(u32 received, u32 total)
{
    NewContentCaller::OnDataReceived(received, total);
    if (handler && !told)
        handler->OnNewContentProgress(received, total);
}

void NewContentCallerDelegator::Abort()
{
    NewContentCaller::Abort();
    // One outcome per request, however often the transport repeats its failure.
    if (told)
        return;
    told = true;
    if (handler)
        handler->OnNewContentFailed();
}

} // namespace VARO
