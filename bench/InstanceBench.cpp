/*
 * Measures memory as the difference between two heap readings, and CPU by running sixteen
 * processors in turn on the calling thread. Each instance is prepared at 48 kHz with blocks of 128
 * before it is counted or played. The single-instance reading comes first and frees its instances,
 * then the session is built, and that same session is played for the CPU line.
 */
#include "bench/InstanceBench.h"

#include "DemoPhrase.h"
#include "bench/BenchTimer.h"
#include "shell/RigmontProcessor.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <memory>

namespace vrig::bench
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

// Bytes the heap holds for the process, small blocks and mapped ones
// alike; glibc is the only C library that reports it here, elsewhere 0.
double heapBytes()
{
#if defined(__GLIBC__)
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
#else
    return 0.0;
#endif
}

// Linux lists one directory per thread of the process under this path, so counting directories
// counts threads.
int threadCount() { return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories); }

std::unique_ptr<RigmontProcessor> preparedInstance (bool bothMics)
{
    auto processor = std::make_unique<RigmontProcessor>();
    // Set before prepareToPlay, so the instance is prepared with mic B already on; 1.0 is the top
    // of JUCE's normalised parameter range.
    if (bothMics)
        if (auto* micB = processor->getParameterState().getParameter ("micBOn"))
            micB->setValueNotifyingHost (1.0f);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

std::string line (const char* name, const juce::String& value)
{
    char text[160];
    std::snprintf (text, sizeof (text), "%-44s %s", name, value.toRawUTF8());
    return text;
}
} // namespace

std::vector<std::string> instanceFigures (double audioSeconds)
{
    std::vector<std::string> lines;

    // The first instance also pays for what the process shares (JUCE's
    // singletons, static tables), so the second one is the one measured.
    auto first = preparedInstance (true);
    const double before = heapBytes();
    auto second = preparedInstance (true);
    const double perInstance = heapBytes() - before;
    lines.push_back (line ("memory of one prepared instance, both mics",
                           juce::String (perInstance / (1024.0 * 1024.0), 2) + " MiB"));
    // Freed before the next baseline is read, so their release cannot be subtracted from what the
    // sixteen add.
    first.reset();
    second.reset();

    constexpr int instances = 16;
    const int threadsBefore = threadCount();
    const double heapBefore = heapBytes();
    std::vector<std::unique_ptr<RigmontProcessor>> session;
    for (int i = 0; i < instances; ++i)
        session.push_back (preparedInstance (false));
    lines.push_back (line ("16 instances at default settings, heap",
                           juce::String ((heapBytes() - heapBefore) / (1024.0 * 1024.0), 1) + " MiB, "
                               + juce::String (threadCount() - threadsBefore) + " more threads"));

    // Each track plays the demo phrase from its own place, as a session would.
    const auto phrase = makeDemoPhrase (sampleRate, 8.0);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;
    // One call takes every track through the same block, so the factor is that of the whole
    // session, not of one instance.
    const auto figure = measure ("", sampleRate, blockSize, audioSeconds, [&] (int n) {
        for (size_t track = 0; track < session.size(); ++track)
        {
            // processBlock works in place, so the buffer has to be filled again for each track.
            for (int i = 0; i < n; ++i)
            {
                // Tracks start 4801 samples apart, about 0.1 s, which puts track 15 72015 samples
                // ahead of track 0; the modulo wraps at the phrase's end.
                const float x = phrase[(position + (size_t) i + track * 4801) % phrase.size()];
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            session[track]->processBlock (buffer, midi);
        }
        position = (position + (size_t) n) % phrase.size();
    });
    // A factor of 20 prints as 5 % of one core.
    lines.push_back (line ("16 instances at default settings, one core",
                           juce::String (figure.realTimeFactor, 1) + " x real time ("
                               + juce::String (100.0 / figure.realTimeFactor, 1) + " % of one core)"));
    return lines;
}

} // namespace vrig::bench
