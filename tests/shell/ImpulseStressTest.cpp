// The audio thread keeps running while other threads move the microphones
// and load and clear impulse files as fast as a user never could.
#include "support/AllocationGuard.h"
#include "support/StepCounter.h"
#include "ImpulseTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

using namespace vrig;
using namespace vrig::test;

TEST (ImpulseStress, AudioStaysFiniteAndHeapFreeWhileSlotsChurn)
{
    ScratchFolder dir;
    std::vector<float> shortIr (2400), longIr (96000);
    for (size_t i = 0; i < longIr.size(); ++i)
        longIr[i] = (float) (std::sin (0.05 * (double) i) * std::exp (-(double) i / 4000.0));
    for (size_t i = 0; i < shortIr.size(); ++i)
        shortIr[i] = longIr[i] * (i % 2 == 0 ? 1.0f : -0.5f);
    const juce::File files[] = { writeMono (dir / "short.wav", shortIr, 44100.0),
                                 writeMono (dir / "long.wav", longIr, 96000.0), dir / "missing.wav" };

    RigmontProcessor p;
    setValue (p, "micBOn", 1.0f);
    p.prepareToPlay (48000.0, 128);

    // The threads keep pace with the audio by counts, not by time: a move
    // every second block, a load or clear every third, and the audio never
    // more than a few of either ahead.
    constexpr int blocks = 1500, blocksPerMove = 2, blocksPerLoad = 3;
    StepCounter blocksDone, moves, loads;

    // Drags microphones and switches sources, as automation would.
    std::thread mover ([&] {
        std::mt19937 random (1);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const char* ids[] = { "micAPos",  "micADist", "micBPos",  "micBDist",   "micMix",     "micBInvert",
                              "micAType", "micBType", "cabModel", "micASource", "micBSource", "micBOn" };
        for (int step = 0; step < blocks / blocksPerMove; ++step)
        {
            blocksDone.waitFor (step * blocksPerMove);
            auto* param = p.getParameterState().getParameter (ids[(size_t) step % std::size (ids)]);
            param->setValueNotifyingHost (unit (random));
            moves.advance();
        }
    });

    // Loads, reloads and clears files in both slots.
    std::thread loader ([&] {
        for (int step = 0; step < blocks / blocksPerLoad; ++step)
        {
            blocksDone.waitFor (step * blocksPerLoad);
            const int slot = step % 2;
            if (step % 5 == 4)
                p.clearImpulseSlot (slot);
            else
                p.loadImpulseFile (slot, files[(size_t) step % std::size (files)]);
            loads.advance();
        }
    });

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    long heapCalls = 0;
    bool finite = true;
    double energy = 0.0;
    for (int block = 0; block < blocks; ++block)
    {
        moves.waitFor (block / blocksPerMove - 3);
        loads.waitFor (block / blocksPerLoad - 3);
        for (int i = 0; i < 128; ++i)
        {
            const float v = 0.3f * std::sin (0.07f * (float) (block * 128 + i));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        {
            AllocationGuard guard;
            p.processBlock (buffer, midi);
            heapCalls += guard.heapCalls();
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 128; ++i)
            {
                const float v = buffer.getSample (ch, i);
                finite = finite && std::isfinite (v);
                energy += (double) v * v;
            }
        // Roughly real time, so the builder's 40 ms passes land between blocks.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        blocksDone.advance();
    }
    mover.join();
    loader.join();

    EXPECT_TRUE (finite);
    EXPECT_GT (energy, 0.0);
    EXPECT_EQ (heapCalls, 0);
}
