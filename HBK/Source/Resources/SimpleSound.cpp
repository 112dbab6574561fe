#include "Resources/SimpleSound.h"

#include "Resources/SimpleSoundMixer.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>

namespace VARO {

namespace {

int MixerVolume(u8 volume)
{
    return (volume * MIX_MAX_VOLUME + 127) / 255;
}

} // namespace

void SimpleSound::FinalRelease()
{
    Stop();
    SimpleSoundMixer::Get().Forget(this);
    ReleaseChunk();
    Object::FinalRelease();
}

bool SimpleSound::IsAvailable()
{
    return true;
}

void SimpleSound::ReleaseChunk()
{
    if (chunk != nullptr)
    {
        Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
}

bool SimpleSound::Load(const Path& path)
{
    AString bytes;
    if (!ReadFileToAString(path, bytes))
        return false;
    return LoadFromMemory(bytes.GetData(), bytes.GetLength());
}

bool SimpleSound::LoadFromMemory(const void* bytes, u32 count)
{
    Stop();
    ReleaseChunk();
    if (bytes == nullptr || count == 0 || count > static_cast<u32>(INT_MAX) ||
        !SimpleSoundMixer::Get().IsOpen())
        return false;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(count));
    if (stream == nullptr)
        return false;
    // The mixer decodes the whole sound now and closes the stream.
    chunk = Mix_LoadWAV_RW(stream, 1);
    if (chunk == nullptr)
        return false;
    SetVolume(DefaultVolume);
    return true;
}

bool SimpleSound::SetVolume(u8 newVolume)
{
    if (chunk == nullptr)
        return true;
    volume = newVolume;
    Mix_VolumeChunk(chunk, MixerVolume(volume));
    return true;
}

bool SimpleSound::IsPlaying() const
{
    return SimpleSoundMixer::Get().IsRunning(playback, channel);
}

bool SimpleSound::Play()
{
    if (chunk == nullptr)
        return false;
    if (IsPlaying())
        return true;
    playback = SimpleSoundMixer::Get().Start(this, chunk, channel);
    return playback != 0;
}

bool SimpleSound::Stop()
{
    if (chunk == nullptr)
        return false;
    // Forgotten first, so the halt is not taken for a natural end.
    SimpleSoundMixer::Get().Halt(playback, channel);
    playback = 0;
    channel = -1;
    return true;
}

bool SimpleSound::SetLooping(bool loop)
{
    if (chunk == nullptr)
        return true;
    looping = loop;
    return true;
}

void SimpleSound::OnPlaybackFinished(u64 finishedPlayback)
{
    if (finishedPlayback != playback)
        return;
    playback = 0;
    channel = -1;
    if (looping)
        Play();
}

} // namespace VARO
