#pragma once

#include "SoundSynthesizer/SoundDescription.h"

#include <cstdint>
#include <vector>

// Turns a description into 16-bit samples at SoundDescription::SampleRate,
// channels interleaved. Nothing depends on the time or the machine's state:
// the same description always gives the same samples.
class SoundSynthesizer
{
public:
    // The description must have passed SoundDescriptionReader's checks.
    static std::vector<std::int16_t> Render(const SoundDescription& description);

private:
    static void AddVoice(const SoundDescription& sound, std::size_t voiceIndex, std::vector<double>& mix,
                         std::size_t frames);
    static void AddReverb(const SoundDescription& sound, std::vector<double>& mix);
    static std::vector<double> FoldIntoLoop(const std::vector<double>& mix, std::size_t frames,
                                            std::size_t crossfadeFrames, int channels);
    static void FadeOutEnd(std::vector<double>& mix, int channels);
    static std::vector<std::int16_t> Quantize(const std::vector<double>& mix, double peakDecibels);
};
