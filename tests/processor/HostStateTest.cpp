/*
 * Exercises how EqAudioProcessor saves its state for a host and restores it. getStateInformation
 * first copies user-interface members into the parameter tree, then packs it; setStateInformation
 * unpacks and checks a block, then applies members, parameters and the custom impulse-response
 * list. Tests either save and edit that XML through stateWith or build trees of their own. They
 * pack them as copyXmlToBinary does and restore into the same or a fresh processor. Random bytes,
 * cut blocks, foreign roots, and hostile, oversize or deeply nested text must leave the tree text
 * unchanged, and most of the rejected-text cases also expect exactly one log line. The custom
 * folder is rescanned asynchronously, so selections are checked only after waitForCustomIrScan.
 */
#include "ProcessorTestSupport.h"

#include "processor/ExternalState.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"
#include "tests/support/HostChunks.h"

#include <cmath>
#include <random>

namespace
{

// A uniquely named folder under the system temp directory, created on construction and deleted
// with its contents on destruction.
struct TemporaryFolder
{
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("hoststate", ""))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

class HostStateTest : public ProcessorTest
{
protected:
    // Besides packing the state, this writes the processor's user-interface members into the live
    // tree, as saveWritesUserInterfaceMembersIntoTheLiveTree checks.
    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block) { processor->setStateInformation (block.getData(), (int) block.getSize()); }

