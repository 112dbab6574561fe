/*
 * Turns the text of a sound description into a SoundDescription, one line at a time. Each line is
 * stripped of its comment and split into words; a "voice" line appends a voice, and other lines
 * are looked up in a table of settings that holds the allowed count and range of values. Lines
 * before the first voice use the table for the whole sound, later ones the table for the voice
 * opened last, so the order of lines matters. Rules that span several settings are checked once
 * the text has been read to its end. The first error stops the reading.
 */
#include "SoundSynthesizer/SoundDescriptionReader.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Sizes the array of parsed values in ApplySetting, so no table row may allow more values than
// this.
constexpr std::size_t MaximumValues = 2;

// One table row: a key, how many values it takes, their range and where they go. The range holds
// for each value of the row alike, so a tighter limit on just one of two values has to be checked
// in CheckComplete.
template <typename Target> struct Setting
{
    const char* key;
    std::size_t minimumValues;
    std::size_t maximumValues;
    double minimum;
    double maximum;
    bool integral;
    // Called only once the count and all values have passed; entries of `values` from `count` on
    // are not initialised.
    void (*apply)(Target& target, const double* values, std::size_t count);
};

const Setting<SoundDescription> SoundSettings[] = {
    {"duration", 1, 1, 0.001, SoundDescription::MaximumDuration, false,
     [](SoundDescription& sound, const double* values, std::size_t) { sound.duration = values[0]; }},
    {"channels", 1, 1, 1, 2, true,
     [](SoundDescription& sound, const double* values, std::size_t) {
         sound.channels = static_cast<int>(values[0]);
     }},
    {"seed", 1, 1, 0, 4294967295.0, true,
     [](SoundDescription& sound, const double* values, std::size_t) {
         // The row's upper limit is the largest 32-bit unsigned number, so the cast cannot
         // overflow.
         sound.seed = static_cast<std::uint32_t>(values[0]);
     }},
    {"peak", 1, 1, -60, 0, false,
     [](SoundDescription& sound, const double* values, std::size_t) { sound.peakDecibels = values[0]; }},
    {"loop", 1, 1, 0.01, 10, false,
     [](SoundDescription& sound, const double* values, std::size_t) { sound.loopCrossfade = values[0]; }},
    {"reverb", 2, 2, 0, 10, false,
     [](SoundDescription& sound, const double* values, std::size_t) {
         // The shared range of 0 to 10 suits the time; a share above 1 passes here and is refused
         // by CheckComplete.
         sound.reverbMix = values[0];
         sound.reverbTime = values[1];
     }},
};

const Setting<VoiceDescription> VoiceSettings[] = {
    {"start", 1, 1, 0, SoundDescription::MaximumDuration, false,
     [](VoiceDescription& voice, const double* values, std::size_t) { voice.start = values[0]; }},
    {"length", 1, 1, 0, SoundDescription::MaximumDuration, false,
     [](VoiceDescription& voice, const double* values, std::size_t) { voice.length = values[0]; }},
    {"frequency", 1, 2, 20, 20000, false,
     [](VoiceDescription& voice, const double* values, std::size_t count) {
         // With one value both ends are the same: "frequency 440" stays at 440, while "frequency
         // 440 220" glides from 440 to 220.
         voice.startFrequency = values[0];
         voice.endFrequency = values[count - 1];
     }},
    {"gain", 1, 1, -80, 0, false,
     [](VoiceDescription& voice, const double* values, std::size_t) { voice.gainDecibels = values[0]; }},
    {"attack", 1, 1, 0, 10, false,
     [](VoiceDescription& voice, const double* values, std::size_t) { voice.attack = values[0]; }},
    {"decay", 1, 1, 0, SoundDescription::MaximumDuration, false,
     [](VoiceDescription& voice, const double* values, std::size_t) { voice.decay = values[0]; }},
    {"release", 1, 1, 0, 10, false,
     [](VoiceDescription& voice, const double* values, std::size_t) { voice.release = values[0]; }},
    {"lowpass", 1, 2, 20, 20000, false,
     [](VoiceDescription& voice, const double* values, std::size_t count) {
         voice.lowpassStart = values[0];
         voice.lowpassEnd = values[count - 1];
     }},
    {"highpass", 1, 1, 20, 20000, false,
     [](VoiceDescription& voice, const double* values, std::size_t) { voice.highpass = values[0]; }},
    {"tremolo", 2, 2, 0, 50, false,
     [](VoiceDescription& voice, const double* values, std::size_t) {
         // The range up to 50 is meant for the rate; CheckComplete holds the depth to 1.
         voice.tremoloRate = values[0];
         voice.tremoloDepth = values[1];
     }},
    {"pan", 1, 1, -1, 1, false,
     [](VoiceDescription& voice, const double* values, std::size_t) { voice.pan = values[0]; }},
};

