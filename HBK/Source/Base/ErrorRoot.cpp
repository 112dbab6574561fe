/*
 * Collects error reports as children of a root node and offers them to the registered handlers.
 * Report links the new node, has the tree call Visit for its reports, and only then deletes those
 * marked handled. The root node and its remaining reports are freed with the ErrorRoot.
 */
#include "Base/ErrorRoot.h"

#include "Base/ErrorHandler.h"
#include "Base/Thread.h"

#include <atomic>

namespace VARO {

namespace {

std::atomic<bool> assertBoxDisabled{false};
std::atomic<u32> crashCount{0};

} // namespace

ErrorRoot::ErrorRoot() : root(new ErrorTree(MakeCoreErrorCode(1), String(), true))
{
}

ErrorRoot::~ErrorRoot()
{
    delete root;
}

void ErrorRoot::AddHandler(ErrorHandler* handler)
{
    handlers.Append(handler);
}

void ErrorRoot::RemoveHandler(ErrorHandler* handler)
{
    handlers.Remove(handler);
}

void ErrorRoot::AddTraceHandler()
{
    handlers.Remove(&traceHandler);
    handlers.Append(&traceHandler);
}

void ErrorRoot::Report(u64 code, const String& description)
{
    // The newest report goes first, so handlers meet it before older ones still unhandled.
    root->AddChildFirst(new ErrorTree(code, description, false));
    root->VisitChildren(this);
    SweepHandledReports();
}

void ErrorRoot::Visit(ErrorTree* node)
{
    // Every handler sees the node, even if an earlier one has marked it handled.
    for (ErrorHandler* handler : handlers)
        handler->HandleError(node);
}

void ErrorRoot::SweepHandledReports()
{
    ErrorTree* child = root->GetFirstChild();
    while (child != nullptr)
    {
        // The successor is fetched first, because unlinking clears the child's links and deletion
        // frees it.
        ErrorTree* next = child->GetNext();
        if (child->IsHandled())
        {
            root->UnlinkChild(child);
            delete child;
        }
        child = next;
    }
}

ErrorRoot* GetErrorRoot()
{
    Thread* thread = Thread::GetCurrent();
    return thread != nullptr ? &thread->GetErrorRoot() : nullptr;
}

void ReportError(u64 code, const String& description)
{
    if (ErrorRoot* root = GetErrorRoot())
    {
        root->Report(code, description);
        return;
    }
    // This temporary root takes its report with it on return, handled or not.
    ErrorRoot traced;
    traced.AddTraceHandler();
    traced.Report(code, description);
}

void SetAssertBoxDisabled(bool disabled)
{
    // Relaxed order suffices, as the flag guards no other data.
    assertBoxDisabled.store(disabled, std::memory_order_relaxed);
}

bool IsAssertBoxDisabled()
{
    return assertBoxDisabled.load(std::memory_order_relaxed);
}

void NoteCrashDetected()
{
    crashCount.fetch_add(1, std::memory_order_relaxed);
}

bool IsCrashDetected()
{
    return crashCount.load(std::memory_order_relaxed) != 0;
}

} // namespace VARO