    // A state block of the given tree, as a host would hand it back.
    static juce::MemoryBlock pack (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // The current state tree as XML with some properties changed.
    std::unique_ptr<juce::XmlElement> stateWith (const juce::NamedValueSet& properties)
    {
        // save() runs first so the tree carries the current user-interface members before it is
        // copied; the given properties then overwrite attributes as strings, so passing only
        // StateKey::customIr replaces that one attribute and keeps the rest.
        save();
        auto xml = processor->parameterState.state.createXml();
        for (const auto& property : properties)
            xml->setAttribute (property.name, property.value.toString());
        return xml;
    }

    // The whole serialised tree, compared before and after a restore to detect any change at all.
    juce::String stateText() { return processor->parameterState.state.toXmlString(); }
};

TEST_F (HostStateTest, stateRoundTripsIntoANewProcessor)
{
    // Set in real units; the checks below convert the stored normalised values back before
    // comparing.
    setParameter (ID::inputGain, 4.5f);
    setParameter (ID::ampGain, 7.5f);
    setParameter (ID::noiseGate, -72.4f);
    setParameter (ID::isAmp1, 0.0f);
    processor->presetSlotNames[2] = "My Lead";
    processor->mainKnobIndex = 4;
    processor->mainKnobParameterId = ID::reverb;
    processor->lastPresetSlot = 3;
    processor->presetPanelVisible = true;
    processor->lastTouchedIrBox = &processor->customIrBox;
    ProcessorInternals::storedPresetPath (*processor) = "/somewhere/else.preset";
    const auto block = save();

    // A fresh processor, so every value checked below comes from the block and not from members
    // left over.
    processor = std::make_unique<EqAudioProcessor>();
    restore (block);

    EXPECT_FLOAT_EQ (parameter (ID::inputGain).convertFrom0to1 (parameter (ID::inputGain).getValue()), 4.5f);
    EXPECT_FLOAT_EQ (parameter (ID::ampGain).convertFrom0to1 (parameter (ID::ampGain).getValue()), 7.5f);
    // Compared within 1e-4 rather than to the float's last steps.
    EXPECT_NEAR (parameter (ID::noiseGate).convertFrom0to1 (parameter (ID::noiseGate).getValue()), -72.4f, 1e-4f);
    EXPECT_LT (parameter (ID::isAmp1).getValue(), 0.5f);
    EXPECT_EQ (processor->presetSlotNames[2], "My Lead");
    // Slot 0 was never renamed and comes back as its default.
    EXPECT_EQ (processor->presetSlotNames[0], "Planet Crusher");
    EXPECT_EQ (processor->mainKnobIndex, 4);
    EXPECT_EQ (processor->mainKnobParameterId, ID::reverb);
    EXPECT_EQ (processor->lastPresetSlot, 3);
    EXPECT_TRUE (processor->presetPanelVisible);
    EXPECT_EQ (processor->lastTouchedIrBox, &processor->customIrBox);
    EXPECT_EQ (ProcessorInternals::storedPresetPath (*processor), "/somewhere/else.preset");
    // This block came from the processor's first save, and firstLoad comes back true from it.
    EXPECT_TRUE ((bool) processor->parameterState.state.getProperty (StateKey::firstLoad));
    EXPECT_EQ (processor->parameterState.state.getProperty (StateKey::presetSlotNames[2]).toString(), "My Lead");
}

TEST_F (HostStateTest, saveWritesUserInterfaceMembersIntoTheLiveTree)
{
    processor->irVisible = true;
    processor->presetSlotNames[4] = "Clean";
    // Only these two members changed, so the rest show what save writes by default: ampGain as the
    // main knob, an empty preset path, and true for the last touched dropdown.
    save();
    const auto& state = processor->parameterState.state;
    EXPECT_TRUE ((bool) state.getProperty (StateKey::irVisibility));
    EXPECT_TRUE ((bool) state.getProperty (StateKey::lastTouchedDropdown));
    EXPECT_EQ (state.getProperty (StateKey::currentMainKnobId).toString(), ID::ampGain);
    EXPECT_EQ (state.getProperty (StateKey::presetSlotNames[4]).toString(), "Clean");
    EXPECT_EQ (state.getProperty (StateKey::presetPath).toString(), "");
}

TEST_F (HostStateTest, secondSaveKeepsFirstLoadAsTheTreeHasIt)
{
    save();
    // Changed directly in the tree between two saves; the second save must leave it false, and a
    // restore must keep it false.
    processor->parameterState.state.setProperty (StateKey::firstLoad, false, nullptr);
    const auto block = save();
    EXPECT_FALSE ((bool) processor->parameterState.state.getProperty (StateKey::firstLoad));

    processor = std::make_unique<EqAudioProcessor>();
    restore (block);
    EXPECT_FALSE ((bool) processor->parameterState.state.getProperty (StateKey::firstLoad));
}

TEST_F (HostStateTest, oldDefaultSlotNamesGiveWayToTheCurrentDefaults)
{
    const struct
    {
        const char* stored;
        const char* expected;
    } cases[] = {
        { "Capt. Crunch", "Hellbound" },
        // Another letter case is a name the user gave.
        { "capt. crunch", "capt. crunch" },
        { "Riffs", "Riffs" },
    };

    // Each case restores the current state with only slot 1 replaced; only the exact old default
    // "Capt. Crunch" becomes "Hellbound", in both the member and the tree.
    for (const auto& entry : cases)
    {
        auto xml = stateWith ({});
        xml->setAttribute (StateKey::presetSlotNames[1], entry.stored);
        processor = std::make_unique<EqAudioProcessor>();
        restore (pack (*xml));
        EXPECT_EQ (processor->presetSlotNames[1], entry.expected) << entry.stored;
        EXPECT_EQ (processor->parameterState.state.getProperty (StateKey::presetSlotNames[1]).toString(), entry.expected) << entry.stored;
    }
}

TEST_F (HostStateTest, rootTagIsComparedWithoutRegardToCase)
{
    const struct
    {
        const char* tag;
        bool accepted;
    } cases[] = { { StateKey::treeType, true }, { "dezizevidov", true }, { "DEZIZEVIDOV", true }, { "Vexmire", false } };

    for (const auto& entry : cases)
    {
        // A fresh processor per case, so a rejected tag leaves mainKnobParameterId at its default
        // ampGain, while an accepted one applies noiseGate.
        processor = std::make_unique<EqAudioProcessor>();
        auto xml = stateWith ({});
        xml->setTagName (entry.tag);
        xml->setAttribute (StateKey::currentMainKnobId, ID::noiseGate);
        restore (pack (*xml));
        EXPECT_EQ (processor->mainKnobParameterId, entry.accepted ? ID::noiseGate : ID::ampGain) << entry.tag;
        // The tree keeps its own type whatever the stored tag's case.
        EXPECT_EQ (processor->parameterState.state.getType().toString(), StateKey::treeType) << entry.tag;
    }
}

TEST_F (HostStateTest, absentPropertiesRestoreTheirDefaults)
{
    // A root of the right type with no attributes or children: each member changed above must go
    // back to its default rather than keep its value.
    juce::XmlElement xml (StateKey::treeType);
    processor->mainKnobParameterId = ID::reverb;
    processor->mainKnobIndex = 3;
    processor->presetPanelVisible = true;
    restore (pack (xml));

    EXPECT_EQ (processor->mainKnobParameterId, ID::ampGain);
    EXPECT_EQ (processor->mainKnobIndex, 0);
    EXPECT_EQ (processor->lastPresetSlot, 0);
    EXPECT_FALSE (processor->presetPanelVisible);
    EXPECT_EQ (processor->lastTouchedIrBox, &processor->factoryIrBox);
    EXPECT_EQ (processor->presetSlotNames[0], "Planet Crusher");
}

TEST_F (HostStateTest, lastImpulseResponseIsReselectedInItsList)
{
    TemporaryFolder custom;
    // The files hold no audio but still get listed; sorted, they run A, b, c, d.
    for (const char* name : { "b.wav", "A.wav", "c.wav", "d.wav" })
        custom.folder.getChildFile (name).replaceWithText ("not a wav file");

    const struct
    {
        const char* lastIr; // nullptr: absent
        int factoryId;
        int customId;
    } cases[] = {
        // A custom place selects the file that "customIR" names, A.wav, and
        // the factory list shows "Off", as the custom list's handler leaves it.
        { "22", 19, 1 },
        { "19", 19, 0 },
        { "7", 7, 0 },
        { nullptr, 0, 0 },
    };

    // Traced: "22" selects custom id 1, A.wav, with factory id 19; "19" and "7" select those
    // factory ids and leave the custom list at 0; an absent lastIr leaves both at 0.
    for (const auto& entry : cases)
    {
        processor = std::make_unique<EqAudioProcessor>();
        auto xml = stateWith ({});
        xml->setAttribute (StateKey::customIr, custom.folder.getChildFile ("A.wav").getFullPathName());
        if (entry.lastIr != nullptr)
            xml->setAttribute (StateKey::lastIr, entry.lastIr);
        int factoryChanges = 0;
        // Counts the factory box's onChange calls to see whether, and when, the restored selection
        // is announced.
        processor->factoryIrBox.onChange = [&] { ++factoryChanges; };
        restore (pack (*xml));
        // The selection waits for the rescanned folder; the notification comes
        // later still, and only for a change.
        EXPECT_EQ (factoryChanges, 0);
        // The selection is applied only once the rescan of A.wav's folder finishes.
        ASSERT_TRUE (waitForCustomIrScan());

        EXPECT_EQ (processor->factoryIrBox.getSelectedId(), entry.factoryId) << (entry.lastIr ? entry.lastIr : "absent");
        EXPECT_EQ (processor->customIrBox.getSelectedId(), entry.customId) << (entry.lastIr ? entry.lastIr : "absent");
        runPollsAndPendingMessages();
        // One notification when a factory entry ends up selected with no custom one, which means
        // "19" and "7"; none for "22" or an absent value.
        EXPECT_EQ (factoryChanges, entry.factoryId != 0 && entry.customId == 0 ? 1 : 0) << (entry.lastIr ? entry.lastIr : "absent");
    }
}

TEST_F (HostStateTest, customFolderIsRescannedInBaseNameOrder)
{
    TemporaryFolder custom;
    for (const char* name : { "b.wav", "A.wav", "c.wav" })
        custom.folder.getChildFile (name).replaceWithText ("not a wav file");

    // The chosen file itself may be gone: its folder still counts.
    auto xml = stateWith ({});
    // A missing file in an existing folder: the folder is still scanned.
    xml->setAttribute (StateKey::customIr, custom.folder.getChildFile ("gone.wav").getFullPathName());
    restore (pack (*xml));
    ASSERT_TRUE (waitForCustomIrScan());

    const auto& box = processor->customIrBox;
    ASSERT_EQ (box.getNumItems(), 4);
    // Names lose their extension and come in A, b, c order, with Off appended last; ids run 1 to 4
    // in list order, while customImpulseResponses holds only the three files.
    const char* expected[] = { "A", "b", "c", "Off" };
    for (int index = 0; index < 4; ++index)
    {
        EXPECT_EQ (box.getItemText (index), expected[index]);
        EXPECT_EQ (box.getItemId (index), index + 1);
    }
    EXPECT_EQ (processor->customImpulseResponses.size(), 3u);
}

TEST_F (HostStateTest, missingCustomFolderKeepsTheCustomList)
{
    TemporaryFolder custom;
    custom.folder.getChildFile ("x.wav").replaceWithText ("not a wav file");
    // Seeds the list with x plus Off before the restores.
    processor->scanCustomIrFolder (custom.folder);
    ASSERT_TRUE (waitForCustomIrScan());
    ASSERT_EQ (processor->customIrBox.getNumItems(), 2);

    // An absolute path to a missing folder, a relative path and an empty one: none of them may
    // clear or replace the list, which keeps its 2 items.
    for (const char* path : { "/no/such/folder/x.wav", "relative/x.wav", "" })
    {
        auto xml = stateWith ({});
        xml->setAttribute (StateKey::customIr, path);
        restore (pack (*xml));
        EXPECT_EQ (processor->customIrBox.getNumItems(), 2) << path;
        EXPECT_EQ (processor->customImpulseResponses.size(), 1u) << path;
    }
}

TEST_F (HostStateTest, foreignRandomAndTruncatedBlocksChangeNothing)
{
    processor->mainKnobParameterId = ID::reverb;
    setParameter (ID::outputGain, 5.0f);
    const auto good = save();
    const auto before = stateText();

    std::vector<juce::MemoryBlock> bad;
    // A fixed seed, so every run produces the same random blocks.
    std::mt19937 random (7);
    // Random data from 0 to 4096 bytes long.
    for (int size : { 0, 1, 7, 8, 64, 4096 })
    {
        juce::MemoryBlock block ((size_t) size);
        for (size_t i = 0; i < block.getSize(); ++i)
            block[i] = (char) (random() & 0xff);
        bad.push_back (block);
    }
    // Prefixes of a valid block: 4 bytes, 9 bytes, half, and all but the last byte.
    for (size_t size : { (size_t) 4, (size_t) 9, good.getSize() / 2, good.getSize() - 1 })
        bad.emplace_back (good.getData(), size);
    // A well-formed block whose root is not this processor's tree type.
    bad.push_back (pack (juce::XmlElement ("SomeOtherPlugin")));

    for (const auto& block : bad)
    {
        restore (block);
        EXPECT_EQ (processor->mainKnobParameterId, ID::reverb) << block.getSize();
        // The whole tree text, not just one member, must be unchanged.
        EXPECT_EQ (stateText(), before) << block.getSize();
    }
}

TEST_F (HostStateTest, hostileStateTextIsRefusedAtOnceWithALogLine)
{
    // Minimised reproducers: a processing instruction followed by text hung
    // JUCE's parser; invalid UTF-8 lead bytes near the end made it read past
    // the end of the chunk.
    processor->mainKnobParameterId = ID::reverb;
    setParameter (ID::outputGain, 7.0f);
    const auto before = stateText();

    for (const auto* fixture : { "instruction-then-text.xml", "bad-lead-byte-after-tag.xml", "bad-lead-byte-in-content.xml" })
    {
        SCOPED_TRACE (fixture);
        juce::MemoryBlock text;
        // VEXMIRE_SOURCE_DIR is joined to the literal path, so the fixtures load from the source
        // tree.
        ASSERT_TRUE (juce::File (VEXMIRE_SOURCE_DIR "/tests/processor/fixtures").getChildFile (fixture).loadFileAsData (text));

        // Packed the way copyXmlToBinary packs a state: magic, length, text, zero.
        juce::MemoryOutputStream chunk;
        // The length written next counts the text plus the terminating zero byte added after it.
        chunk.writeInt (0x21324356);
        chunk.writeInt ((int) text.getSize() + 1);
        chunk << text;
        chunk.writeByte (0);
        // One logger per fixture, so each case's lines are counted from zero.
        const CapturingLogger log;

        processor->setStateInformation (chunk.getData(), (int) chunk.getDataSize());

        EXPECT_EQ (stateText(), before);
        EXPECT_EQ (processor->mainKnobParameterId, ID::reverb);
        // Exactly one line: the text is refused once and not silently or repeatedly.
        EXPECT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
    }
}

// The state text with depth levels of elements inside its root.
juce::String withNesting (const juce::String& stateText, int depth)
{
    // Inserts depth nested <a></a> pairs just before the root's end tag, so "<R><P/></R>" with
    // depth 2 becomes "<R><P/><a><a></a></a></R>".
    const auto end = stateText.lastIndexOf ("</");
    return stateText.substring (0, end) + juce::String::repeatedString ("<a>", depth)
           + juce::String::repeatedString ("</a>", depth) + stateText.substring (end);
}

TEST_F (HostStateTest, deepLargeCutAndOverlongStatesAreRefusedWithALogLine)
{
    processor->mainKnobParameterId = ID::reverb;
    setParameter (ID::outputGain, 7.0f);
    const auto good = stateWith ({})->toString();
    const auto before = stateText();

    // One character over maxStatePathLength: a slash followed by that many x's.
    auto longPath = stateWith ({ { StateKey::customIr, "/" + juce::String::repeatedString ("x", maxStatePathLength) } });
    // The offset where the root's start tag has ended and the first PARAM child begins; the cut
    // below trims the whitespace before it and then drops the start tag's closing bracket.
    const auto rootTagEnd = good.indexOf ("<PARAM");

    const struct
    {
        const char* what;
        juce::String text;
    } cases[] = {
        { "nested 1,000 deep", withNesting (good, 1000) },
        { "nested 30,000 deep", withNesting (good, 30000) },
        { "nested 100,000 deep", withNesting (good, 100000) },
        { "larger than a megabyte", good.replace ("presetPath=\"\"", "presetPath=\"" + juce::String::repeatedString ("x", 1 << 20) + "\"") },
        { "a path longer than a path can be", longPath->toString() },
        { "cut after the root's tag name", good.substring (0, good.indexOf (StateKey::treeType) + 11) },
        { "cut after the root's last attribute", good.substring (0, rootTagEnd).trimEnd().dropLastCharacters (1) },
        { "cut before the root's end tag", good.substring (0, good.lastIndexOf ("</")) },
    };

    // Each text is packed by packedStateText and restored; it must leave the tree and the main
    // knob as they were and log exactly one line.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        const CapturingLogger log;

        restore (vexmire::test::packedStateText (testCase.text));

        EXPECT_EQ (stateText(), before);
        EXPECT_EQ (processor->mainKnobParameterId, ID::reverb);
        EXPECT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
    }
}

