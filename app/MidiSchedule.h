#pragma once
// rigmont-render --midi: the program changes and controller messages of a
// standard MIDI file, on the render's time line.
#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace vrig
{

struct TimedMidi
{
    double seconds = 0.0;
    juce::MidiMessage message;
};

// Reads every track's program changes and controller messages, in time
// order. Ticks become seconds through the first track's tempo map; a file
// whose first track sets no tempo plays at tempoBpm (the render's --tempo,
// 120 when none was given). A file that is damaged, empty or of a format
// other than 0, 1 or 2 is refused: the message (the file's path and what is
// wrong with it) says why, "" when it was read.
juce::String readMidiSchedule (const juce::File& file, double tempoBpm, std::vector<TimedMidi>& events);

// Hands a block the events that fall inside it, at their sample offsets:
// those from `fromSample` to before `fromSample + numSamples`.
class MidiPlayer
{
public:
    MidiPlayer (const std::vector<TimedMidi>& events, double sampleRate);
    void fill (juce::MidiBuffer& block, juce::int64 fromSample, int numSamples);

private:
    const std::vector<TimedMidi>& events;
    double rate;
    size_t next = 0;
};

} // namespace vrig
