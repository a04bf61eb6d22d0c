// rigmont-render as a user runs it: real files, real exit codes.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/RenderFolderTest.h"
#include "neural/TrainerLayouts.h"
#include "support/CaptureTestFiles.h"
#include "support/RenderProgram.h"

#include "shell/ChoiceLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Runs the renderer through its command line and judges it by its exit code, its printed text and
// the files it leaves in the fixture's folder. A typical test writes an input with writeWav, hands
// the paths to render, asserts that the exit code is 0 and only then reads the output back with
// readWav. Inputs are built so that the result can be worked out beforehand: a single click for
// timing, broken samples for the input checks, two different captures for the size control. The
// refusal cases work the other way round and check that files already there stay as they were.
vrig::test::RenderRun render (const juce::StringArray& args) { return vrig::test::runRenderer (args); }

class Renderer : public vrig::test::RenderFolderTest
{
protected:
    // A depth of 32 makes JUCE write float samples, which is what lets a test store NaN,
    // infinities or levels above full scale; the default of 24 writes integers.
    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate, int bits = 24)
    {
        // JUCE's FileOutputStream opens an existing file at its end, so each name must be new to
        // the folder, or the second file would be appended to the first.
        const auto file = folder.getChildFile (name);
        juce::WavAudioFormat wav;
        // The writer owns the stream and completes the header when it is destroyed, which happens
        // on return. The file is therefore finished before a caller can pass it to the renderer.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            new juce::FileOutputStream (file), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    // Gives back an empty buffer when the file cannot be opened as audio, and leaves rate
    // untouched then. Callers should assert a sample or channel count before they index samples,
    // so that a missing file fails the test instead of reading out of bounds.
    static juce::AudioBuffer<float> readWav (const juce::File& file, double* rate = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};
        if (rate != nullptr)
            *rate = reader->sampleRate;
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }
};
} // namespace

// With the amp, cabinet and limiter switched off, the click's position shows only the delay that
// remains in the chain. The renderer does not trim that delay from the file.
TEST_F (Renderer, ImpulseWithAmpAndCabinetOffComesOutTwentyThreeSamplesLate)
{
    juce::AudioBuffer<float> impulse (1, 400);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    const auto in = writeWav ("impulse.wav", impulse, 44100.0, 32);
    const auto out = folder.getChildFile ("out.wav");

    // The tail is in seconds: 0.01 s at 44100 Hz is 441 samples, so 400 samples in give 841 out.
    // The odd rate also shows that the output keeps the input's rate and not 48000.
    const auto run = render ({ "--set", "ampOn=0", "--set", "cabOn=off", "--set", "limOn=0", "--tail", "0.01",
                               "--block", "64", in.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    double rate = 0.0;
    const auto audio = readWav (out, &rate);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (audio.getNumChannels(), 2);
    EXPECT_EQ (audio.getNumSamples(), 400 + 441);
    // Keeps the index of the loudest sample so far. The strict comparison means that the earliest
    // one wins a tie.
    int peakAt = 0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (0, i)) > std::abs (audio.getSample (0, peakAt)))
            peakAt = i;
    EXPECT_EQ (peakAt, 23);
}

TEST_F (Renderer, ImpulseFileReplacesTheBuiltInCabinet)
{
    // An impulse response that is a 100-sample delay with a faint tail: the
    // click comes out 100 samples after the plug-in's own latency.
    juce::AudioBuffer<float> ir (1, 400);
    ir.clear();
    ir.setSample (0, 100, 1.0f);
    // Just after the peak the tail is about 0.0098, a hundredth of the 1.0 at sample 100, so it
    // cannot move the loudest output sample away from the delayed click.
    for (int i = 101; i < 400; ++i)
        ir.setSample (0, i, 0.01f * std::exp (-(float) (i - 100) / 50.0f));
    juce::AudioBuffer<float> click (1, 6000);
    click.clear();
    click.setSample (0, 4800, 0.5f); // after the cabinet's fade-in
    const auto irFile = writeWav ("delay.wav", ir, 48000.0, 32);
    const auto in = writeWav ("click.wav", click, 48000.0, 32);
    const auto out = folder.getChildFile ("out.wav");

    // cabOn is left alone here, unlike in the impulse test, because the cabinet stage is what
    // plays the file given to --ir-a.
    const auto run = render ({ "--set", "ampOn=0", "--set", "limOn=0", "--tail", "0.05", "--block", "64", "--ir-a",
                               irFile.getFullPathName(), in.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto audio = readWav (out);
    // The expected peak lies at 4923, so the output must reach past that point for the search to
    // mean anything. The 6000 input samples and a tail of 0.05 s, 2400 samples, leave ample room.
    ASSERT_GT (audio.getNumSamples(), 5000);
    int peakAt = 0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (0, i)) > std::abs (audio.getSample (0, peakAt)))
            peakAt = i;
    EXPECT_EQ (peakAt, 4800 + 23 + 100);
}

