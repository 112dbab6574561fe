#include "Resources/SimpleSound.h"

#include "Resources/SimpleSoundMixer.h"
#include "Resources/SoundLibrary.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"

#include <climits>
#include <cstring>

namespace VARO {

namespace {

int MixerVolume(u8 volume)
{
    return (volume * MIX_MAX_VOLUME + 127) / 255;
}

bool StartsWith(const u8* bytes, u32 count, u32 offset, const char* tag)
{
    const u32 length = static_cast<u32>(std::strlen(tag));
    return count >= offset + length && std::memcmp(bytes + offset, tag, length) == 0;
}

// An MPEG audio frame header: the sync bits, then no reserved version, layer, bit rate or
// sample rate.
bool IsMPEGFrameHeader(const u8* bytes, u32 count)
{
    if (count < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    const u8 version = (bytes[1] >> 3) & 0x03;
    const u8 layer = (bytes[1] >> 1) & 0x03;
    const u8 bitRate = bytes[2] >> 4;
    const u8 sampleRate = (bytes[2] >> 2) & 0x03;
    return version != 1 && layer != 0 && bitRate != 0x0F && sampleRate != 0x03;
}

// Whether the bytes begin as one of the formats the mixer decodes: what can be told without
// the mixer, which is loaded only when the first sound plays.
bool IsSoundData(const u8* bytes, u32 count)
{
    return (StartsWith(bytes, count, 0, "RIFF") && StartsWith(bytes, count, 8, "WAVE")) ||
           (StartsWith(bytes, count, 0, "FORM") &&
            (StartsWith(bytes, count, 8, "AIFF") || StartsWith(bytes, count, 8, "AIFC"))) ||
           StartsWith(bytes, count, 0, "OggS") || StartsWith(bytes, count, 0, "fLaC") ||
           StartsWith(bytes, count, 0, "Creative Voice File") || StartsWith(bytes, count, 0, "ID3") ||
           IsMPEGFrameHeader(bytes, count);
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
    encoded.clear();
    if (chunk != nullptr)
    {
        SoundLibrary::Get()->freeChunk(chunk);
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
    const u8* data = static_cast<const u8*>(bytes);
    if (data == nullptr || count == 0 || count > static_cast<u32>(INT_MAX) || !IsSoundData(data, count))
        return false;
    encoded.assign(data, data + count);
    volume = DefaultVolume;
    return true;
}

bool SimpleSound::Decode()
{
    if (chunk != nullptr)
        return true;
    if (encoded.empty() || !SimpleSoundMixer::Get().IsOpen())
        return false;
    const SoundLibrary& library = *SoundLibrary::Get();
    SDL_RWops* stream = library.rwFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
    // The mixer decodes the whole sound now and closes the stream.
    chunk = stream != nullptr ? library.loadWAV(stream, 1) : nullptr;
    // Kept or not, the file's bytes are done with: a sound that does not decode is no sound.
    std::vector<u8>().swap(encoded);
    if (chunk == nullptr)
        return false;
    library.volumeChunk(chunk, MixerVolume(volume));
    return true;
}

bool SimpleSound::SetVolume(u8 newVolume)
{
    if (!IsLoaded())
        return true;
    volume = newVolume;
    if (chunk != nullptr)
        SoundLibrary::Get()->volumeChunk(chunk, MixerVolume(volume));
    return true;
}

bool SimpleSound::IsPlaying() const
{
    return SimpleSoundMixer::Get().IsRunning(playback, channel);
}

bool SimpleSound::Play()
{
    if (!IsLoaded())
        return false;
    if (IsPlaying())
        return true;
    if (!Decode())
        return false;
    playback = SimpleSoundMixer::Get().Start(this, chunk, channel);
    return playback != 0;
}

bool SimpleSound::Stop()
{
    if (!IsLoaded())
        return false;
    // Forgotten first, so the halt is not taken for a natural end.
    SimpleSoundMixer::Get().Halt(playback, channel);
    playback = 0;
    channel = -1;
    return true;
}

bool SimpleSound::SetLooping(bool loop)
{
    if (!IsLoaded())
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