// The words are views into the line, so they last only as long as the text given to Read.
std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t position = 0;
    while (position < line.size())
    {
        while (position < line.size() && (line[position] == ' ' || line[position] == '\t'))
            ++position;
        const std::size_t begin = position;
        while (position < line.size() && line[position] != ' ' && line[position] != '\t')
            ++position;
        // Blanks at the end of a line leave nothing between begin and position, and must not add
        // an empty word.
        if (position > begin)
            words.push_back(line.substr(begin, position - begin));
    }
    return words;
}

// The whole word has to be a number: "12ms" fails because parsing stops before its end. from_chars
// also accepts "inf" and "nan", and a NaN would slip through the range comparisons in
// ApplySetting, hence the check for a finite value.
bool ParseNumber(std::string_view word, double& value)
{
    const char* end = word.data() + word.size();
    const std::from_chars_result result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Applies the setting the words name, if the table holds it; false with a
// message when it does but its values are wrong.
template <typename Target, std::size_t Count>
bool ApplySetting(const Setting<Target> (&table)[Count], const std::vector<std::string_view>& words,
                  Target& target, bool& known, std::string& error)
{
    // Tells the caller apart two cases that both return true: a setting applied, and a key the
    // table lacks. `words` must hold at least the key.
    known = false;
    for (const Setting<Target>& setting : table)
    {
        if (words[0] != setting.key)
            continue;
        known = true;
        const std::size_t count = words.size() - 1;
        if (count < setting.minimumValues || count > setting.maximumValues)
        {
            error = "\"" + std::string(words[0]) + "\" takes " + std::to_string(setting.minimumValues) +
                    (setting.maximumValues > setting.minimumValues
                         ? " or " + std::to_string(setting.maximumValues)
                         : std::string()) +
                    " value(s)";
            return false;
        }
        double values[MaximumValues];
        for (std::size_t i = 0; i < count; ++i)
        {
            if (!ParseNumber(words[i + 1], values[i]) || values[i] < setting.minimum ||
                values[i] > setting.maximum || (setting.integral && values[i] != std::floor(values[i])))
            {
                error = "\"" + std::string(words[0]) + "\" needs " +
                        (setting.integral ? "a whole number" : "a number") + " from " +
                        std::to_string(setting.minimum) + " to " + std::to_string(setting.maximum) +
                        ", not \"" + std::string(words[i + 1]) + "\"";
                return false;
            }
        }
        setting.apply(target, values, count);
        return true;
    }
    // No row matched; `known` is still false, and the caller turns that into its own message.
    return true;
}

bool ParseWaveform(std::string_view word, Waveform& waveform)
{
    if (word == "sine")
        waveform = Waveform::Sine;
    else if (word == "triangle")
        waveform = Waveform::Triangle;
    else if (word == "noise")
        waveform = Waveform::Noise;
    else
        return false;
    return true;
}

// The checks that need the whole description.
bool CheckComplete(const SoundDescription& sound, std::string& error)
{
    // The table admits no duration below 0.001, so 0 means that the text never set one.
    if (sound.duration <= 0)
    {
        error = "no \"duration\"";
        return false;
    }
    if (sound.voices.empty())
    {
        error = "no \"voice\"";
        return false;
    }
    // A crossfade of 3 in a sound of 5 seconds is refused, since 6 is more than 5. Folding the
    // loop also relies on the crossfade being no longer than the sound.
    if (sound.loopCrossfade * 2 > sound.duration)
    {
        error = "the \"loop\" crossfade is longer than half the sound";
        return false;
    }
    // The time is a divisor in the reverberation's feedback, so it may not be near 0 when the
    // reverberation is heard. With a share of 0 it is not used, and "reverb 0 0" passes.
    if (sound.reverbMix > 1 || (sound.reverbMix > 0 && sound.reverbTime < 0.05))
    {
        error = "\"reverb\" needs a share up to 1 and a time of at least 0.05";
        return false;
    }
    for (std::size_t i = 0; i < sound.voices.size(); ++i)
    {
        const VoiceDescription& voice = sound.voices[i];
        const std::string name = "voice " + std::to_string(i + 1);
        // Noise has no pitch, so only the other waveforms need a frequency.
        if (voice.waveform != Waveform::Noise && voice.startFrequency <= 0)
        {
            error = name + " has no \"frequency\"";
            return false;
        }
        // Only the start is checked; a voice that would run past the end is cut when it is
        // rendered.
        if (voice.start >= sound.duration)
        {
            error = name + " starts after the end of the sound";
            return false;
        }
        if (voice.tremoloDepth > 1)
        {
            error = name + " has a tremolo depth above 1";
            return false;
        }
    }
    return true;
}

} // namespace

