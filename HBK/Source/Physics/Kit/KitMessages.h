#pragma once

#include <cstdio>

namespace VARO {

// The kit's three message channels.
enum class KitMessageChannel
{
    Message,
    Warning,
    Error,
};

// The kit's message function: physics and solver traces go through it, and the physics
// object replaces every handler with a silent one.
class KitMessages
{
public:
    using Handler = void (*)(KitMessageChannel channel, const char* text);

    static void Write(KitMessageChannel channel, const char* text);
    // Formats only when someone listens: traces inside per-element loops cost nothing
    // while every handler is silent.
    template <class... Arguments>
    static void WriteFormatted(KitMessageChannel channel, const char* format, Arguments... arguments)
    {
        if (!IsHeard(channel))
            return;
        char text[256];
        std::snprintf(text, sizeof(text), format, arguments...);
        Write(channel, text);
    }
    // False while the channel's handler drops every message.
    static bool IsHeard(KitMessageChannel channel);
    static void SetHandler(KitMessageChannel channel, Handler handler);
    static Handler GetHandler(KitMessageChannel channel);
    static void SilenceAll();
    static void DropMessage(KitMessageChannel channel, const char* text);
};

} // namespace VARO
