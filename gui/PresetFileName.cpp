#include "gui/PresetFileName.h"

#include "processor/PresetManager.h"

namespace Gui
{
namespace
{

// Longest file name, in bytes of UTF-8 (POSIX) or UTF-16 code units (Windows).
constexpr size_t maxFileNameLength = 255;

// The extension the preset manager appends, with its dot.
constexpr size_t presetSuffixLength = 7; // ".preset"

bool isWindowsDeviceName (const juce::String& name)
{
    // Windows reserves these names with any extension, so what counts is the
    // part before the first dot, trailing spaces ignored.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;

    if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")))
    {
        const auto last = stem.getLastCharacter();
        // COM0 and LPT0 are not devices; the superscript digits are.
        return (last >= '1' && last <= '9') || last == 0xb9 || last == 0xb2 || last == 0xb3;
    }

    return false;
}

bool usableUnderWindows (const juce::String& name)
{
    if (name.containsAnyOf ("<>:\"/\\|?*"))
        return false;

    for (auto character : name)
        if (character < 32)
            return false;

    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return false;

    if (isWindowsDeviceName (name))
        return false;

    const auto codeUnits = juce::CharPointer_UTF16::getBytesRequiredFor (name.getCharPointer()) / sizeof (juce::CharPointer_UTF16::CharType);
    return codeUnits + presetSuffixLength <= maxFileNameLength;
}

bool usableUnderPosix (const juce::String& name)
{
    if (name.containsAnyOf ("/\\"))
        return false;

    return name.getNumBytesAsUTF8() + presetSuffixLength <= maxFileNameLength;
}

} // namespace

juce::String presetNameFromChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return {};

    // Only the preset extension goes: a typed "Riff v1.2" keeps its ".2".
    const auto suffix = "." + Service::presetFileExtension;
    auto name = chosen.getFileName();
    if (name.endsWithIgnoreCase (suffix) && name.length() > suffix.length())
        name = name.dropLastCharacters (suffix.length());

    // The preset folder, and anything that exists, was not typed: the dialog
    // starts there even when it is missing or a file stands in its place.
    for (auto folder = chosen.getParentDirectory();
         ! folder.exists() && folder != Service::presetDirectory && folder.getParentDirectory() != folder;
         folder = folder.getParentDirectory())
        name = folder.getFileName() + juce::File::getSeparatorString() + name;

    return name;
}

bool isUsablePresetName (const juce::String& name, FileNameRules rules)
{
    if (name.trim().isEmpty())
        return false;

    return rules == FileNameRules::windows ? usableUnderWindows (name) : usableUnderPosix (name);
}

juce::String presetNameProblem (const juce::String& name, FileNameRules rules)
{
    if (name.isEmpty())
        return {};

    const auto quoted = name.quoted();

    if (name.trim().isEmpty())
        return "A preset name needs more than spaces. Please choose another name.";

    if (name.containsAnyOf ("/\\"))
        return "A preset name cannot contain \"/\" or \"\\\": " + quoted
               + " would not be saved as it reads. Please choose another name.";

    if (Service::factoryPresetNames.contains (name, true))
        return quoted + " is the name of a factory preset. Vexmire writes its factory presets again whenever it "
               + "starts, so a sound saved under this name would be lost. Please choose another name.";

    if (! isUsablePresetName (name, rules))
        return quoted + " cannot be the name of a preset file on this computer. Please choose another name.";

    return {};
}

} // namespace Gui
