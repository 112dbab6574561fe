#pragma once

#include "SoundSynthesizer/SoundDescription.h"

#include <cstddef>
#include <string>
#include <string_view>

// Reads the text form of a sound description: one "key value..." setting per
// line, '#' starting a comment, "voice <waveform>" opening each voice.
class SoundDescriptionReader
{
public:
    static constexpr std::size_t MaximumTextSize = 64 * 1024;
    static constexpr std::size_t MaximumLineLength = 256;

    // False with a message naming the line when the text is no description or
    // leaves the bounds; what the description then holds is of no use.
    static bool Read(std::string_view text, SoundDescription& description, std::string& error);
};
