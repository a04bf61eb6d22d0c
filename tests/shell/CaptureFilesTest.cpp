/*
 * Checks that capture text survives a round trip from blueprint to JSON and back, and that damaged
 * text or files are refused with a message a user can read. Blueprints are turned into text by
 * test::captureJson, altered by small string edits where a case needs it, and handed to
 * parseCaptureText; the last test goes through readCaptureFile and real files on disk instead.
 * Both readers return an empty string for success and the message otherwise, and deliver the
 * capture through their last argument.
 */
#include "neural/TrainerLayouts.h"
#include "shell/CaptureFiles.h"
#include "support/CaptureFileWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace vrig
{
namespace
{
// The refusal cases lean on this exact layout: it needs 842 weights, and their edits look for
// "channels": 4 and "Tanh" in its text. Another size here means new numbers and patterns there.
NeuralBlueprint nano()
{
    auto blueprint = trainerWaveNet (TrainerSize::nano);
    fillRandomWeights (blueprint, 9);
    return blueprint;
}

std::string replaceFirst (std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find (from);
    // Text without the pattern comes back unchanged. In the refusal cases such an edit would leave
    // a good capture, which loads with an empty message and so fails the check on the message's
    // start.
    return at == std::string::npos ? text : text.replace (at, from.size(), to);
}

// The text with its first weight written as `value`.
std::string withFirstWeight (std::string text, const std::string& value)
{
    // The marker is 12 characters long, so start is the first character after the bracket; the
    // weight runs from there to the next comma. The marker must be in the text, as the result of
    // find is not checked.
    const auto start = text.find ("\"weights\": [") + 12;
    return text.replace (start, text.find (',', start) - start, value);
}

TEST (CaptureFiles, EveryArchitectureReadsBackAsWritten)
{
    NeuralBlueprint lstm = trainerLstm (6), conv, linear;
    lstm.lstmLayers = 2;
    conv.architecture = NeuralArchitecture::convNet;
    conv.convChannels = 3;
    conv.convDilations = { 1, 2, 4 };
    conv.convBatchNorm = true;
    conv.convActivation = ActivationKind::relu;
    linear.architecture = NeuralArchitecture::linear;
    linear.linearReceptiveField = 12;
    linear.linearBias = true;
    // Gating is set in the first array and the activation in the second, so the reader has to keep
    // the settings of the two arrays apart.
    auto gated = trainerWaveNet (TrainerSize::feather);
    for (auto& layer : gated.layerArrays[0].layers)
        layer.gating = GatingMode::gated;
    for (auto& layer : gated.layerArrays[1].layers)
        layer.activation = ActivationKind::hardTanh;
    // Differs from the 48 kHz a reader assumes when no rate is given, so the comparison below
    // fails if the rate is not read.
    gated.sampleRate = 44100.0;

    uint32_t seed = 1;
    // Taken by value because the list's elements are const and the weights are filled in here,
    // once each layout is complete.
    for (auto blueprint : { nano(), gated, lstm, conv, linear })
    {
        fillRandomWeights (blueprint, seed++);
        CaptureFile file;
        ASSERT_EQ (parseCaptureText (test::captureJson (blueprint), "x.nam", file), "")
            << architectureName (blueprint.architecture);
        EXPECT_EQ (file.version, "0.5.4");
        EXPECT_EQ (file.blueprint.architecture, blueprint.architecture);
        // An exact comparison: the written decimals must give back the very same floats.
        EXPECT_EQ (file.blueprint.weights, blueprint.weights);
        EXPECT_EQ (file.blueprint.sampleRate, blueprint.sampleRate);
        // The layouts are compared through what is derived from them, the weight count and the
        // description, not field by field.
        EXPECT_EQ (expectedWeightCount (file.blueprint), expectedWeightCount (blueprint));
        EXPECT_EQ (describeLayout (file.blueprint), describeLayout (blueprint));
    }
}

TEST (CaptureFiles, MetadataIsReadWhenPresentAndLeftOutWhenNot)
{
    const std::string metadata = R"({"name": "Plexi Crunch", "modeled_by": "Sam", "gear_make": "Marshall",
        "gear_model": "1959", "gear_type": "amp", "tone_type": "crunch", "loudness": -11.5,
        "input_level_dbu": 18.3, "output_level_dbu": null, "training": {"settings": {}}})";
    CaptureFile file;
    ASSERT_EQ (parseCaptureText (test::captureJson (nano(), metadata), "x.nam", file), "");
    EXPECT_EQ (file.metadata.name, "Plexi Crunch");
    EXPECT_EQ (file.metadata.gearMake, "Marshall");
    EXPECT_EQ (file.metadata.toneType, "crunch");
    // Asserted, not expected, because reading an empty optional in the next line would be
    // undefined.
    ASSERT_TRUE (file.metadata.loudness.has_value());
    EXPECT_DOUBLE_EQ (*file.metadata.loudness, -11.5);
    ASSERT_TRUE (file.metadata.inputLevelDbu.has_value());
    EXPECT_DOUBLE_EQ (*file.metadata.inputLevelDbu, 18.3);
    // A level written as null counts as not given, the same as a missing key.
    EXPECT_FALSE (file.metadata.outputLevelDbu.has_value());

    CaptureFile bare;
    ASSERT_EQ (parseCaptureText (test::captureJson (nano()), "x.nam", bare), "");
    EXPECT_FALSE (bare.metadata.loudness.has_value());
    EXPECT_TRUE (bare.metadata.name.isEmpty());
    EXPECT_EQ (describeCapture (bare), "WaveNet nano, 48 kHz");
}

