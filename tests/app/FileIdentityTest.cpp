// Whether two paths name one file: what keeps the renderer from writing
// over its own input.
#include "app/FileIdentity.h"

#include "support/RenderFolderTest.h"

#include <gtest/gtest.h>

using namespace vrig;

class FileIdentity : public vrig::test::RenderFolderTest
{};

TEST_F (FileIdentity, SameFileThroughAnyPathAndNeverTwoFiles)
{
    ASSERT_TRUE (file ("a.wav").replaceWithText ("a"));
    ASSERT_TRUE (file ("b.wav").replaceWithText ("b"));
    ASSERT_TRUE (file ("sub").createDirectory());
    // Spells a.wav by way of sub, which is why that folder is created first.
    const juce::File respelt (file ("sub").getFullPathName() + "/../a.wav");

    struct Case
    {
        // The rows cover existing files, files not yet created, an empty File and a folder. A path
        // to a missing file must still equal another spelling of itself, but not the same name in
        // another folder.
        juce::File first, second;
        bool same;
    };
    const Case cases[] {
        { file ("a.wav"), file ("a.wav"), true },
        { file ("a.wav"), respelt, true },
        { file ("a.wav"), file ("b.wav"), false },
        { file ("a.wav"), file ("new.wav"), false },  // one exists, the other does not
        { file ("new.wav"), file ("new.wav"), true }, // neither yet: one file to be
        { file ("new.wav"), file ("sub").getChildFile ("../new.wav"), true },
        { file ("new.wav"), file ("other.wav"), false },
        { file ("new.wav"), file ("sub").getChildFile ("new.wav"), false },
        { file ("a.wav"), juce::File(), false },
        { file ("sub"), file ("sub"), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSameFile (c.first, c.second), c.same)
            << c.first.getFullPathName() << " and " << c.second.getFullPathName();

    // The link has its own path but leads to a.wav, so comparing path text alone would fail here.
    // Where the system cannot create a symbolic link, this part is skipped.
    const auto link = file ("link.wav");
    if (file ("a.wav").createSymbolicLink (link, false))
    {
        EXPECT_TRUE (isSameFile (link, file ("a.wav")));
        EXPECT_FALSE (isSameFile (link, file ("b.wav")));
    }
}
