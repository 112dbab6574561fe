/*
 * Turns a tree of error nodes into indented trace lines. HandleError frames the output; HandleNode
 * writes one node, then has it visit its children with this handler, whose Visit leads back into
 * HandleNode. The depth member, shared by the nested calls, sets the number of plus signs in front
 * of each line.
 */
#include "Base/TraceErrorHandler.h"

#include "Base/ErrorTree.h"
#include "Base/Thread.h"
#include "Base/TraceHook.h"

namespace VARO {

namespace {

const char* GetSeverityText(u8 severity)
{
    switch (severity)
    {
    case errSeverityWarning:
        return "errSeverityWarning";
    case errSeverityError:
        return "errSeverityError";
    case errSeverityOther:
        return "errSeverityOther";
    default:
        return "";
    }
}

// Null for an unknown type makes FormatNode write the number instead, whereas an unknown severity
// yields empty text.
const char* GetTypeText(u8 type)
{
    switch (type)
    {
    case errTypeGeneric:
        return "errTypeGeneric";
    case errTypeSystem:
        return "errTypeSystem";
    case errTypeEngine:
        return "errTypeEngine";
    case errTypeHandle:
        return "errTypeHandle";
    case errTypeInterface:
        return "errTypeInterface";
    case errTypeHook:
        return "errTypeHook";
    case errTypeHBK:
        return "errTypeHBK";
    case errTypeInternal:
        return "errTypeInternal";
    case errTypeExternal:
        return "errTypeExternal";
    case errTypeApplication:
        return "errTypeApplication";
    case errTypeOther:
        return "errTypeOther";
    default:
        return nullptr;
    }
}

// Shows the identifier as four characters, highest byte first, or as a decimal number if a byte is
// zero: 0x41424344 gives 'ABCD', 0x41424300 gives 1094861568.
void AppendIdentifier(String& line, u32 identifier)
{
    const char characters[4] = {static_cast<char>(identifier >> 24), static_cast<char>(identifier >> 16),
                                static_cast<char>(identifier >> 8), static_cast<char>(identifier)};
    for (char c : characters)
    {
        if (c == 0)
        {
            line += " Ident: ";
            line.Append(identifier);
            return;
        }
    }
    line += " Ident: '";
    // Going through u8 keeps a byte above 127 from being sign-extended where char is signed: 0xE9
    // becomes 0x00E9.
    for (char c : characters)
        line.Append(static_cast<UniChar>(static_cast<u8>(c)));
    line += "'";
}

} // namespace

void TraceErrorHandler::HandleError(ErrorTree* node)
{
    Trace(String("-------------------Begin----------------------"), true);
    HandleNode(node);
    Trace(String("--------------------End----------------------"), true);
}

void TraceErrorHandler::HandleNode(ErrorTree* node)
{
    // Formatted before SetHandled below, so the line shows whether the node was already handled
    // when it came here.
    Trace(FormatNode(*node, depth), true);
    ++depth;
    node->VisitChildren(this);
    // Must match the increment, or siblings and later reports would be indented too far.
    --depth;
    node->SetHandled();
}

String TraceErrorHandler::FormatNode(const ErrorTree& node, u32 depth)
{
    const u64 code = node.GetCode();
    String line;
    line.Append(depth, u'+');
    line += " ThreadID: ";
    line.Append(Thread::GetCurrentId());
    line += " Fac: ";
    line.Append(GetErrorFacility(code));
    line += " Value: ";
    line.Append(static_cast<u32>(GetErrorValue(code)));
    line += " Severity: ";
    line += GetSeverityText(GetErrorSeverity(code));
    line += " Type: ";
    if (const char* typeText = GetTypeText(GetErrorType(code)))
        line += typeText;
    else
        line.Append(static_cast<u32>(GetErrorType(code)));
    AppendIdentifier(line, GetErrorIdentifier(code));
    line += " Handled: ";
    line += node.IsHandled() ? "true" : "false";
    line += " Description: ";
    line += *node.GetDescription();
    return line;
}

} // namespace VARO
