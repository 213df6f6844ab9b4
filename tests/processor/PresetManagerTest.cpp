/*
 * Exercises the preset manager against a state-only processor, with the preset folder under a
 * scratch HOME. Before each test the folder is deleted, a new processor gets an empty preset name
 * and path, and a manager is built on that processor's parameter state. Helpers write preset XML
 * as another session would. Tests compare the whole state's XML before and after an operation and
 * count captured log lines to tell a refusal from an apply. The tests cover listing order,
 * wrap-around stepping that passes over unreadable files, apply, write, store and remove with bad
 * names, hostile or oversized XML, listing during saves, and folders that cannot be written.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "BinaryData.h"
#include "processor/EqAudioProcessor.h"
#include "processor/PresetManager.h"
#include "ProcessorTestSupport.h"
#include "StateOnlyProcessor.h"
#include "processor/ParameterIds.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{

using Service::PresetManager;
using Service::presetDirectory;

// True only when HOME is set, the account's entry in the password database is found, and the two
// name different folders. If either lookup gives null the answer is false, so SetUp stops before
// deleting anything.
bool homeIsScratch()
{
    const auto* home = getenv ("HOME");
    const auto* account = getpwuid (getuid());
    return home != nullptr && account != nullptr && juce::File (home) != juce::File (account->pw_dir);
}

class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preset folder lies in HOME's documents: never the user's real one.
        ASSERT_TRUE (homeIsScratch()) << "run with HOME pointing at a scratch folder (ctest does)";
        // Deleted before the manager is built, so each test starts with no presets and the
        // manager's construction must make the folder again, as the first test checks.
        presetDirectory.deleteRecursively();

        processor = std::make_unique<StateOnlyProcessor>();
        // Resets the three root properties, so a test sees an empty preset name rather than any
        // name left by construction, and written files carry version 1.0.0.
        state().setProperty (StateKey::presetName, "", nullptr);
        state().setProperty (StateKey::version, "1.0.0", nullptr);
        state().setProperty (StateKey::presetPath, "", nullptr);
        // Built last, on the processor's parameter state, after the root properties are in place.
        manager = std::make_unique<PresetManager> (processor->parameterState);
    }

    void TearDown() override
    {
        // The manager is built on the processor's parameter state, so it goes before the
        // processor.
        manager.reset();
        processor.reset();
    }

    juce::ValueTree& state() { return processor->parameterState.state; }

    float parameterValue (const juce::String& id)
    {
        // The raw value is in the parameter's own units (such as dB), not normalised to 0–1, so
        // expectations use the same numbers that were set.
        return processor->parameterState.getRawParameterValue (id)->load();
    }

    void setParameter (const juce::String& id, float value) { vexmire::test::setParameter (processor->parameterState, id, value); }

    // A preset is a direct child of the folder named after it, with the extension added: "Riff"
    // becomes Riff.preset.
    static juce::File fileOf (const juce::String& name) { return presetDirectory.getChildFile (name + ".preset"); }

    // Applies the file "Hostile" over a state named "Before" and expects it
    // refused: the state and the name as they were, and one line in the log.
    void expectHostileFileRefused()
    {
        state().setProperty (StateKey::presetName, "Before", nullptr);
        setParameter (ID::inputGain, 2.0f);
        // The whole tree as XML, so a change to any parameter or property, not just the name,
        // fails the comparison.
        const auto before = state().toXmlString();
        // Collects log lines only while it lives, so the count covers just this one apply.
        const CapturingLogger log;

        manager->applyPresetFile ("Hostile");

        EXPECT_EQ (state().toXmlString(), before);
        EXPECT_EQ (manager->currentPresetName(), "Before");
        EXPECT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
    }

    // A preset file as another session would have saved it.
    void writePresetText (const juce::String& name, const juce::String& storedName, float inputGain)
    {
        // Starts from the live state, so every parameter child is present, then overrides only the
        // stored name and the input gain. The file name and the name stored inside may differ.
        auto tree = processor->parameterState.copyState();
        tree.setProperty (StateKey::presetName, storedName, nullptr);
        // Parameters are PARAM children, found by their id and holding a value property.
        tree.getChildWithProperty ("id", ID::inputGain).setProperty ("value", inputGain, nullptr);
        ASSERT_TRUE (tree.createXml()->writeTo (fileOf (name)));
    }

    // Every factory name as a file that applies, as the installer leaves them.
    void writeFactoryFiles()
    {
        // Each factory file stores its own name and an input gain of 0, so stepping can land on
        // any of them.
        for (const auto& name : Service::factoryPresetNames)
            writePresetText (name, name, 0.0f);
    }

    static juce::StringArray userPart (const juce::StringArray& names)
    {
        // The second half of the split: whatever follows the first 18 entries.
        return PresetManager::splitFactoryAndUserPresets (names).second;
    }

    // Declared before the processor and manager, so JUCE is set up before they are made and, as
    // members are destroyed in reverse order, shut down only after them.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<StateOnlyProcessor> processor;
    std::unique_ptr<PresetManager> manager;
};

TEST_F (PresetManagerTest, constructionCreatesTheFolderAndAnEmptyFolderListsTheFactoryNames)
{
    EXPECT_TRUE (presetDirectory.isDirectory());
    EXPECT_EQ (presetDirectory.getFileName(), "Vexmire Presets");
    EXPECT_EQ (presetDirectory.getParentDirectory().getFileName(), "Orvantic");

    // With nothing in the folder, the listing still holds all 18 factory names in their fixed
    // order.
    const auto names = manager->listPresetNames();
    EXPECT_EQ (names, Service::factoryPresetNames);

    const auto [factoryPart, user] = PresetManager::splitFactoryAndUserPresets (names);
    EXPECT_EQ (factoryPart.size(), 18);
    EXPECT_EQ (user.size(), 0);
}

TEST_F (PresetManagerTest, factoryNamesAreFixed)
{
    ASSERT_EQ (Service::factoryPresetNames.size(), 18);
    EXPECT_EQ (Service::factoryPresetNames[0], "Planet Crusher");
    EXPECT_EQ (Service::factoryPresetNames[9], "Red Rift");
    EXPECT_EQ (Service::factoryPresetNames[17], "Inferno Wrath");
    EXPECT_EQ (Service::presetFileExtension, "preset");
    EXPECT_EQ (Service::presetNameKey, StateKey::presetName);
}

TEST_F (PresetManagerTest, listingTakesOnlyPresetFilesDirectlyInTheFolderAndSkipsFactoryFiles)
{
    // A factory name, the same name in lower case, an upper-case extension, a plain user preset,
    // another extension, a trailing .bak, and a file in a subfolder. The expected user set shows
    // that the extension matches in any case, that "hellbound" is a user name apart from the
    // factory "Hellbound", and that subfolders are not searched.
    for (const auto* path : { "Hellbound.preset", "hellbound.preset", "Y.PRESET", "Riff.preset", "notes.txt",
                              "Riff.preset.bak", "sub/Deep.preset" })
    {
        auto file = presetDirectory.getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<x/>"));
    }
    // A directory carrying the extension must not be listed as a preset.
    ASSERT_TRUE (presetDirectory.getChildFile ("Folder.preset").createDirectory());

    const auto names = manager->listPresetNames();
    ASSERT_GE (names.size(), 18);
    // The factory names lead in their fixed order whatever files the folder holds.
    EXPECT_EQ (PresetManager::splitFactoryAndUserPresets (names).first, Service::factoryPresetNames);

    // Created within the same second: their order is not defined.
    const auto user = userPart (names);
    EXPECT_EQ (std::set<juce::String> (user.begin(), user.end()), (std::set<juce::String> { "hellbound", "Y", "Riff" }));
}

TEST_F (PresetManagerTest, userPresetsCreatedLaterComeFirst)
{
    ASSERT_TRUE (fileOf ("Older").replaceWithText ("<x/>"));
    // Puts the two creation times in different seconds, so the newest-first order is defined.
    vexmire::test::waitForNextWholeSecond();
    ASSERT_TRUE (fileOf ("Newer").replaceWithText ("<x/>"));

    EXPECT_EQ (userPart (manager->listPresetNames()), juce::StringArray ("Newer", "Older"));
    // isCreatedLater agrees with the listing order and is strict in one direction only.
    EXPECT_TRUE (PresetManager::isCreatedLater (fileOf ("Newer"), fileOf ("Older")));
    EXPECT_FALSE (PresetManager::isCreatedLater (fileOf ("Older"), fileOf ("Newer")));
}

TEST_F (PresetManagerTest, splitCutsAtEntryEighteen)
{
    struct Case
    {
        int listSize, factorySize, userSize;
    };

    // The split takes the first min(18, size) entries as factory and the rest as user, without
    // looking at the names. 5 entries give 5 and 0; 21 give 18 and 3, with "entry 18" opening the
    // user part.
    for (const auto& c : { Case { 0, 0, 0 }, Case { 5, 5, 0 }, Case { 18, 18, 0 }, Case { 21, 18, 3 } })
    {
        juce::StringArray names;
        for (int index = 0; index < c.listSize; ++index)
            names.add ("entry " + juce::String (index));

        const auto [factoryPart, user] = PresetManager::splitFactoryAndUserPresets (names);
        EXPECT_EQ (factoryPart.size(), c.factorySize) << c.listSize;
        ASSERT_EQ (user.size(), c.userSize) << c.listSize;
        if (c.userSize > 0)
        {
            EXPECT_EQ (factoryPart[17], "entry 17");
            EXPECT_EQ (user[0], "entry 18");
        }
    }
}

TEST_F (PresetManagerTest, steppingWrapsAtBothEndsOfTheList)
{
    // 18 factory files plus Riff make 19 entries, so the last index is 18.
    writeFactoryFiles();
    writePresetText ("Riff", "Riff", 3.0f);
    const auto last = manager->listPresetNames().size() - 1;
    ASSERT_EQ (last, 18);

    struct Case
    {
        const char* current;
        bool next;
        int expected;
    };

    // Previous from Planet Crusher (0) wraps to Riff (18), and next from Riff wraps to 0. Going
    // back from Hellbound gives 0. A name that is unlisted or empty acts as if before the start
    // going forward (0) and after the end going back (18).
    const Case cases[] = {
        { "Planet Crusher", false, 18 },
        { "Planet Crusher", true, 1 },
        { "Riff", true, 0 },
        { "Riff", false, 17 },
        { "Hellbound", false, 0 },
        { "not listed", false, 18 },
        { "not listed", true, 0 },
        { "", true, 0 },
    };

    for (const auto& c : cases)
    {
        // Set again for every case: each step applies its entry and so moves the current name.
        state().setProperty (StateKey::presetName, c.current, nullptr);
        const auto index = c.next ? manager->stepToNextPreset() : manager->stepToPreviousPreset();
        EXPECT_EQ (index, c.expected) << c.current << (c.next ? " next" : " previous");
    }
}

TEST_F (PresetManagerTest, stepsPassOverPresetsThatAreRefusedAndComeBackRound)
{
    // 30 entries: the 18 factory names and 12 user presets, 5 of them refused.
    writeFactoryFiles();
    // Deleting a factory file keeps its name in the list but leaves nothing to apply, so it counts
    // as refused.
    ASSERT_TRUE (fileOf ("Bloodshed").deleteFile());
    for (int user = 0; user < 12; ++user)
        writePresetText ("User " + juce::String (user), "", (float) user);
    // Four kinds of unreadable file: plain text, empty, XML cut off inside an attribute, and a
    // root of another type.
    ASSERT_TRUE (fileOf ("User 2").replaceWithText ("not a preset"));
    ASSERT_TRUE (fileOf ("User 5").replaceWithText (""));
    ASSERT_TRUE (fileOf ("User 6").replaceWithText ("<DEZizeviDov presetName=\"cut\"><PARAM id="));
    ASSERT_TRUE (fileOf ("User 9").replaceWithText ("<SomethingElse/>"));
    const juce::StringArray refused { "Bloodshed", "User 2", "User 5", "User 6", "User 9" };

    const auto names = manager->listPresetNames();
    // 18 factory names, Bloodshed's kept though its file is gone, plus 12 user presets.
    ASSERT_EQ (names.size(), 30);
    juce::StringArray good;
    for (const auto& name : names)
        if (! refused.contains (name))
            good.add (name);
    ASSERT_EQ (good.size(), 25);

    for (const bool next : { true, false })
    {
        SCOPED_TRACE (next ? ">" : "<");
        const auto start = good.indexOf ("Inferno Wrath");
        state().setProperty (StateKey::presetName, good[start], nullptr);

        for (int step = 1; step <= 30; ++step)
        {
            // Walks the 25 loadable entries in a circle. Going back, 25 * 30 is added first so the
            // left operand of % never goes below zero. Inferno Wrath is at 16 in good, so one step
            // back gives (16 + 750 - 1) % 25 = 15. Thirty steps make more than one full lap, so
            // both ends wrap.
            const auto expected = good[(start + (next ? step : 25 * 30 - step)) % 25];
            const auto index = next ? manager->stepToNextPreset() : manager->stepToPreviousPreset();
            ASSERT_EQ (manager->currentPresetName(), expected) << "step " << step;
            // The returned index points into the full list, refused entries included, not into the
            // loadable ones.
            EXPECT_EQ (names[index], expected) << "step " << step;
            if (expected.startsWith ("User "))
            {
                // For "User 7", getTrailingIntValue gives 7, the gain that preset was written
                // with.
                EXPECT_FLOAT_EQ (parameterValue (ID::inputGain), expected.getTrailingIntValue()) << "step " << step;
            }
        }
    }
}

TEST_F (PresetManagerTest, stepsStopWhereTheyStartedWhenNothingElseLoads)
{
    // No factory files, and the one user preset is refused.
    writePresetText ("Riff", "Riff", 3.0f);
    ASSERT_TRUE (fileOf ("Broken").replaceWithText ("not a preset"));

    // When nothing but the current preset loads, or nothing loads at all, both directions return
    // -1 and leave the state and the name as they were.
    const auto expectNoStep = [this] (const char* current) {
        state().setProperty (StateKey::presetName, current, nullptr);
        setParameter (ID::inputGain, 2.0f);
        const auto before = state().toXmlString();

        for (const bool next : { true, false })
        {
            EXPECT_EQ (next ? manager->stepToNextPreset() : manager->stepToPreviousPreset(), -1) << current;
            EXPECT_EQ (state().toXmlString(), before) << current;
            EXPECT_EQ (manager->currentPresetName(), current);
        }
    };

    expectNoStep ("Riff");

    // From a preset that is refused, the one that loads is found.
    state().setProperty (StateKey::presetName, "Broken", nullptr);
    // Stepping from a current name that is refused still searches on and lands on Riff.
    EXPECT_EQ (manager->listPresetNames()[manager->stepToNextPreset()], "Riff");
    EXPECT_EQ (manager->currentPresetName(), "Riff");

    // Nothing loads at all.
    ASSERT_TRUE (fileOf ("Riff").replaceWithText ("not a preset"));
    // Once Riff is broken too, any start (unlisted, empty or listed) gives -1.
    for (const auto* current : { "not listed", "", "Riff" })
        expectNoStep (current);
}

TEST_F (PresetManagerTest, steppingAppliesTheEntryItLandsOn)
{
    writePresetText ("Riff", "Riff", 3.0f);
    state().setProperty (StateKey::presetName, "Planet Crusher", nullptr);

    // Planet Crusher is entry 0, so stepping back wraps to the last entry, Riff at 18, which loads
    // and sets its gain.
    EXPECT_EQ (manager->stepToPreviousPreset(), 18);
    EXPECT_EQ (manager->currentPresetName(), "Riff");
    EXPECT_FLOAT_EQ (parameterValue (ID::inputGain), 3.0f);
}

TEST_F (PresetManagerTest, applyingReplacesTheStateAndTheFileNameWinsOverTheStoredName)
{
    // The stored name differs from the file name, so the test can tell which one wins.
    writePresetText ("Riff", "Something Else", -4.5f);
    setParameter (ID::inputGain, 7.0f);

    manager->applyPresetFile ("Riff");

    EXPECT_FLOAT_EQ (parameterValue (ID::inputGain), -4.5f);
    EXPECT_EQ (manager->currentPresetName(), "Riff");
    // The file name becomes the current name and is also written into the state's own property.
    EXPECT_EQ (state().getProperty (StateKey::presetName).toString(), "Riff");
}

TEST_F (PresetManagerTest, onlyARootOfTheStateTypeInAnyLetterCaseIsApplied)
{
    // Only a root whose tag matches the state's tree type, in any letter case, is applied. A
    // foreign tag, a child's tag used as the root, and the type with one extra letter are each
    // refused with one log line.
    const struct
    {
        const char* tag;
        bool applied;
    } cases[] = { { "Foreign", false }, { "PARAM", false }, { "DEZizeviDovX", false }, { "dezizevidov", true } };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.tag);
        ASSERT_TRUE (fileOf ("Other").replaceWithText ("<" + juce::String (testCase.tag)
                                                       + " presetName=\"Other\"><PARAM id=\"output gain\" value=\"-3.0\"/></"
                                                       + testCase.tag + ">"));
        state().setProperty (StateKey::presetName, "Before", nullptr);
        setParameter (ID::outputGain, 7.0f);
        const CapturingLogger log;

        manager->applyPresetFile ("Other");

        // Whatever the file held, the tree keeps the state type, so a later
        // host state restore still takes the session.
        EXPECT_EQ (state().getType().toString(), StateKey::treeType);
        EXPECT_FLOAT_EQ (parameterValue (ID::outputGain), testCase.applied ? -3.0f : 7.0f);
        EXPECT_EQ (manager->currentPresetName(), testCase.applied ? "Other" : "Before");
        EXPECT_EQ (log.lines.size(), testCase.applied ? 0 : 1) << log.lines.joinIntoString ("\n");
    }
}

TEST_F (PresetManagerTest, hostileFilesAreRefusedAtOnceWithALogLine)
{
    // Minimised reproducers: a processing instruction followed by text hung
    // JUCE's parser; invalid UTF-8 lead bytes near the end made it read past
    // the end of its text.
    for (const auto* fixture : { "instruction-then-text.xml", "bad-lead-byte-after-tag.xml", "bad-lead-byte-in-content.xml" })
    {
        SCOPED_TRACE (fixture);
        // Fixtures from the source tree are copied into the preset folder under the name Hostile.
        ASSERT_TRUE (juce::File (VEXMIRE_SOURCE_DIR "/tests/processor/fixtures").getChildFile (fixture).copyFileTo (fileOf ("Hostile")));
        expectHostileFileRefused();
    }
}

TEST_F (PresetManagerTest, deepLargeCutAndOverlongFilesAreRefusedWithALogLine)
{
    writePresetText ("Good", "Good", 3.0f);
    const auto good = fileOf ("Good").loadFileAsString();
    // Position of the root's closing tag, so nested elements and cuts fall just inside it or
    // before it.
    const auto end = good.lastIndexOf ("</");
    // Wraps depth levels of <a> inside the root: depth 2 puts <a><a></a></a> just before the
    // root's end tag.
    const auto nested = [&] (int depth) {
        return good.substring (0, end) + juce::String::repeatedString ("<a>", depth)
               + juce::String::repeatedString ("</a>", depth) + good.substring (end);
    };

    // Nesting from 1,000 to 100,000 deep, a presetPath of 2^20 characters, a 40,000-character
    // custom path and two truncations. Each must be refused with the state unchanged and one log
    // line.
    const struct
    {
        const char* what;
        juce::String text;
    } cases[] = {
        { "nested 1,000 deep", nested (1000) },
        { "nested 30,000 deep", nested (30000) },
        { "nested 100,000 deep", nested (100000) },
        { "larger than a megabyte", good.replace ("presetPath=\"\"", "presetPath=\"" + juce::String::repeatedString ("x", 1 << 20) + "\"") },
        { "a path longer than a path can be", good.replace ("presetPath=\"\"", "customIR=\"/" + juce::String::repeatedString ("x", 40000) + "\"") },
        { "cut after the root's tag name", good.substring (0, good.indexOf (StateKey::treeType) + 11) },
        { "cut before the root's end tag", good.substring (0, end) },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        ASSERT_TRUE (fileOf ("Hostile").replaceWithText (testCase.text));
        expectHostileFileRefused();
    }
}

TEST_F (PresetManagerTest, writtenPresetCarriesEveryParameterWithItsValue)
{
    // A preset saved before every parameter was written with its value.
    writePresetText ("Old", "Old", 3.0f);
    auto old = juce::parseXML (fileOf ("Old"));
    // Drops amp gain's value, as in a file written before every parameter carried one.
    old->getChildByAttribute ("id", ID::ampGain)->removeAttribute ("value");
    ASSERT_TRUE (old->writeTo (fileOf ("Old")));
    // Set to 4 before applying, so a written 1.0 shows that a missing value takes the parameter's
    // default rather than keeping the current one.
    setParameter (ID::ampGain, 4.0f);
    manager->applyPresetFile ("Old");

    manager->writePresetFile ("New");

    const auto written = juce::parseXML (fileOf ("New"));
    ASSERT_NE (written, nullptr);
    // 24 children: one PARAM per parameter.
    EXPECT_EQ (written->getNumChildElements(), 24);
    for (auto* child : written->getChildWithTagNameIterator ("PARAM"))
        EXPECT_TRUE (child->hasAttribute ("value")) << child->getStringAttribute ("id");
    EXPECT_EQ (written->getChildByAttribute ("id", ID::ampGain)->getDoubleAttribute ("value"), 1.0);
}

TEST_F (PresetManagerTest, nonFiniteParameterValuesTakeTheirDefaults)
{
    // Values that do not parse as finite numbers; 1e999 overflows a double to infinity.
    for (const auto* value : { "nan", "-nan", "inf", "-inf", "1e999" })
    {
        SCOPED_TRACE (value);
        writePresetText ("Poisoned", "Poisoned", 1.0f);
        auto xml = juce::parseXML (fileOf ("Poisoned"));
        xml->getChildByAttribute ("id", ID::inputGain)->setAttribute ("value", value);
        // A finite neighbour in the same file must still apply, so only the bad value falls back.
        xml->getChildByAttribute ("id", ID::outputGain)->setAttribute ("value", -2.5);
        ASSERT_TRUE (xml->writeTo (fileOf ("Poisoned")));
        setParameter (ID::inputGain, 5.0f);
        const CapturingLogger log;

        manager->applyPresetFile ("Poisoned");

        // The default as the parameter itself holds it (0 dB, up to its float steps).
        EXPECT_NEAR (parameterValue (ID::inputGain), 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ (parameterValue (ID::outputGain), -2.5f);
        // One log line for the file, whichever non-finite spelling it held.
        EXPECT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
    }
}

TEST_F (PresetManagerTest, applyingWhatIsNoReadablePresetFileChangesNothing)
{
    ASSERT_TRUE (presetDirectory.getChildFile ("Folder.preset").createDirectory());
    ASSERT_TRUE (fileOf ("Broken").replaceWithText ("<DEZizeviDov presetName=\"Broken\"><PARAM id="));
    ASSERT_TRUE (fileOf ("Empty").replaceWithText (""));
    // Outside.preset lies beside the preset folder and is reachable only through the name
    // ../Outside.
    ASSERT_TRUE (presetDirectory.getSiblingFile ("Outside.preset").replaceWithText ("<DEZizeviDov/>"));

    state().setProperty (StateKey::presetName, "Before", nullptr);
    setParameter (ID::inputGain, 2.0f);
    const auto before = state().toXmlString();

    // A missing file, a directory, cut XML, an empty file, an empty name and a name leaving the
    // folder. None of them may touch the state or the name.
    for (const auto* name : { "Missing", "Folder", "Broken", "Empty", "", "../Outside" })
    {
        manager->applyPresetFile (name);
        EXPECT_EQ (state().toXmlString(), before) << name;
        EXPECT_EQ (manager->currentPresetName(), "Before") << name;
    }
}

TEST_F (PresetManagerTest, writtenPresetCarriesItsNameAndTheStateInCrLfLines)
{
    setParameter (ID::thickness, 1.2f);

    manager->writePresetFile ("Riff");

    EXPECT_EQ (manager->currentPresetName(), "Riff");
    const auto text = fileOf ("Riff").loadFileAsString();
    // The XML declaration, a blank line, then the root, all with CRLF. Once every CRLF is removed,
    // no bare newline may remain.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DEZizeviDov"));
    EXPECT_TRUE (text.endsWith ("\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute (StateKey::presetName), "Riff");
    // The version set in SetUp is carried into the file.
    EXPECT_EQ (root->getStringAttribute ("version"), "1.0.0");
    EXPECT_EQ (root->getNumChildElements(), 24);
    EXPECT_FLOAT_EQ ((float) root->getChildByAttribute ("id", ID::thickness)->getDoubleAttribute ("value"), 1.2f);
}

TEST_F (PresetManagerTest, writtenPresetAppliesBackToTheSameParameters)
{
    // Set values that lie off round numbers, so a rounding or clamping slip in the round trip
    // would show.
    setParameter (ID::noiseGate, -72.4f);
    setParameter (ID::ampGain, 8.5f);
    manager->writePresetFile ("Riff");

    setParameter (ID::noiseGate, -10.0f);
    setParameter (ID::ampGain, 1.0f);
    manager->applyPresetFile ("Riff");

    EXPECT_FLOAT_EQ (parameterValue (ID::noiseGate), -72.4f);
    EXPECT_FLOAT_EQ (parameterValue (ID::ampGain), 8.5f);
}

TEST_F (PresetManagerTest, aListingDuringSavesShowsOnlyWholePresets)
{
    manager->writePresetFile ("Saved");
    std::atomic<bool> saving { true };
    std::set<juce::String> seen;

    // Another instance listing the folder while this one saves again and again.
    std::thread lister ([&] {
        while (saving.load())
            for (const auto& name : userPart (manager->listPresetNames()))
                seen.insert (name);
    });
    // 300 rewrites of the same preset while another thread lists. Any name other than Saved seen
    // in a listing fails the test.
    for (int save = 0; save < 300; ++save)
        manager->writePresetFile ("Saved");
    saving.store (false);
    lister.join();

    EXPECT_EQ (seen, std::set<juce::String> { "Saved" });
    // Nothing is left beside the preset itself.
    EXPECT_EQ (presetDirectory.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (PresetManagerTest, aFolderOrFileThatCannotBeWrittenGivesOneLogLinePerOperation)
{
    ASSERT_TRUE (presetDirectory.getChildFile ("Folder.preset").createDirectory());
    state().setProperty (StateKey::presetName, "Before", nullptr);
    {
        const CapturingLogger log;
        // A directory called Folder.preset blocks the save, and the returned result's message says
        // so.
        const auto written = manager->writePresetFile ("Folder");
        EXPECT_TRUE (written.getErrorMessage().contains ("in the way")) << written.getErrorMessage();
        EXPECT_EQ (manager->currentPresetName(), "Before") << "a failed save keeps the previous preset";
        // Storing into the same blocked name logs the second line; the directory survives both
        // attempts.
        manager->storePresetXml ("Folder", juce::parseXML ("<DEZizeviDov/>"));
        EXPECT_EQ (log.lines.size(), 2) << log.lines.joinIntoString ("\n");
        EXPECT_TRUE (presetDirectory.getChildFile ("Folder.preset").isDirectory());
        EXPECT_EQ (presetDirectory.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }

    // A file where the preset folder's parent should be: no folder can be made.
    manager.reset();
    const auto parent = presetDirectory.getParentDirectory();
    ASSERT_TRUE (parent.deleteRecursively());
    ASSERT_TRUE (parent.replaceWithText ("not a folder"));
    {
        const CapturingLogger log;
        manager = std::make_unique<PresetManager> (processor->parameterState);
        const auto written = manager->writePresetFile ("Riff");
        EXPECT_TRUE (written.getErrorMessage().contains ("in the way")) << written.getErrorMessage();
        EXPECT_TRUE (written.getErrorMessage().contains (parent.getFullPathName())) << written.getErrorMessage();
        // Construction and the failed save log two lines together.
        EXPECT_EQ (log.lines.size(), 2) << log.lines.joinIntoString ("\n");
        // Even without a usable folder, listing gives the 18 factory names.
        EXPECT_EQ (manager->listPresetNames().size(), 18);
    }
    // Removes the file so later tests can create the folder again; SetUp deletes only the preset
    // folder.
    ASSERT_TRUE (parent.deleteFile());
}

TEST_F (PresetManagerTest, storingWritesTheElementUnderTheGivenName)
{
    // The element's own presetName is not used: the file and the current name come from the given
    // name.
    manager->storePresetXml ("Stored", juce::parseXML ("<DEZizeviDov presetName=\"Other\" a=\"1\"/>"));

    EXPECT_EQ (manager->currentPresetName(), "Stored");
    const auto root = juce::XmlDocument::parse (fileOf ("Stored"));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("a"), "1");
    // Stored files use CRLF line ends, as written presets do.
    EXPECT_TRUE (fileOf ("Stored").loadFileAsString().contains ("\r\n"));
}

TEST_F (PresetManagerTest, storingWithoutNameOrElementWritesNothing)
{
    state().setProperty (StateKey::presetName, "Before", nullptr);

    // An empty name or a null element each writes nothing and leaves the current name.
    manager->storePresetXml ("", juce::parseXML ("<DEZizeviDov/>"));
    manager->storePresetXml ("Nothing", nullptr);

    EXPECT_EQ (manager->currentPresetName(), "Before");
    EXPECT_FALSE (fileOf ("Nothing").exists());
    EXPECT_EQ (presetDirectory.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetManagerTest, removingTheCurrentPresetClearsTheCurrentName)
{
    manager->writePresetFile ("Riff");

    // Removing the preset that is current also clears the current name.
    manager->removePresetFile ("Riff");

    EXPECT_FALSE (fileOf ("Riff").exists());
    EXPECT_EQ (manager->currentPresetName(), "");
}

TEST_F (PresetManagerTest, removingWhatIsNoPresetFileChangesNothing)
{
    ASSERT_TRUE (presetDirectory.getChildFile ("Folder.preset").createDirectory());
    const auto outside = presetDirectory.getSiblingFile ("Outside.preset");
    ASSERT_TRUE (outside.replaceWithText ("<DEZizeviDov/>"));
    state().setProperty (StateKey::presetName, "Before", nullptr);

    // A missing name, a directory, an empty name and a path leaving the folder. Nothing is removed
    // and the name stays.
    for (const auto* name : { "Missing", "Folder", "", "../Outside" })
    {
        manager->removePresetFile (name);
        EXPECT_EQ (manager->currentPresetName(), "Before") << name;
    }

    EXPECT_TRUE (presetDirectory.getChildFile ("Folder.preset").isDirectory());
    EXPECT_TRUE (outside.existsAsFile());
}

TEST_F (PresetManagerTest, aRemovedFactoryPresetKeepsItsPlaceInTheList)
{
    // A file stored under a factory name.
    manager->storePresetXml ("Hellbound", juce::parseXML ("<DEZizeviDov/>"));

    manager->removePresetFile ("Hellbound");

    EXPECT_FALSE (fileOf ("Hellbound").exists());
    // After removal the listing is exactly the factory names, with Hellbound still in its place.
    EXPECT_EQ (manager->listPresetNames(), Service::factoryPresetNames);

    manager->applyPresetFile ("Hellbound");
    // With its file gone Hellbound is refused, and the name stays as SetUp left it.
    EXPECT_EQ (manager->currentPresetName(), "");
}

TEST_F (PresetManagerTest, namesThatLeaveTheFolderWriteNothingOutsideIt)
{
    // Names with path separators are refused: nothing appears beside the folder and no subfolder
    // is made.
    manager->writePresetFile ("../Escaped");
    manager->storePresetXml ("sub/Nested", juce::parseXML ("<DEZizeviDov/>"));

    EXPECT_FALSE (presetDirectory.getSiblingFile ("Escaped.preset").exists());
    EXPECT_FALSE (presetDirectory.getChildFile ("sub").exists());
}

TEST_F (PresetManagerTest, replacingTheStateRebindsTheCurrentName)
{
    auto restored = processor->parameterState.copyState();
    restored.setProperty (StateKey::presetName, "From Host", nullptr);

    // replaceState swaps in a new tree, and the manager follows it both when reading the name and
    // when writing it.
    processor->parameterState.replaceState (restored);
    EXPECT_EQ (manager->currentPresetName(), "From Host");

    manager->writePresetFile ("Riff");
    EXPECT_EQ (processor->parameterState.state.getProperty (StateKey::presetName).toString(), "Riff");
    // restored is a ValueTree that shares its data with the live state, so the write shows in it
    // too.
    EXPECT_EQ (restored.getProperty (StateKey::presetName).toString(), "Riff");
}

TEST_F (PresetManagerTest, everyFactoryPresetAppliesOntoTheRealParameters)
{
    for (const auto& name : Service::factoryPresetNames)
    {
        int size = 0;
        const char* data = nullptr;
        // Finds the embedded resource whose original file name is the preset name with .preset
        // added.
        for (int resource = 0; resource < BinaryData::namedResourceListSize; ++resource)
            if (name + ".preset" == BinaryData::originalFilenames[resource])
                data = BinaryData::getNamedResource (BinaryData::namedResourceList[resource], size);
        ASSERT_NE (data, nullptr) << name;

        const auto text = juce::String::fromUTF8 (data, size);
        // Stored into the folder first, since apply reads only from files there.
        manager->storePresetXml (name, juce::parseXML (text));
        manager->applyPresetFile (name);

        const auto file = juce::parseXML (text);
        ASSERT_NE (file, nullptr) << name;
        EXPECT_EQ (manager->currentPresetName(), name);
        for (auto* child : file->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = child->getStringAttribute ("id");
            ASSERT_NE (processor->parameterState.getParameter (id), nullptr) << name << ": " << id;
            // The parameter state keeps values normalised: a few ulps of the range.
            EXPECT_NEAR (parameterValue (id), child->getDoubleAttribute ("value"), 1.0e-4) << name << ": " << id;
        }
    }
}

TEST_F (PresetManagerTest, emptyNamesAreIgnored)
{
    state().setProperty (StateKey::presetName, "Before", nullptr);
    const auto before = state().toXmlString();

    // An empty name is ignored by all three operations: no state change and no file made.
    manager->applyPresetFile ("");
    manager->writePresetFile ("");
    manager->removePresetFile ("");

    EXPECT_EQ (state().toXmlString(), before);
    EXPECT_EQ (presetDirectory.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

} // namespace
