/*
 * Renders an audio file or a generated phrase through the processor offline and measures level and
 * CPU time on the way. runRender opens the source, settles the channel layout, prepares the
 * processor and then hands over to renderBlocks, which reads, feeds, processes, measures and
 * writes one block at a time. The layout must be set before the processor is prepared, and the
 * play head must stay attached until the last block is done. The source's sample rate is used
 * throughout, so nothing is resampled here. Failures come back as text and end the render early.
 */
#include "RenderJob.h"

#include "AudioOutputFile.h"
#include "DemoPhrase.h"
#include "RunFiles.h"
#include "ThreadCpuClock.h"
#include "engine/SampleGuard.h"

#include <cstdio>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vrig
{
namespace
{
// Converts an amplitude ratio, so 0.5 gives about -6.02 dB. Zero has no logarithm and gets the
// floor of -200, which is also what RenderSummary starts with.
double toDb (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -200.0; }

// Stands in for a host's transport so tempo-synced effects follow --tempo.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double bpm) : tempo (bpm) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        // Only the tempo is filled in; the other position fields keep their defaults.
        PositionInfo info;
        info.setBpm (tempo);
        return info;
    }

private:
    double tempo;
};

// Where the input samples come from: a file reader or the demo phrase.
struct Source
{
    // A null reader means the samples are in demo. openSource sets one or the other along with the
    // rate, channel count and length.
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::vector<float> demo;
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 length = 0;

    void read (juce::AudioBuffer<float>& into, juce::int64 position, int count)
    {
        // Clearing first makes everything past the end of the source silent, which is how the tail
        // gets its input. With a length of 1000 and blocks of 512, the second block gets 488
        // samples and 24 zeros, and later ones are all zeros.
        into.clear();
        const auto available = (int) juce::jlimit<juce::int64> (0, count, length - position);
        if (available <= 0)
            return;
        // The last argument asks for the right channel only when the source has one. The demo
        // phrase is mono and goes to channel 0.
        if (reader != nullptr)
            reader->read (&into, 0, available, position, true, channels > 1);
        else
            into.copyFrom (0, 0, demo.data() + position, available);
    }
};

bool stderrIsTerminal()
{
#if defined(_WIN32)
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (STDERR_FILENO) != 0;
#endif
}

// Draws a bar on stderr that rewrites its own line, so it stays off unless stderr is a terminal;
// in a log file the carriage returns would pile up.
class Progress
{
public:
    Progress (bool enabled, juce::int64 total) : show (enabled && stderrIsTerminal()), totalSamples (total) {}

    void update (juce::int64 done)
    {
        if (! show || totalSamples <= 0)
            return;
        // The product is taken in 64 bits, so long renders do not overflow it. At 37 percent the
        // bar shows 37 * 40 / 100 = 14 marks and 26 dots.
        const int percent = (int) (100 * done / totalSamples);
        // Many small blocks fall within one percent, and redrawing for each would only cost time.
        // lastPercent starts at -1 so that 0 percent is drawn too.
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        const int filled = percent * 40 / 100;
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (40 - filled), '.').c_str(), percent);
        std::fflush (stderr);
    }

    // Ends the bar's line on every way out of renderBlocks, so an error message does not land on
    // top of it.
    ~Progress()
    {
        if (show)
            std::fprintf (stderr, "\n");
    }

private:
    bool show;
    juce::int64 totalSamples;
    int lastPercent = -1;
};

