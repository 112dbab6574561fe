#pragma once

#include <cstddef>
#include <vector>

// A small room: four damped feedback delays in parallel, then two all-pass
// diffusers. Enough to give a dry sound a soft tail without colouring it.
class ReverbTail
{
public:
    // `spread` lengthens every delay a little, so the channels of a stereo
    // sound decorrelate.
    ReverbTail(double decaySeconds, double sampleRate, std::size_t spread);

    double Process(double input);

private:
    struct Delay
    {
        std::vector<double> buffer;
        std::size_t position = 0;
        double feedback = 0;
        double damped = 0;
    };

    Delay combs[4];
    Delay allpasses[2];
};
