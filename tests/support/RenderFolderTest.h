#pragma once
// A fixture for tests that run the renderer on real files: each test gets a
// fresh folder of its own, removed afterwards.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace vrig::test
{

class RenderFolderTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder = [this] {
        auto f = folderHolder.getFile();
        f.createDirectory();
        return f;
    }();

    ~RenderFolderTest() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
};

} // namespace vrig::test
