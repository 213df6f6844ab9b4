/*
 * Checks the name rules behind saving presets. It covers which typed names each platform's rule
 * set accepts as a file of the preset folder, how a name is recovered from the file a save dialog
 * returns, and which problem message the save path gives for a name. The parameterised list has
 * one row per name, with the expected verdict under both POSIX and Windows rules. The other tests
 * trace lengths, extensions and folder separators through the same functions.
 */
#include "gui/PresetFileName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

using Gui::FileNameRules;

struct NameCase
{
    const char* name;
    bool usableUnderPosix;
    bool usableUnderWindows;
};

// Lets gtest print a failing parameter as its quoted name.
std::ostream& operator<< (std::ostream& out, const NameCase& nameCase)
{
    return out << '"' << nameCase.name << '"';
}

class PresetNameRules : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (PresetNameRules, refuseWhatCannotBeAFileOfThePresetFolder)
{
    const auto& nameCase = GetParam();
    const auto name = juce::String::fromUTF8 (nameCase.name);

    // Every row is checked under both rule sets, so a name only Windows refuses, such as "what?",
    // must still pass under POSIX.
    EXPECT_EQ (Gui::isUsablePresetName (name, FileNameRules::posix), nameCase.usableUnderPosix);
    EXPECT_EQ (Gui::isUsablePresetName (name, FileNameRules::windows), nameCase.usableUnderWindows);
}

// Blank names and names containing either slash are refused everywhere, while a leading space is
// kept. The Windows rules also refuse reserved characters, a tab, device names in any case (even
// with an extension or a trailing space), and a trailing dot or space. They still accept COM0 and
// CONSOLE.
INSTANTIATE_TEST_SUITE_P (
    TypedNames,
    PresetNameRules,
    ::testing::Values (
        NameCase { "Riff", true, true },
        NameCase { "Lead 2 (live)", true, true },
        NameCase { "Crème brûlée", true, true },
        NameCase { "v1.2", true, true },
        NameCase { ".hidden", true, true },
        NameCase { "", false, false },
        NameCase { "   ", false, false },
        NameCase { "\t ", false, false },
        NameCase { " Riff", true, true },
        NameCase { "a/b", false, false },
        NameCase { "..\\escape", false, false },
        NameCase { "a\\b", false, false },
        NameCase { "what?", true, false },
        NameCase { "a:b", true, false },
        NameCase { "pipe|name", true, false },
        NameCase { "star*", true, false },
        NameCase { "<tag>", true, false },
        NameCase { "quote\"d", true, false },
        NameCase { "tab\there", true, false },
        NameCase { "CON", true, false },
        NameCase { "con", true, false },
        NameCase { "Nul.txt", true, false },
        NameCase { "AUX ", true, false },
        NameCase { "COM1", true, false },
        NameCase { "lpt9", true, false },
        NameCase { "COM0", true, true },
        NameCase { "CONSOLE", true, true },
        NameCase { "trailing dot.", true, false },
        NameCase { "trailing space ", true, false }));

TEST (PresetNameRules, aNameIsRefusedOnceItsFileNameIsTooLong)
{
    // 248 characters plus ".preset" is the longest file name both systems take.
    const auto longest = juce::String::repeatedString ("a", 248);
    // 248 + 7 gives 255 characters, which passes. One more "a" gives 256, which fails under both
    // rules.
    EXPECT_TRUE (Gui::isUsablePresetName (longest, FileNameRules::posix));
    EXPECT_TRUE (Gui::isUsablePresetName (longest, FileNameRules::windows));
    EXPECT_FALSE (Gui::isUsablePresetName (longest + "a", FileNameRules::posix));
    EXPECT_FALSE (Gui::isUsablePresetName (longest + "a", FileNameRules::windows));

    // POSIX counts bytes of UTF-8: two per "é". Windows counts UTF-16 units: one.
    const auto accented = juce::String::repeatedString (juce::String::fromUTF8 ("é"), 200);
    // Under POSIX, 200 "é" are 400 bytes plus 7, beyond 255. Under Windows they are 200 units plus
    // 7, which is 207.
    EXPECT_FALSE (Gui::isUsablePresetName (accented, FileNameRules::posix));
    EXPECT_TRUE (Gui::isUsablePresetName (accented, FileNameRules::windows));
}

