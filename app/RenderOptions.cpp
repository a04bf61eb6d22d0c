/*
 * Turns the argument list into a filled options record and writes the usage text, both driven by
 * one table of rows. An argument that equals a row's name hands that row's function the one or two
 * arguments after it; one that matches no row is an unknown option if it starts with a dash and
 * has more after it, or else a file. The files get their meaning only after the last argument,
 * since --demo-input and --tuner-log change how many are expected. Errors travel as message
 * strings, empty for success, and the first one ends the parse with the record partly filled.
 */
#include "RenderOptions.h"

#include <cmath>

namespace vrig
{
namespace
{
// An option as it appeared on the command line, with the text after it.
struct OptionValue
{
    // The option is kept as typed, to open the error messages. The text is untrimmed, so each
    // setter decides what blanks mean, and it stays empty for a switch.
    juce::String option, text;
    juce::String second; // the second value of an option that takes two
};

// Applies one option to the options record; returns an error message or "".
using ApplyOption = juce::String (*) (RenderOptions&, const OptionValue&);

// A null value makes the row a switch that takes no argument from the command line. The defaults
// of the last two members let most rows end at their function.
struct OptionRow
{
    const char* name;
    const char* value; // what the usage shows after the name; nullptr for a switch
    const char* help;  // nullptr: accepted but not listed
    ApplyOption apply;
    const char* missing = "needs a value"; // said when the value is missing
    bool takesTwo = false;                 // two values follow the name
};

// The character test shuts out "nan", "inf", hexadecimal and units such as "5s" before anything is
// converted.
bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return false;
    // An exponent too large for a double passes the character test, so the converted value must be
    // finite as well.
    value = trimmed.getDoubleValue();
    return std::isfinite (value);
}

// Serves int, double and std::optional<double> fields alike. Both bounds are inclusive and are
// printed in the message, so the range in a row's call is also the one the user is told.
template <typename Field>
juce::String setNumber (Field& field, const OptionValue& v, double low, double high)
{
    // Parsing goes into a local, so a refused value leaves the field at its default.
    double number = 0.0;
    if (! parseNumber (v.text, number) || number < low || number > high)
        return v.option + " expects a number from " + juce::String (low) + " to " + juce::String (high) + ", not '"
            + v.text + "'";
    // For an int field the conversion drops the fraction: --block 256.7 gives 256. The range was
    // tested before that, and with the whole bounds 1 and 8192 the shortened number still lies
    // inside it.
    field = Field (number);
    return {};
}

// Blank text is refused because an empty field means that the option was not given. --save-preset
// passes false for trimmed and so stores the name as typed.
juce::String setText (juce::String& field, const OptionValue& v, bool trimmed)
{
    if (v.text.trim().isEmpty())
        return v.option + " needs a value";
    field = trimmed ? v.text.trim() : v.text;
    return {};
}

// getChildFile returns an absolute path as it is, so only relative arguments are joined to the
// working directory.
juce::File relativeToWorkingDirectory (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String setFile (juce::File& field, const OptionValue& v)
{
    // Without this test an empty text would resolve to the working directory itself, which differs
    // from a default File and would count as a file given.
    if (v.text.trim().isEmpty())
        return v.option + " needs a value";
    field = relativeToWorkingDirectory (v.text);
    return {};
}

// Unlike setFile, this refuses only an empty text; a name made of blanks is taken as a file name.
juce::String setInputFile (juce::File& field, const OptionValue& v)
{
    if (v.text.isEmpty())
        return v.option + " needs a file";
    field = relativeToWorkingDirectory (v.text);
    return {};
}

// The member pointer is a template argument, so each switch gets a plain function of its own that
// fits the table's function pointer column.
template <bool RenderOptions::*flag>
juce::String setFlag (RenderOptions& o, const OptionValue&)
{
    o.*flag = true;
    return {};
}

juce::String setBits (RenderOptions& o, const OptionValue& v)
{
    const auto text = v.text.trim();
    // The sizes are compared as text, so "24.0" and "024" are refused although they read as 24.
    if (text != "16" && text != "24" && text != "32")
        return "--bits expects 16, 24 or 32, not '" + v.text + "'";
    o.bits = text.getIntValue();
    return {};
}

juce::String addSet (RenderOptions& o, const OptionValue& v)
{
    if (! v.text.contains ("="))
        return "--set expects ID=VALUE";
    // The split is at the first "=", so the value may hold more of them: "a=b=c" gives the ID "a"
    // and the value "b=c". Repeats are all kept, in the order in which applySettings later applies
    // them.
    o.sets.emplace_back (v.text.upToFirstOccurrenceOf ("=", false, false).trim(),
                         v.text.fromFirstOccurrenceOf ("=", false, false).trim());
    return {};
}

juce::String addControllerMapping (RenderOptions& o, const OptionValue& v)
{
    const auto number = v.text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto id = v.text.fromFirstOccurrenceOf ("=", false, false).trim();
    // An empty number is tested for by itself because containsOnly accepts an empty string. The
    // limit of three characters comes before the conversion, so a long row of digits cannot
    // overflow the int: "007" gives 7, "128" fails the last comparison, and "1000" is refused by
    // its length.
    if (! v.text.contains ("=") || id.isEmpty() || number.isEmpty() || number.length() > 3
        || ! number.containsOnly ("0123456789") || number.getIntValue() > 127)
        return "--map-cc expects CC=ID with a controller number from 0 to 127, not '" + v.text + "'";
    o.controllerMappings.emplace_back (number.getIntValue(), id);
    return {};
}

// Both names are stored together or not at all, so tidiesPresets can look at renameFrom alone.
juce::String setRename (RenderOptions& o, const OptionValue& v)
{
    if (v.text.trim().isEmpty() || v.second.trim().isEmpty())
        return "--rename-preset needs the old and the new name";
    o.renameFrom = v.text.trim();
    o.renameTo = v.second.trim();
    return {};
}

// Every option of the program, in the order the usage lists them. A new
// option is one row here (and a field in RenderOptions).
const OptionRow optionRows[] = {
    // Not listed: whoever reads the list has found them.
    { "--help", nullptr, nullptr, setFlag<&RenderOptions::help> },
    { "-h", nullptr, nullptr, setFlag<&RenderOptions::help> },
    { "--state", "FILE", "start from a saved plug-in state (as a host stores it)",
      [] (RenderOptions& o, const OptionValue& v) { return setFile (o.stateIn, v); } },
    { "--preset", "P", "a factory preset by number or name, a user preset by name, or a user preset FILE.vrig",
      [] (RenderOptions& o, const OptionValue& v) { return setText (o.preset, v, true); } },
    { "--set", "ID=VALUE", "set a parameter in its own units (repeatable); see --list-params", addSet,
      "expects ID=VALUE" },
    { "--save-preset", "NAME", "save the resulting settings as a user preset",
      [] (RenderOptions& o, const OptionValue& v) { return setText (o.savePresetName, v, false); } },
    { "--save-state", "FILE", "save the resulting plug-in state to FILE",
      [] (RenderOptions& o, const OptionValue& v) { return setFile (o.stateOut, v); } },
    { "--delete-preset", "NAME", "move the user preset NAME to the trash (deleted when there is none)",
      [] (RenderOptions& o, const OptionValue& v) { return setText (o.deletePresetName, v, true); } },
    { "--rename-preset", "OLD NEW", "rename the user preset OLD to NEW (refused when NEW exists)", setRename,
      "needs the old and the new name", true },
    { "--midi", "FILE.mid", "play the file's program changes and controllers against the render",
      [] (RenderOptions& o, const OptionValue& v) { return setInputFile (o.midiFile, v); }, "needs a file" },
    { "--map-cc", "CC=ID", "bind MIDI controller CC (0..127) to a parameter (repeatable)", addControllerMapping,
      "expects CC=ID" },
    { "--block", "N", "host block size in samples, 1..8192 (default 256)",
      [] (RenderOptions& o, const OptionValue& v) { return setNumber (o.blockSize, v, 1, 8192); } },
    { "--tail", "SECONDS", "silence rendered after the input, 0..60 (default 2)",
      [] (RenderOptions& o, const OptionValue& v) { return setNumber (o.tailSeconds, v, 0, 60); } },
    { "--bits", "16|24|32", "output sample size; 32 is float, WAV only (default 32 for WAV, 24 for AIFF and FLAC)",
      setBits },
    { "--tempo", "BPM", "host tempo for tempo-synced delays (default 120)",
      [] (RenderOptions& o, const OptionValue& v) { return setNumber (o.tempoBpm, v, 20, 400); } },
    { "--ir-a", "FILE", "impulse-response file for microphone A (switches its source to IR File)",
      [] (RenderOptions& o, const OptionValue& v) { return setInputFile (o.impulseFiles[0], v); }, "needs a file" },
    { "--ir-b", "FILE", "impulse-response file for microphone B (also switches mic B on)",
      [] (RenderOptions& o, const OptionValue& v) { return setInputFile (o.impulseFiles[1], v); }, "needs a file" },
    { "--capture", "FILE.nam", "a neural capture in place of the amp model (switches the amp source to Capture)",
      [] (RenderOptions& o, const OptionValue& v) { return setInputFile (o.captureFile, v); }, "needs a file" },
    { "--demo-input", "SECONDS", "render a synthetic DI guitar phrase instead of a file",
      [] (RenderOptions& o, const OptionValue& v) { return setNumber (o.demoSeconds, v, 0.1, 600); } },
    { "--tuner-log", "FILE.csv", "log the tuner's readings while the input plays (then OUTPUT is optional)",
      [] (RenderOptions& o, const OptionValue& v) { return setFile (o.tunerLog, v); } },
    { "--mono-out", nullptr, "write a mono file", setFlag<&RenderOptions::monoOut> },
    { "--json", nullptr, "print a one-line JSON summary", setFlag<&RenderOptions::json> },
    { "--quiet", nullptr, "no progress output", setFlag<&RenderOptions::quiet> },
    { "--list-params", nullptr, "list every parameter and exit", setFlag<&RenderOptions::listParams> },
    { "--list-presets", nullptr, "list the factory presets and the user presets and exit",
      setFlag<&RenderOptions::listPresets> },
    { "--snapshot", "FILE.png",
      "picture of the plug-in window (PNG, or JPEG for .jpg), after everything else (no window is shown)",
      [] (RenderOptions& o, const OptionValue& v) { return applySnapshotOption (o.snapshot, v.option, v.text); } },
    { "--snapshot-size", "WxH", "window size of the picture, 720x390..2880x1560 (default 1440x780)",
      [] (RenderOptions& o, const OptionValue& v) { return applySnapshotOption (o.snapshot, v.option, v.text); } },
    { "--page", "P", "page of the picture: pedals, amp, cab or effects (default pedals)",
      [] (RenderOptions& o, const OptionValue& v) { return applySnapshotOption (o.snapshot, v.option, v.text); } },
    { "--layout", "FILE.json", "every part of the main panel with its bounds, visibility and state",
      [] (RenderOptions& o, const OptionValue& v) { return applySnapshotOption (o.snapshot, v.option, v.text); } },
};

// The match is exact, case included. "--block=64" therefore finds no row, and the caller reports
// it as an unknown option.
const OptionRow* findOption (const juce::String& name)
{
    for (const auto& row : optionRows)
        if (name == row.name)
            return &row;
    return nullptr;
}

// Handles the option at args[i] and moves i past its value.
juce::String applyOption (const OptionRow& row, const juce::StringArray& args, int& i, RenderOptions& o)
{
    // The name is copied before i moves on to the values.
    OptionValue value { args[i], {}, {} };
    if (row.value != nullptr)
    {
        // The last value sits at i + 1, or at i + 2 for an option that takes two. With --block as
        // the last of three arguments, 2 + 1 >= 3 reports the value missing. What follows is taken
        // whatever it looks like: in "--tail --json" the text "--json" becomes the value, and
        // setNumber refuses it.
        if (i + (row.takesTwo ? 2 : 1) >= args.size())
            return value.option + " " + row.missing;
        // i is left on the last value taken; the loop in parseRenderOptions then steps to the next
        // argument.
        value.text = args[++i];
        if (row.takesTwo)
            value.second = args[++i];
    }
    return row.apply (o, value);
}

// The input and output files, once every option is known. With a tuner log
// the output file may be left out.
juce::String assignFiles (const juce::StringArray& positional, RenderOptions& o)
{
    // These runs print and end, so a wrong number of files is no error for them.
    if (o.help || o.listParams || o.listPresets)
        return {};
    const bool logsTuner = o.tunerLog != juce::File();
    // With nothing to render, both files stay default, and run then skips the render. A demo, a
    // tuner log or a file on the command line goes on to the count below.
    if (o.saves() && positional.isEmpty() && o.demoSeconds <= 0.0 && ! logsTuner)
        return {};

    const bool demo = o.demoSeconds > 0.0;
    const int inputs = demo ? 0 : 1;
    // Whatever is not the input counts as output. Two files give 2 - 1 = 1, and with a demo a
    // single file gives 1 - 0 = 1. No files and no demo give -1, which fails even with a tuner
    // log, as that excuses only 0.
    const int outputs = positional.size() - inputs;
    if (outputs != 1 && ! (logsTuner && outputs == 0))
    {
        if (logsTuner)
            return demo ? "expected at most an output file after --demo-input"
                        : "expected an input file and at most an output file";
        return demo ? "expected one output file after --demo-input" : "expected an input and an output file";
    }

    // Without a demo, the count above has left one or two files, so the first exists.
    if (! demo)
        o.input = relativeToWorkingDirectory (positional[0]);
    // The output's index equals the number of inputs: 0 after a demo, 1 after an input file.
    if (outputs == 1)
        o.output = relativeToWorkingDirectory (positional[inputs]);
    return {};
}
} // namespace

juce::String renderUsage()
{
    // A row with a longer synopsis is not cut; it pushes its own explanation out of the column, so
    // this number has to grow with it.
    constexpr int synopsisWidth = 23; // the longest, "--rename-preset OLD NEW"
    juce::String text = "Usage: rigmont-render [options] INPUT OUTPUT\n"
                        "  or:  rigmont-render [options] --demo-input SECONDS OUTPUT\n"
                        "  or:  rigmont-render [options] --save-preset NAME | --save-state FILE\n"
                        "\n";
    for (const auto& row : optionRows)
    {
        if (row.help == nullptr)
            continue;
        juce::String synopsis (row.name);
        if (row.value != nullptr)
            synopsis << " " << row.value;
        // Two spaces at least between an option and its explanation, as
        // help2man (which writes the manual page from this) reads them.
        text << "  " << synopsis.paddedRight (' ', synopsisWidth) << "  " << row.help << "\n";
    }
    // applySettings in RenderMain.cpp carries out the order told here, so the two must change
    // together.
    return text
        + "\n--state is applied first, then --preset, --ir-a, --ir-b and --capture, then every --set and --map-cc.\n"
          "--midi plays during the render. --delete-preset and --rename-preset come alone.\n"
          "OUTPUT's extension picks its format: .wav, .aif or .aiff, or .flac.\n"
          "A name that a factory and a user preset share means the factory preset; --preset \"user:NAME\"\n"
          "picks the user preset and --preset \"factory:NAME\" the factory one.\n";
}

juce::String parseRenderOptions (const juce::StringArray& args, RenderOptions& o)
{
    // others gathers the options that may not accompany the tidying ones; it can be judged only
    // after the loop, as they may come in any order.
    juce::StringArray positional, others;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        juce::String error;
        if (const auto* row = findOption (arg))
        {
            // This moves i past the option's values, so they are not looked up as options
            // themselves.
            error = applyOption (*row, args, i, o);
            if (! juce::StringArray { "--delete-preset", "--rename-preset", "--quiet" }.contains (row->name))
                others.addIfNotAlreadyThere (row->name);
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            error = "unknown option " + arg;
        else
            positional.add (arg);

        if (error.isNotEmpty())
            return error;
    }
    // Tidying the presets is a job on its own: mixed with a render or with
    // --preset it would be unclear which presets the rest meant.
    if (o.tidiesPresets() && (! others.isEmpty() || ! positional.isEmpty()))
        return "--delete-preset and --rename-preset take no other options or files (here "
            + (others.isEmpty() ? positional[0] : others[0]) + ")";
    return assignFiles (positional, o);
}

} // namespace vrig
