#pragma once
// Runs the real rigmont-render, as a user would, and collects what it says.
#include <juce_core/juce_core.h>

namespace vrig::test
{

struct RenderRun
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

inline RenderRun runRenderer (const juce::StringArray& args)
{
    juce::StringArray command { RIGMONT_RENDER_PROGRAM, "--quiet" };
    command.addArray (args);
    juce::ChildProcess process;
    RenderRun run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

} // namespace vrig::test
