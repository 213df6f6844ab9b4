#pragma once

#include <juce_core/juce_core.h>

// The folder the processor's temporary files go to, and whether it may be used.
struct PrivateTemporaryFolder
{
    juce::File folder;
    juce::String problem; // empty when the folder may be used; otherwise the message to log
};

// On Windows the user's own temporary folder. Elsewhere a subfolder of the
// shared temporary folder that only this user can enter, made when missing;
// one that is not private to this user is refused. Any thread.
PrivateTemporaryFolder privateTemporaryFolder();

// Removes the subfolder that privateTemporaryFolder() makes when it is empty
// and private to this user; files of another process keep it, and anything
// else stays as it is. The Windows temporary folder is the user's and stays.
// Any thread.
void removePrivateTemporaryFolderIfEmpty();
