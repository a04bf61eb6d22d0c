#pragma once
// Reading XML that comes from outside the plug-in (a host's state blob, a
// preset file) so that no text, however nested or large, can overflow the
// parser's stack or exhaust memory: the size is checked before anything is
// read, the shape (XmlShapeCheck.h) before anything is parsed.
#include <juce_core/juce_core.h>

#include <memory>

namespace vrig
{

// Null, with the reason in problem, for a file that is refused or holds no
// XML; with outerElementOnly only the root element and its attributes are
// read.
std::unique_ptr<juce::XmlElement> readOutsideXmlFile (const juce::File& file, juce::String& problem,
                                                      bool outerElementOnly = false);

// The XML of a blob in the framework's binary wrapper (a magic number, a
// length, the text), read the way the framework reads it. Null with an empty
// problem for a blob that is not in the wrapper at all.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes, juce::String& problem);

} // namespace vrig
