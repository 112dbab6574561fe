/*
 * Routes each message to the handler set for its channel, standard error at first; a silenced
 * channel holds DropMessage, which IsHeard looks for.
 */
#include "Physics/Kit/KitMessages.h"

#include <cstdio>
#include <initializer_list>

namespace VARO {

namespace {

void WriteToStandardError(KitMessageChannel, const char* text)
{
    std::fputs(text, stderr);
}

// Indexed by the channel's enum value, so a new channel needs a new entry here.
KitMessages::Handler handlers[3] = {WriteToStandardError, WriteToStandardError, WriteToStandardError};

int ChannelIndex(KitMessageChannel channel)
{
    return static_cast<int>(channel);
}

} // namespace

void KitMessages::Write(KitMessageChannel channel, const char* text)
{
    handlers[ChannelIndex(channel)](channel, text);
}

bool KitMessages::IsHeard(KitMessageChannel channel)
{
    return handlers[ChannelIndex(channel)] != DropMessage;
}

void KitMessages::SetHandler(KitMessageChannel channel, Handler handler)
{
    // A null handler becomes DropMessage, so Write can call without a check and IsHeard reports
    // the channel as silent.
    handlers[ChannelIndex(channel)] = handler ? handler : DropMessage;
}

KitMessages::Handler KitMessages::GetHandler(KitMessageChannel channel)
{
    return handlers[ChannelIndex(channel)];
}

void KitMessages::SilenceAll()
{
    for (KitMessageChannel channel : {KitMessageChannel::Message, KitMessageChannel::Warning, KitMessageChannel::Error})
        SetHandler(channel, DropMessage);
}

void KitMessages::DropMessage(KitMessageChannel, const char*) {}

} // namespace VARO
