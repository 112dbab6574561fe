#include "ShippedSounds.h"

#include "Base/Platform.h"
#include "Resources/SimpleSound.h"
#include "Resources/SimpleSoundMixer.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace VARO {
namespace {

using Testing::ShippedSound;

// A sound as the mixer decoded it: 16-bit samples at the output's rate and
// channel count, channels interleaved.
struct DecodedSound
{
    int rate = 0;
    int channels = 0;
    std::vector<s16> samples;

    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    double Seconds() const { return static_cast<double>(Frames()) / rate; }
    double Frame(std::size_t frame, int channel) const
    {
        return samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)] /
               32768.0;
    }
};

double Decibels(double level)
{
    return 20 * std::log10(std::max(level, 1e-9));
}

// What the mixer makes of the file, the same decoding the sound back end runs.
bool DecodeThroughMixer(const std::string& path, DecodedSound& sound)
{
    Uint16 format = 0;
    if (Mix_QuerySpec(&sound.rate, &format, &sound.channels) == 0 || format != AUDIO_S16SYS)
        return false;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (chunk == nullptr)
        return false;
    const s16* begin = reinterpret_cast<const s16*>(chunk->abuf);
    sound.samples.assign(begin, begin + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    return true;
}

double PeakDecibels(const DecodedSound& sound)
{
    int peak = 0;
    for (const s16 sample : sound.samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return Decibels(peak / 32768.0);
}

// The root mean square of the channels' mean over `frames` frames from `first`.
double RootMeanSquare(const DecodedSound& sound, std::size_t first, std::size_t frames)
{
    double sum = 0;
    for (std::size_t frame = first; frame < first + frames; ++frame)
    {
        double mean = 0;
        for (int channel = 0; channel < sound.channels; ++channel)
            mean += sound.Frame(frame, channel) / sound.channels;
        sum += mean * mean;
    }
    return std::sqrt(sum / static_cast<double>(frames));
}

// How loud a short sound is heard: its loudest 50 ms.
double LoudnessDecibels(const DecodedSound& sound)
{
    const std::size_t window = std::min(sound.Frames(), static_cast<std::size_t>(sound.rate / 20));
    double loudest = 0;
    for (std::size_t first = 0; first + window <= sound.Frames(); first += window / 4)
        loudest = std::max(loudest, RootMeanSquare(sound, first, window));
    return Decibels(loudest);
}

class ShippedSoundsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    void SetUp() override
    {
        sounds = Testing::ReadShippedSounds();
        ASSERT_FALSE(sounds.empty()) << "SoundFiles.txt or a description does not read";
        RegisterStorageFactories();
        folder = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_SOUND_FOLDER)), false);
        ASSERT_TRUE(folder) << KIVMAKER_SOUND_FOLDER;
    }

    // Loads and plays through the sound back end, as the program does (it decodes a sound when it
    // first plays), then decodes the file again to read its samples.
    bool LoadAndDecode(const ShippedSound& shipped, DecodedSound& decoded)
    {
        Path path;
        path.SetFromElement(folder.Get());
        path.Append(String(shipped.name.c_str()));
        RefPointer<SimpleSound> sound = Make<SimpleSound>();
        return sound->Load(path) && sound->Play() &&
               DecodeThroughMixer(KIVMAKER_SOUND_FOLDER "/" + shipped.name, decoded);
    }

    std::vector<ShippedSound> sounds;
    RefPointer<Directory> folder;
};

TEST_F(ShippedSoundsTest, HoldsEverySoundTheProgramLoads)
{
    std::vector<std::string> names;
    std::vector<std::string> loops;
    for (const ShippedSound& sound : sounds)
    {
        (sound.IsLoop() ? loops : names).push_back(sound.name);
        EXPECT_TRUE(std::filesystem::is_regular_file(KIVMAKER_SOUND_FOLDER "/" + sound.name)) << sound.name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"IA_drop.mp3", "IA_mouseclick.mp3", "IA_pause.mp3",
                                               "IA_pick-up.mp3", "IA_scroll.wav", "sound_explosion.mp3"}));
    // One ambient sound for each background of the skybox, named after its folder.
    std::vector<std::string> backgrounds;
    for (const auto& entry : std::filesystem::directory_iterator(KIVMAKER_ASSETS "/Graphics/Skyboxes"))
        if (entry.is_directory())
            backgrounds.push_back(entry.path().filename().string() + ".mp3");
    std::sort(backgrounds.begin(), backgrounds.end());
    std::sort(loops.begin(), loops.end());
    EXPECT_FALSE(loops.empty());
    EXPECT_EQ(loops, backgrounds);
}

TEST_F(ShippedSoundsTest, EverySoundDecodesShortSoftAndAsLoudAsTheOthers)
{
    std::vector<double> loudness;
    double ambientLoudness = -1000;
    for (const ShippedSound& sound : sounds)
    {
        SCOPED_TRACE(sound.name);
        DecodedSound decoded;
        ASSERT_TRUE(LoadAndDecode(sound, decoded));
        ASSERT_EQ(decoded.rate, 44100);
        const double longest = sound.IsLoop() ? 40 : sound.name == "sound_explosion.mp3" ? 2 : 0.5;
        EXPECT_LT(decoded.Seconds(), longest);
        EXPECT_GE(decoded.Seconds(), sound.IsLoop() ? 20 : 0.02);
        EXPECT_LE(PeakDecibels(decoded), -3);
        if (sound.IsLoop())
            ambientLoudness = std::max(ambientLoudness, Decibels(RootMeanSquare(decoded, 0, decoded.Frames())));
        else
            loudness.push_back(LoudnessDecibels(decoded));
    }
    ASSERT_FALSE(loudness.empty());
    const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LE(*loudest - *quietest, 9) << "loudest " << *loudest << " dB, quietest " << *quietest << " dB";
    // The ambient sounds play on while one looks at the model: the loudest of them is quieter
    // than any short sound.
    EXPECT_LT(ambientLoudness, *quietest) << "ambient " << ambientLoudness << " dB";
}

TEST_F(ShippedSoundsTest, AmbientLoopEndMeetsItsStart)
{
    for (const ShippedSound& sound : sounds)
    {
        if (!sound.IsLoop())
            continue;
        SCOPED_TRACE(sound.name);
        DecodedSound decoded;
        ASSERT_TRUE(LoadAndDecode(sound, decoded));
        // No silence from the encoder in front: the loop starts at once.
        EXPECT_GT(Decibels(RootMeanSquare(decoded, 0, 441)), -40);
        // From the last frame into the first is no larger a step than those inside the sound.
        double largestStep = 0;
        for (std::size_t frame = 1; frame < decoded.Frames(); ++frame)
            for (int channel = 0; channel < decoded.channels; ++channel)
                largestStep = std::max(
                    largestStep, std::abs(decoded.Frame(frame, channel) - decoded.Frame(frame - 1, channel)));
        for (int channel = 0; channel < decoded.channels; ++channel)
        {
            const double seam =
                std::abs(decoded.Frame(decoded.Frames() - 1, channel) - decoded.Frame(0, channel));
            EXPECT_LE(seam, largestStep) << "channel " << channel;
            EXPECT_LT(seam, 0.01) << "channel " << channel;
        }
    }
}

} // namespace
} // namespace VARO
