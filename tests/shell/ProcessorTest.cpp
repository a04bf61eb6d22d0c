/*
 * Runs the whole processor as a host does: choose a bus layout, set parameters, prepare, then pass
 * blocks that are changed in place. Small helpers build layouts and set parameters in their real
 * units, and the tests compare the audio, the meters and the reported properties with what a host
 * relies on. The last part counts heap calls around each processBlock call, with and without an
 * editor open. Each test builds its own processors, so nothing carries over between them, and a
 * layout that a test needs is set before prepareToPlay.
 */
#include "support/AllocationGuard.h"

#include "shell/RigmontProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace vrig;

namespace
{
using Set = juce::AudioChannelSet;

// Describes one bus in each direction, which is the only shape these tests ask about.
juce::AudioProcessor::BusesLayout layout (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 a host sends. The id
// must be one the processor has, since getParameter returns null for an unknown one.
void setValue (RigmontProcessor& p, const char* id, float value)
{
    auto* param = p.getParameterState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// A clean signal path: no amp and no cabinet, so the output is the input
// delayed and scaled by the output stage alone.
void makeTransparent (RigmontProcessor& p)
{
    setValue (p, "ampOn", 0.0f);
    setValue (p, "cabOn", 0.0f);
    setValue (p, "limOn", 0.0f);
}
} // namespace

TEST (Processor, Identity)
{
    RigmontProcessor p;
    EXPECT_EQ (p.getName(), "Velmor-Rigmont");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 5.0);
    EXPECT_TRUE (p.acceptsMidi()); // controllers and program changes
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_GT (p.getNumPrograms(), 0);
    for (int i = 0; i < p.getNumPrograms(); ++i)
        EXPECT_TRUE (p.getProgramName (i).isNotEmpty());
    // Valid programs run from 0 to the count less one; just outside either end the name is empty.
    EXPECT_TRUE (p.getProgramName (-1).isEmpty());
    EXPECT_TRUE (p.getProgramName (p.getNumPrograms()).isEmpty());
}

TEST (Processor, BusLayouts)
{
    RigmontProcessor p;
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    // One channel may become two, but a stereo input with a mono output is refused, as are wider
    // layouts and a missing input.
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
}

TEST (Processor, LatencyIsTheSameAtEveryRate)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        RigmontProcessor p;
        p.prepareToPlay (rate, 256);
        // Latency is counted in samples, so the time shrinks as the rate rises: 23 samples are
        // about 1.04 ms at 22050 Hz and 0.12 ms at 192000 Hz.
        EXPECT_EQ (p.getLatencySamples(), 23) << rate;
    }
}

TEST (Processor, LongBlocksAreProcessedInChunksLikeShortOnes)
{
    // 1000 samples after a prepare for 512 must equal the same audio fed in
    // blocks of 512 and 488.
    juce::AudioBuffer<float> whole (2, 1000), pieces (2, 1000);
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            whole.setSample (ch, i, noise (random));
    // Copied before any processing, because processBlock overwrites its input.
    pieces.makeCopyOf (whole);

    juce::MidiBuffer midi;
    RigmontProcessor a, b;
    // Both processors get the same setting and preparation, leaving the way the audio is split as
    // the only difference.
    for (auto* p : { &a, &b })
    {
        setValue (*p, "outGain", -6.0f);
        p->prepareToPlay (48000.0, 512);
    }
    a.processBlock (whole, midi);
    // This buffer and the second one below refer to the memory of pieces instead of copying it:
    // samples 0 to 511, then 512 to 999. The results therefore land in pieces, where the
    // comparison reads them.
    juce::AudioBuffer<float> first (pieces.getArrayOfWritePointers(), 2, 512);
    b.processBlock (first, midi);
    float* rest[] = { pieces.getWritePointer (0, 512), pieces.getWritePointer (1, 512) };
    juce::AudioBuffer<float> second (rest, 2, 488);
    b.processBlock (second, midi);

    // The samples must match exactly, without tolerance. ASSERT stops at the first difference
    // instead of reporting up to 2000.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (whole.getSample (ch, i), pieces.getSample (ch, i)) << ch << " " << i;
    // The taps must receive every chunk of the long block; publishing only the last would leave
    // 488.
    EXPECT_EQ (a.getOutputTap().available(), 1000);
    EXPECT_EQ (a.getInputTap().available(), 1000);
}

