#pragma once

#include "Base/ErrorHandler.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Base/VisitFunction.h"

namespace VARO {

// Writes every report to the trace log as a Begin / report lines / End block
// and marks it handled.
class TraceErrorHandler : public ErrorHandler, public VisitFunction
{
public:
    void HandleError(ErrorTree* node) override;
    void HandleNode(ErrorTree* node) override;
    void Visit(ErrorTree* node) override { HandleNode(node); }

    // The line of one node at the given nesting depth, without the trace's
    // elapsed-time prefix.
    static String FormatNode(const ErrorTree& node, u32 depth);

private:
    u32 depth = 0;
};

} // namespace VARO
