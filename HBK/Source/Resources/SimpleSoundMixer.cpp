#include "Resources/SimpleSoundMixer.h"

#include "Base/SystemUpdater.h"
#include "Base/UpdateObserver.h"
#include "Resources/SimpleSound.h"
#include "Resources/SoundLibrary.h"

#include <cstdlib>

namespace VARO {

namespace {

constexpr int SampleRate = 44100;
constexpr int OutputChannels = 2;
constexpr int ChunkFrames = 1024;

// Carries the end-of-playback reports to the main thread: queued from the
// mixer's thread, run once by the system updater, then dropped.
class SimpleSoundFinishedDispatcher : public UpdateObserver
{
public:
    void Update() override { SimpleSoundMixer::Get().DispatchFinished(); }
};

bool OpenAudioDevice(const SoundLibrary& sound)
{
    if (sound.wasInit(SDL_INIT_AUDIO) == 0 && sound.initSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    return sound.openAudio(SampleRate, MIX_DEFAULT_FORMAT, OutputChannels, ChunkFrames) == 0;
}

} // namespace

SimpleSoundMixer& SimpleSoundMixer::Get()
{
    static SimpleSoundMixer* mixer = new SimpleSoundMixer();
    return *mixer;
}

void SimpleSoundMixer::StartOpening()
{
    if (attempted || opening != nullptr)
        return;
    library = SoundLibrary::Get();
    if (library == nullptr)
    {
        attempted = true;
        return;
    }
    // SDL's start connects to the session bus, which may start one in a child process: a
    // fork that belongs on the main thread, not on one that forks while others allocate.
    if (library->initSubSystem(0) != 0)
        return;
    // Without a thread the device opens on first use, as it would without this call.
    opening = library->createThread(&SimpleSoundMixer::OpenOnThread, "sound device", this);
    if (opening == nullptr)
        return;
    // An exit during the start-up waits for the device rather than end the process under it.
    std::atexit([] { Get().FinishOpening(); });
}

int SimpleSoundMixer::OpenOnThread(void* mixer)
{
    auto* self = static_cast<SimpleSoundMixer*>(mixer);
    self->openedInBackground = self->Open();
    return 0;
}

void SimpleSoundMixer::FinishOpening()
{
    if (opening == nullptr)
        return;
    library->waitThread(opening, nullptr);
    opening = nullptr;
    attempted = true;
    open = openedInBackground;
}

bool SimpleSoundMixer::IsOpen()
{
    FinishOpening();
    if (!attempted)
    {
        attempted = true;
        open = Open();
    }
    return open;
}

bool SimpleSoundMixer::Open()
{
    if (library == nullptr)
        library = SoundLibrary::Get();
    if (library == nullptr)
        return false;
    if (!OpenAudioDevice(*library))
    {
        // No sound device (a server, a test run): the dummy driver plays in silence. A hint,
        // not the environment, which another thread may be reading.
        library->quitSubSystem(SDL_INIT_AUDIO);
        library->setHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!OpenAudioDevice(*library))
            return false;
    }
    library->init(MIX_INIT_MP3 | MIX_INIT_OGG);
    library->allocateChannels(ChannelCount);
    library->channelFinished(&SimpleSoundMixer::OnChannelFinished);
    // Registered after the process-wide objects that the end-of-playback report reaches, so
    // it runs before they are destroyed.
    std::atexit(&SimpleSoundMixer::CloseAtExit);
    return true;
}

// A sound still playing when the program ends would report its end from the mixer's
// thread into objects the exit is tearing down: the reports stop and the mixer's thread
// ends first.
void SimpleSoundMixer::CloseAtExit()
{
    const SoundLibrary& library = *Get().library;
    library.channelFinished(nullptr);
    library.haltChannel(-1);
    library.closeAudio();
}

s32 SimpleSoundMixer::FindFreeChannel()
{
    for (s32 channel = 0; channel < ChannelCount; ++channel)
    {
        if (channelPlayback[channel].load() == 0 && library->playing(channel) == 0)
            return channel;
    }
    return -1;
}

u64 SimpleSoundMixer::Start(SimpleSound* sound, Mix_Chunk* chunk, s32& channel)
{
    channel = -1;
    if (!IsOpen() || chunk == nullptr)
        return 0;
    const s32 free = FindFreeChannel();
    if (free < 0)
        return 0;
    const u64 playback = nextPlayback++;
    channelPlayback[free].store(playback);
    if (library->playChannelTimed(free, chunk, 0, -1) != free)
    {
        channelPlayback[free].store(0);
        return 0;
    }
    playbacks[playback] = sound;
    channel = free;
    return playback;
}

void SimpleSoundMixer::Halt(u64 playback, s32 channel)
{
    playbacks.erase(playback);
    if (channel < 0 || channel >= ChannelCount)
        return;
    u64 expected = playback;
    if (channelPlayback[channel].compare_exchange_strong(expected, 0))
        library->haltChannel(channel);
}

bool SimpleSoundMixer::IsRunning(u64 playback, s32 channel)
{
    if (playback == 0 || channel < 0 || channel >= ChannelCount)
        return false;
    return channelPlayback[channel].load() == playback && library->playing(channel) != 0;
}

void SimpleSoundMixer::Forget(SimpleSound* sound)
{
    for (auto it = playbacks.begin(); it != playbacks.end();)
        it = it->second == sound ? playbacks.erase(it) : std::next(it);
}

void SimpleSoundMixer::OnChannelFinished(int channel)
{
    Get().QueueFinished(channel);
}

void SimpleSoundMixer::QueueFinished(int channel)
{
    if (channel < 0 || channel >= ChannelCount)
        return;
    const u64 playback = channelPlayback[channel].exchange(0);
    if (playback == 0)
        return;
    bool queueDispatcher = false;
    {
        std::lock_guard<std::mutex> lock(finishedMutex);
        finished.push_back(playback);
        queueDispatcher = !dispatchQueued;
        dispatchQueued = true;
    }
    if (queueDispatcher)
        SystemUpdater::QueueConnect(new SimpleSoundFinishedDispatcher());
}

void SimpleSoundMixer::DispatchFinished()
{
    std::deque<u64> ended;
    {
        std::lock_guard<std::mutex> lock(finishedMutex);
        ended.swap(finished);
        dispatchQueued = false;
    }
    for (u64 playback : ended)
    {
        auto found = playbacks.find(playback);
        if (found == playbacks.end())
            continue;
        SimpleSound* sound = found->second;
        playbacks.erase(found);
        sound->OnPlaybackFinished(playback);
    }
}

} // namespace VARO
