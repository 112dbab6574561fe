#pragma once

#include "Base/BasicList.h"
#include "Base/ErrorTree.h"
#include "Base/String.h"
#include "Base/TraceErrorHandler.h"
#include "Base/Types.h"
#include "Base/VisitFunction.h"

namespace VARO {

class ErrorHandler;

// The error reports of one thread and the handlers that deal with them.
// Reports no handler marks handled stay, and are offered again with every
// later report. A root belongs to its thread; it takes no lock.
class ErrorRoot : public VisitFunction
{
public:
    ErrorRoot();
    ~ErrorRoot() override;
    ErrorRoot(const ErrorRoot&) = delete;
    ErrorRoot& operator=(const ErrorRoot&) = delete;

    // Handlers are not owned and run in the order they were added.
    void AddHandler(ErrorHandler* handler);
    void RemoveHandler(ErrorHandler* handler);
    // Puts the root's own trace handler once at the end of the list.
    void AddTraceHandler();
    void Report(u64 code, const String& description);

    ErrorTree* GetRoot() const { return root; }
    void Visit(ErrorTree* node) override;

private:
    void SweepHandledReports();

    ErrorTree* root;
    BasicList<ErrorHandler*> handlers;
    TraceErrorHandler traceHandler;
};

// The calling thread's root; null on a thread without a Thread object.
ErrorRoot* GetErrorRoot();
// Reports on the calling thread's root. A thread without a Thread object
// writes the report to the trace instead.
void ReportError(u64 code, const String& description);

// Process-wide debug state.
void SetAssertBoxDisabled(bool disabled);
bool IsAssertBoxDisabled();
void NoteCrashDetected();
bool IsCrashDetected();

} // namespace VARO
