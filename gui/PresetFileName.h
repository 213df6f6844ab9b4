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
// name without a trailing ".preset" (any other dot is part of the name, as
// typed), led by the folders of its path that do not exist.
// The dialog reads a path separator typed into the name as a folder, so
// "AC/DC Crunch" comes back as the file "DC Crunch" in a missing folder "AC";
// this gives "AC/DC Crunch" back, which the name checks then refuse. What
// exists on the path, and the preset folder itself (missing or not), is not
// part of the name. Empty for a cancelled dialog (no file).
juce::String presetNameFromChosenFile (const juce::File& chosen);

// Whether `name` can become the file `name`.preset directly inside the preset
// folder. The name is typed by the user, so it is outside input: refused are
// the empty name and one of only spaces, any path separator ('/' or '\', on every platform, since a
// preset name must never reach another folder), characters the file system
// cannot store, and a file name that is too long; under the Windows rules
// also the reserved device names (CON, NUL, COM1 ...) and a trailing dot or space.
bool isUsablePresetName (const juce::String& name, FileNameRules rules = platformFileNameRules);

// Why the save dialog refuses `name`, as a message for the user; empty when
// the name can be saved (and for the empty name of a cancelled dialog).
// Besides the names isUsablePresetName() refuses, it refuses the 18 factory
// names in any letter case: every processor writes the factory presets
// again, so a sound saved under such a name would be lost at the next start.
juce::String presetNameProblem (const juce::String& name, FileNameRules rules = platformFileNameRules);

} // namespace Gui
