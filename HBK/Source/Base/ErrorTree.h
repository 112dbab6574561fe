#pragma once

#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class VisitFunction;

// Parts of a 64-bit error code: value in bits 0-15, facility identifier in
// bits 16-47 (four characters, first in bits 40-47, or a number), facility
// type in bits 48-55, severity in bits 56-63.
enum ErrorSeverity : u8
{
    errSeverityWarning = 0,
    errSeverityError = 1,
    errSeverityOther = 255,
};

enum ErrorType : u8
{
    errTypeGeneric = 0,
    errTypeSystem = 1,
    errTypeEngine = 2,
    errTypeHandle = 3,
    errTypeInterface = 4,
    errTypeHook = 5,
    errTypeHBK = 6,
    errTypeInternal = 7,
    errTypeExternal = 8,
    errTypeApplication = 9,
    errTypeOther = 255,
};

constexpr u64 MakeErrorCode(u8 severity, u8 type, u32 identifier, u16 value)
{
    return (static_cast<u64>(severity) << 56) | (static_cast<u64>(type) << 48) |
           (static_cast<u64>(identifier) << 16) | value;
}

constexpr u8 GetErrorSeverity(u64 code) { return static_cast<u8>(code >> 56); }
constexpr u8 GetErrorType(u64 code) { return static_cast<u8>(code >> 48); }
constexpr u32 GetErrorIdentifier(u64 code) { return static_cast<u32>(code >> 16); }
constexpr u16 GetErrorValue(u64 code) { return static_cast<u16>(code); }
// Type and identifier together: (type << 32) + identifier.
constexpr u64 GetErrorFacility(u64 code) { return (code >> 16) & 0xFFFFFFFFFFull; }

// The core library's own facility: internal, identifier 4712.
constexpr u32 kCoreErrorIdentifier = 4712;
constexpr u64 MakeCoreErrorCode(u16 value)
{
    return MakeErrorCode(errSeverityError, errTypeInternal, kCoreErrorIdentifier, value);
}

// One node of a thread's error reports; the children are owned, newest first.
class ErrorTree
{
public:
    ErrorTree(u64 code, const String& description, bool isScope);
    virtual ~ErrorTree();
    ErrorTree(const ErrorTree&) = delete;
    ErrorTree& operator=(const ErrorTree&) = delete;

    virtual u64 GetCode() const { return code; }
    virtual const String* GetDescription() const { return &description; }
    // A scope node counts as handled when all its children are.
    virtual bool IsHandled() const;
    virtual bool AreChildrenHandled() const;
    virtual void SetHandled() { handled = true; }
    // Visits every child that is not a scope node, first child to last.
    virtual void VisitChildren(VisitFunction* visitor);
    virtual bool HasReportChildren() const;
    virtual bool HasParent() const { return parent != nullptr; }
    virtual bool HasNext() const { return next != nullptr; }
    virtual bool HasPrevious() const { return previous != nullptr; }
    virtual ErrorTree* GetFirstReportChild() const;
    virtual ErrorTree* GetParent() const { return parent; }
    virtual ErrorTree* GetNext() const { return next; }
    virtual ErrorTree* GetPrevious() const { return previous; }

    bool IsScope() const { return isScope; }
    ErrorTree* GetFirstChild() const { return firstChild; }
    // Takes ownership; the child becomes the first (newest).
    void AddChildFirst(ErrorTree* child);
    // Gives up ownership of a direct child.
    void UnlinkChild(ErrorTree* child);

private:
    ErrorTree* parent = nullptr;
    ErrorTree* firstChild = nullptr;
    ErrorTree* next = nullptr;
    ErrorTree* previous = nullptr;
    u64 code;
    String description;
    bool handled = false;
    bool isScope;
};

} // namespace VARO
