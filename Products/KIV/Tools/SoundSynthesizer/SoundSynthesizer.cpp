/*
 * Renders a SoundDescription into interleaved 16-bit samples. Each voice is generated, filtered,
 * shaped by its envelope and added to a shared mix of doubles; the reverberation then works on the
 * sum. A loop is rendered past its end and that surplus blended into its start, while other sounds
 * get a short fade at the end. Only the last step scales the mix to the wanted peak, so levels
 * before it matter only relative to each other.
 */
#include "SoundSynthesizer/SoundSynthesizer.h"

#include "SoundSynthesizer/BiquadFilter.h"
#include "SoundSynthesizer/NoiseSource.h"
#include "SoundSynthesizer/ReverbTail.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Rate = SoundDescription::SampleRate;
constexpr double TwoPi = 2 * std::numbers::pi;
// A gliding cutoff is recomputed this often; finer steps are inaudible.
constexpr std::size_t CutoffStep = 32;
// Every sound that is no loop ends in silence over this time, so it never stops on a click.
constexpr double EndFade = 0.003;

// Rounds to the nearest frame: 0.003 seconds are 132.3 frames, which gives 132.
std::size_t Frames(double seconds)
{
    return static_cast<std::size_t>(std::llround(seconds * Rate));
}

double DecibelsToGain(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

// A raised-cosine step from 0 to 1 as x goes from 0 to 1.
double SmoothStep(double x)
{
    return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(x, 0.0, 1.0));
}

// The product of attack, decay, release and tremolo, each left out when its setting is 0. The
// decay starts when the attack ends and falls to about 0.37 after `decay` seconds. The release is
// measured back from `length`, so it overlaps the decay. A tremolo of depth 0.5 swings between 1
// and 0.5, starting at 1.
double Envelope(const VoiceDescription& voice, double time, double length)
{
    double level = voice.attack > 0 ? SmoothStep(time / voice.attack) : 1.0;
    if (voice.decay > 0 && time > voice.attack)
        level *= std::exp(-(time - voice.attack) / voice.decay);
    if (voice.release > 0)
        level *= SmoothStep((length - time) / voice.release);
    if (voice.tremoloDepth > 0)
        level *= 1 - voice.tremoloDepth * 0.5 * (1 - std::cos(TwoPi * voice.tremoloRate * time));
    return level;
}

// Exponential glide from `from` to `to` as progress goes from 0 to 1.
double Glide(double from, double to, double progress)
{
    // Equal steps in progress give equal ratios: halfway from 440 to 220 is about 311, not 330.
    // Both ends must be above 0 when they differ.
    return from == to ? from : from * std::pow(to / from, progress);
}

double Oscillator(Waveform waveform, double phase, NoiseSource& noise)
{
    switch (waveform)
    {
    case Waveform::Sine:
        return std::sin(phase);
    case Waveform::Triangle:
        // asin(sin) folds the phase into a straight rise and fall between -pi/2 and pi/2; the
        // factor brings that to -1 to 1.
        return 2 / std::numbers::pi * std::asin(std::sin(phase));
    case Waveform::Noise:
        return noise.Next();
    }
    return 0;
}

} // namespace

std::vector<std::int16_t> SoundSynthesizer::Render(const SoundDescription& description)
{
    const std::size_t frames = Frames(description.duration);
    const std::size_t crossfadeFrames = Frames(description.loopCrossfade);
    // A loop renders its crossfade's length past the end, to blend into the start.
    const std::size_t renderFrames = frames + crossfadeFrames;
    // Sample c of frame f lies at f * channels + c, here and in the steps below.
    std::vector<double> mix(renderFrames * static_cast<std::size_t>(description.channels), 0.0);
    for (std::size_t i = 0; i < description.voices.size(); ++i)
        AddVoice(description, i, mix, renderFrames);
    // Has to come before the fold, so that the tail sounding past a loop's end is carried into its
    // start as well.
    if (description.reverbMix > 0)
        AddReverb(description, mix);
    if (crossfadeFrames > 0)
        mix = FoldIntoLoop(mix, frames, crossfadeFrames, description.channels);
    else
        FadeOutEnd(mix, description.channels);
    return Quantize(mix, description.peakDecibels);
}