TEST_F (Renderer, DemoPhraseRendersAudibleAndClean)
{
    const auto out = folder.getChildFile ("demo.wav");
    const auto run = render ({ "--json", "--bits", "24", "--demo-input", "3", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Parsing starts at the first brace, brace included, so any lines printed ahead of the JSON
    // are skipped.
    const auto summary = juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false));
    EXPECT_GT ((double) summary["output_peak_dbfs"], -40.0);
    EXPECT_LE ((double) summary["output_peak_dbfs"], 0.0);
    EXPECT_NEAR ((double) summary["input_peak_dbfs"], -6.0, 0.1);
    EXPECT_GT ((double) summary["realtime_factor"], 0.0);

    const auto audio = readWav (out);
    // Without --tail the renderer adds two seconds: 3 s of phrase and 2 s of tail make 240000
    // samples at 48 kHz.
    EXPECT_EQ (audio.getNumSamples(), (3 + 2) * 48000);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
}

TEST_F (Renderer, MonoOutputAndStereoInput)
{
    juce::AudioBuffer<float> stereo (2, 1000);
    // The channels differ in both pitch and level, so the input is truly stereo and not one signal
    // held twice.
    for (int i = 0; i < 1000; ++i)
    {
        stereo.setSample (0, i, 0.2f * std::sin (0.03f * (float) i));
        stereo.setSample (1, i, 0.1f * std::sin (0.05f * (float) i));
    }
    const auto in = writeWav ("stereo.wav", stereo, 96000.0);
    const auto out = folder.getChildFile ("mono.wav");
    // A tail of 0 makes the output exactly as long as the input, 1000 samples. What the chain's
    // delay pushes past that end is not in the file.
    const auto run = render ({ "--mono-out", "--tail", "0", in.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto audio = readWav (out);
    EXPECT_EQ (audio.getNumChannels(), 1);
    EXPECT_EQ (audio.getNumSamples(), 1000);
}

TEST_F (Renderer, NonFiniteInputSamplesAreCountedAndNeverReachTheFile)
{
    // A float file as a crashed plug-in upstream leaves it: a NaN and two
    // infinities, one absurd level, on either channel.
    juce::AudioBuffer<float> audio (2, 48000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, 0.3f * std::sin (0.02f * (float) i));
    audio.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (1, 2000, std::numeric_limits<float>::infinity());
    audio.setSample (0, 3000, -std::numeric_limits<float>::infinity());
    // This level is absurd but finite, so it must not be counted: the expected number is 3, not 4.
    audio.setSample (1, 4000, 1e30f);
    const auto in = writeWav ("broken.wav", audio, 48000.0, 32);

    // One pass keeps two output channels and prints the JSON summary, the other folds down to
    // mono. The mode is part of the output's name, so the passes do not share a file.
    for (const auto* mode : { "--json", "--mono-out" })
    {
        const auto out = folder.getChildFile (juce::String ("out") + mode + ".wav");
        const auto run = render ({ mode, in.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const juce::String said ("the input held 3 samples that were NaN or infinite");
        EXPECT_TRUE (run.output.contains (said)) << run.output;
        // The first and last places of the word are the same only if it occurs once. The check
        // above has already ruled out that it does not occur at all, where both would be -1.
        EXPECT_EQ (run.output.indexOf ("NaN"), run.output.lastIndexOf ("NaN")) << "said once: " << run.output;
        if (juce::String (mode) == "--json")
        {
            const auto summary = juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false));
            // One NaN or infinity in the sum would spoil the whole RMS. The 1e30 sample matters
            // too: its square, 1e60, is beyond a float's range but fits a double.
            EXPECT_TRUE (std::isfinite ((double) summary["input_rms_dbfs"])) << run.output;
        }

        const auto rendered = readWav (out);
        // The default tail makes the file longer than the input, and this also fails on the empty
        // buffer of an unreadable file, for which the loops below would check nothing.
        ASSERT_GT (rendered.getNumSamples(), 48000);
        for (int ch = 0; ch < rendered.getNumChannels(); ++ch)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
                ASSERT_LE (std::fabs (rendered.getSample (ch, i)), 1.0f) << ch << " " << i; // finite, in full scale
    }
}

TEST_F (Renderer, BadInputGivesOneLineErrorsAndNeverClobbersTheOutput)
{
    const auto out = folder.getChildFile ("keep.wav");
    // The text stands in for a file the user already has. It is compared after each run, so even a
    // run that opens the output and then fails would show.
    out.replaceWithText ("precious");
    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("this is not audio at all");
    const auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    // Only the format has to be valid, as every case that names this file is refused for another
    // reason.
    const auto sine = writeWav ("ok.wav", juce::AudioBuffer<float> (1, 100), 48000.0);

    struct Case
    {
        juce::StringArray args;
        juce::String expectedText;
    };
    // Each case has a single fault, so the text looked for can only be about that one. The
    // misspelt ampGian must bring up ampGain, which the arguments do not contain, so it has to
    // come from a suggestion. The amp model message is built from the plug-in's own choice list
    // and follows it when models are added.
    const Case cases[] = {
        { { folder.getChildFile ("missing.wav").getFullPathName(), out.getFullPathName() }, "not found" },
        { { notAudio.getFullPathName(), out.getFullPathName() }, "not an audio file" },
        { { empty.getFullPathName(), out.getFullPathName() }, "not an audio file" },
        { { "--set", "ampGian=3", sine.getFullPathName(), out.getFullPathName() }, "ampGain" },
        { { "--set", "ampGain=loud", sine.getFullPathName(), out.getFullPathName() }, "needs a number" },
        { { "--block", "0", sine.getFullPathName(), out.getFullPathName() }, "--block" },
        { { "--bits", "20", sine.getFullPathName(), out.getFullPathName() }, "--bits" },
        { { "--frobnicate", sine.getFullPathName(), out.getFullPathName() }, "unknown option" },
        { { sine.getFullPathName() }, "expected an input and an output" },
        { { sine.getFullPathName(), folder.getChildFile ("no/such/dir/x.wav").getFullPathName() }, "does not exist" },
        { { "--set", "ampModel=Nope", sine.getFullPathName(), out.getFullPathName() },
          "takes one of " + vrig::ampModelChoices().joinIntoString (", ") },
        { { "--set", "revOn=maybe", sine.getFullPathName(), out.getFullPathName() }, "takes on or off" },
        { { "--ir-a", folder.getChildFile ("missing.wav").getFullPathName(), sine.getFullPathName(),
            out.getFullPathName() },
          "rigmont-render: --ir-a: " + folder.getChildFile ("missing.wav").getFullPathName() + " not found" },
        { { "--ir-b", notAudio.getFullPathName(), sine.getFullPathName(), out.getFullPathName() },
          "rigmont-render: --ir-b: " + notAudio.getFullPathName() + " is not an audio file" },
        { { sine.getFullPathName(), out.getFullPathName(), "--ir-b" }, "--ir-b needs a file" },
    };
    for (const auto& c : cases)
    {
        const auto run = render (c.args);
        EXPECT_NE (run.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.expectedText)) << run.output;
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_EQ (out.loadFileAsString(), "precious");
    }
    // Nothing half-written is left behind.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 4);
}

TEST_F (Renderer, ListsEveryParameter)
{
    const auto run = render ({ "--list-params" });
    ASSERT_EQ (run.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (run.output.trim());
    // Numbering starts at 0, so 111 lines end at index 110. Adding, removing or moving a parameter
    // means changing this count and the indices below together.
    ASSERT_EQ (lines.size(), 111);
    EXPECT_TRUE (lines[0].startsWith ("0\tinGain\tInput Gain\t-24..24\t0\tdB"));
    EXPECT_TRUE (lines[108].startsWith ("108\tlimCeiling"));
    EXPECT_TRUE (lines[109].startsWith ("109\tampSource\tAmp Source"));
    EXPECT_EQ (lines[110], "110\tampCaptureSize\tCapture Size\t0..100\t100\t%");
}

TEST_F (Renderer, CaptureSizePicksTheSubmodelThatPlays)
{
    // A capture in two sizes, rendered at 0 % and 100 %: each render is the
    // one of its submodel alone, and the two differ.
    auto small = vrig::trainerWaveNet (vrig::TrainerSize::nano);
    auto full = vrig::trainerWaveNet (vrig::TrainerSize::feather);
    // Different numbers give the two networks different weights, which the last check of this test
    // relies on.
    vrig::fillRandomWeights (small, 7);
    vrig::fillRandomWeights (full, 8);
    const auto sized = vrig::test::writeTwoSizeCapture (folder.getChildFile ("Sized.nam"), small, full);
    // The output is named after the capture and the size, so the four renders go to Sized0,
    // Sized100, Small and Full and none overwrites another. An empty size leaves the --set out.
    // The exit code is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    const auto renderWith = [this] (const juce::File& capture, const juce::String& size) {
        const auto out = folder.getChildFile (capture.getFileNameWithoutExtension() + size + ".wav");
        juce::StringArray args { "--capture", capture.getFullPathName(), "--demo-input", "0.3", "--tail", "0.05" };
        if (size.isNotEmpty())
            args.addArray ({ "--set", "ampCaptureSize=" + size });
        args.add (out.getFullPathName());
        const auto run = render (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readWav (out);
    };
    // Compares sample for sample with no tolerance. The shapes are compared first, which keeps
    // std::equal from running past the end of the shorter buffer.
    const auto sameSamples = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (! std::equal (a.getReadPointer (ch), a.getReadPointer (ch) + a.getNumSamples(), b.getReadPointer (ch)))
                return false;
        return true;
    };
    const auto smallFile = folder.getChildFile ("Small.nam"), fullFile = folder.getChildFile ("Full.nam");
    ASSERT_TRUE (smallFile.replaceWithText (vrig::test::captureJson (small)));
    ASSERT_TRUE (fullFile.replaceWithText (vrig::test::captureJson (full)));

    const auto atZero = renderWith (sized, "0"), atFull = renderWith (sized, "100");
    // Silent or empty renders would pass the equality checks for the wrong reason, so the signal
    // must be audible first.
    ASSERT_GT (atZero.getMagnitude (0, atZero.getNumSamples()), 0.01f);
    EXPECT_TRUE (sameSamples (atZero, renderWith (smallFile, {})));
    EXPECT_TRUE (sameSamples (atFull, renderWith (fullFile, {})));
    EXPECT_FALSE (sameSamples (atZero, atFull));
}

TEST_F (Renderer, RendersThroughACaptureMadeByTheTests)
{
    auto blueprint = vrig::trainerWaveNet (vrig::TrainerSize::nano);
    vrig::fillRandomWeights (blueprint, 5);
    const auto capture = folder.getChildFile ("Test Capture.nam");
    ASSERT_TRUE (capture.replaceWithText (vrig::test::captureJson (blueprint, R"({"loudness": -14.0})")));
    const auto out = folder.getChildFile ("capture.wav");

    // --save-state comes after the output path on purpose: options may follow the file names, and
    // one run can write both audio and state.
    auto run = render ({ "--capture", capture.getFullPathName(), "--demo-input", "0.5", "--tail", "0.1", "--quiet",
                         out.getFullPathName(), "--save-state", folder.getChildFile ("with.state").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto audio = readWav (out);
    ASSERT_GT (audio.getNumSamples(), 0);
    EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.01f);

    // The amp source switched to the capture, unless a --set says otherwise.
    const auto savedSource = [this] (const char* name) {
        juce::MemoryBlock blob;
        folder.getChildFile (name).loadFileAsData (blob);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        for (auto* param : xml->getChildIterator())
            if (param->getStringAttribute ("id") == "ampSource")
                return param->getDoubleAttribute ("value");
        return -1.0;
    };
    EXPECT_EQ (savedSource ("with.state"), 1.0);
    // The same capture with an explicit --set must save 0, the Model choice, where the run above
    // saved 1. No audio is named, as saving a state is enough work for a run.
    run = render ({ "--capture", capture.getFullPathName(), "--set", "ampSource=Model", "--save-state",
                    folder.getChildFile ("model.state").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (savedSource ("model.state"), 0.0);

    // A capture that cannot be found must fail the run, and the message must name the file.
    run = render ({ "--capture", folder.getChildFile ("missing.nam").getFullPathName(), "--demo-input", "0.1",
                    folder.getChildFile ("never.wav").getFullPathName() });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("missing.nam")) << run.output;
}
