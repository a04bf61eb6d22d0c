// rigmont-bench: real-time factors of the whole processor (as a host drives
// it) and of each stage on its own.
#include "DemoPhrase.h"
#include "bench/BenchTimer.h"
#include "bench/EditorBench.h"
#include "bench/InstanceBench.h"
#include "shell/RigmontProcessor.h"

#include <cstdio>

namespace
{
// Every stage switched on, both microphones, defaults otherwise.
const char* everythingOn[] = { "gateOn", "compOn", "drvOn",  "bstOn", "ampOn", "geqOn", "modOn",
                               "dlyOn",  "cabOn",  "micBOn", "eqOn",  "dblOn", "revOn", "limOn" };

// Parameter values are normalised here, so 1.0 is the top of the range, which is "on" for a
// switch. An id without a parameter is passed over.
void switchOn (vrig::RigmontProcessor& processor, const char* id)
{
    if (auto* p = processor.getParameterState().getParameter (id))
        p->setValueNotifyingHost (1.0f);
}

vrig::bench::Figure benchProcessor (const std::string& name, bool allOn, double seconds)
{
    constexpr double fs = 48000.0;
    constexpr int block = 128;
    vrig::RigmontProcessor processor;
    if (allOn)
        for (auto* id : everythingOn)
            switchOn (processor, id);
    // prepareToPlay does not record the rate and block size in the AudioProcessor base class; a
    // host sets them first, and so does this. The switches above are set earlier still, so that
    // prepare sees them.
    processor.setRateAndBufferSizeDetails (fs, block);
    processor.prepareToPlay (fs, block);

    // Built before the measurement starts, so that synthesising the phrase is not part of the
    // timed callback.
    const auto phrase = vrig::makeDemoPhrase (fs, 8.0);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    size_t position = 0;
    return vrig::bench::measure (name, fs, block, seconds, [&] (int n) {
        // Refilled on each call because processBlock overwrites the buffer with its output. n must
        // not exceed the buffer's 128 samples, and the whole buffer is processed whatever n is.
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, phrase[position]);
            buffer.setSample (1, i, phrase[position]);
            // position lives outside the callback, so the phrase runs on from block to block and
            // starts over at its end. The phrase must not be empty, or this would divide by zero.
            position = (position + 1) % phrase.size();
        }
        processor.processBlock (buffer, midi);
    });
}
// CPU milliseconds of one prepare at 48 kHz, which rebuilds both microphone
// impulses from scratch (synthesis or resampling, conditioning, kernels and
// the response curve); the best of a few runs.
double fullImpulsePassMs (bool fromFiles)
{
    vrig::RigmontProcessor processor;
    switchOn (processor, "micBOn");
    // Declared outside the branch so that the files stay on disk through the timed runs; they are
    // deleted on return.
    juce::TemporaryFile fileA (".wav"), fileB (".wav");
    if (fromFiles)
    {
        // Two-second impulses at 96 kHz: the slowest common case to resample.
        constexpr double rate = 96000.0;
        juce::AudioBuffer<float> ir (1, (int) (2 * rate));
        // A fixed seed gives the same noise on each run, which keeps the figures comparable.
        juce::Random random (3);
        // Noise under an exponential decay: the factor is about 0.018 after one second and 0.0003
        // at the end of the second.
        for (int i = 0; i < ir.getNumSamples(); ++i)
            ir.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-4.0f * (float) i / (float) rate));
        for (auto* file : { &fileA, &fileB })
        {
            juce::WavAudioFormat wav;
            // The writer takes over the raw stream. It is destroyed at the end of each pass, which
            // completes the WAV header and closes the file before it is loaded below.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::FileOutputStream (file->getFile()), rate, 1, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples());
        }
        processor.loadImpulseFile (0, fileA.getFile());
        processor.loadImpulseFile (1, fileB.getFile());
    }
    double best = 1e30;
    // The minimum is the run least disturbed by cold caches and other load. The clock counts this
    // thread's CPU time, so work done on another thread would not show.
    for (int run = 0; run < 5; ++run)
    {
        const double start = vrig::bench::threadCpuSeconds();
        processor.prepareToPlay (48000.0, 128);
        best = std::min (best, vrig::bench::threadCpuSeconds() - start);
    }
    return best * 1000.0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // If several of the narrowing options are given, --editor wins over --processor, and that over
    // --only. Those three modes print plain text and return before json is looked at.
    bool json = false, editorOnly = false;
    juce::String processorOnly, only;
    double seconds = 10.0;
    for (int i = 1; i < argc; ++i)
    {
        // An option whose value is missing, or --processor with another word, fails its own test
        // and falls through to the usage. --seconds is clamped, so 0 or text without a number
        // becomes 0.5.
        const juce::String arg (argv[i]);
        if (arg == "--json")
            json = true;
        else if (arg == "--editor")
            editorOnly = true;
        else if (arg == "--processor" && i + 1 < argc
                 && juce::StringArray { "default", "everything" }.contains (argv[i + 1]))
            processorOnly = argv[++i];
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::jlimit (0.5, 600.0, juce::String (argv[++i]).getDoubleValue());
        else
        {
            std::fprintf (stderr,
                          "usage: rigmont-bench [--seconds S] [--json] [--editor] "
                          "[--processor default|everything] [--only NAME]\n");
            return 1;
        }
    }

    // Only the editor's figures, which take seconds rather than minutes.
    if (editorOnly)
    {
        for (auto& f : vrig::bench::editorFigures())
            std::printf ("%-40s %9.3f ms  %s\n", f.name.c_str(), f.milliseconds, f.note.c_str());
        return 0;
    }

    // One processor figure alone, for quick comparisons and for profilers.
    if (processorOnly.isNotEmpty())
    {
        // Argument parsing let through just two words, so what is not "everything" is "default".
        // The figure names match those of the full run, so the lines can be compared.
        const bool allOn = processorOnly == "everything";
        const auto f =
            benchProcessor (allOn ? "processor, everything on" : "processor, default settings", allOn, seconds);
        std::printf ("%s\n", vrig::bench::formatFigure (f).c_str());
        return 0;
    }

    // Only the stage benchmarks whose name contains the text, e.g. to
    // profile one of them on its own.
    if (only.isNotEmpty())
    {
        // The match is case-sensitive and may select several stages; with no match nothing is
        // printed and the exit code is still 0.
        for (auto& [name, bench] : vrig::bench::stageBenches())
            if (juce::String (name).contains (only))
            {
                const auto figure = bench (seconds);
                for (auto& extra : vrig::bench::takeRecordedFigures())
                    std::printf ("%s\n", vrig::bench::formatFigure (extra).c_str());
                std::printf ("%s\n", vrig::bench::formatFigure (figure).c_str());
            }
        return 0;
    }

    std::vector<vrig::bench::Figure> figures;
    figures.push_back (benchProcessor ("processor, default settings", false, seconds));
    figures.push_back (benchProcessor ("processor, everything on", true, seconds));
    for (auto& [name, bench] : vrig::bench::stageBenches())
    {
        // The stage must run before takeRecordedFigures is called, since running it is what
        // records the extra figures. They are listed ahead of the stage's own result.
        const auto figure = bench (seconds);
        for (auto& extra : vrig::bench::takeRecordedFigures())
            figures.push_back (extra);
        figures.push_back (figure);
    }

    for (auto& figure : vrig::bench::editorFigures())
        figures.push_back (figure);

    const double builtInPassMs = fullImpulsePassMs (false);
    const double filePassMs = fullImpulsePassMs (true);
    // Capped at 4 seconds: the default of 10 gives 4, while a shorter --seconds is used as it is.
    const auto sessionLines = vrig::bench::instanceFigures (std::min (seconds, 4.0));

    if (json)
    {
        juce::Array<juce::var> list;
        for (auto& f : figures)
        {
            // DynamicObject is reference-counted, and the var made from it below takes ownership,
            // so there is no delete.
            auto* o = new juce::DynamicObject();
            o->setProperty ("name", juce::String (f.name));
            // A positive milliseconds value marks a figure that is a plain duration; the others
            // carry a real-time factor and a cost per sample, so a reader of the JSON finds one
            // set or the other.
            if (f.milliseconds > 0.0)
                o->setProperty ("milliseconds", f.milliseconds);
            else
            {
                o->setProperty ("realtime_factor", f.realTimeFactor);
                o->setProperty ("ns_per_sample", f.nanosecondsPerSample);
            }
            if (! f.note.empty())
                o->setProperty ("note", juce::String (f.note));
            list.add (juce::var (o));
        }
        auto* root = new juce::DynamicObject();
        // These two repeat the constants in benchProcessor, as does the heading of the text
        // output; change them together.
        root->setProperty ("sample_rate", 48000);
        root->setProperty ("block_size", 128);
        root->setProperty ("figures", list);
        root->setProperty ("impulse_pass_builtin_ms", builtInPassMs);
        root->setProperty ("impulse_pass_files_96k_ms", filePassMs);
        juce::StringArray session;
        // The session lines are laid out for the console, so their outer spaces are trimmed for
        // JSON.
        for (auto& text : sessionLines)
            session.add (juce::String (text).trim());
        root->setProperty ("session", session);
        // The second argument puts the whole object on one line. Returning here keeps the text
        // table out of the JSON output.
        std::printf ("%s\n", juce::JSON::toString (juce::var (root), true).toRawUTF8());
        return 0;
    }

    std::printf ("48 kHz, 128-sample blocks; real-time factor = audio seconds per CPU second\n");
    for (auto& f : figures)
        std::printf ("%s\n", vrig::bench::formatFigure (f).c_str());
    // The impulse passes are kept out of figures, so both output forms add them separately, here
    // as milliseconds per prepare.
    std::printf ("%-44s %10.1f ms\n", "impulse pass, two built-in mics", builtInPassMs);
    std::printf ("%-44s %10.1f ms\n", "impulse pass, two 2 s files at 96 kHz", filePassMs);
    for (auto& text : sessionLines)
        std::printf ("%s\n", text.c_str());
    return 0;
}
