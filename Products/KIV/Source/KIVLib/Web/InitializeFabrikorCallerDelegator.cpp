/*
 * Forwards the progress and outcome of an initialise call to the handler given at construction,
 * reading the result from the call itself; with a null handler each notice is simply dropped.
 */
#include "KIVLib/Web/InitializeFabrikorCallerDelegator.h"

namespace VARO {

InitializeFabrikorCallerDelegator::InitializeFabrikorCallerDelegator(InitializeFabrikorCallerHandler* callHandler)
    : handler(callHandler)
{
}

void InitializeFabrikorCallerDelegator::TellReceived(u32 contentLength)
{
    if (handler)
        handler->OnInitializeReceived(contentLength, GetResult());
}

void InitializeFabrikorCallerDelegator::TellProgress(u32 received, u32 total)
{
    if (handler)
        handler->OnInitializeProgress(received, total);
}

void InitializeFabrikorCallerDelegator::TellFailed()
{
    if (handler)
        handler->OnInitializeFailed();
}

} // namespace VARO
