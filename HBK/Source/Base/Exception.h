#pragma once

namespace VARO {

class Exception
{
public:
    virtual ~Exception() = default;
    virtual const char* What() const { return "VARO::Exception"; }
};

// Thrown as a pointer to one process-wide object; handlers catch
// RangeException* and never delete it.
class RangeException : public Exception
{
public:
    static RangeException* Get();
    const char* What() const override { return "VARO::RangeException"; }
};

} // namespace VARO
