#pragma once

// A two-pole low-pass or high-pass filter (Butterworth response), whose
// cutoff may change between samples without clicks.
class BiquadFilter
{
public:
    void SetLowpass(double cutoff, double sampleRate);
    void SetHighpass(double cutoff, double sampleRate);

    double Process(double input)
    {
        const double output = b0 * input + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = input;
        y2 = y1;
        y1 = output;
        return output;
    }

private:
    void SetCoefficients(double cutoff, double sampleRate, bool lowpass);

    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
