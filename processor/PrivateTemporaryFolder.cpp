#include "processor/PrivateTemporaryFolder.h"

#if ! JUCE_WINDOWS
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if JUCE_WINDOWS
// The Windows temporary folder belongs to the user already.
PrivateTemporaryFolder privateTemporaryFolder()
{
    return { juce::File::getSpecialLocation (juce::File::tempDirectory), {} };
}

void removePrivateTemporaryFolderIfEmpty() {}
#else
// /tmp is shared between users: with fixed file names straight in it, another
// local user could plant or swap a file between our write and our read-back.
// So we use a subfolder only we can write, and refuse one that is not that.
namespace
{
juce::File subfolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vexmire-" + juce::String ((juce::int64) geteuid()));
}

// A folder, not a link to one, that only this user can enter.
bool isPrivateFolder (const juce::String& path)
{
    struct stat info = {};
    return lstat (path.toRawUTF8(), &info) == 0
           && S_ISDIR (info.st_mode)
           && info.st_uid == geteuid()
           && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}
} // namespace

PrivateTemporaryFolder privateTemporaryFolder()
{
    const auto folder = subfolder();
    const auto path = folder.getFullPathName();

    if (mkdir (path.toRawUTF8(), S_IRWXU) == 0)
        chmod (path.toRawUTF8(), S_IRWXU); // the umask may have taken bits we need
    else if (errno != EEXIST)
        return { folder, "Error: Cannot create the temporary folder " + path };

    if (! isPrivateFolder (path))
        return { folder, "Error: Temporary folder is not private to this user: " + path };

    return { folder, {} };
}

void removePrivateTemporaryFolderIfEmpty()
{
    // rmdir() takes only an empty folder, so a file that another process is
    // installing keeps it.
    const auto path = subfolder().getFullPathName();
    if (isPrivateFolder (path))
        rmdir (path.toRawUTF8());
}
#endif