TEST_F (HostStateTest, everyParameterIsSavedWithItsValue)
{
    // A state saved before every parameter was written with its value, and
    // one without parameters: those the state lacks take their defaults.
    auto withoutValue = stateWith ({});
    // Stands for a state saved before every parameter carried its value attribute.
    withoutValue->getChildByAttribute ("id", ID::ampGain)->removeAttribute ("value");
    juce::XmlElement withoutParameters (StateKey::treeType);

    // ampGain is moved to 4.0 before each restore, so reading 1.0 afterwards shows the restore
    // reset it instead of keeping the live value.
    for (const juce::XmlElement* stored : { withoutValue.get(), &withoutParameters })
    {
        setParameter (ID::ampGain, 4.0f);
        restore (pack (*stored));

        const auto block = save();
        const auto saved = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (saved, nullptr);
        // A later save writes the full set: 24 child elements, each PARAM with a value attribute.
        EXPECT_EQ (saved->getNumChildElements(), 24);
        for (auto* child : saved->getChildWithTagNameIterator ("PARAM"))
            EXPECT_TRUE (child->hasAttribute ("value")) << child->getStringAttribute ("id");
        EXPECT_EQ (saved->getChildByAttribute ("id", ID::ampGain)->getDoubleAttribute ("value"), 1.0);
    }
}

