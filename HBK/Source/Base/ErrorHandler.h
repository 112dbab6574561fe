#pragma once

namespace VARO {

class ErrorTree;

// Deals with reports of an error root.
class ErrorHandler
{
public:
    virtual ~ErrorHandler() = default;
    // Called once for each top-level report.
    virtual void HandleError(ErrorTree* node) = 0;
    // Handles one node without the surrounding frame.
    virtual void HandleNode(ErrorTree* node) = 0;
};

} // namespace VARO
