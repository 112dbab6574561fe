#include "KIVLib/Web/InitializeFabrikorCallerDelegator.h"

#include "KIVLib/Web/HTTPCommunicator.h"
namespace VARO {

InitializeFabrikorCallerDelegator::InitializeFabrikorCallerDelegator(InitializeFabrikorCallerHandler* callHandler)
    : handler(callHandler)
{
}

void InitializeFabrikorCallerDelegator::OnReply(u32 contentLength)
{
    InitializeFabrikorCaller::OnReply(contentLength);
    if (HasFailed())
        return Abort();
    if (told)
        return;
    told = true;
    if (handler)
        handler->OnInitializeReceived(contentLength, GetResult());
}

void InitializeFabrikorCallerDelegator::OnDataReceived(u32 received, u32 total)
{
    InitializeFabrikorCaller::OnDataReceived(received, total);
    if (handler && !told)
        handler->OnInitializeProgress(received, total);
}

void InitializeFabrikorCallerDelegator::Abort()
{
    InitializeFabrikorCaller::Abort();
    // One outcome per request, however often the transport repeats its failure.
    if (told)
        return;
    told = true;
    if (handler)
        handler->OnInitializeFailed();
}

} // namespace VARO
