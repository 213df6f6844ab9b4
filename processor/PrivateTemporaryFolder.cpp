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
#else
// /tmp is shared between users: with fixed file names straight in it, another
// local user could plant or swap a file between our write and our read-back.
// So we use a subfolder only we can write, and refuse one that is not that.
PrivateTemporaryFolder privateTemporaryFolder()
{
    const auto owner = geteuid();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("vexmire-" + juce::String ((juce::int64) owner));
    const auto path = folder.getFullPathName();

    if (mkdir (path.toRawUTF8(), S_IRWXU) == 0)
        chmod (path.toRawUTF8(), S_IRWXU); // the umask may have taken bits we need
    else if (errno != EEXIST)
        return { folder, "Error: Cannot create the temporary folder " + path };

    struct stat info = {};

    if (lstat (path.toRawUTF8(), &info) != 0
        || ! S_ISDIR (info.st_mode)
        || info.st_uid != owner
        || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return { folder, "Error: Temporary folder is not private to this user: " + path };

    return { folder, {} };
}
#endif