void SoundSynthesizer::AddVoice(const SoundDescription& sound, std::size_t voiceIndex,
                                std::vector<double>& mix, std::size_t frames)
{
    const VoiceDescription& voice = sound.voices[voiceIndex];
    // Limiting the start to the rendered frames keeps `frames - first` below from wrapping around.
    const std::size_t first = std::min(Frames(voice.start), frames);
    const std::size_t count =
        voice.length > 0 ? std::min(Frames(voice.length), frames - first) : frames - first;
    // A length that rounds to no frames, such as 0.00001 seconds, would otherwise make the
    // progress a division by 0.
    if (count == 0)
        return;
    // Taken from the frames really rendered, so the release of a voice cut short still finishes at
    // the cut.
    const double length = static_cast<double>(count) / Rate;
    // Each voice has noise of its own, so two noise voices do not cancel.
    NoiseSource noise((static_cast<std::uint64_t>(sound.seed) << 8) + voiceIndex);
    BiquadFilter lowpass;
    BiquadFilter highpass;
    if (voice.highpass > 0)
        highpass.SetHighpass(voice.highpass, Rate);

    const double gain = DecibelsToGain(voice.gainDecibels);
    // Pan -1 gives the gains 1 and 0, pan 0 about 0.707 each, pan 1 gives 0 and 1. The squares add
    // up to 1, so the power stays the same across the range. A mono sound ignores the pan.
    const double angle = (voice.pan + 1) * std::numbers::pi / 4;
    const double channelGains[2] = {std::cos(angle), std::sin(angle)};
    const std::size_t channels = static_cast<std::size_t>(sound.channels);
    // Summed up step by step, because phase worked out as frequency times time would jump while
    // the frequency glides.
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double time = static_cast<double>(i) / Rate;
        const double progress = time / length;
        // Frame 0 is a multiple of the step, so the filter has its cutoff before the first sample
        // goes through.
        if (voice.lowpassStart > 0 && i % CutoffStep == 0)
            lowpass.SetLowpass(Glide(voice.lowpassStart, voice.lowpassEnd, progress), Rate);
        double sample = Oscillator(voice.waveform, phase, noise);
        if (voice.waveform != Waveform::Noise)
            phase = std::fmod(
                phase + TwoPi * Glide(voice.startFrequency, voice.endFrequency, progress) / Rate, TwoPi);
        if (voice.lowpassStart > 0)
            sample = lowpass.Process(sample);
        if (voice.highpass > 0)
            sample = highpass.Process(sample);
        sample *= gain * Envelope(voice, time, length);
        const std::size_t frame = first + i;
        if (channels == 1)
            mix[frame] += sample;
        else
            for (std::size_t c = 0; c < channels; ++c)
                mix[frame * channels + c] += sample * channelGains[c];
    }
}

void SoundSynthesizer::AddReverb(const SoundDescription& sound, std::vector<double>& mix)
{
    const std::size_t channels = static_cast<std::size_t>(sound.channels);
    for (std::size_t c = 0; c < channels; ++c)
    {
        // Each channel needs delays of its own; the second has them 23 samples longer than the
        // first.
        ReverbTail reverb(sound.reverbTime, Rate, 23 * c);
        for (std::size_t i = c; i < mix.size(); i += channels)
            mix[i] += sound.reverbMix * reverb.Process(mix[i]);
    }
}

std::vector<double> SoundSynthesizer::FoldIntoLoop(const std::vector<double>& mix, std::size_t frames,
                                                   std::size_t crossfadeFrames, int channelCount)
{
    // The start takes in what was rendered past the end, so the last sample
    // runs on into the first as it did into the one after it.
    const std::size_t channels = static_cast<std::size_t>(channelCount);
    // Needs a mix of at least frames + crossfadeFrames, and a crossfade no longer than the loop.
    std::vector<double> loop(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(frames * channels));
    for (std::size_t i = 0; i < crossfadeFrames; ++i)
    {
        // Equal power, as the two ends are unrelated.
        const double angle =
            (static_cast<double>(i) + 0.5) / static_cast<double>(crossfadeFrames) * std::numbers::pi / 2;
        for (std::size_t c = 0; c < channels; ++c)
            loop[i * channels + c] =
                mix[i * channels + c] * std::sin(angle) + mix[(frames + i) * channels + c] * std::cos(angle);
    }
    return loop;
}

void SoundSynthesizer::FadeOutEnd(std::vector<double>& mix, int channelCount)
{
    const std::size_t channels = static_cast<std::size_t>(channelCount);
    const std::size_t frames = mix.size() / channels;
    const std::size_t fadeFrames = std::min(Frames(EndFade), frames);
    for (std::size_t i = 0; i < fadeFrames; ++i)
    {
        // Counts back from the end: the last frame gets level 0, and earlier ones rise towards 1.
        const std::size_t frame = frames - 1 - i;
        const double level = SmoothStep(static_cast<double>(i) / static_cast<double>(fadeFrames));
        for (std::size_t c = 0; c < channels; ++c)
            mix[frame * channels + c] *= level;
    }
}

std::vector<std::int16_t> SoundSynthesizer::Quantize(const std::vector<double>& mix, double peakDecibels)
{
    double peak = 0;
    for (const double sample : mix)
        peak = std::max(peak, std::abs(sample));
    // One factor for all channels keeps their balance. A silent mix has no peak to divide by and
    // stays silent. At -6 dB the loudest sample becomes about 0.501 * 32767, or 16422.
    const double scale = peak > 0 ? DecibelsToGain(peakDecibels) / peak : 0.0;
    std::vector<std::int16_t> samples(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
    {
        const long value = std::lround(mix[i] * scale * 32767.0);
        // Limits the value before the cast, which would otherwise wrap a peak above 0 dB round to
        // the opposite sign.
        samples[i] = static_cast<std::int16_t>(std::clamp(value, -32767L, 32767L));
    }
    return samples;
}
