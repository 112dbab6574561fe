#pragma once

#include "Base/AString.h"
#include "Base/String.h"

namespace VARO {

// Why a reader refused its input. The first reason given wins: what fails
// after it is only a consequence. A parser told of the refusal stops at it.
class Refusal
{
public:
    // What a refusal ends, such as a parser; told the first reason once.
    class Stoppable
    {
    public:
        virtual void Stop(const char* reason) = 0;

    protected:
        ~Stoppable() = default;
    };

    // Notes the reason unless an earlier one stands; false, so that a reader
    // can return it.
    bool Refuse(const char* reason);
    bool Refuse(const String& reason);

    bool IsRefused() const { return refused; }
    // The first reason; empty while nothing was refused.
    const String& GetReason() const { return reason; }
    // The same in UTF-8, for the trace and for readers that report it as bytes.
    const char* GetReasonUTF8() const { return reasonUTF8.GetData(); }
    // Forgets the reason, for the next input.
    void Clear();
    // Stops `target` at the first refusal from now on; null stops nothing.
    void StopOnRefusal(Stoppable* target) { stoppable = target; }

private:
    String reason;
    AString reasonUTF8;
    bool refused = false;
    Stoppable* stoppable = nullptr;
};

} // namespace VARO
