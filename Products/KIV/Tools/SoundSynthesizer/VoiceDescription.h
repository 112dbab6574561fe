#pragma once

// The waveform a voice starts from. Sine and triangle tones stay soft; noise
// is meant to be filtered.
enum class Waveform
{
    Sine,
    Triangle,
    Noise
};

// One voice of a sound: a waveform shaped by its envelope, filters, tremolo
// and place in the stereo field. Times are in seconds, levels in decibels,
// frequencies in hertz; a zero cutoff means no filter.
struct VoiceDescription
{
    Waveform waveform = Waveform::Sine;
    double start = 0;
    // Zero: the voice lasts until the end of the sound.
    double length = 0;
    // Tones glide exponentially from the first frequency to the second.
    double startFrequency = 0;
    double endFrequency = 0;
    double gainDecibels = 0;
    double attack = 0.002;
    // Time constant of the exponential fall after the attack; zero holds the level.
    double decay = 0;
    double release = 0.005;
    // The low-pass cutoff glides exponentially from start to end as well.
    double lowpassStart = 0;
    double lowpassEnd = 0;
    double highpass = 0;
    double tremoloRate = 0;
    double tremoloDepth = 0;
    // -1 left, 0 centre, 1 right; stereo sounds only.
    double pan = 0;
};
