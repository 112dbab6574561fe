/*
 * Repeats the initialise request, with the same address, form and time-out, but keeps only the
 * offered version and the collections text. OnReply parses the document and settles the request as
 * succeeded or failed, and the delegator passes that outcome to its handler if it has one.
 */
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

bool NewContentCaller::ReadReply(XMLDOMNode* reply)
{
    u32 offered[4] = {0, 0, 0, 0};
    String text;
    if (!reply || !InitializeFabrikorCaller::ReadOfferedVersion(reply, offered) ||
        !ReadXMLString(reply, String("collections"), text))
        return false;
    offeredVersion = Version{offered[0], offered[1], offered[2], 0};
    collections = text;
    return true;
}

void NewContentCaller::OnReply(u32 contentLength)
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!ReadReplyXML(contentLength, document.Get()) || !ReadReply(document.Get()))
        return Fail();
    Succeed();
}

NewContentCallerDelegator::NewContentCallerDelegator(NewContentCallerHandler* callHandler) : handler(callHandler) {}

void NewContentCallerDelegator::TellReceived(u32 contentLength)
{
    if (handler)
        handler->OnNewContentReceived(contentLength, GetCollections());
}

void NewContentCallerDelegator::TellProgress(u32 received, u32 total)
{
    if (handler)
        handler->OnNewContentProgress(received, total);
}

void NewContentCallerDelegator::TellFailed()
{
    if (handler)
        handler->OnNewContentFailed();
}

} // namespace VARO
