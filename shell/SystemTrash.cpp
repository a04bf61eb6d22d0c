#include "shell/SystemTrash.h"

#if JUCE_LINUX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vrig
{

#if JUCE_LINUX
namespace
{
juce::File homeTrash()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome)
        ? juce::File (dataHome)
        : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Trash");
}

// The trash holds what the user threw away: readable by the user only.
bool makePrivateFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    if (! folder.getParentDirectory().createDirectory())
        return false;
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
}

// The path as a URI path: every byte but the unreserved ones and '/' as %XX.
juce::String escapedPath (const juce::String& path)
{
    juce::String escaped;
    for (const auto* byte = path.toRawUTF8(); *byte != 0; ++byte)
    {
        const auto c = (unsigned char) *byte;
        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 0x80)
            escaped << (char) c;
        else if (juce::String ("-._~/").containsChar ((juce::juce_wchar) c))
            escaped << (char) c;
        else
            escaped << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }
    return escaped;
}

std::string trashInfo (const juce::File& file)
{
    const auto text = "[Trash Info]\nPath=" + escapedPath (file.getFullPathName())
        + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
    return text.toStdString();
}

bool writeAll (int descriptor, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const auto written = ::write (descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += (size_t) written;
    }
    return true;
}
} // namespace

bool moveToSystemTrash (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    const auto trash = homeTrash();
    const auto files = trash.getChildFile ("files"), info = trash.getChildFile ("info");
    if (! makePrivateFolder (trash) || ! makePrivateFolder (files) || ! makePrivateFolder (info))
        return false;

    const auto record = trashInfo (file);
    for (int n = 1; n <= 1000; ++n)
    {
        const auto name = n == 1
            ? file.getFileName()
            : file.getFileNameWithoutExtension() + "." + juce::String (n) + file.getFileExtension();
        const auto target = files.getChildFile (name);
        const auto infoFile = info.getChildFile (name + ".trashinfo");
        if (target.exists())
            continue;
        // Made exclusively, the record reserves the name against other
        // programs trashing at the same time.
        const int descriptor = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (descriptor < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = writeAll (descriptor, record);
        const bool closed = ::close (descriptor) == 0;
        // A rename, never a copy: a file on another file system than the
        // trash stays where it is, and the caller asks what to do.
        if (written && closed
            && ::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;
        infoFile.deleteFile();
        return false;
    }
    return false;
}
#else
bool moveToSystemTrash (const juce::File& file) { return file.existsAsFile() && file.moveToTrash() && ! file.exists(); }
#endif

} // namespace vrig
