#include "gui/PresetFileName.h"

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

    return chosen.getFileNameWithoutExtension();
}

bool isUsablePresetName (const juce::String& name, FileNameRules rules)
{
    if (name.isEmpty())
        return false;

    return rules == FileNameRules::windows ? usableUnderWindows (name) : usableUnderPosix (name);
}

} // namespace Gui
