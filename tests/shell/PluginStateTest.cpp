/*
 * Checks how a processor's state survives saving, damage and restoring. Typically a state is saved
 * to a blob, parsed to XML, edited, packed again and restored into a processor that was set up
 * otherwise. Two outcomes are kept apart: a readable state with a bad field is accepted and only
 * that field falls back, while a foreign, damaged or oversized blob is refused whole and a second
 * save must match the one taken before. The last tests follow impulse file paths, which stay in
 * the state even when the file cannot be loaded.
 */
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Differs from the default order, which saves as 0123, so a restore that drops the order is
// noticed.
const ChainOrder thrashOrder { 2, 0, 1, 3 };

// A state a user might have saved: preset 6 selected, then edited.
juce::MemoryBlock thrashState()
{
    RigmontProcessor p;
    // The preset goes first because it sets ampGain too, to 7. The 2 that follows also differs
    // from the default of 5 and from the 3 that tests below start with, so the value alone tells
    // where it came from.
    p.setCurrentProgram (6);
    setValue (p, "ampGain", 2.0f);
    p.setChainOrder (thrashOrder);
    return saveState (p);
}

// Packs two little-endian 32-bit words and then the text, adding no closing zero. The length is
// the caller's claim and is not compared with the text, which lets a test state a wrong one.
juce::MemoryBlock withHeader (uint32_t magic, uint32_t length, const std::string& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (text.data(), text.size());
    return blob;
}

juce::MemoryBlock stateBlobOf (const std::string& text)
{
    return withHeader (0x21324356u, (uint32_t) text.size(), text);
}

// Puts the bytes together by shifting, so the result does not depend on the machine's byte order
// or alignment. The bytes 56 43 32 21 in hex give 0x21324356. The caller makes sure that four
// bytes exist from offset on.
uint32_t littleEndianAt (const juce::MemoryBlock& blob, size_t offset)
{
    const auto* b = static_cast<const uint8_t*> (blob.getData()) + offset;
    return (uint32_t) b[0] | ((uint32_t) b[1] << 8) | ((uint32_t) b[2] << 16) | ((uint32_t) b[3] << 24);
}
} // namespace