TEST (Processor, MonoInputIsCopiedToBothSidesAndMonoOutputFoldsDown)
{
    RigmontProcessor stereoOut;
    ASSERT_TRUE (stereoOut.setBusesLayout (layout (Set::mono(), Set::stereo())));
    makeTransparent (stereoOut);
    stereoOut.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.25f);
    buffer.setSample (1, 10, 123.0f); // whatever the host left in the unused channel is replaced
    juce::MidiBuffer midi;
    stereoOut.processBlock (buffer, midi);
    // Channel 1 held zeros and a single 123, so equal channels prove that the input was copied
    // over it before processing.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));

    RigmontProcessor monoOut;
    ASSERT_TRUE (monoOut.setBusesLayout (layout (Set::mono(), Set::mono())));
    makeTransparent (monoOut);
    monoOut.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> mono (1, 64);
    for (int i = 0; i < 64; ++i)
        mono.setSample (0, i, 0.25f);
    monoOut.processBlock (mono, midi);
    // The buffer still holds the stereo result, whose sides are equal. Folding two equal sides
    // down must give that same value; adding them without scaling would double it.
    for (int i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ (mono.getSample (0, i), buffer.getSample (0, i)) << i;
}

TEST (Processor, MetersPublishAndEmptyBlocksAreHarmless)
{
    RigmontProcessor p;
    makeTransparent (p);
    p.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    // A single sample out of 128 carries the signal, so the meter has to report the peak: an
    // average would be far below 0.5.
    buffer.setSample (0, 50, 0.5f);
    buffer.setSample (1, 50, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    p.processBlock (buffer, midi);
    // The processor produces no MIDI, so the note must not remain in the buffer for the host to
    // pass on.
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FLOAT_EQ (p.takeInputPeak(), 0.5f);

    // A block with no samples must be accepted, and the reduction meters must still read zero
    // after it.
    juce::AudioBuffer<float> empty (2, 0);
    p.processBlock (empty, midi);
    EXPECT_EQ (p.getGateReductionDb(), 0.0f);
    EXPECT_EQ (p.getLimiterReductionDb(), 0.0f);
}

// Runs 400 blocks of every size with everything on and parameters moving,
// and counts the heap calls made inside processBlock.
static long audioThreadHeapCalls (bool withEditorOpen)
{
    // Declared before the editor, so that on return the editor is destroyed first, while its
    // processor still exists.
    RigmontProcessor p;
    p.prepareToPlay (48000.0, 256);
    // An open editor must cost the audio thread nothing: its channels are
    // plain atomics and lock-free FIFOs.
    std::unique_ptr<juce::AudioProcessorEditor> editor (withEditorOpen ? p.createEditor() : nullptr);

    // Everything on, so every stage that exists runs.
    for (auto* param : p.getParameters())
        if (auto* b = dynamic_cast<juce::AudioParameterBool*> (param))
            b->setValueNotifyingHost (1.0f);
    p.setChainOrder ({ 3, 1, 0, 2 });

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const auto& params = p.getParameters();

    long heapCalls = 0;
    for (int block = 0; block < 400; ++block)
    {
        // Block sizes from 1 up to four times the prepared size.
        const int n = 1 + (block * 37) % 1024;
        // The step of 37 spreads the sizes: block 0 has 1 sample, block 27 has 1000 and block 28
        // drops to 13. No size repeats within the 400 blocks, and many exceed the prepared 256.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, noise (random));
        // Parameters move between blocks, as automation would.
        params[block % params.size()]->setValueNotifyingHost (std::abs (noise (random)));
        // Muted on every fiftieth block and released on the next, so both changes occur while
        // audio runs.
        p.setTunerMuted (block % 50 == 0);

        // A view of the first n samples, made before the guard so that setting it up is not
        // counted.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        vrig::test::AllocationGuard guard;
        p.processBlock (view, midi);
        // Read before the editor gets its turn, so what the message loop allocates is left out of
        // the total.
        heapCalls += guard.heapCalls();
        // The editor's tick reads what the block published.
        if (editor != nullptr && block % 10 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return heapCalls;
}

TEST (Processor, AudioThreadNeverTouchesTheHeap) { EXPECT_EQ (audioThreadHeapCalls (false), 0); }

// The same run with an editor alive and its messages dispatched after every tenth block, 40 times
// in all.
TEST (Processor, AnOpenEditorCostsTheAudioThreadNoHeapCall) { EXPECT_EQ (audioThreadHeapCalls (true), 0); }
