#include "RenderJob.h"

#include "DemoPhrase.h"

#include <ctime>
#include <unistd.h>

namespace vrig
{
namespace
{
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
}

double toDb (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -200.0; }

// Stands in for a host's transport so tempo-synced effects follow --tempo.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double bpm) : tempo (bpm) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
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
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::vector<float> demo;
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 length = 0;

    void read (juce::AudioBuffer<float>& into, juce::int64 position, int count)
    {
        into.clear();
        const auto available = (int) juce::jlimit<juce::int64> (0, count, length - position);
        if (available <= 0)
            return;
        if (reader != nullptr)
            reader->read (&into, 0, available, position, true, channels > 1);
        else
            into.copyFrom (0, 0, demo.data() + position, available);
    }
};

class Progress
{
public:
    Progress (bool enabled, juce::int64 total) : show (enabled && isatty (STDERR_FILENO)), totalSamples (total) {}

    void update (juce::int64 done)
    {
        if (! show || totalSamples <= 0)
            return;
        const int percent = (int) (100 * done / totalSamples);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        const int filled = percent * 40 / 100;
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (40 - filled), '.').c_str(), percent);
        std::fflush (stderr);
    }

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
    if (options.demoSeconds > 0.0)
    {
        source.sampleRate = 48000.0;
        source.demo = makeDemoPhrase (source.sampleRate, options.demoSeconds);
        source.channels = 1;
        source.length = (juce::int64) source.demo.size();
        return {};
    }

    const auto& file = options.input;
    if (! file.existsAsFile())
        return "cannot read " + file.getFullPathName() + ": no such file";
    source.reader.reset (processor.getFormatManager().createReaderFor (file));
    if (source.reader == nullptr)
        return "cannot read " + file.getFullPathName() + ": not an audio file this program understands (WAV, AIFF, FLAC, Ogg Vorbis)";

    source.sampleRate = source.reader->sampleRate;
    source.channels = (int) source.reader->numChannels;
    source.length = source.reader->lengthInSamples;
    if (source.channels < 1 || source.channels > 2)
        return "cannot render " + file.getFileName() + ": it has " + juce::String (source.channels) + " channels; only mono and stereo files are supported";
    if (! (source.sampleRate >= 8000.0 && source.sampleRate <= 768000.0))
        return "cannot render " + file.getFileName() + ": unsupported sample rate " + juce::String (source.sampleRate);
    if (source.length <= 0)
        return "cannot render " + file.getFileName() + ": it holds no audio";
    return {};
}
} // namespace

juce::String RenderSummary::toJson() const
{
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

juce::String runRender (RigmontProcessor& processor, const RenderOptions& options, RenderSummary& summary)
{
    Source source;
    if (auto error = openSource (processor, options, source); error.isNotEmpty())
        return error;

    // A stereo file into a mono output is summed first: the plug-in itself
    // accepts no stereo-to-mono layout.
    const int inChannels = options.monoOut ? 1 : source.channels;
    const int outChannels = options.monoOut ? 1 : 2;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outChannels));
    if (! processor.setBusesLayout (layout))
        return "the processor refused a " + juce::String (inChannels) + "-in " + juce::String (outChannels) + "-out layout";

    FixedTempoPlayHead playHead (options.tempoBpm.value_or (120.0));
    if (options.tempoBpm)
        processor.setPlayHead (&playHead);

    const int block = options.blockSize;
    processor.setRateAndBufferSizeDetails (source.sampleRate, block);
    processor.prepareToPlay (source.sampleRate, block);

    const auto& output = options.output;
    if (output.isDirectory())
        return "cannot write " + output.getFullPathName() + ": it is a folder";
    if (! output.getParentDirectory().isDirectory())
        return "cannot write " + output.getFullPathName() + ": the folder does not exist";

    juce::TemporaryFile temporary (output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (! stream->openedOk())
            return "cannot write " + output.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), source.sampleRate, (unsigned int) outChannels, options.bits, {}, 0));
        if (writer == nullptr)
            return "cannot write " + output.getFullPathName() + ": no WAV writer for this format";
        stream.release(); // the writer owns it now
    }

    const auto tailSamples = (juce::int64) std::llround (options.tailSeconds * source.sampleRate);
    const auto total = source.length + tailSamples;

    juce::AudioBuffer<float> readBuffer (juce::jmax (1, source.channels), block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    Progress progress (! options.quiet, total);

    double inPeak = 0.0, outPeak = 0.0, inSquares = 0.0, outSquares = 0.0, cpu = 0.0;
    for (juce::int64 position = 0; position < total; position += block)
    {
        const int n = (int) juce::jmin<juce::int64> (block, total - position);
        source.read (readBuffer, position, n);

        juce::AudioBuffer<float> io (buffer.getArrayOfWritePointers(), juce::jmax (inChannels, outChannels), n);
        io.clear();
        if (inChannels == 1 && source.channels == 2)
        {
            io.copyFrom (0, 0, readBuffer, 0, 0, n);
            io.addFrom (0, 0, readBuffer, 1, 0, n);
            io.applyGain (0, 0, n, 0.5f);
        }
        else
        {
            for (int ch = 0; ch < inChannels; ++ch)
                io.copyFrom (ch, 0, readBuffer, ch, 0, n);
        }

        for (int ch = 0; ch < inChannels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const double v = io.getSample (ch, i);
                inPeak = juce::jmax (inPeak, std::abs (v));
                inSquares += v * v / inChannels;
            }

        const double start = threadCpuSeconds();
        processor.processBlock (io, midi);
        cpu += threadCpuSeconds() - start;

        juce::AudioBuffer<float> out (buffer.getArrayOfWritePointers(), outChannels, n);
        for (int ch = 0; ch < outChannels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const double v = out.getSample (ch, i);
                outPeak = juce::jmax (outPeak, std::abs (v));
                outSquares += v * v / outChannels;
            }

        if (! writer->writeFromAudioSampleBuffer (out, 0, n))
            return "cannot write " + output.getFullPathName() + ": the disk refused the data";
        progress.update (position + n);
    }

    writer.reset(); // flushes and closes the file
    processor.setPlayHead (nullptr);

    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot write " + output.getFullPathName() + ": could not move the finished file into place";

    summary.samples = total;
    summary.sampleRate = source.sampleRate;
    summary.inputPeakDb = toDb (inPeak);
    summary.outputPeakDb = toDb (outPeak);
    summary.inputRmsDb = toDb (std::sqrt (inSquares / (double) juce::jmax<juce::int64> (1, source.length)));
    summary.outputRmsDb = toDb (std::sqrt (outSquares / (double) juce::jmax<juce::int64> (1, total)));
    summary.cpuSeconds = cpu;
    summary.realTimeFactor = cpu > 0.0 ? ((double) total / source.sampleRate) / cpu : 0.0;
    return {};
}

} // namespace vrig
