#include "SoundSynthesizer/ReverbTail.h"

#include <cmath>

namespace {

// Mutually prime lengths at 44.1 kHz, so the echoes do not line up into a tone.
constexpr std::size_t CombLengths[4] = {1116, 1188, 1277, 1356};
constexpr std::size_t AllpassLengths[2] = {556, 441};
constexpr double AllpassFeedback = 0.5;
// How much of the high end each round trip loses, as in a soft room.
constexpr double Damping = 0.3;

} // namespace

ReverbTail::ReverbTail(double decaySeconds, double sampleRate, std::size_t spread)
{
    const double scale = sampleRate / 44100.0;
    for (std::size_t i = 0; i < 4; ++i)
    {
        const std::size_t length = static_cast<std::size_t>(CombLengths[i] * scale) + spread;
        combs[i].buffer.assign(length, 0.0);
        // Falls by 60 dB in decaySeconds.
        combs[i].feedback = std::pow(10.0, -3.0 * static_cast<double>(length) / (sampleRate * decaySeconds));
    }
    for (std::size_t i = 0; i < 2; ++i)
    {
        allpasses[i].buffer.assign(static_cast<std::size_t>(AllpassLengths[i] * scale) + spread, 0.0);
        allpasses[i].feedback = AllpassFeedback;
    }
}

double ReverbTail::Process(double input)
{
    double wet = 0;
    for (Delay& comb : combs)
    {
        const double delayed = comb.buffer[comb.position];
        comb.damped = delayed * (1 - Damping) + comb.damped * Damping;
        comb.buffer[comb.position] = input + comb.damped * comb.feedback;
        comb.position = (comb.position + 1) % comb.buffer.size();
        wet += delayed;
    }
    wet *= 0.25;
    for (Delay& allpass : allpasses)
    {
        const double delayed = allpass.buffer[allpass.position];
        allpass.buffer[allpass.position] = wet + delayed * allpass.feedback;
        allpass.position = (allpass.position + 1) % allpass.buffer.size();
        wet = delayed - wet * allpass.feedback;
    }
    return wet;
}