TEST (PresetNameRules, theChosenFileGivesItsWholeNameWithoutThePresetExtension)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // Only a trailing ".preset" goes: the name is kept as typed.
    const struct
    {
        const char* chosen;
        const char* name;
    } cases[] = {
        { "Riff.preset", "Riff" },
        { "Riff", "Riff" },
        { "Riff v1.2", "Riff v1.2" },
        { "Riff v1.2.preset", "Riff v1.2" },
        { "Riff.PRESET", "Riff" },
        { "a.b.preset", "a.b" },
        { "Notes.txt", "Notes.txt" },
        { "Riff.preset.preset", "Riff.preset" },
        { "v2.", "v2." },
        { ".preset", ".preset" },
        { "   ", "   " },
    };
    // Only the extension's letter case is ignored, so "Riff.PRESET" gives "Riff". One extension is
    // stripped at a time, a bare ".preset" is kept whole, and names without the extension come
    // back unchanged.
    for (const auto& c : cases)
        EXPECT_EQ (Gui::presetNameFromChosenFile (folder.getChildFile (c.chosen)), c.name) << c.chosen;

    EXPECT_EQ (Gui::presetNameFromChosenFile (juce::File()), "");
}

TEST (PresetNameRules, aSeparatorTypedIntoTheNameComesBackAsPartOfIt)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Precondition: a real "AC" folder in the temp directory would count as chosen and drop "AC"
    // from the expected name.
    ASSERT_FALSE (folder.getChildFile ("AC").exists());
    const auto separator = juce::File::getSeparatorString();

    // The dialog reads "AC/DC Crunch" as the file "DC Crunch" in a folder "AC".
    EXPECT_EQ (Gui::presetNameFromChosenFile (folder.getChildFile ("AC").getChildFile ("DC Crunch.preset")), "AC" + separator + "DC Crunch");
    // Both missing folder levels, "AC" and "DC", must come back in the name, joined by the
    // platform separator.
    EXPECT_EQ (Gui::presetNameFromChosenFile (folder.getChildFile ("AC/DC/Live.preset")), "AC" + separator + "DC" + separator + "Live");
    // A folder that exists was chosen, not typed.
    EXPECT_EQ (Gui::presetNameFromChosenFile (folder.getChildFile ("Live.preset")), "Live");
}

struct ProblemCase
{
    const char* name;
    FileNameRules rules;
    const char* problemMentions; // nullptr: the name can be saved
};

TEST (PresetNameRules, theSaveDialogRefusesFactoryNamesSeparatorsAndImpossibleFiles)
{
    // Factory names are refused in any letter case under either rule set. A separator gets its own
    // message rather than the one for impossible file names, and a name of only spaces gets a
    // message of its own.
    const ProblemCase cases[] = {
        { "Riff", FileNameRules::posix, nullptr },
        { "", FileNameRules::posix, nullptr }, // a cancelled dialog
        { "Hellbound 2", FileNameRules::posix, nullptr },
        { "Hellbound", FileNameRules::posix, "factory preset" },
        { "hellbound", FileNameRules::posix, "factory preset" }, // the same file where case does not count
        { "INFERNO WRATH", FileNameRules::windows, "factory preset" },
        { "AC/DC Crunch", FileNameRules::posix, "cannot contain" },
        { "AC\\DC Crunch", FileNameRules::posix, "cannot contain" },
        { "what?", FileNameRules::posix, nullptr },
        { "what?", FileNameRules::windows, "cannot be the name of a preset file" },
        { "CON", FileNameRules::windows, "cannot be the name of a preset file" },
        { "   ", FileNameRules::posix, "more than spaces" },
        { "   ", FileNameRules::windows, "more than spaces" },
    };

    for (const auto& c : cases)
    {
        const auto problem = Gui::presetNameProblem (c.name, c.rules);
        SCOPED_TRACE (c.name);
        if (c.problemMentions == nullptr)
        {
            EXPECT_EQ (problem, "");
        }
        else
        {
            EXPECT_TRUE (problem.contains (c.problemMentions)) << problem;
            // Every refusal must quote the name it refuses, except when the name trims to nothing.
            EXPECT_TRUE (juce::String (c.name).trim().isEmpty() || problem.contains (juce::String (c.name).quoted())) << problem;
        }
    }
}

} // namespace
