/*
 * Checks readCaptureText on capture files made in memory: blueprints are given weights, written
 * out as JSON by the test writers, read back and compared with what was written. For the spellings
 * and the refusals, most texts come from a small edit to a good file, so that one difference
 * decides the outcome. The reader answers with an empty string when it accepts a text and with a
 * message when it refuses one, and its result arrives through the second argument. The last test
 * also measures how much memory a refusal takes.
 */
#include "neural/CaptureFormat.h"
#include "neural/TrainerLayouts.h"
#include "support/AllocationGuard.h"
#include "support/CaptureFileWriter.h"
#include "tests/neural/NeuralTestCases.h"

#include <gtest/gtest.h>

#include <functional>

namespace vrig
{
namespace
{
// A file that must be refused, and what its message must say.
struct Refused
{
    const char* what;
    std::string text;
    // Only a fragment of the expected message, looked up with find, so the wording around it may
    // change freely.
    const char* message;
};

// The trainer's nano WaveNet in the classic schema.
std::string nanoText()
{
    auto nano = trainerWaveNet (TrainerSize::nano);
    fillRandomWeights (nano, 9);
    return test::captureJson (nano);
}

// Changes the first match alone, so an edit to a key that several layer arrays share reaches only
// the first of them; the spelling checks therefore look at layerArrays[0].
std::string replaceFirst (std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find (from);
    // An edit that finds nothing would leave a good file posing as a changed one, so it fails the
    // test. EXPECT is used because ASSERT cannot return from a function that yields a value.
    EXPECT_NE (at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace (at, from.size(), to);
}

// Weights are compared exactly, so the writer's decimals must read back to the same floats.
// Condition models and submodels are compared by recursion, and the name grows on the way down to
// show where a difference lies.
void expectSameLayout (const NeuralBlueprint& read, const NeuralBlueprint& written, const std::string& name)
{
    EXPECT_EQ (read.architecture, written.architecture) << name;
    EXPECT_TRUE (read.layerArrays == written.layerArrays) << name;
    EXPECT_TRUE (read.postHead == written.postHead) << name;
    EXPECT_EQ (read.weights, written.weights) << name;
    EXPECT_EQ (read.outputChannels, written.outputChannels) << name;
    EXPECT_EQ (read.conditionModel.size(), written.conditionModel.size()) << name;
    // The size check above does not stop the function, so the loop is bounded by the shorter list.
    for (size_t i = 0; i < std::min (read.conditionModel.size(), written.conditionModel.size()); ++i)
        expectSameLayout (read.conditionModel[i], written.conditionModel[i], name + " condition");
    // ASSERT here, since the loop below indexes both lists by the size of the first. It leaves
    // only this call; the caller carries on.
    ASSERT_EQ (read.submodels.size(), written.submodels.size()) << name;
    for (size_t i = 0; i < read.submodels.size(); ++i)
    {
        EXPECT_EQ (read.submodels[i].maxSize, written.submodels[i].maxSize) << name;
        expectSameLayout (read.submodels[i].model, written.submodels[i].model, name + " submodel");
    }
    EXPECT_EQ (expectedWeightCount (read), expectedWeightCount (written)) << name;
}

TEST (CaptureFormat, EveryFeatureReadsBackAsWrittenInTheCurrentSchema)
{
    auto cases = test::featureCases();
    auto container = trainerA2Container();
    fillRandomWeights (container, 4);
    // The container brings submodels into the comparison, each with its own maxSize and model.
    cases.push_back ({ "A2Container", container });
    for (const auto& c : cases)
    {
        CaptureContents read;
        ASSERT_EQ (readCaptureText (test::currentCaptureJson (c.blueprint), read), "") << c.name;
        EXPECT_EQ (read.version, "0.7.0");
        expectSameLayout (read.blueprint, c.blueprint, c.name);
    }
}

TEST (CaptureFormat, ClassicFilesReadAsTheirCurrentSpelling)
{
    // Each blueprint is taken by value because the elements of the list are const and the weights
    // are filled in below.
    for (auto blueprint : { trainerWaveNet (TrainerSize::standard), trainerWaveNet (TrainerSize::nano),
                            test::featureCase ("GatedClassic") })
    {
        // Filled once, before both texts are written, so the two schemas carry the same weights.
        fillRandomWeights (blueprint, 8);
        const auto classic = test::captureJson (blueprint);
        // Makes sure the first text really is in the classic schema; otherwise the test could
        // compare the current spelling with itself.
        ASSERT_NE (classic.find ("\"head_size\""), std::string::npos);
        CaptureContents a, b;
        ASSERT_EQ (readCaptureText (classic, a), "");
        ASSERT_EQ (readCaptureText (test::currentCaptureJson (blueprint), b), "");
        expectSameLayout (a.blueprint, b.blueprint, describeLayout (blueprint));
    }
}

// The nano WaveNet as the trainer's current version writes it, one
// spelling after another.
struct Spelling
{
    const char* what;
    // Turns the classic text into the spelling under test; each case starts from the same unedited
    // text.
    std::function<std::string (std::string)> change;
    std::function<bool (const NeuralBlueprint&)> holds;
};

TEST (CaptureFormat, TheFormatsOtherSpellingsMeanWhatTheyMean)
{
    const auto classic = nanoText();
    // Returns a copy of the layer array, which lives until the end of the expression that calls
    // it. Compare its members there and then; a reference kept to one would dangle.
    const auto first = [] (const NeuralBlueprint& b) { return b.layerArrays[0]; };
    const Spelling spellings[] = {
        { "no gated flag", [] (std::string t) { return replaceFirst (t, "\"gated\": false, ", ""); },
          [&] (const auto& b) { return first (b).layers[0].gating == GatingMode::none; } },
        { "an unknown key",
          [] (std::string t) { return replaceFirst (t, "\"layers\"", "\"future\": [1, {}], \"layers\""); },
          [] (const auto&) { return true; } },
        { "an activation object",
          [] (std::string t) {
              // One object stands for the whole array, which is why layer 3 is checked and not
              // just the first. 0.25 is exact in binary, so the slopes can be compared with ==.
              return replaceFirst (t, "\"Tanh\"", "{\"type\": \"LeakyReLU\", \"negative_slope\": 0.25}");
          },
          [&] (const auto& b) {
              return first (b).layers[3].activation.kind == ActivationKind::leakyRelu
                  && first (b).layers[3].activation.slopes == std::vector<float> { 0.25f };
          } },
        { "LeakyReLU by name", [] (std::string t) { return replaceFirst (t, "\"Tanh\"", "\"LeakyReLU\""); },
          [&] (const auto& b) { return first (b).layers[0].activation.slopes == std::vector<float> { 0.01f }; } },
        { "a gating mode of none, its secondary ignored",
          [] (std::string t) {
              return replaceFirst (t, "\"gated\": false", "\"gating_mode\": \"none\", \"secondary_activation\": \"\"");
          },
          [&] (const auto& b) { return first (b).layers[2].gating == GatingMode::none; } },
        { "gating modes per layer, secondaries null where unused",
          [] (std::string t) {
              // Seven entries, one for each of the array's layers. The "gated": true left behind
              // contradicts them, and the check expects the gating modes to win.
              return replaceFirst (t, "\"gated\": false",
                                   "\"gating_mode\": [\"none\", \"none\", \"none\", \"none\", \"none\", \"none\", "
                                   "\"none\"], \"secondary_activation\": [null, null, null, null, null, null, null], "
                                   "\"gated\": true");
          },
          [&] (const auto& b) { return first (b).layers[0].gating == GatingMode::none; } },
        { "modulations switched off by false",
          [] (std::string t) {
              return replaceFirst (t, "\"gated\": false", "\"conv_pre_film\": false, \"gated\": false");
          },
          [&] (const auto& b) { return ! first (b).convPreFilm.active; } },
        { "not slimmable",
          [] (std::string t) { return replaceFirst (t, "\"gated\": false", "\"slimmable\": null, \"gated\": false"); },
          [&] (const auto& b) { return first (b).slimChannels.empty(); } },
        { "slimmable without a list",
          [] (std::string t) {
              return replaceFirst (t, "\"gated\": false",
                                   "\"slimmable\": {\"method\": \"slice_channels_uniform\"}, \"gated\": false");
          },
          [&] (const auto& b) {
              // Without a list, every width up to the array's own is allowed: 4 channels give 1,
              // 2, 3, 4.
              return first (b).slimChannels == std::vector<int> { 1, 2, 3, 4 };
          } },
        { "no sample rate", [] (std::string t) { return replaceFirst (t, ", \"sample_rate\": 48000", ""); },
          [] (const auto& b) { return b.sampleRate == 48000.0; } },
        { "sizes written as decimals",
          [] (std::string t) { return replaceFirst (t, "\"channels\": 4", "\"channels\": 4.0"); },
          [&] (const auto& b) { return first (b).channels == 4; } },
    };
    for (const auto& s : spellings)
    {
        CaptureContents read;
        ASSERT_EQ (readCaptureText (s.change (classic), read), "") << s.what;
        EXPECT_TRUE (s.holds (read.blueprint)) << s.what;
    }
}

TEST (CaptureFormat, GatingSpellingsAgree)
{
    // The current schema lists a mode and a secondary activation per layer;
    // one mode for all, and no secondary (a sigmoid), say the same.
    const auto gated = test::featureCase ("GatedClassic");
    const auto listed = test::currentCaptureJson (gated);
    auto single = listed;
    // One pass for each of two layer arrays. The search includes the opening bracket, so a list
    // already replaced by "gated" is not found again and the second pass moves on to the next.
    for (int i = 0; i < 2; ++i)
    {
        const auto from = single.find ("\"gating_mode\": [");
        const auto to = single.find ("\"groups_input\"", from);
        // Cuts everything from the mode list up to "groups_input", the secondary activations with
        // it. The new text ends in a comma and a space so that "groups_input" follows as the next
        // key.
        single.replace (from, to - from, "\"gating_mode\": \"gated\", ");
    }
    CaptureContents a, b, c;
    ASSERT_EQ (readCaptureText (listed, a), "");
    ASSERT_EQ (readCaptureText (single, b), "");
    ASSERT_EQ (readCaptureText (test::captureJson (gated), c), "");
    expectSameLayout (b.blueprint, a.blueprint, "one mode");
    expectSameLayout (c.blueprint, a.blueprint, "the gated flag");
}

TEST (CaptureFormat, BadFilesAreRefusedWithWhatIsWrong)
{
    const auto good = nanoText();
    auto container = trainerA2Container();
    fillRandomWeights (container, 3);
    const auto a2 = test::currentCaptureJson (container);
    // The huge integers are chosen for what they would wrap to: 2^64 + 1 becomes 1 in 64 bits,
    // which lies inside both 1..256 and 1..1048576, so the range must be checked before the value
    // is narrowed. In the container cases, max_value has to rise and reach 1: 1.5 in place of 0.5
    // breaks the order, and 0.9 in place of 1 stops short.
    const Refused cases[] = {
        { "2^64 + 1 channels", replaceFirst (good, "\"channels\": 4", "\"channels\": 18446744073709551617"),
          "\"channels\" = 18446744073709551617, outside 1..256" },
        { "a receptive field of 2^64 + 1",
          "{\"version\": \"0.5.4\", \"architecture\": \"Linear\", \"config\": {\"receptive_field\": "
          "18446744073709551617, \"bias\": false}, \"weights\": [0.5]}",
          "\"receptive_field\" = 18446744073709551617, outside 1..1048576" },
        { "a rate of 1e300", replaceFirst (good, "\"sample_rate\": 48000", "\"sample_rate\": 1e300"),
          "sample rate (1e300 Hz) is outside 8 to 384 kHz" },
        { "both kernel spellings",
          replaceFirst (good, "\"kernel_size\": 3", "\"kernel_size\": 3, \"kernel_sizes\": [3]"),
          "either \"kernel_size\" or \"kernel_sizes\"" },
        { "kernel sizes for other layers", replaceFirst (good, "\"kernel_size\": 3", "\"kernel_sizes\": [3, 3]"),
          "2 entries for 7 layers" },
        { "an unknown gating mode", replaceFirst (good, "\"gated\": false", "\"gating_mode\": \"sometimes\""),
          "gating mode \"sometimes\"" },
        { "a modulation of the wrong kind", replaceFirst (good, "\"gated\": false", "\"conv_pre_film\": true"),
          "\"conv_pre_film\" is neither false nor a modulation" },
        { "an unknown slimming", replaceFirst (good, "\"gated\": false", "\"slimmable\": {\"method\": \"prune\"}"),
          "slimmable method \"prune\"" },
        { "no head", replaceFirst (good, "\"head_size\": 2, ", ""), "no head" },
        { "no head scale", replaceFirst (good, ", \"head_scale\": 0.02", ""), "no \"head_scale\"" },
        { "a submodel of a newer version",
          replaceFirst (a2, "\"version\": \"0.7.0\", \"architecture\": \"WaveNet\"",
                        "\"version\": \"0.8.0\", \"architecture\": \"WaveNet\""),
          "its submodel 1: its format version 0.8.0" },
        { "submodels out of order", replaceFirst (a2, "\"max_value\": 0.5", "\"max_value\": 1.5"), "out of order" },
        { "a container short of the full size", replaceFirst (a2, "\"max_value\": 1", "\"max_value\": 0.9"),
          "do not reach the full size" },
        { "submodels of another rate", replaceFirst (a2, "\"sample_rate\": 48000}}", "\"sample_rate\": 44100}}"),
          "another sample rate" },
        { "a stereo LSTM",
          test::captureJson (test::with (trainerLstm (3),
                                         [] (auto& b) {
                                             // The weights are filled again after the output count
                                             // changes, so that they are made for the changed
                                             // layout.
                                             b.outputChannels = 2;
                                             fillRandomWeights (b, 1);
                                         })),
          "2 outputs (only 1 is supported)" },
        { "stereo input", replaceFirst (good, "\"layers\"", "\"in_channels\": 2, \"layers\""), "2 in channels" },
        { "a Linear of 2^20 taps",
          test::captureJson (
              test::with (test::linear (1 << 20, false), [] (auto& b) { b.weights.assign (1 << 20, 0.0f); })),
          "too costly to play" },
    };
    for (const auto& c : cases)
    {
        CaptureContents read;
        // A marker that must survive: a refused file may not leave a half-read version in the
        // caller's contents.
        read.version = "untouched";
        const auto problem = readCaptureText (c.text, read);
        // An accepted file fails here too, since its empty answer does not contain the fragment.
        EXPECT_NE (problem.find (c.message), std::string::npos) << c.what << ": " << problem;
        EXPECT_EQ (read.version, "untouched") << c.what;
    }
}

TEST (CaptureFormat, HostileFilesAreRefusedBeforeTheyCostMemory)
{
    const auto good = nanoText();
    // 62 MB of weights for a Linear the cost bound refuses, and for one
    // whose count is wrong.
    std::string weights;
    weights.reserve (62u << 20);
    // Each entry is 14 characters, so passing 65,011,712 characters takes 4,643,694 of them, and
    // the closing 0.5 makes 4,643,695 weights.
    while (weights.size() < (62u << 20))
        weights += "-0.123456789, ";
    // The loop leaves a comma at the end, which JSON does not allow before the closing bracket, so
    // a last number follows.
    weights += "0.5";
    // 1 << 20 taps is 1048576, the top of the permitted range, so the cost bound has to refuse it.
    // 16 taps are cheap, which leaves only the wrong number of weights.
    const auto linear = [&] (int taps) {
        return "{\"version\": \"0.5.4\", \"architecture\": \"Linear\", \"config\": {\"receptive_field\": "
            + std::to_string (taps) + ", \"bias\": false}, \"weights\": [" + weights + "]}";
    };
    const Refused cases[] = {
        { "60 000 brackets", std::string (60000, '[') + std::string (60000, ']'), "nested too deeply" },
        { "a config 60 000 deep",
          replaceFirst (good, "\"layers\"",
                        "\"x\": " + std::string (60000, '[') + std::string (60000, ']') + ", \"layers\""),
          "nested too deeply" },
        { "62 MB for a huge Linear", linear (1 << 20), "too costly to play" },
        { "62 MB for a small Linear", linear (16), "weights where its layout needs 16" },
    };
    for (const auto& c : cases)
    {
        CaptureContents read;
        std::string problem;
        size_t peak = 0;
        {
            // The guard's scope holds just the read, so building the failure messages is not
            // counted. The peak must be fetched before the guard goes.
            const test::AllocationGuard guard;
            problem = readCaptureText (c.text, read);
            peak = guard.peakBytes();
        }
        EXPECT_NE (problem.find (c.message), std::string::npos) << c.what << ": " << problem;
        // The limit rules out a copy of the whole text. For the long weight lists it allows less
        // than about 14 bytes a number: 4-byte floats fit, a 16-byte node for each would not.
        EXPECT_LT (peak, c.text.size()) << c.what << ": the reader held more than the text's size";
    }
}

} // namespace
} // namespace vrig
