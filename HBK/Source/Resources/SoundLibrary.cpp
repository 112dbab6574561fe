/*
 * Opens SDL and its mixer with dlopen and fills one table of function pointers from them by name.
 * Get hands the table out only when each entry was resolved, so callers test a single pointer and
 * may then call through the entries without further checks. A failed load leaves one trace line
 * with the reason.
 */
#include "Resources/SoundLibrary.h"

#include "Base/String.h"
#include "Base/TraceHook.h"

#include <dlfcn.h>

namespace VARO {

namespace {

// The names the Debian packages of the run-time libraries install.
constexpr const char* kSDLName = "libSDL2-2.0.so.0";
constexpr const char* kMixerName = "libSDL2_mixer-2.0.so.0";

template <typename Function> bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

const SoundLibrary* SoundLibrary::Get()
{
    // The initialiser of the static runs once even if several threads arrive together, and a
    // failed load is remembered rather than tried again.
    static const SoundLibrary* const loaded = [] {
        static SoundLibrary library;
        return library.Load() ? &library : nullptr;
    }();
    return loaded;
}

bool SoundLibrary::Load()
{
    // Never closed: the mixer's threads and exit handlers run from them until the process ends.
    void* sdl = dlopen(kSDLName, RTLD_NOW | RTLD_LOCAL);
    // Not tried without SDL, so the one null check below covers both libraries and dlerror still
    // describes the one that failed.
    void* mixer = sdl ? dlopen(kMixerName, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!mixer)
    {
        const char* reason = dlerror();
        String message("Sound: ");
        message += reason != nullptr ? reason : "the mixer library did not load";
        message += ", sounds stay silent";
        Trace(message);
        return false;
    }
    // The chain stops at the first missing name and leaves the later entries null; Get then
    // returns null, so no caller meets them.
    const bool complete =
        Resolve(sdl, "SDL_WasInit", wasInit) && Resolve(sdl, "SDL_InitSubSystem", initSubSystem) &&
        Resolve(sdl, "SDL_QuitSubSystem", quitSubSystem) &&
        Resolve(sdl, "SDL_SetHintWithPriority", setHintWithPriority) &&
        Resolve(sdl, "SDL_CreateThread", createThread) && Resolve(sdl, "SDL_WaitThread", waitThread) &&
        Resolve(sdl, "SDL_RWFromConstMem", rwFromConstMem) && Resolve(mixer, "Mix_OpenAudio", openAudio) &&
        Resolve(mixer, "Mix_Init", init) && Resolve(mixer, "Mix_AllocateChannels", allocateChannels) &&
        Resolve(mixer, "Mix_ChannelFinished", channelFinished) &&
        Resolve(mixer, "Mix_HaltChannel", haltChannel) && Resolve(mixer, "Mix_CloseAudio", closeAudio) &&
        Resolve(mixer, "Mix_Playing", playing) && Resolve(mixer, "Mix_PlayChannelTimed", playChannelTimed) &&
        Resolve(mixer, "Mix_LoadWAV_RW", loadWAV) && Resolve(mixer, "Mix_FreeChunk", freeChunk) &&
        Resolve(mixer, "Mix_VolumeChunk", volumeChunk);
    if (!complete)
        Trace(String("Sound: the mixer library lacks a function, sounds stay silent"));
    return complete;
}

} // namespace VARO
