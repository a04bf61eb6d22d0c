/*
 * Turns a capture file into a CaptureFile and describes it in words. readCaptureFile checks the
 * size and reads the bytes, then passes them to parseCaptureText, which has readCaptureText parse
 * them and converts the metadata to juce strings. Both return an empty string on success, or else
 * the message to show. The describe functions build their text from the blueprint alone.
 */
#include "shell/CaptureFiles.h"

#include "neural/CaptureFormat.h"
#include "neural/CaptureSizes.h"
#include "neural/TrainerLayouts.h"
#include "shell/ImpulseFiles.h"

#include <cmath>

namespace vrig
{
namespace
{
juce::String refusal (const juce::String& fileName, const std::string& reason)
{
    return "Could not load " + fileName + ": " + juce::String::fromUTF8 (reason.c_str());
}

// Trimmed, so a field of nothing but spaces becomes empty.
juce::String fromUtf8 (const std::string& s) { return juce::String::fromUTF8 (s.c_str(), (int) s.size()).trim(); }
} // namespace

juce::String parseCaptureText (const std::string& text, const juce::String& fileName, CaptureFile& out)
{
    CaptureContents contents;
    if (auto problem = readCaptureText (text, contents); ! problem.empty())
        return refusal (fileName, problem);
    // Filled apart from out, so a refused text leaves the caller's capture as it was.
    CaptureFile capture;
    capture.version = fromUtf8 (contents.version);
    capture.blueprint = std::move (contents.blueprint);
    const auto& m = contents.metadata;
    auto& metadata = capture.metadata;
    metadata.name = fromUtf8 (m.name);
    metadata.modeledBy = fromUtf8 (m.modeledBy);
    metadata.gearMake = fromUtf8 (m.gearMake);
    metadata.gearModel = fromUtf8 (m.gearModel);
    metadata.gearType = fromUtf8 (m.gearType);
    metadata.toneType = fromUtf8 (m.toneType);
    metadata.loudness = m.loudness;
    metadata.inputLevelDbu = m.inputLevelDbu;
    metadata.outputLevelDbu = m.outputLevelDbu;
    out = std::move (capture);
    return {};
}

juce::String parseCaptureText (const juce::String& text, const juce::String& fileName, CaptureFile& out)
{
    return parseCaptureText (text.toStdString(), fileName, out);
}

juce::String readCaptureFile (const juce::File& file, CaptureFile& out)
{
    const auto fileName = file.getFileName();
    if (! file.existsAsFile())
        return "Could not read " + fileName;
    const auto size = file.getSize();
    // Checked before the text is allocated. The casts to int further down also rely on this limit
    // staying within an int's range.
    if (size > maximumCaptureFileBytes)
        return refusal (fileName, "it is too large to be a capture");
    if (size == 0)
        return fileName + " is empty";
    // Read once into the text the reader points into: no other copy.
    std::string text ((size_t) size, '\0');
    juce::FileInputStream in (file);
    // A short read, as when the file shrinks after its size was taken, is refused rather than
    // parsed in part.
    if (! in.openedOk() || in.read (text.data(), (int) size) != (int) size)
        return "Could not read " + fileName;
    return parseCaptureText (text, fileName, out);
}

juce::String captureDisplayName (const juce::File& file) { return impulseDisplayName (file); }

namespace
{
juce::String describeRate (double rate)
{
    const double khz = rate / 1000.0;
    // 48000 gives 48, a whole number, and so "48 kHz"; 44100 gives 44.1, which is 0.1 from the
    // nearest whole number, and so "44.1 kHz".
    return juce::String (khz, std::abs (khz - std::round (khz)) < 0.005 ? 0 : 1) + " kHz";
}
} // namespace

juce::String describeCapture (const CaptureFile& capture)
{
    return juce::String (describeLayout (capture.blueprint)) + ", " + describeRate (capture.blueprint.sampleRate);
}

juce::String describeCapture (const CaptureFile& capture, double size)
{
    // The full size's layout names the capture without its sizes.
    const auto& b = capture.blueprint;
    return juce::String (describeLayout (blueprintAtSize (b, 1.0))) + ", " + describeRate (b.sampleRate) + ", "
        + juce::String (describeSize (b, size));
}

} // namespace vrig