juce::String openSource (RigmontProcessor& processor, const RenderOptions& options, Source& source)
{
    // The demo phrase takes precedence: when a length is given, options.input is not looked at.
    if (options.demoSeconds > 0.0)
    {
        source.sampleRate = 48000.0;
        source.demo = makeDemoPhrase (source.sampleRate, options.demoSeconds);
        source.channels = 1;
        source.length = (juce::int64) source.demo.size();
        return {};
    }

    const auto& file = options.input;
    if (auto error = checkReadable ({ "input", file }); error.isNotEmpty())
        return error;
    source.reader.reset (processor.getFormatManager().createReaderFor (file));
    if (source.reader == nullptr)
        return "input: " + file.getFullPathName()
            + " is not an audio file this program reads (WAV, AIFF, FLAC or Ogg Vorbis)";

    source.sampleRate = source.reader->sampleRate;
    source.channels = (int) source.reader->numChannels;
    source.length = source.reader->lengthInSamples;
    if (source.channels < 1 || source.channels > 2)
        return "cannot render " + file.getFileName() + ": it has " + juce::String (source.channels)
            + " channels; only mono and stereo files are supported";
    // Written as a negated range so that a NaN rate, which fails every comparison, is refused as
    // well.
    if (! (source.sampleRate >= 8000.0 && source.sampleRate <= 768000.0))
        return "cannot render " + file.getFileName() + ": unsupported sample rate " + juce::String (source.sampleRate);
    if (source.length <= 0)
        return "cannot render " + file.getFileName() + ": it holds no audio";
    return {};
}

// Attaches a fixed-tempo transport for as long as it lives, when a tempo
// was given, and always leaves the processor without one: the play head
// must not outlive the render on any path, failed or not.
class ScopedPlayHead
{
public:
    // The 120 only gives the member a value; without a tempo the play head is never attached.
    ScopedPlayHead (RigmontProcessor& p, std::optional<double> tempoBpm)
        : processor (p), playHead (tempoBpm.value_or (120.0))
    {
        if (tempoBpm)
            processor.setPlayHead (&playHead);
    }

    // The body runs before the playHead member is destroyed, so the processor never holds a
    // pointer to a dead object.
    ~ScopedPlayHead() { processor.setPlayHead (nullptr); }

    ScopedPlayHead (const ScopedPlayHead&) = delete;
    ScopedPlayHead& operator= (const ScopedPlayHead&) = delete;

private:
    RigmontProcessor& processor;
    FixedTempoPlayHead playHead;
};

struct Channels
{
    // in and out are the processor's bus widths; source is what the file delivers, which differs
    // from in when a stereo file is folded to mono.
    int in = 1, out = 2, source = 1;
};

// A stereo file into a mono output is summed first: the plug-in itself
// accepts no stereo-to-mono layout.
Channels channelsFor (const RenderOptions& options, const Source& source)
{
    // In the order in, out, source: a mono file normally gives 1, 2, 1, a stereo file 2, 2, 2, and
    // a stereo file with mono output 1, 1, 2.
    return { options.monoOut ? 1 : source.channels, options.monoOut ? 1 : 2, source.channels };
}

juce::String setLayout (RigmontProcessor& processor, const Channels& channels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels.in));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels.out));
    if (! processor.setBusesLayout (layout))
        return "the processor refused a " + juce::String (channels.in) + "-in " + juce::String (channels.out)
            + "-out layout";
    return {};
}

// Fills the processor's input channels from what the source delivered.
void feedInput (const juce::AudioBuffer<float>& read, juce::AudioBuffer<float>& io, const Channels& channels, int n)
{
    // With mono input and stereo output, io has a second channel that nothing below fills; without
    // this it would still hold the previous block's output.
    io.clear();
    if (channels.in == 1 && channels.source == 2)
    {
        io.copyFrom (0, 0, read, 0, 0, n);
        io.addFrom (0, 0, read, 1, 0, n);
        // Halving the sum gives the average, so the fold cannot exceed the louder channel: 0.8 and
        // 0.4 become 0.6.
        io.applyGain (0, 0, n, 0.5f);
    }
    else
    {
        for (int ch = 0; ch < channels.in; ++ch)
            io.copyFrom (ch, 0, read, ch, 0, n);
    }
}

// Peak and sum of squares (averaged over channels) of everything seen. A
// NaN or an infinity counts as the 0 the processor hears in its place.
struct Levels
{
    double peak = 0.0, squares = 0.0;