TEST (CaptureFiles, SampleRateDefaultsTo48kHzWhenAbsent)
{
    auto text = test::captureJson (nano());
    // The comma before the key goes too, or the remaining text would no longer be valid JSON.
    text = replaceFirst (text, ", \"sample_rate\": 48000", "");
    CaptureFile file;
    ASSERT_EQ (parseCaptureText (text, "x.nam", file), "");
    EXPECT_EQ (file.blueprint.sampleRate, 48000.0);
}

TEST (CaptureFiles, VersionsOfTheReadableSeriesLoad)
{
    for (const char* version : { "0.5.0", "0.5.4", "0.6.1", "0.7.0", "0.7.3" })
    {
        CaptureFile file;
        EXPECT_EQ (parseCaptureText (test::captureJson (nano(), {}, version), "x.nam", file), "") << version;
    }
}

TEST (CaptureFiles, BadFilesAreRefusedWithAClearMessageAndLeaveTheResultAlone)
{
    const auto good = test::captureJson (nano());
    struct Bad
    {
        const char* what;
        // Called in the loop below, so each text is built when its case runs; the captured locals
        // outlive the table.
        std::function<std::string()> text;
        const char* message;
    };
    // 200 channels stay within the 1..256 allowed for one field, so only the layout's total size
    // can be refused. The weights remain nano's, which keeps the text short while the layout
    // claims far more.
    auto huge = nano();
    huge.layerArrays[0].channels = huge.layerArrays[0].bottleneck = 200;
    huge.layerArrays[1].inputSize = 200;
    huge.layerArrays[0].layers.assign (200, huge.layerArrays[0].layers[0]);
    // Each edit breaks one thing, and the fragment pins the refusal to that cause. One weight put
    // before nano's 842 must be reported as 843; 1e300 is a valid JSON number but overflows a
    // float, so it must be refused as not finite.
    const Bad cases[] = {
        { "truncated", [&] { return good.substr (0, good.size() / 2); }, "it is not a capture file" },
        { "not JSON", [] { return std::string ("RIFF....WAVEfmt "); }, "it is not a capture file" },
        { "a JSON list", [] { return std::string ("[1, 2, 3]"); }, "it is not a capture file" },
        { "NaN written by Python", [&] { return withFirstWeight (good, "NaN"); }, "not finite" },
        { "infinity written by Python", [&] { return withFirstWeight (good, "-Infinity"); }, "not finite" },
        { "overflowing weight", [&] { return withFirstWeight (good, "1e300"); }, "not finite" },
        { "one weight too many", [&] { return replaceFirst (good, "\"weights\": [", "\"weights\": [0.5, "); },
          "843 weights where its layout needs 842" },
        { "one weight too few",
          [&] {
              // Swapping the marker for itself only yields a copy of good, so offsets found in
              // good fit it. The 12 characters before the closing bracket are then cut, and the
              // fragment leaves out how many weights remain.
              return replaceFirst (good, "\"weights\": [", "\"weights\": [")
                  .replace (good.find ("], \"sample_rate\"") - 12, 12, "");
          },
          "weights where its layout needs 842" },
        { "text weight", [&] { return replaceFirst (good, "\"weights\": [", "\"weights\": [\"a\", "); }, "weights" },
        { "unknown architecture", [&] { return replaceFirst (good, "\"WaveNet\"", "\"Transformer\""); },
          "architecture \"Transformer\" is not one this plug-in plays" },
        { "old version", [&] { return replaceFirst (good, "\"0.5.4\"", "\"0.4.0\""); },
          "format version 0.4.0 is not one" },
        { "future version", [&] { return replaceFirst (good, "\"0.5.4\"", "\"0.8.0\""); },
          "format version 0.8.0 is not one" },
        { "next major version", [&] { return replaceFirst (good, "\"0.5.4\"", "\"1.0.0\""); }, "format version 1.0.0" },
        { "no version", [&] { return replaceFirst (good, "\"version\": \"0.5.4\", ", ""); }, "no format version" },
        { "zero rate", [&] { return replaceFirst (good, "\"sample_rate\": 48000", "\"sample_rate\": 0"); },
          "sample rate (0 Hz)" },
        { "10 MHz", [&] { return replaceFirst (good, "\"sample_rate\": 48000", "\"sample_rate\": 10000000"); },
          "sample rate (10000000 Hz)" },
        { "a billion channels", [&] { return replaceFirst (good, "\"channels\": 4", "\"channels\": 1000000000"); },
          "outside 1..256" },
        { "a billion weights claimed", [&] { return test::captureJson (huge); }, "too large" },
        { "fractional size", [&] { return replaceFirst (good, "\"channels\": 4", "\"channels\": 4.5"); },
          "\"channels\" = 4.5" },
        { "unknown activation", [&] { return replaceFirst (good, "\"Tanh\"", "\"Mish\""); }, "\"Mish\"" },
        { "a head network of no size",
          [&] { return replaceFirst (good, "\"head\": null", "\"head\": {\"channels\": 4}"); },
          "its head: its config has no whole number \"out_channels\"" },
        { "a 60 000 bracket file", [] { return std::string (60000, '[') + std::string (60000, ']'); },
          "nested too deeply" },
        { "a rate of 1e300", [&] { return replaceFirst (good, "\"sample_rate\": 48000", "\"sample_rate\": 1e300"); },
          "(1e300 Hz)" },
    };
    for (const auto& c : cases)
    {
        CaptureFile file;
        // A mark that must survive: a refused text may not leave a half-read capture in the
        // caller's result.
        file.version = "untouched";
        const auto message = parseCaptureText (c.text(), "Crunch.nam", file);
        EXPECT_TRUE (message.startsWith ("Could not load Crunch.nam: ")) << c.what << ": " << message;
        EXPECT_TRUE (message.contains (c.message)) << c.what << ": " << message;
        EXPECT_EQ (file.version, "untouched") << c.what;
    }
}

