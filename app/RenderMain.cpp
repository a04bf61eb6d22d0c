// rigmont-render: runs audio files through the plug-in's own processor,
// offline and headless.
#include "AudioOutputFile.h"
#include "CommandLineArguments.h"
#include "ParameterCommands.h"
#include "PresetChoice.h"
#include "RenderJob.h"
#include "RenderOptions.h"
#include "RigFiles.h"
#include "RunFiles.h"
#include "TunerLog.h"

#include "editor/RigmontEditor.h"

#include "shell/UserPresets.h"

#include <cstdio>
#include <optional>

namespace
{
int fail (const juce::String& message)
{
    std::fprintf (stderr, "rigmont-render: %s\n", message.toRawUTF8());
    return 1;
}

void note (const juce::String& message)
{
    if (message.isNotEmpty())
        std::fprintf (stderr, "rigmont-render: note: %s\n", message.toRawUTF8());
}

// --help, --list-params and --list-presets print and end the program.
bool printListing (const vrig::RenderOptions& options)
{
    juce::String text;
    if (options.help)
        text = vrig::renderUsage();
    else if (options.listParams)
    {
        vrig::RigmontProcessor processor;
        text = vrig::describeParameters (processor);
    }
    else if (options.listPresets)
        text = vrig::describePresets();
    else
        return false;
    std::printf ("%s", text.toRawUTF8());
    return true;
}

// The settings in their documented order: state, preset, impulse files,
// then every --set.
juce::String applySettings (vrig::RigmontProcessor& processor, const vrig::RenderOptions& options,
                            const vrig::PresetChoice* preset)
{
    // A state or preset whose files are gone still renders, with the built-in
    // sound in their place; the saves keep naming the files.
    const auto warnOfUnavailableFiles = [&processor] {
        if (const auto message = processor.takeRestoreMessage(); message.isNotEmpty())
            std::fprintf (stderr, "rigmont-render: warning: %s\n", message.toRawUTF8());
    };
    if (options.stateIn != juce::File())
    {
        if (auto error = vrig::loadStateFile (processor, options.stateIn); error.isNotEmpty())
            return error;
        warnOfUnavailableFiles();
    }

    if (preset != nullptr)
    {
        if (auto error = vrig::applyPreset (processor, *preset); error.isNotEmpty())
            return error;
        warnOfUnavailableFiles();
    }

    // Loading switches the microphone's source (and mic B) on; a --set of
    // those parameters comes after and wins.
    for (int slot = 0; slot < 2; ++slot)
        if (const auto& file = options.impulseFiles[slot]; file != juce::File())
            if (auto error = vrig::loadImpulseOption (processor, slot, file); error.isNotEmpty())
                return error;
    if (options.captureFile != juce::File())
        if (auto error = vrig::loadCaptureOption (processor, options.captureFile); error.isNotEmpty())
            return error;

    for (const auto& [id, value] : options.sets)
    {
        juce::String warning;
        if (auto error = vrig::setParameterFromText (processor, id, value, &warning); error.isNotEmpty())
            return error;
        if (warning.isNotEmpty())
            std::fprintf (stderr, "rigmont-render: warning: %s\n", warning.toRawUTF8());
    }
    for (const auto& [controller, id] : options.controllerMappings)
        if (auto error = vrig::bindControllerById (processor, controller, id); error.isNotEmpty())
            return error;
    return {};
}

// --delete-preset and --rename-preset, a job on their own.
juce::String tidyPresets (const vrig::RenderOptions& options)
{
    if (options.deletePresetName.isNotEmpty())
    {
        juce::String done;
        if (auto error = vrig::deleteUserPresetByName (options.deletePresetName, done); error.isNotEmpty())
            return error;
        // Said even with --quiet: a file is gone.
        std::fprintf (stderr, "rigmont-render: %s\n", done.toRawUTF8());
    }
    if (options.renameFrom.isNotEmpty())
        return vrig::renameUserPresetByName (options.renameFrom, options.renameTo);
    return {};
}

juce::String saveSettings (vrig::RigmontProcessor& processor, const vrig::RenderOptions& options)
{
    if (options.savePresetName.isNotEmpty())
    {
        const auto name = options.savePresetName.trim();
        const bool replacing = vrig::findUserPreset (name) != juce::File();
        if (auto error = vrig::saveUserPreset (processor, options.savePresetName); error.isNotEmpty())
            return error;
        if (! options.quiet)
            std::fprintf (stderr, "saved the preset '%s' as %s%s\n", name.toRawUTF8(),
                          processor.getCurrentPresetFile().getFullPathName().toRawUTF8(),
                          replacing ? ", replacing the user preset of that name" : "");
    }

    if (options.stateOut != juce::File())
        if (auto error = vrig::saveStateFile (processor, options.stateOut); error.isNotEmpty())
            return error;
    return {};
}

void report (const vrig::RenderOptions& options, const vrig::RenderSummary& summary)
{
    // Said even with --quiet: the file sounds different from what the input held.
    if (const auto count = summary.nonFiniteInputSamples; count > 0)
        std::fprintf (stderr, "rigmont-render: the input held %lld %s; %s rendered as 0\n", (long long) count,
                      count == 1 ? "sample that was NaN or infinite" : "samples that were NaN or infinite",
                      count == 1 ? "it was" : "each was");
    if (options.json)
        std::printf ("%s\n", summary.toJson().toRawUTF8());
    else if (! options.quiet)
        std::fprintf (
            stderr, "rendered %s: %.2f s, output peak %.1f dBFS, %.0fx real time\n",
            (options.output != juce::File() ? options.output : options.tunerLog).getFullPathName().toRawUTF8(),
            (double) summary.samples / summary.sampleRate, summary.outputPeakDb, summary.realTimeFactor);
}

// The render, with the editor's timer run in audio time: the open editor
// and the tuner log see the audio as it plays. The editor is pictured as the
// input's last samples play, before the tail dies away.
juce::String render (vrig::RigmontProcessor& processor, const vrig::RenderOptions& options,
                     const std::vector<vrig::TimedMidi>& midi, vrig::RenderSummary& summary,
                     vrig::EditorSnapshot* editor)
{
    const bool logging = options.tunerLog != juce::File();
    vrig::TunerLog log;
    if (logging)
        if (auto error = log.open (options.tunerLog); error.isNotEmpty())
            return error;

    constexpr double tickSeconds = vrig::RigmontEditor::tickMilliseconds / 1000.0;
    juce::int64 ticks = 0;
    bool pictured = false;
    const auto afterBlock = [&] (juce::int64 samplesRendered, juce::int64 inputLength) {
        const double seconds = (double) samplesRendered / processor.getPublishedSampleRate();
        for (; (double) (ticks + 1) * tickSeconds <= seconds + 1e-9; ++ticks)
        {
            if (editor != nullptr)
                editor->tick();
            // The input tap has one reader: the open editor's tuner, or the log's own.
            if (logging && editor != nullptr)
                log.follow (editor->getTuner(), seconds);
            else if (logging)
                log.tick (processor, seconds);
        }
        if (editor != nullptr && ! pictured && samplesRendered >= inputLength)
        {
            editor->capture();
            pictured = true;
        }
    };
    if (auto error = vrig::runRender (processor, options, summary, afterBlock, midi); error.isNotEmpty())
        return error;
    return logging ? log.finish() : juce::String();
}

int run (const juce::StringArray& args)
{
    vrig::RenderOptions options;
    if (auto error = vrig::parseRenderOptions (args, options); error.isNotEmpty())
        return fail (error + " (see --help)");
    if (printListing (options))
        return 0;
    if (options.tidiesPresets())
    {
        if (auto error = tidyPresets (options); error.isNotEmpty())
            return fail (error);
        return 0;
    }

    std::optional<vrig::PresetChoice> preset;
    if (options.preset.isNotEmpty())
    {
        preset.emplace();
        if (auto error = vrig::choosePreset (options.preset, *preset); error.isNotEmpty())
            return fail (error);
        note (preset->note);
    }
    // Every file named is checked before any is read or written: a run that
    // cannot finish changes nothing, and never writes over what it reads.
    if (auto error = vrig::checkRunFiles (vrig::runFiles (options, preset ? preset->userFile : juce::File()));
        error.isNotEmpty())
        return fail (error);
    if (options.output != juce::File())
        if (auto error = vrig::checkOutputFormat (options.output, options.bits); error.isNotEmpty())
            return fail (error);

    // A MIDI file that cannot be played fails the run before anything changes.
    std::vector<vrig::TimedMidi> midi;
    if (options.midiFile != juce::File())
        if (auto error = vrig::readMidiSchedule (options.midiFile, options.tempoBpm.value_or (120.0), midi);
            error.isNotEmpty())
            return fail ("--midi: " + error);

    const bool renders = options.output != juce::File() || options.tunerLog != juce::File();
    vrig::RigmontProcessor processor;
    if (renders)
        if (auto error = vrig::checkRenderInput (processor, options); error.isNotEmpty())
            return fail (error);
    if (auto error = applySettings (processor, options, preset ? &*preset : nullptr); error.isNotEmpty())
        return fail (error);
    if (auto error = saveSettings (processor, options); error.isNotEmpty())
        return fail (error);

    // The editor opens before the render, so its displays see the audio play,
    // and is pictured last, when every other option has had its effect.
    std::unique_ptr<vrig::EditorSnapshot> editor;
    if (options.snapshot.wanted())
        editor = std::make_unique<vrig::EditorSnapshot> (processor, options.snapshot);

    if (renders)
    {
        vrig::RenderSummary summary;
        if (auto error = render (processor, options, midi, summary, editor.get()); error.isNotEmpty())
            return fail (error);
        report (options, summary);
    }

    if (editor != nullptr)
        if (auto error = editor->write(); error.isNotEmpty())
            return fail (error);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto args = vrig::commandLineArguments (argc, argv);
    try
    {
        return run (args);
    }
    catch (const std::exception& e)
    {
        return fail (juce::String ("unexpected failure: ") + e.what());
    }
}
