#pragma once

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
    static void SetHandler(KitMessageChannel channel, Handler handler);
    static Handler GetHandler(KitMessageChannel channel);
    static void SilenceAll();
    static void DropMessage(KitMessageChannel channel, const char* text);
};

} // namespace VARO
