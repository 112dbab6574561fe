/*
 * Builds the description of an LDraw read error by placing its own text inside the one its base
 * class writes.
 */
#include "ModelIO/LDrawPartError.h"

namespace VARO {

namespace {

constexpr const char* KindNameLDrawPartError = "partError";

} // namespace

LDrawPartError::LDrawPartError(const String& lineText) : PartError(nullptr, PartError::misc), text(lineText)
{
}

void LDrawPartError::AppendDescription(String& out) const
{
    String details;
    PartError::AppendDescription(details);
    const String kindName(KindNameLDrawPartError);
    out.Append(kindName);
    out.Append(" Description: ");
    // The base text opens with the kind name, already written above, so only what follows it is
    // appended.
    out.Append(text);
    out.Append(details.SubString(kindName.GetLength()));
}

} // namespace VARO