    void add (const juce::AudioBuffer<float>& audio, int channels, int n)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float sample = audio.getSample (ch, i);
                // A single NaN added to squares would make the RMS of the whole render NaN.
                const double v = std::isfinite (sample) ? sample : 0.0;
                peak = juce::jmax (peak, std::abs (v));
                // Dividing by the channel count makes this a sum per frame, so 0.5 on both
                // channels adds 0.25 in total, just as a mono 0.5 does.
                squares += v * v / channels;
            }
    }

    double rmsDb (juce::int64 samples) const
    {
        // At least one sample is assumed, which avoids dividing by zero.
        return toDb (std::sqrt (squares / (double) juce::jmax<juce::int64> (1, samples)));
    }
};

struct Measured
{
    Levels in, out;
    double cpu = 0.0;
    juce::int64 nonFiniteInput = 0;
};

// What the plug-in's message thread does a few milliseconds after a block
// that brought MIDI; and since a preset or a controller may have changed the
// cabinet, the builder's pass runs here too rather than whenever its thread
// wakes, so every render of the same input sounds the same.
void applyMidi (RigmontProcessor& processor)
{
    // The rebuild is done only when requests were applied, on the calling thread, so it has
    // finished before the next block starts.
    if (processor.applyMidiRequests())
        processor.getCabinetImpulses().rebuildImpulses (false);
}

// Runs the whole input and its tail through the processor, block by block.
juce::String renderBlocks (RigmontProcessor& processor, const RenderOptions& options, Source& source,
                           const Channels& channels, juce::int64 total, AudioOutputFile* output,
                           const AfterBlock& afterBlock, const std::vector<TimedMidi>& midiEvents, Measured& measured)
{
    // Must be positive, because the loop advances by it. It is also the size given to
    // prepareToPlay, and no block is larger.
    const int block = options.blockSize;
    // The source gets a buffer of its own because it may have more channels than the processor
    // takes in.
    juce::AudioBuffer<float> readBuffer (juce::jmax (1, source.channels), block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    MidiPlayer player (midiEvents, source.sampleRate);
    Progress progress (! options.quiet, total);

    for (juce::int64 position = 0; position < total; position += block)
    {
        // The last block may be short: a total of 1000 with blocks of 512 runs as 512 and 488.
        const int n = (int) juce::jmin<juce::int64> (block, total - position);
        source.read (readBuffer, position, n);
        // Counted on the raw source, before a stereo file is folded, so a bad sample in both
        // channels at one position counts twice.
        for (int ch = 0; ch < source.channels; ++ch)
            measured.nonFiniteInput += countNonFinite (readBuffer.getReadPointer (ch), n);

        // A view onto buffer's memory, not a copy. processBlock works in place, so it needs room
        // for whichever of input and output is wider.
        juce::AudioBuffer<float> io (buffer.getArrayOfWritePointers(), juce::jmax (channels.in, channels.out), n);
        feedInput (readBuffer, io, channels, n);
        // Has to come before processBlock, which overwrites the input with the output.
        measured.in.add (io, channels.in, n);

        player.fill (midi, position, n);
        // Only processBlock is timed; reading, measuring, writing and applying MIDI requests stay
        // out of the CPU figure.
        const double start = threadCpuSeconds();
        processor.processBlock (io, midi);
        measured.cpu += threadCpuSeconds() - start;
        // Runs after the block that carried the MIDI, so a change it asks for is heard from the
        // next block on.
        if (! midiEvents.empty())
            applyMidi (processor);

        // The same memory seen with just the output channels, for measuring and writing.
        juce::AudioBuffer<float> out (buffer.getArrayOfWritePointers(), channels.out, n);
        measured.out.add (out, channels.out, n);

        if (output != nullptr && ! output->write (out, n))
            return "cannot write " + options.output.getFullPathName() + ": the disk refused the data";
        // The count includes the tail, so it passes source.length once the input has ended.
        if (afterBlock)
            afterBlock (position + n, source.length);
        progress.update (position + n);
    }
    return {};
}

RenderSummary summarise (const Measured& measured, const Source& source, juce::int64 total)
{
    RenderSummary summary;
    summary.samples = total;
    summary.sampleRate = source.sampleRate;
    summary.inputPeakDb = toDb (measured.in.peak);
    summary.outputPeakDb = toDb (measured.out.peak);
    // The input is averaged over its own length, since the silence fed during the tail would lower
    // the figure; the output is averaged over the tail too.
    summary.inputRmsDb = measured.in.rmsDb (source.length);
    summary.outputRmsDb = measured.out.rmsDb (total);
    summary.cpuSeconds = measured.cpu;
    // Seconds of audio per second of CPU: 480000 samples at 48000 Hz in 0.5 s give 20. It stays 0
    // when the clock measured nothing.
    summary.realTimeFactor = measured.cpu > 0.0 ? ((double) total / source.sampleRate) / measured.cpu : 0.0;
    summary.nonFiniteInputSamples = measured.nonFiniteInput;
    return summary;
}
} // namespace

