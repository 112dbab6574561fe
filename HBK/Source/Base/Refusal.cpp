/*
 * Stores the first reason in both encodings and passes it on, so further refusals change nothing
 * until Clear.
 */
#include "Base/Refusal.h"

namespace VARO {

bool Refusal::Refuse(const char* text)
{
    return Refuse(String(text));
}

bool Refusal::Refuse(const String& text)
{
    if (refused)
        return false;
    refused = true;
    reason = text;
    reasonUTF8 = reason.ToUTF8();
    if (stoppable != nullptr)
        stoppable->Stop(reasonUTF8.GetData());
    return false;
}

void Refusal::Clear()
{
    // The registered target stays and is told of the next input's first refusal too.
    refused = false;
    reason.Clear();
    reasonUTF8 = AString();
}

} // namespace VARO
