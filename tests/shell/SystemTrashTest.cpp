// The desktop's trash on Linux, as a file manager reads it back: the file
// under Trash/files, and under Trash/info the record it restores it by.
#include "shell/SystemTrash.h"
#include "support/UserEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Checked at run time, so that on other systems the tests below are skipped rather than failed.
bool onLinux() { return (juce::SystemStats::getOperatingSystemType() & juce::SystemStats::Linux) != 0; }

// Creates the parent folders first, so a nested path works in an empty home, and returns the file
// for use in the same expression.
juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

// The record's Path, unescaped, and whether its DeletionDate has the form
// YYYY-MM-DDThh:mm:ss.
struct TrashRecord
{
    juce::String path;
    bool dated = false;
};

// A missing or malformed record comes back with an empty path and dated false, which fails the
// caller's checks without a separate error.
TrashRecord readRecord (const juce::File& info)
{
    juce::StringArray lines;
    lines.addLines (info.loadFileAsString());
    TrashRecord record;
    // For a missing file there are no lines; indexing a StringArray out of range gives an empty
    // string, so this test covers that too.
    if (lines[0] != "[Trash Info]")
        return record;
    for (const auto& line : lines)
    {
        // Cut at the first "=" only, so a path containing another one is kept whole.
        if (line.startsWith ("Path="))
            record.path = juce::URL::removeEscapeChars (line.fromFirstOccurrenceOf ("=", false, false));
        if (line.startsWith ("DeletionDate="))
        {
            const auto date = line.fromFirstOccurrenceOf ("=", false, false);
            // Ten characters of date, the T at index 10 and eight of time make 19. Only the form
            // is checked, not whether the date is a real one.
            record.dated = date.length() == 19 && date[10] == 'T' && date.containsOnly ("0123456789-:T");
        }
    }
    return record;
}

// The mask keeps the nine permission bits and drops the file type. A failed stat gives -1, which
// no real mode can equal.
int permissions (const juce::File& folder)
{
    struct stat info
    {};
    return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}
} // namespace

TEST (SystemTrash, AHomeWithoutATrashGetsOneAndEveryFileItsRecord)
{
    if (! onLinux())
        GTEST_SKIP() << "the freedesktop.org trash is Linux's";
    TemporaryHome home;
    const auto files = home.makeTrash();
    const auto trash = files.getParentDirectory();
    // makeTrash has only named the place here; the first move below has to create the folders
    // itself.
    ASSERT_FALSE (trash.exists());

    // A name with characters a URI must escape, twice: the second keeps the
    // first in the trash and gets a name of its own.
    const auto presets = home.folder.getChildFile (".config/Velmor Rigmont/Presets");
    // The "%2F" is literally part of the name. Its percent sign must itself be escaped in the
    // record, or reading it back would produce a slash and a wrong path.
    const juce::String name = juce::CharPointer_UTF8 ("AC%2FDC \xc3\x9c #1.vrig");
    for (const auto& [text, expectedName] :
         { std::pair<juce::String, juce::String> { "first", name },
           { "second", juce::String (juce::CharPointer_UTF8 ("AC%2FDC \xc3\x9c #1.2.vrig")) } })
    {
        SCOPED_TRACE (text);
        const auto file = writeFile (presets.getChildFile (name), text);
        ASSERT_TRUE (moveToSystemTrash (file));
        EXPECT_FALSE (file.exists());
        // The text tells the two files apart: "first" keeps its name, and "second" gets ".2" ahead
        // of the extension.
        EXPECT_EQ (files.getChildFile (expectedName).loadFileAsString(), text);
        // The record is named after the file in the trash, but its path is the original one, so
        // both records hold the same path.
        const auto record = readRecord (trash.getChildFile ("info").getChildFile (expectedName + ".trashinfo"));
        EXPECT_EQ (record.path, file.getFullPathName());
        EXPECT_TRUE (record.dated);
    }
    EXPECT_EQ (files.findChildFiles (juce::File::findFiles, false).size(), 2);
    // Only the owner may read, write or enter the trash, its files or its records.
    for (const auto& folder : { trash, files, trash.getChildFile ("info") })
        EXPECT_EQ (permissions (folder), 0700) << folder.getFullPathName();
}

TEST (SystemTrash, TheTrashFollowsXdgDataHomeWhenItIsAbsolute)
{
    if (! onLinux())
        GTEST_SKIP() << "the freedesktop.org trash is Linux's";
    TemporaryHome home;
    home.makeTrash();
    const auto dataHome = home.folder.getChildFile ("data");
    // A relative value must be ignored in favour of the default place under the home.
    for (const auto& [variable, expectedTrash] :
         { std::pair<juce::String, juce::File> { dataHome.getFullPathName(), dataHome.getChildFile ("Trash") },
           { "relative/data", home.folder.getChildFile (".local/share/Trash") } })
    {
        SCOPED_TRACE (variable);
        // Changed between moves within one process, so the variable has to be read on every move
        // and not just once.
        setEnvironmentVariable ("XDG_DATA_HOME", variable);
        const auto file = writeFile (home.folder.getChildFile ("Lead.vrig"), "rig");
        // EXPECT lets the loop go on after a failure, so the variable is still reset at the end.
        EXPECT_TRUE (moveToSystemTrash (file));
        EXPECT_TRUE (expectedTrash.getChildFile ("files/Lead.vrig").existsAsFile());
        expectedTrash.deleteRecursively();
    }
    // The environment belongs to the whole process, so the setting must not reach later tests.
    setEnvironmentVariable ("XDG_DATA_HOME", {});
}

TEST (SystemTrash, WithoutAUsableTrashTheFileStays)
{
    if (! onLinux())
        GTEST_SKIP() << "the freedesktop.org trash is Linux's";
    TemporaryHome home; // a plain file stands where the trash would go
    const auto file = writeFile (home.folder.getChildFile ("Lead.vrig"), "rig");
    EXPECT_FALSE (moveToSystemTrash (file));
    // A failed move must leave the file where it was, content included, so the caller can still
    // ask what to do with it.
    EXPECT_EQ (file.loadFileAsString(), "rig");
    EXPECT_FALSE (moveToSystemTrash (home.folder.getChildFile ("Gone.vrig")));
}
