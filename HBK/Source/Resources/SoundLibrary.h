#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

namespace VARO {

// The mixer library and SDL under it, loaded when sound is first wanted rather than with the
// program: they bring some forty libraries of their own (synthesizers, sound servers, file
// decoders), and loading those before main was a good share of the wait for the first window.
// The entries are SDL's and the mixer's own functions, named as they are there.
class SoundLibrary
{
public:
    // Loads both libraries on the first call; null, then and after, when either is missing or
    // lacks a function used here.
    static const SoundLibrary* Get();

    decltype(&SDL_WasInit) wasInit = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_SetHintWithPriority) setHintWithPriority = nullptr;
    decltype(&SDL_CreateThread) createThread = nullptr;
    decltype(&SDL_WaitThread) waitThread = nullptr;
    decltype(&SDL_RWFromConstMem) rwFromConstMem = nullptr;

    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_Init) init = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_ChannelFinished) channelFinished = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWAV = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_VolumeChunk) volumeChunk = nullptr;

private:
    SoundLibrary() = default;

    bool Load();
};

} // namespace VARO
