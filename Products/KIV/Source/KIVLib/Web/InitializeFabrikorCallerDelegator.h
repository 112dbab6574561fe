#pragma once

#include "KIVLib/Web/InitializeFabrikorCaller.h"
#include "KIVLib/Web/TellingOnceCaller.h"

namespace VARO {

// Hears the outcome of an initialise call, exactly once.
class InitializeFabrikorCallerHandler
{
public:
    virtual void OnInitializeProgress(u32 received, u32 total) = 0;
    virtual void OnInitializeReceived(u32 contentLength, const InitializeFabrikorResult& result) = 0;
    virtual void OnInitializeFailed() = 0;

protected:
    ~InitializeFabrikorCallerHandler() = default;
};

// An initialise call that hands its outcome to a handler (not counted).
class InitializeFabrikorCallerDelegator : public TellingOnceCaller<InitializeFabrikorCaller>
{
public:
    explicit InitializeFabrikorCallerDelegator(InitializeFabrikorCallerHandler* handler);

private:
    void TellReceived(u32 contentLength) override;
    void TellProgress(u32 received, u32 total) override;
    void TellFailed() override;

    InitializeFabrikorCallerHandler* handler;
};

} // namespace VARO
