#include "MidiSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vrig
{
namespace
{
constexpr juce::int64 maxMidiFileBytes = 16 * 1024 * 1024;

int readBigEndian16 (const uint8_t* bytes) { return (bytes[0] << 8) | bytes[1]; }

// What the header says, before JUCE reads the tracks: a file that is not a
// MIDI file at all, or one of a format JUCE does not read, gets its own
// message rather than a general "damaged".
juce::String checkHeader (const juce::MemoryBlock& data, const juce::String& name)
{
    const auto* bytes = static_cast<const uint8_t*> (data.getData());
    const auto size = data.getSize();
    if (size >= 4 && std::memcmp (bytes, "RIFF", 4) == 0)
        return {}; // a RIFF-wrapped file: JUCE finds the header inside
    if (size < 14 || std::memcmp (bytes, "MThd", 4) != 0)
        return name + " is not a standard MIDI file";
    if (const int format = readBigEndian16 (bytes + 8); format > 2)
        return name + " is a MIDI file of format " + juce::String (format)
            + ", which this program cannot read (only formats 0, 1 and 2)";
    if (readBigEndian16 (bytes + 12) == 0)
        return name + " gives no time base (0 ticks per quarter note)";
    return {};
}

struct TempoChange
{
    double tick = 0.0, secondsPerTick = 0.0;
};

// Seconds at each tick, from the tempo changes of the first track (quarter
// note ticks) or from the SMPTE frame rate the header gives.
class TickClock
{
public:
    TickClock (const juce::MidiFile& file, double tempoBpm) : timeFormat (file.getTimeFormat())
    {
        if (timeFormat <= 0)
            return;
        const double ticksPerQuarter = timeFormat & 0x7fff;
        changes.push_back ({ 0.0, 60.0 / tempoBpm / ticksPerQuarter });
        if (auto* first = file.getTrack (0))
            for (const auto* holder : *first)
                if (const auto& m = holder->message; m.isTempoMetaEvent())
                {
                    const TempoChange change { m.getTimeStamp(), m.getTempoSecondsPerQuarterNote() / ticksPerQuarter };
                    // A tempo at the very start replaces the assumed one.
                    if (change.tick <= changes.back().tick)
                        changes.back().secondsPerTick = change.secondsPerTick;
                    else
                        changes.push_back (change);
                }
    }

    double secondsAt (double tick) const
    {
        if (timeFormat < 0)
        {
            // SMPTE: frames per second in the high byte (negated), ticks per
            // frame in the low byte; 29 stands for 29.97 drop frame.
            const int fps = -(timeFormat >> 8);
            const double framesPerSecond = fps == 29 ? 30000.0 / 1001.0 : (double) fps;
            return tick / (framesPerSecond * (timeFormat & 0xff));
        }
        double seconds = 0.0;
        for (size_t i = 0; i < changes.size(); ++i)
        {
            const double end = i + 1 < changes.size() ? juce::jmin (tick, changes[i + 1].tick) : tick;
            seconds += (end - changes[i].tick) * changes[i].secondsPerTick;
            if (end >= tick)
                break;
        }
        return seconds;
    }

private:
    int timeFormat;
    std::vector<TempoChange> changes;
};
} // namespace

juce::String readMidiSchedule (const juce::File& file, double tempoBpm, std::vector<TimedMidi>& events)
{
    events.clear();
    const auto name = file.getFullPathName();
    if (! file.existsAsFile())
        return name + " not found";
    if (file.getSize() > maxMidiFileBytes)
        return name + " is too large for a MIDI file";
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return name + " could not be read";
    if (auto error = checkHeader (data, name); error.isNotEmpty())
        return error;

    juce::MidiFile midi;
    juce::MemoryInputStream stream (data, false);
    if (! midi.readFrom (stream, false))
        return name + " is damaged: its tracks do not match what its header and chunk sizes say";

    const TickClock clock (midi, tempoBpm);
    int anyEvents = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
        {
            const auto& m = holder->message;
            anyEvents += m.isEndOfTrackMetaEvent() ? 0 : 1;
            if (m.isController() || m.isProgramChange())
                events.push_back ({ clock.secondsAt (m.getTimeStamp()), m });
        }
    if (anyEvents == 0)
        return name + " holds no MIDI events";

    std::stable_sort (events.begin(), events.end(),
                      [] (const TimedMidi& a, const TimedMidi& b) { return a.seconds < b.seconds; });
    return {};
}

MidiPlayer::MidiPlayer (const std::vector<TimedMidi>& e, double sampleRate) : events (e), rate (sampleRate) {}

void MidiPlayer::fill (juce::MidiBuffer& block, juce::int64 fromSample, int numSamples)
{
    block.clear();
    const auto end = fromSample + numSamples;
    for (; next < events.size(); ++next)
    {
        const auto sample = (juce::int64) std::llround (events[next].seconds * rate);
        if (sample >= end)
            break;
        block.addEvent (events[next].message, (int) juce::jmax<juce::int64> (0, sample - fromSample));
    }
}

} // namespace vrig
