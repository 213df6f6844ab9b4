#pragma once

#include <juce_core/juce_core.h>

namespace Gui
{

// Which file system's naming rules a preset name must meet.
enum class FileNameRules
{
    posix,
    windows
};

#if JUCE_WINDOWS
constexpr FileNameRules platformFileNameRules = FileNameRules::windows;
#else
constexpr FileNameRules platformFileNameRules = FileNameRules::posix;
#endif

// The preset name that a file chosen in the save dialog stands for: its file
// name without extension. Empty for a cancelled dialog (no file).
juce::String presetNameFromChosenFile (const juce::File& chosen);

// Whether `name` can become the file `name`.preset directly inside the preset
// folder. The name is typed by the user, so it is outside input: refused are
// the empty name, any path separator ('/' or '\', on every platform, since a
// preset name must never reach another folder), characters the file system
// cannot store, and a file name that is too long; under the Windows rules
// also the reserved device names (CON, NUL, COM1 ...) and a trailing dot or space.
bool isUsablePresetName (const juce::String& name, FileNameRules rules = platformFileNameRules);

} // namespace Gui