TEST (PluginState, BlobIsMagicLengthOneLineOfXmlAndAZero)
{
    RigmontProcessor p;
    const auto blob = saveState (p);
    // The 8 header bytes and the closing zero make 9; the subtractions and the last-byte read
    // below rely on there being more.
    ASSERT_GT (blob.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (blob.getData());

    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    EXPECT_EQ (littleEndianAt (blob, 0), 0x21324356u);
    // The stored length counts the text alone, without the 8 header bytes before it and the zero
    // after it.
    EXPECT_EQ (littleEndianAt (blob, 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const std::string text (bytes + 8, blob.getSize() - 9);
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\0'), std::string::npos);

    const auto xml = xmlOf (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VelmorRigmont"));
    // Compared by index, so the order in which the attributes are written is part of the format,
    // not just their names.
    const juce::StringArray expectedAttributes { "order", "irA", "irB", "capture", "program", "presetName" };
    ASSERT_EQ (xml->getNumAttributes(), expectedAttributes.size());
    for (int i = 0; i < expectedAttributes.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedAttributes[i]);
    EXPECT_EQ (xml->getStringAttribute ("order"), "0123");
    EXPECT_EQ (xml->getStringAttribute ("irA"), "");
    EXPECT_EQ (xml->getStringAttribute ("program"), "0");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Default");

    int params = 0;
    for (auto* child : xml->getChildIterator())
        params += child->hasTagName ("PARAM") && child->hasAttribute ("id") && child->hasAttribute ("value");
    EXPECT_EQ (params, numParameters);
}

// Blobs are compared byte for byte, so a restored processor has to write the same attributes,
// values and formatting. The last save shows that saving itself changes nothing.
TEST (PluginState, SavingIsRepeatableAndSurvivesARoundTrip)
{
    const auto first = thrashState();

    RigmontProcessor restored;
    restore (restored, first);
    const auto second = saveState (restored);
    EXPECT_EQ (second, first);
    EXPECT_EQ (saveState (restored), second);
}

TEST (PluginState, RestoreTakesOrderProgramAndNameWithoutApplyingThePreset)
{
    RigmontProcessor p;
    restore (p, thrashState());

    EXPECT_EQ (p.getChainOrder(), thrashOrder);
    EXPECT_EQ (p.getCurrentProgram(), 6);
    EXPECT_EQ (p.getCurrentPresetName(), "Thrash Rhythm");
    EXPECT_FLOAT_EQ (valueOf (p, "ampGain"), 2.0f); // preset 6 says 7
    // thrashState() does not set micADist itself and the default is 2, so 1.5 comes from preset 6
    // by way of the saved values.
    EXPECT_FLOAT_EQ (valueOf (p, "micADist"), 1.5f);
    EXPECT_EQ (p.getParameterState().state.getProperty ("order").toString(), "2013");
}

// Each case edits a saved state before restoring it into a processor that
// was set up differently.
struct RestoreCase
{
    const char* name;
    std::function<void (juce::XmlElement&)> edit;
    ChainOrder order;
    int program;
    const char* presetName;
    float ampGain;
};

TEST (PluginState, RestoreRules)
{
    const auto setAttribute = [] (const char* name, const char* value) {
        return [=] (juce::XmlElement& x) { x.setAttribute (name, value); };
    };
    const auto setAmpGain = [] (const char* value) {
        return [=] (juce::XmlElement& x) { x.getChildByAttribute ("id", "ampGain")->setAttribute ("value", value); };
    };
    const ChainOrder original { 3, 2, 1, 0 };
    // An order that is not exactly the digits 0 to 3 once each becomes the default order, not the
    // previous one. A program outside -1 to 15, or not a whole number, becomes 0. A missing preset
    // name reads Default, but an empty one stays empty. For ampGain, numbers are clamped to 0 to
    // 10 and rounded to the 0.01 step, so 4.004 gives 4. Text that is no finite number, or a
    // missing PARAM, leaves the 3 already set, while a PARAM without its value attribute gives the
    // default of 5.
    const std::vector<RestoreCase> cases {
        { "as saved", [] (juce::XmlElement&) {}, thrashOrder, 6, "Thrash Rhythm", 2.0f },
        { "no order", [] (juce::XmlElement& x) { x.removeAttribute ("order"); }, defaultChainOrder, 6, "Thrash Rhythm",
          2.0f },
        { "order 3210", setAttribute ("order", "3210"), { 3, 2, 1, 0 }, 6, "Thrash Rhythm", 2.0f },
        { "order 01234", setAttribute ("order", "01234"), defaultChainOrder, 6, "Thrash Rhythm", 2.0f },
        { "order repeated", setAttribute ("order", "0012"), defaultChainOrder, 6, "Thrash Rhythm", 2.0f },
        { "order digit 4", setAttribute ("order", "0124"), defaultChainOrder, 6, "Thrash Rhythm", 2.0f },
        { "order short", setAttribute ("order", "012"), defaultChainOrder, 6, "Thrash Rhythm", 2.0f },
        { "order letters", setAttribute ("order", "x123"), defaultChainOrder, 6, "Thrash Rhythm", 2.0f },
        { "order empty", setAttribute ("order", ""), defaultChainOrder, 6, "Thrash Rhythm", 2.0f },
        { "order negative", setAttribute ("order", "-123"), defaultChainOrder, 6, "Thrash Rhythm", 2.0f },
        { "no program", [] (juce::XmlElement& x) { x.removeAttribute ("program"); }, thrashOrder, 0, "Thrash Rhythm",
          2.0f },
        { "user preset program", setAttribute ("program", "-1"), thrashOrder, -1, "Thrash Rhythm", 2.0f },
        { "program last", setAttribute ("program", "15"), thrashOrder, 15, "Thrash Rhythm", 2.0f },
        { "program past the end", setAttribute ("program", "16"), thrashOrder, 0, "Thrash Rhythm", 2.0f },
        { "program below -1", setAttribute ("program", "-2"), thrashOrder, 0, "Thrash Rhythm", 2.0f },
        { "program text", setAttribute ("program", "six"), thrashOrder, 0, "Thrash Rhythm", 2.0f },
        { "program fraction", setAttribute ("program", "6.5"), thrashOrder, 0, "Thrash Rhythm", 2.0f },
        { "program overflow", setAttribute ("program", "-2147483648"), thrashOrder, 0, "Thrash Rhythm", 2.0f },
        { "no preset name", [] (juce::XmlElement& x) { x.removeAttribute ("presetName"); }, thrashOrder, 6, "Default",
          2.0f },
        { "empty preset name", setAttribute ("presetName", ""), thrashOrder, 6, "", 2.0f },
        { "value above range", setAmpGain ("1e9"), thrashOrder, 6, "Thrash Rhythm", 10.0f },
        { "value below range", setAmpGain ("-5"), thrashOrder, 6, "Thrash Rhythm", 0.0f },
        { "value off the grid", setAmpGain ("4.004"), thrashOrder, 6, "Thrash Rhythm", 4.0f },
        { "value not a number", setAmpGain ("loud"), thrashOrder, 6, "Thrash Rhythm", 3.0f },
        { "value with junk", setAmpGain ("7abc"), thrashOrder, 6, "Thrash Rhythm", 3.0f },
        { "value nan", setAmpGain ("nan"), thrashOrder, 6, "Thrash Rhythm", 3.0f },
        { "value infinite", setAmpGain ("1e999"), thrashOrder, 6, "Thrash Rhythm", 3.0f },
        { "value empty", setAmpGain (""), thrashOrder, 6, "Thrash Rhythm", 3.0f },
        { "value missing",
          [] (juce::XmlElement& x) { x.getChildByAttribute ("id", "ampGain")->removeAttribute ("value"); }, thrashOrder,
          6, "Thrash Rhythm", 5.0f },
        { "parameter missing",
          [] (juce::XmlElement& x) { x.removeChildElement (x.getChildByAttribute ("id", "ampGain"), true); },
          thrashOrder, 6, "Thrash Rhythm", 3.0f },
    };

    const auto saved = xmlOf (thrashState());
    ASSERT_NE (saved, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RigmontProcessor p;
        // These starting values match neither the saved state nor the defaults, so a result shows
        // whether it was restored, reset or left alone. The order 3210 case is the exception: it
        // expects the order already set.
        setValue (p, "ampGain", 3.0f);
        p.setChainOrder (original);
        showPresetName (p, "Before");

        juce::XmlElement edited (*saved);
        c.edit (edited);
        restore (p, blobOf (edited));

        EXPECT_EQ (p.getChainOrder(), c.order);
        EXPECT_EQ (p.getCurrentProgram(), c.program);
        EXPECT_EQ (p.getCurrentPresetName(), c.presetName);
        EXPECT_FLOAT_EQ (valueOf (p, "ampGain"), c.ampGain);
        // Covers the whole parameter set, because a nan or 1e999 must not reach any of the values
        // the audio thread reads.
        for (auto* raw : p.getRawParameters())
            ASSERT_TRUE (std::isfinite (raw->load()));
    }
}

// Spoils the blob in a different way per case and expects refusal twice: from restoreState(),
// which reports it, and from a host's restore, where the unchanged state is what shows it.
TEST (PluginState, BlobsThatAreNotOursChangeNothing)
{
    const auto good = thrashState();
    const auto truncated = [&] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    // Skips the 8-byte header but keeps the closing zero, so with a correct header in front this
    // would be a complete state again.
    const auto goodText = std::string (static_cast<const char*> (good.getData()) + 8, good.getSize() - 8);
    const auto otherRoot = [&] {
        auto xml = xmlOf (good);
        xml->setTagName ("OtherPlugin");
        return blobOf (*xml);
    };
    juce::MemoryBlock lengthTooShort (good);
    static_cast<uint8_t*> (lengthTooShort.getData())[4] = 20; // cuts the text after 20 bytes (low byte only)
    for (int i = 5; i < 8; ++i)
        static_cast<uint8_t*> (lengthTooShort.getData())[i] = 0;

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "one byte", truncated (1) },
        { "header only", truncated (8) },
        { "cut in the text", truncated (good.getSize() / 2) },
        { "other magic", withHeader (0x12345678u, (uint32_t) goodText.size(), goodText) },
        { "length zero", withHeader (0x21324356u, 0, goodText) },
        { "length negative", withHeader (0x21324356u, 0xffffffffu, goodText) },
        { "length too short", lengthTooShort },
        { "not XML", withHeader (0x21324356u, 12, "hello world!") },
        { "XML of another root", otherRoot() },
        { "raw XML without header", juce::MemoryBlock (goodText.data(), goodText.size()) },
    };

    for (const auto& [name, blob] : cases)
    {
        SCOPED_TRACE (name);
        RigmontProcessor p;
        // These settings differ from those in the good state, so a restore that got halfway would
        // alter the second save.
        setValue (p, "ampGain", 3.0f);
        p.setChainOrder ({ 1, 0, 3, 2 });
        const auto before = saveState (p);
        EXPECT_FALSE (p.restoreState (blob.getData(), (int) blob.getSize()));
        restore (p, blob);
        EXPECT_EQ (saveState (p), before);
    }

    RigmontProcessor p;
    EXPECT_FALSE (p.restoreState (nullptr, 100));
    // The intact blob passes through the same call, which shows that the refusals above come from
    // the damage.
    EXPECT_TRUE (p.restoreState (good.getData(), (int) good.getSize()));
}

// The framework's parser recurses once per level: a blob nested deeply
// enough would overflow the stack and take the host down.
TEST (PluginState, BlobsNestedOrSizedBeyondAnyStateAreRefusedWithTheReason)
{
    const auto repeated = [] (const std::string& text, int times) {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    };
    const std::string param = "<PARAM id=\"ampGain\" value=\"9\"/>";
    // The texts aimed at depth and element count stay below 1024 KB (1048576 bytes), so size
    // cannot be what refuses them: 20000 PARAM elements of 31 characters make 620000 bytes, and
    // the nested tags about 700000. The nested texts also hold more than 10000 tags, yet the depth
    // must be what is reported.
    const std::pair<juce::MemoryBlock, const char*> cases[] {
        { stateBlobOf ("<VelmorRigmont>" + repeated ("<a>", 100000) + repeated ("</a>", 100000) + "</VelmorRigmont>"),
          "nested more than 32 levels deep" },
        // Deep inside an attribute value is only text; unquoted it is not.
        { stateBlobOf ("<VelmorRigmont a='" + repeated ("<a>", 100000) + "'>" + repeated ("<a>", 100000)),
          "nested more than 32 levels deep" },
        { stateBlobOf ("<VelmorRigmont>" + repeated (param, 20000) + "</VelmorRigmont>"), "more than 10000 elements" },
        { stateBlobOf ("<VelmorRigmont presetName=\"" + std::string (2000000, 'x') + "\"/>"), "larger than 1024 KB" },
        // A length that claims more than the blob holds is read as far as the blob goes.
        { withHeader (0x21324356u, 0x7fffffffu, "<VelmorRigmont" + std::string (1100000, ' ') + "/>"),
          "larger than 1024 KB" },
        { stateBlobOf ("<!DOCTYPE VelmorRigmont [<!ENTITY a \"<VelmorRigmont>\">]><VelmorRigmont>&a;</VelmorRigmont>"),
          "document type" },
    };
    for (const auto& [blob, why] : cases)
    {
        SCOPED_TRACE (why);
        RigmontProcessor p;
        setValue (p, "ampGain", 3.0f);
        const auto before = saveState (p);
        juce::String problem;
        EXPECT_FALSE (p.restoreState (blob.getData(), (int) blob.getSize(), &problem));
        EXPECT_TRUE (problem.contains (why)) << problem;
        EXPECT_EQ (saveState (p), before);

        // A host's restore leaves the reason for the editor's header.
        restore (p, blob);
        EXPECT_EQ (saveState (p), before);
        EXPECT_EQ (p.takeRestoreMessage(), "The saved state was not restored: " + problem);
    }
}

TEST (PluginState, ImpulsePathsLoadExistingFilesKeepEveryOtherAndTheStatesParametersWin)
{
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    folder.createDirectory();
    const auto impulseA = writeTestImpulse (folder.getChildFile ("cab A.wav"));
    const auto impulseB = writeTestImpulse (folder.getChildFile ("cab B.wav"));
    const auto deleted = folder.getChildFile ("gone.wav");

    // Whatever a state names is saved again as it was; only a file that is
    // there is loaded.
    struct Case
    {
        const char* name;
        juce::String irA, irB;
        bool loadsA, loadsB;
    };
    const std::vector<Case> cases {
        { "both files", impulseA.getFullPathName(), impulseB.getFullPathName(), true, true },
        { "deleted file", deleted.getFullPathName(), impulseB.getFullPathName(), false, true },
        { "folder", folder.getFullPathName(), "", false, false },
        { "relative path", "cab A.wav", "", false, false },
        { "another system's path", "C:\\IR\\cab A.wav", "", false, false },
        { "absent", {}, {}, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Saved with mic A on the built-in model and mic B off: loading the
        // files must not switch them over.
        RigmontProcessor source;
        auto saved = xmlOf (saveState (source));
        // An empty string in the case means that the attribute is taken out altogether, not
        // written empty. getStringAttribute() returns an empty string for a missing attribute, so
        // the comparison after the restore works either way.
        if (c.irA.isNotEmpty())
            saved->setAttribute ("irA", c.irA);
        else
            saved->removeAttribute ("irA");
        if (c.irB.isNotEmpty())
            saved->setAttribute ("irB", c.irB);
        else
            saved->removeAttribute ("irB");

        RigmontProcessor p;
        restore (p, blobOf (*saved));
        const auto after = xmlOf (saveState (p));
        EXPECT_EQ (after->getStringAttribute ("irA"), c.irA);
        EXPECT_EQ (after->getStringAttribute ("irB"), c.irB);
        EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId > 0, c.loadsA);
        EXPECT_EQ (p.getCabinetImpulses().getSlot (1).loadId > 0, c.loadsB);
        // Set exactly when a path was named and could not be loaded: true for the deleted file,
        // the folder, the relative path and the other system's path, false for both files and for
        // absent.
        EXPECT_EQ (p.getUnavailableImpulse (0).isSet(), ! c.loadsA && c.irA.isNotEmpty());
        EXPECT_EQ (valueOf (p, "micASource"), 0.0f);
        EXPECT_EQ (valueOf (p, "micBSource"), 0.0f);
        EXPECT_EQ (valueOf (p, "micBOn"), 0.0f);
    }
}

// One processor goes through the life of a path: loaded, restored unchanged, replaced by an
// unreadable file, named again after deletion, and removed by hand. The steps build on each other,
// so their order matters.
TEST (PluginState, AnImpulseFileThatCannotBeLoadedIsKeptWhileTheBuiltInMicPlays)
{
    juce::TemporaryFile fileHolder (".wav");
    const auto impulse = writeTestImpulse (fileHolder.getFile());

    RigmontProcessor p;
    auto saved = xmlOf (saveState (p));
    saved->setAttribute ("irA", impulse.getFullPathName());
    saved->getChildByAttribute ("id", "micASource")->setAttribute ("value", 1);
    restore (p, blobOf (*saved));
    ASSERT_EQ (p.getImpulsePath (0), impulse.getFullPathName());
    const int loadId = p.getCabinetImpulses().getSlot (0).loadId;
    EXPECT_GT (loadId, 0);

    // The same path again is not read again.
    restore (p, blobOf (*saved));
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, loadId);

    // A file that exists but is no audio: the state's file, not the one
    // loaded before, is what the project names from now on.
    juce::TemporaryFile junkHolder (".wav");
    junkHolder.getFile().replaceWithText ("no audio here");
    auto junk = juce::XmlElement (*saved);
    junk.setAttribute ("irA", junkHolder.getFile().getFullPathName());
    // The source goes back to 0 here and to 1 in the next restore, so each check of micASource
    // shows the state's own value and not a leftover.
    junk.getChildByAttribute ("id", "micASource")->setAttribute ("value", 0);
    restore (p, blobOf (junk));
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 0);
    EXPECT_EQ (p.getImpulseName (0), "");
    // found separates the two failures: true for a file that exists but cannot be read, false
    // further down once the file is deleted.
    EXPECT_TRUE (p.getUnavailableImpulse (0).found);
    EXPECT_EQ (xmlOf (saveState (p))->getStringAttribute ("irA"), junkHolder.getFile().getFullPathName());
    EXPECT_EQ (valueOf (p, "micASource"), 0.0f);
    // Taking the message also clears it, so the one read after the next restore is about that
    // restore alone.
    EXPECT_TRUE (p.takeRestoreMessage().contains ("Could not read " + junkHolder.getFile().getFileName() + " (mic A)"));

    // A file gone: kept, not loaded, the source as the state has it.
    const auto name = impulse.getFileName();
    impulse.deleteFile();
    restore (p, blobOf (*saved));
    EXPECT_EQ (xmlOf (saveState (p))->getStringAttribute ("irA"), impulse.getFullPathName());
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 0);
    EXPECT_FALSE (p.getUnavailableImpulse (0).found);
    // Stays at 1 with nothing loaded, so the choice of a file as source is not lost while the file
    // is away.
    EXPECT_EQ (valueOf (p, "micASource"), 1.0f);
    const auto message = p.takeRestoreMessage();
    EXPECT_TRUE (message.contains ("Not found: " + name + " (mic A)")) << message;
    EXPECT_EQ (p.takeRestoreMessage(), "");

    // The player removes it: nothing is saved any more.
    p.clearImpulseSlot (0);
    EXPECT_EQ (xmlOf (saveState (p))->getStringAttribute ("irA"), "");
    EXPECT_FALSE (p.getUnavailableImpulse (0).isSet());
}
