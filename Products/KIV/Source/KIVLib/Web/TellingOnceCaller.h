#pragma once

#include "Base/Types.h"

namespace VARO {

// A call that tells its outcome exactly once: progress until then, and either the reply
// or the failure, however often the transport repeats itself. The delegators of the
// calls say what telling means for their handlers.
template <class Caller> class TellingOnceCaller : public Caller
{
public:
    void OnReply(u32 contentLength) override
    {
        Caller::OnReply(contentLength);
        if (this->HasFailed())
            return Abort();
        if (told)
            return;
        told = true;
        TellReceived(contentLength);
    }

    void OnDataReceived(u32 received, u32 total) override
    {
        Caller::OnDataReceived(received, total);
        if (!told)
            TellProgress(received, total);
    }

    void Abort() override
    {
        Caller::Abort();
        if (told)
            return;
        told = true;
        TellFailed();
    }

protected:
    virtual void TellReceived(u32 contentLength) = 0;
    virtual void TellProgress(u32 received, u32 total) = 0;
    virtual void TellFailed() = 0;

private:
    bool told = false;
};

} // namespace VARO
