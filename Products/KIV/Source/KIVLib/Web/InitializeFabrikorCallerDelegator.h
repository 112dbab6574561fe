#pragma once

#include "KIVLib/Web/InitializeFabrikorCaller.h"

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
class InitializeFabrikorCallerDelegator : public InitializeFabrikorCaller
{
public:
    explicit InitializeFabrikorCallerDelegator(InitializeFabrikorCallerHandler* handler);

    void OnReply(u32 contentLength) override;
    void OnDataReceived(u32 received, u32 total) override;
    void Abort() override;

private:
    InitializeFabrikorCallerHandler* handler;
    bool told = false;
};

} // namespace VARO