TEST (CaptureFiles, MissingEmptyAndOversizedFilesAreRefusedUnread)
{
    // createTempFile only picks an unused name, so the folder still has to be created.
    const auto folder = juce::File::createTempFile ("captures");
    ASSERT_TRUE (folder.createDirectory());
    CaptureFile file;
    EXPECT_EQ (readCaptureFile (folder.getChildFile ("Gone.nam"), file), "Could not read Gone.nam");
    // A folder exists but cannot be read as a file, and gets the same message as a missing one.
    EXPECT_EQ (readCaptureFile (folder, file), "Could not read " + folder.getFileName());

    const auto empty = folder.getChildFile ("Empty.nam");
    ASSERT_TRUE (empty.create());
    EXPECT_EQ (readCaptureFile (empty, file), "Empty.nam is empty");

    const auto big = folder.getChildFile ("Big.nam");
    {
        juce::FileOutputStream out (big);
        ASSERT_TRUE (out.openedOk());
        // Seeking past the end and writing one byte makes the file maximumCaptureFileBytes + 2
        // long without building that much content. The enclosing scope closes the stream before
        // the file is read.
        ASSERT_TRUE (out.setPosition (maximumCaptureFileBytes + 1));
        out.writeByte (' ');
    }
    EXPECT_EQ (readCaptureFile (big, file), "Could not load Big.nam: it is too large to be a capture");

    // A good file from the same folder loads into the same result, so the refusals above came from
    // the files themselves.
    const auto good = folder.getChildFile ("Good.nam");
    ASSERT_TRUE (good.replaceWithText (test::captureJson (nano())));
    EXPECT_EQ (readCaptureFile (good, file), "");
    EXPECT_EQ (captureDisplayName (good), "Good");
    folder.deleteRecursively();
}

} // namespace
} // namespace vrig