juce::String RenderSummary::toJson() const
{
    // The var built below takes over this reference-counted object, so it is not deleted here.
    auto* o = new juce::DynamicObject();
    o->setProperty ("input_peak_dbfs", inputPeakDb);
    o->setProperty ("output_peak_dbfs", outputPeakDb);
    o->setProperty ("input_rms_dbfs", inputRmsDb);
    o->setProperty ("output_rms_dbfs", outputRmsDb);
    o->setProperty ("samples", samples);
    o->setProperty ("sample_rate", sampleRate);
    o->setProperty ("cpu_seconds", cpuSeconds);
    o->setProperty ("realtime_factor", realTimeFactor);
    return juce::JSON::toString (juce::var (o), true);
}

juce::String checkRenderInput (RigmontProcessor& processor, const RenderOptions& options)
{
    // The phrase needs no file, so there is nothing to check and no reason to generate it twice.
    if (options.demoSeconds > 0.0)
        return {};
    // The reader closes on return; runRender opens the file again for itself.
    Source source;
    return openSource (processor, options, source);
}

juce::String runRender (RigmontProcessor& processor, const RenderOptions& options, RenderSummary& summary,
                        const AfterBlock& afterBlock, const std::vector<TimedMidi>& midiEvents)
{
    // A default File stands for no output: the render then only measures.
    const bool writes = options.output != juce::File();
    Source source;
    if (auto error = openSource (processor, options, source); error.isNotEmpty())
        return error;

    const auto channels = channelsFor (options, source);
    if (auto error = setLayout (processor, channels); error.isNotEmpty())
        return error;
    // Asked before any audio is processed, so that an unwritable path fails at once and not after
    // a long render.
    if (writes)
        if (auto error = checkWritable ({ "output", options.output }); error.isNotEmpty())
            return error;

    // Attached before prepareToPlay and declared in this scope so that it outlasts renderBlocks
    // and is detached on each return below.
    const ScopedPlayHead playHead (processor, options.tempoBpm);
    // Records the rate and block size in the JUCE base class, where getSampleRate and getBlockSize
    // read them; prepareToPlay alone does not do that.
    processor.setRateAndBufferSizeDetails (source.sampleRate, options.blockSize);
    processor.prepareToPlay (source.sampleRate, options.blockSize);

    std::unique_ptr<AudioOutputFile> output;
    if (writes)
    {
        output = std::make_unique<AudioOutputFile>();
        if (auto error = output->open (options.output, source.sampleRate, channels.out, options.bits);
            error.isNotEmpty())
            return error;
    }

    // The tail is rounded to whole samples: 2 seconds at 44100 Hz add 88200.
    const auto total = source.length + (juce::int64) std::llround (options.tailSeconds * source.sampleRate);
    Measured measured;
    if (auto error =
            renderBlocks (processor, options, source, channels, total, output.get(), afterBlock, midiEvents, measured);
        error.isNotEmpty())
        return error;
    // Reached only when every block was written; after an earlier error the output is destroyed
    // without finish().
    if (output != nullptr)
        if (auto error = output->finish(); error.isNotEmpty())
            return error;

    // The caller's summary is assigned only on success and keeps its old contents after an error.
    summary = summarise (measured, source, total);
    return {};
}

} // namespace vrig
