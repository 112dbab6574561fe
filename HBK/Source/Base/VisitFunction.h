/*
 * Callback interface through which a visitor receives error nodes, one per call.
 */
#pragma once

namespace VARO {

class ErrorTree;

class VisitFunction
{
public:
    virtual ~VisitFunction() = default;
    virtual void Visit(ErrorTree* node) = 0;
};

} // namespace VARO
