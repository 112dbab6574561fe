#include "SoundSynthesizer/BiquadFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void BiquadFilter::SetLowpass(double cutoff, double sampleRate)
{
    SetCoefficients(cutoff, sampleRate, true);
}

void BiquadFilter::SetHighpass(double cutoff, double sampleRate)
{
    SetCoefficients(cutoff, sampleRate, false);
}

void BiquadFilter::SetCoefficients(double cutoff, double sampleRate, bool lowpass)
{
    // Above about 0.45 of the sample rate the filter would turn unstable.
    const double limited = std::clamp(cutoff, 1.0, 0.45 * sampleRate);
    const double omega = 2 * std::numbers::pi * limited / sampleRate;
    // Q = 1/sqrt(2): the flattest pass band without a resonant bump.
    const double alpha = std::sin(omega) / std::numbers::sqrt2;
    const double cosine = std::cos(omega);
    const double a0 = 1 + alpha;
    if (lowpass)
    {
        b0 = (1 - cosine) / 2 / a0;
        b1 = (1 - cosine) / a0;
    }
    else
    {
        b0 = (1 + cosine) / 2 / a0;
        b1 = -(1 + cosine) / a0;
    }
    b2 = b0;
    a1 = -2 * cosine / a0;
    a2 = (1 - alpha) / a0;
}
