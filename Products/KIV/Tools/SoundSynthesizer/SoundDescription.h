#pragma once

#include "SoundSynthesizer/VoiceDescription.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A whole sound as its description text gives it (see the grammar in
// Products/KIV/Assets/SoundSources/README.md).
struct SoundDescription
{
    static constexpr int SampleRate = 44100;
    // Bounds that keep a hostile description from asking for much memory or time.
    static constexpr double MaximumDuration = 60;
    static constexpr std::size_t MaximumVoices = 16;

    double duration = 0;
    int channels = 1;
    std::uint32_t seed = 1;
    // The loudest sample is scaled to this level.
    double peakDecibels = -6;
    // Non-zero: the sound is a seamless loop whose end is blended into its
    // start over this many seconds.
    double loopCrossfade = 0;
    // Share of the reverberation in the output, and its time to fall by 60 dB.
    double reverbMix = 0;
    double reverbTime = 0;
    std::vector<VoiceDescription> voices;
};
