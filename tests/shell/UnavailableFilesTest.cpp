// A project or preset opened while its files are away (a drive not
// mounted): the rig plays its built-in sound, every save names the files as
// they were, and once they are back the next restore plays them again.
#include "ImpulseTestFiles.h"
#include "neural/TrainerLayouts.h"
#include "support/CaptureFileWriter.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrig;
using namespace vrig::test;

namespace
{
const char* const fileAttributes[] = { "irA", "irB", "capture" };

class UnavailableFiles : public ::testing::Test
{
protected:
    TemporaryHome home; // user presets go into a folder of the test's own
    ScratchFolder scratch;
    juce::File folder = scratch / "Rig files";
    juce::File away = scratch / "away";
    juce::File files[3] = { folder.getChildFile ("Greenback.wav"), folder.getChildFile ("V30 57.wav"),
                            folder.getChildFile ("Plexi.nam") };

    UnavailableFiles()
    {
        folder.createDirectory();
        away.createDirectory();
        // Two impulses unlike each other and unlike any built-in cabinet.
        for (int slot = 0; slot < 2; ++slot)
        {
            std::vector<float> impulse (2400);
            for (size_t i = 0; i < impulse.size(); ++i)
                impulse[i] = (float) (std::exp (-0.004 * (double) i) * std::cos (0.3 * (slot + 1) * (double) i));
            writeMono (files[slot], impulse, 48000.0);
        }
        auto blueprint = trainerWaveNet (TrainerSize::nano);
        fillRandomWeights (blueprint, 7);
        files[2].replaceWithText (captureJson (blueprint));
    }

    // Mic A and B on their files, the capture in place of the amp.
    static void loadAll (RigmontProcessor& p, const juce::File (&f)[3])
    {
        ASSERT_EQ (p.loadImpulseFile (0, f[0]), "");
        ASSERT_EQ (p.loadImpulseFile (1, f[1]), "");
        ASSERT_EQ (p.loadCapture (f[2]), "");
    }

    void moveFiles (const juce::File& from, const juce::File& to)
    {
        for (const auto& file : files)
            ASSERT_TRUE (from.getChildFile (file.getFileName()).moveFileTo (to.getChildFile (file.getFileName())));
    }
    void moveAway() { moveFiles (folder, away); }
    void moveBack() { moveFiles (away, folder); }

    void expectNamesAllThree (const juce::XmlElement& saved)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (saved.getStringAttribute (fileAttributes[i]), files[i].getFullPathName()) << fileAttributes[i];
    }

    static void expectPlaysAllThree (RigmontProcessor& p)
    {
        EXPECT_GT (p.getCabinetImpulses().getSlot (0).loadId, 0);
        EXPECT_GT (p.getCabinetImpulses().getSlot (1).loadId, 0);
        EXPECT_EQ (p.getCaptureInfo().name, "Plexi");
        for (int slot = 0; slot < 2; ++slot)
            EXPECT_FALSE (p.getUnavailableImpulse (slot).isSet());
        EXPECT_FALSE (p.getUnavailableCapture().isSet());
    }

    // What the rig restored from a blob sounds like, from a fresh instance.
    static std::vector<float> soundOf (const juce::MemoryBlock& blob)
    {
        RigmontProcessor p;
        restore (p, blob);
        p.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int b = 0; b < 24; ++b)
        {
            for (int i = 0; i < 256; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.3f * (float) std::sin (0.05 * (b * 256 + i)));
            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }
        return out;
    }

    static juce::MemoryBlock without (const juce::MemoryBlock& blob, const char* attribute)
    {
        auto xml = xmlOf (blob);
        xml->setAttribute (attribute, "");
        return blobOf (*xml);
    }
};
} // namespace

TEST_F (UnavailableFiles, AStateKeepsItsFilesWhileTheyAreAwayAndPlaysThemWhenTheyAreBack)
{
    RigmontProcessor saving;
    loadAll (saving, files);
    const auto blob = saveState (saving);
    expectNamesAllThree (*xmlOf (blob));

    moveAway();
    RigmontProcessor opened;
    restore (opened, blob);
    const auto savedWhileAway = saveState (opened);
    expectNamesAllThree (*xmlOf (savedWhileAway));
    // Saved again, still the same: nothing wears away save after save.
    EXPECT_EQ (saveState (opened), savedWhileAway);

    // The header names each file and where it belongs.
    const auto message = opened.takeRestoreMessage();
    for (const auto& part : { "Greenback.wav (mic A)", "V30 57.wav (mic B)", "Plexi.nam (capture)" })
        EXPECT_TRUE (message.contains (part)) << message;

    // The rig sounds as if the state named no files: built-in mics, amp model.
    const auto fallback = soundOf (blob);
    auto plain = blob;
    for (auto* attribute : fileAttributes)
        plain = without (plain, attribute);
    EXPECT_EQ (fallback, soundOf (plain));

    // Back again: the state saved meanwhile plays all three files, each of
    // them audibly, exactly as the state the files were saved with.
    moveBack();
    restore (opened, savedWhileAway);
    expectPlaysAllThree (opened);
    EXPECT_EQ (opened.takeRestoreMessage(), "");

    const auto withFiles = soundOf (savedWhileAway);
    EXPECT_EQ (withFiles, soundOf (blob));
    EXPECT_NE (withFiles, fallback);
    for (auto* attribute : fileAttributes)
        EXPECT_NE (withFiles, soundOf (without (savedWhileAway, attribute))) << attribute << " is not heard";
}

TEST_F (UnavailableFiles, APresetKeepsItsFilesWhileTheyAreAway)
{
    RigmontProcessor saving;
    loadAll (saving, files);
    ASSERT_TRUE (saving.saveUserPreset ("Moved Rig"));
    const auto presetFile = saving.getCurrentPresetFile();

    moveAway();
    RigmontProcessor opened;
    ASSERT_TRUE (opened.loadUserPreset (presetFile));
    EXPECT_TRUE (opened.takeRestoreMessage().contains ("Plexi.nam (capture)"));
    ASSERT_TRUE (opened.saveUserPreset ("Moved Rig Again"));
    const auto again = juce::parseXML (opened.getCurrentPresetFile());
    ASSERT_NE (again, nullptr);
    expectNamesAllThree (*again);
    expectNamesAllThree (*xmlOf (saveState (opened)));

    moveBack();
    RigmontProcessor reopened;
    ASSERT_TRUE (reopened.loadUserPreset (opened.getCurrentPresetFile()));
    expectPlaysAllThree (reopened);
}

TEST_F (UnavailableFiles, LoadingAFileInPlaceOfAnUnavailableOneOrRemovingItForgetsIt)
{
    RigmontProcessor saving;
    loadAll (saving, files);
    const auto blob = saveState (saving);
    moveAway();

    RigmontProcessor p;
    restore (p, blob);
    // Located elsewhere: the chosen files are loaded and saved from now on.
    const juce::File located[3] = { away.getChildFile ("Greenback.wav"), away.getChildFile ("V30 57.wav"),
                                    away.getChildFile ("Plexi.nam") };
    loadAll (p, located);
    expectPlaysAllThree (p);
    auto saved = xmlOf (saveState (p));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (saved->getStringAttribute (fileAttributes[i]), located[i].getFullPathName());

    // Removed while unavailable: the project stops naming them.
    restore (p, blob);
    p.clearImpulseSlot (0);
    p.clearImpulseSlot (1);
    p.clearCapture();
    saved = xmlOf (saveState (p));
    for (auto* attribute : fileAttributes)
        EXPECT_EQ (saved->getStringAttribute (attribute), "") << attribute;
}