TEST_F (HostStateTest, nonFiniteParameterValuesTakeTheirDefaultsAndTheSoundStaysClean)
{
    // Prepared at 48 kHz with 512-frame blocks, matching the buffer processed below.
    processor->prepareToPlay (48000.0, 512);
    // "1e999" overflows a double to infinity, so all four cases are non-finite.
    for (const auto* value : { "nan", "inf", "-inf", "1e999" })
    {
        SCOPED_TRACE (value);
        setParameter (ID::inputGain, 6.0f);
        auto xml = stateWith ({});
        // Only inputGain is non-finite; outputGain and noiseGate hold finite values that must
        // still take effect.
        xml->getChildByAttribute ("id", ID::inputGain)->setAttribute ("value", value);
        xml->getChildByAttribute ("id", ID::outputGain)->setAttribute ("value", "-4.0");
        xml->getChildByAttribute ("id", ID::noiseGate)->setAttribute ("value", "-100.0"); // the sound passes at once
        const CapturingLogger log;

        restore (pack (*xml));

        // The default as the parameter itself holds it (0 dB, up to its float steps).
        EXPECT_NEAR (processor->parameterState.getRawParameterValue (ID::inputGain)->load(), 0.0f, 1e-6f);
        // The finite value beside the bad one is applied: one bad parameter does not discard the
        // whole state.
        EXPECT_FLOAT_EQ (processor->parameterState.getRawParameterValue (ID::outputGain)->load(), -4.0f);
        // One log line for the rejected value.
        EXPECT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");

        juce::AudioBuffer<float> buffer (2, 512);
        for (int frame = 0; frame < 512; ++frame)
            buffer.setSample (0, frame, 0.3f * (float) std::sin (0.03 * frame)), buffer.setSample (1, frame, buffer.getSample (0, frame));
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = 0; frame < 512; ++frame)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, frame))) << channel << ", " << frame;
        // Non-zero output shows the sound still passes, not merely a finite silence.
        EXPECT_GT (buffer.getMagnitude (0, 512), 0.0f);
    }
}

} // namespace
