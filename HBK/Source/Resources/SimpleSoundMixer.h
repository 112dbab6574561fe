#pragma once

#include "Base/Types.h"

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>

struct Mix_Chunk;
struct SDL_Thread;

namespace VARO {

class SimpleSound;
class SoundLibrary;

// The process-wide audio output of the simple sounds, opened on first use or, after
// StartOpening, on a thread of its own. When no audio device opens, SDL's "dummy"
// driver stands in, so sounds still load, play and end on time. The mixer reports the
// end of a playback on its own thread; the report reaches the sound on the main thread
// at the next system-updater tick.
class SimpleSoundMixer
{
public:
    static SimpleSoundMixer& Get();

    SimpleSoundMixer(const SimpleSoundMixer&) = delete;
    SimpleSoundMixer& operator=(const SimpleSoundMixer&) = delete;

    // Loads the sound library, then opens the device on a thread of its own while the caller
    // goes on: a sound server can take a tenth of a second to answer, or to be found missing.
    // IsOpen waits for it.
    void StartOpening();
    bool IsOpen();

    // A new playback of the sound on a free channel; 0 when none could start.
    u64 Start(SimpleSound* sound, Mix_Chunk* chunk, s32& channel);
    // Ends a playback without reporting it as finished.
    void Halt(u64 playback, s32 channel);
    bool IsRunning(u64 playback, s32 channel);
    // The sound no longer hears of its playbacks.
    void Forget(SimpleSound* sound);

    // Tells the sounds of every playback that ended by itself (main thread).
    void DispatchFinished();

private:
    static constexpr s32 ChannelCount = 32;

    SimpleSoundMixer() = default;

    bool Open();
    static int OpenOnThread(void* mixer);
    void FinishOpening();
    static void CloseAtExit();
    s32 FindFreeChannel();
    static void OnChannelFinished(int channel);
    void QueueFinished(int channel);

    // Loaded with the first attempt to open; null when it is missing.
    const SoundLibrary* library = nullptr;
    bool attempted = false;
    bool open = false;
    // An SDL thread, which frees what SDL keeps per thread when it ends.
    SDL_Thread* opening = nullptr;
    // Written by the opening thread, read once it has been joined.
    bool openedInBackground = false;
    u64 nextPlayback = 1;
    // The playback each channel runs, 0 for none. Claimed before a channel
    // starts and taken back before it is halted, so the mixer's thread
    // reports only playbacks that ended by themselves. No mixer call is
    // made under a lock of ours: the mixer calls back with its own lock held.
    std::array<std::atomic<u64>, ChannelCount> channelPlayback{};
    // Main thread only.
    std::map<u64, SimpleSound*> playbacks;
    std::mutex finishedMutex;
    std::deque<u64> finished;
    bool dispatchQueued = false;
};

} // namespace VARO
