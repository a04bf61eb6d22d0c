#include "RenderOptions.h"

namespace vrig
{
namespace
{
bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return false;
    value = trimmed.getDoubleValue();
    return std::isfinite (value);
}
} // namespace

juce::String renderUsage()
{
    return "usage: rigmont-render [options] INPUT OUTPUT.wav\n"
           "       rigmont-render [options] --demo-input SECONDS OUTPUT.wav\n"
           "       rigmont-render [options] --save-preset NAME | --save-state FILE\n"
           "\n"
           "  --state FILE         start from a saved plug-in state (as a host stores it)\n"
           "  --preset P           a factory preset by name or number, or a user preset FILE.vrig\n"
           "  --set ID=VALUE       set a parameter in its own units (repeatable); see --list-params\n"
           "  --save-preset NAME   save the resulting settings as a user preset\n"
           "  --save-state FILE    save the resulting plug-in state to FILE\n"
           "  --block N            host block size in samples, 1..8192 (default 256)\n"
           "  --tail SECONDS       silence rendered after the input, 0..60 (default 2)\n"
           "  --bits 16|24|32      output sample format; 32 is float (default 32)\n"
           "  --tempo BPM          host tempo for tempo-synced delays (default 120)\n"
           "  --ir-a FILE          impulse-response file for microphone A (switches its source to IR File)\n"
           "  --ir-b FILE          impulse-response file for microphone B (also switches mic B on)\n"
           "  --demo-input SECONDS render a synthetic DI guitar phrase instead of a file\n"
           "  --mono-out           write a mono file\n"
           "  --json               print a one-line JSON summary\n"
           "  --quiet              no progress output\n"
           "  --list-params        list every parameter and exit\n"
           "  --list-presets       list the factory presets and the user preset files and exit\n"
         + snapshotUsage() +
           "\n"
           "--state is applied first, then --preset, --ir-a and --ir-b, then every --set.\n";
}

juce::String parseRenderOptions (const juce::StringArray& args, RenderOptions& o)
{
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto needValue = [&] (juce::String& value) -> bool {
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        const auto numberFor = [&] (double& number, double low, double high) -> juce::String {
            juce::String text;
            if (! needValue (text))
                return arg + " needs a value";
            if (! parseNumber (text, number) || number < low || number > high)
                return arg + " expects a number from " + juce::String (low) + " to " + juce::String (high) + ", not '" + text + "'";
            return {};
        };

        double number = 0.0;
        juce::String error;
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--list-params")
            o.listParams = true;
        else if (arg == "--list-presets")
            o.listPresets = true;
        else if (arg == "--preset" || arg == "--save-preset" || arg == "--state" || arg == "--save-state")
        {
            juce::String value;
            if (! needValue (value) || value.trim().isEmpty())
                error = arg + " needs a value";
            else if (arg == "--preset")
                o.preset = value.trim();
            else if (arg == "--save-preset")
                o.savePresetName = value;
            else if (arg == "--state")
                o.stateIn = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            else
                o.stateOut = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--mono-out")
            o.monoOut = true;
        else if (arg == "--quiet")
            o.quiet = true;
        else if (arg == "--json")
            o.json = true;
        else if (arg == "--block")
        {
            if ((error = numberFor (number, 1, 8192)).isEmpty())
                o.blockSize = (int) number;
        }
        else if (arg == "--tail")
        {
            if ((error = numberFor (number, 0, 60)).isEmpty())
                o.tailSeconds = number;
        }
        else if (arg == "--tempo")
        {
            if ((error = numberFor (number, 20, 400)).isEmpty())
                o.tempoBpm = number;
        }
        else if (arg == "--demo-input")
        {
            if ((error = numberFor (number, 0.1, 600)).isEmpty())
                o.demoSeconds = number;
        }
        else if (arg == "--bits")
        {
            if ((error = numberFor (number, 16, 32)).isEmpty())
            {
                o.bits = (int) number;
                if (o.bits != 16 && o.bits != 24 && o.bits != 32)
                    error = "--bits expects 16, 24 or 32";
            }
        }
        else if (arg == "--set")
        {
            juce::String pair;
            if (! needValue (pair) || ! pair.contains ("="))
                error = "--set expects ID=VALUE";
            else
                o.sets.emplace_back (pair.upToFirstOccurrenceOf ("=", false, false).trim(),
                                     pair.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--ir-a" || arg == "--ir-b")
        {
            juce::String path;
            if (! needValue (path) || path.isEmpty())
                error = arg + " needs a file";
            else
                o.impulseFiles[arg == "--ir-a" ? 0 : 1] = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }
        else if (isSnapshotOption (arg))
            error = parseSnapshotOption (args, i, o.snapshot);
        else if (arg.startsWith ("--"))
            error = "unknown option " + arg;
        else
            positional.add (arg);

        if (error.isNotEmpty())
            return error;
    }

    if (o.help || o.listParams || o.listPresets)
        return {};
    if (o.saves() && positional.isEmpty() && o.demoSeconds <= 0.0)
        return {};

    const int wanted = o.demoSeconds > 0.0 ? 1 : 2;
    if (positional.size() != wanted)
        return o.demoSeconds > 0.0 ? "expected one output file after --demo-input" : "expected an input and an output file";

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (wanted == 2)
        o.input = cwd.getChildFile (positional[0]);
    o.output = cwd.getChildFile (positional[wanted - 1]);
    return {};
}

} // namespace vrig