bool SoundDescriptionReader::Read(std::string_view text, SoundDescription& description, std::string& error)
{
    // Starts from the defaults, so that nothing from an earlier use passes for a setting of this
    // text.
    description = SoundDescription();
    if (text.size() > MaximumTextSize)
    {
        error = "the description is larger than " + std::to_string(MaximumTextSize) + " bytes";
        return false;
    }
    std::size_t lineNumber = 0;
    std::size_t lineStart = 0;
    while (lineStart < text.size())
    {
        ++lineNumber;
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        // After a last line without a newline this is one past the text's size, which ends the
        // loop.
        lineStart = lineEnd + 1;
        const auto fail = [&](const std::string& message) {
            error = "line " + std::to_string(lineNumber) + ": " + message;
            return false;
        };
        // Measured before the carriage return and the comment are removed, so both count towards
        // the limit.
        if (line.size() > MaximumLineLength)
            return fail("longer than " + std::to_string(MaximumLineLength) + " characters");
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (const std::size_t comment = line.find('#'); comment != std::string_view::npos)
            line = line.substr(0, comment);
        const std::vector<std::string_view> words = SplitWords(line);
        if (words.empty())
            continue;

        // Handled ahead of the tables, as it changes which table the following lines use.
        if (words[0] == "voice")
        {
            VoiceDescription voice;
            if (words.size() != 2 || !ParseWaveform(words[1], voice.waveform))
                return fail("\"voice\" takes one of sine, triangle or noise");
            if (description.voices.size() == SoundDescription::MaximumVoices)
                return fail("more than " + std::to_string(SoundDescription::MaximumVoices) + " voices");
            description.voices.push_back(voice);
            continue;
        }
        std::string message;
        bool known = false;
        // Once a voice is open, a key of the whole sound such as "duration" is unknown. A setting
        // given twice keeps its last value.
        if (description.voices.empty())
        {
            if (!ApplySetting(SoundSettings, words, description, known, message))
                return fail(message);
        }
        else if (!ApplySetting(VoiceSettings, words, description.voices.back(), known, message))
        {
            return fail(message);
        }
        if (!known)
            return fail("unknown setting \"" + std::string(words[0]) + "\"" +
                        (description.voices.empty() ? "" : " for a voice"));
    }
    // Errors found here concern the whole text, so their messages carry no line number.
    return CheckComplete(description, error);
}
