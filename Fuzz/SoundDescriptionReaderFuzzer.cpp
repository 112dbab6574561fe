// The text description the sound synthesiser reads: whatever reads must stay
// within the bounds, and a short sound must render to exactly its length.

#include "SoundSynthesizer/SoundDescriptionReader.h"
#include "SoundSynthesizer/SoundSynthesizer.h"
#include "Support/FuzzTarget.h"

#include <cmath>
#include <string>
#include <string_view>

using namespace VARO;

namespace {

// Longer sounds would only slow the fuzzer down; rendering has no size-dependent paths.
constexpr double LongestRenderedDuration = 0.05;

} // namespace

KIVMAKER_FUZZ_TARGET(SoundDescriptionReaderFuzzer)
{
    SoundDescription sound;
    std::string error;
    if (!SoundDescriptionReader::Read(std::string_view(reinterpret_cast<const char*>(data), size), sound,
                                      error))
    {
        Fuzz::Check(!error.empty(), "a refused description says why");
        return;
    }
    Fuzz::Check(sound.duration > 0 && sound.duration <= SoundDescription::MaximumDuration,
                "a read description lasts within the bounds");
    Fuzz::Check(!sound.voices.empty() && sound.voices.size() <= SoundDescription::MaximumVoices,
                "a read description has between one and the most voices");
    Fuzz::Check(sound.channels == 1 || sound.channels == 2, "a read description is mono or stereo");
    if (sound.duration + sound.loopCrossfade > LongestRenderedDuration)
        return;
    const std::size_t frames =
        static_cast<std::size_t>(std::llround(sound.duration * SoundDescription::SampleRate));
    Fuzz::Check(SoundSynthesizer::Render(sound).size() == frames * static_cast<std::size_t>(sound.channels),
                "a sound renders to its duration");
}
