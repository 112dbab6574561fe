#pragma once

#include "Base/Object.h"
#include "Base/Types.h"

#include <vector>

struct Mix_Chunk;

namespace VARO {

class Path;

// One short sound played through the mixer, with a volume and optional
// endless repetition. Main thread only.
class SimpleSound : public virtual Object
{
public:
    static constexpr u8 DefaultVolume = 25;

    SimpleSound() = default;
    ~SimpleSound() override = default;
    SimpleSound(const SimpleSound&) = delete;
    SimpleSound& operator=(const SimpleSound&) = delete;

    // Releases the sound, stopping it first.
    void FinalRelease() override;

    // Loaders create sounds only when this is true; it always is.
    static bool IsAvailable();

    // Reads the whole file and keeps it; false for a missing file or data in
    // no format the mixer reads. It is decoded when it first plays, so that
    // sounds load without the mixer, which opens after the first frame; a
    // sound that then fails to decode does not play. A loaded sound plays at
    // 25/255.
    [[nodiscard]] bool Load(const Path& path);
    [[nodiscard]] bool LoadFromMemory(const void* bytes, u32 count);
    bool IsLoaded() const { return chunk != nullptr || !encoded.empty(); }

    // volume / 255 of full volume. Like SetLooping, always true, and does
    // nothing before a successful Load.
    bool SetVolume(u8 volume);
    u8 GetVolume() const { return volume; }
    // Starts from the beginning unless the sound is playing already.
    bool Play();
    bool Stop();
    bool IsPlaying() const;
    // A looping sound starts again each time it ends by itself; a stopped
    // one does not. Kept across Play and Stop.
    bool SetLooping(bool loop);
    bool IsLooping() const { return looping; }

    // The mixer reports that this sound's playback `playback` ended by itself.
    void OnPlaybackFinished(u64 finishedPlayback);

private:
    bool Decode();
    void ReleaseChunk();

    // The file's bytes until the first play decodes them into the chunk.
    std::vector<u8> encoded;
    Mix_Chunk* chunk = nullptr;
    u8 volume = DefaultVolume;
    bool looping = false;
    s32 channel = -1;
    // Identifies the running playback; 0 when none.
    u64 playback = 0;
};

} // namespace VARO
