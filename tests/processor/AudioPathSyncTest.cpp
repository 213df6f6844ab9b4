#include "ProcessorTestSupport.h"
#include "RestoredSound.h"

#include "processor/ToneBandGains.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"

#include <vector>

namespace
{

struct TemporaryFolder
{
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("audiopath", ""))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// The processor with no editor: only its own follower and restore bring
// parameter changes to the audio path.
class AudioPathSyncTest : public ProcessorTest
{
protected:
    // As a host, automation or a generic editor sets it: the parameter first,
    // the tree later.
    void hostSets (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // As the editor's knob writes it: through the tree.
    void editorSets (const juce::String& id, float value) { processor->parameterState.getParameterAsValue (id).setValue (value); }

    void restoreState (const juce::NamedValueSet& properties, const juce::NamedValueSet& parameters)
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        for (const auto& property : properties)
            xml->setAttribute (property.name, property.value.toString());
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (parameters.contains (child->getStringAttribute ("id")))
                child->setAttribute ("value", parameters[child->getStringAttribute ("id")].toString());

        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }

    std::vector<float> gains() const
    {
        return { processor->toneBandGains[0].load(), processor->toneBandGains[1].load(), processor->toneBandGains[2].load() };
    }

    // The parameters hold their values normalised, so a restored value can miss
    // its text by a float step.
    void expectGains (const std::vector<float>& expected) const
    {
        for (size_t band = 0; band < 3; ++band)
            EXPECT_NEAR (gains()[band], expected[band], 1.0e-5f) << "band " << band;
    }

    int selections() const { return ProcessorInternals::ampModelSelectionCount (*processor).load(); }
    bool ampSmooth() { return parameter (ID::ampSmooth).getValue() >= 0.5f; }
};

TEST_F (AudioPathSyncTest, hostChangeOfTheAmpParametersSelectsTheModelOnce)
{
    const struct
    {
        const char* id;
        float value;
        int index;
        int selections;
    } cases[] = {
        { ID::ampGain, 6.5f, 11, 1 },
        { ID::isAmp1, 0.0f, 19, 1 },
        // Drives no model of its own: the model already chosen stays.
        { ID::boostGain, 4.0f, 0, 0 },
    };

    for (const auto& change : cases)
    {
        SCOPED_TRACE (change.id);
        processor = std::make_unique<EqAudioProcessor>();
        hostSets (change.id, change.value);
        EXPECT_EQ (selections(), 0) << "selected outside the message loop";

        runPollsAndPendingMessages();
        EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), change.index);
        EXPECT_EQ (ProcessorInternals::pendingAmpModel (*processor).peek(), ProcessorInternals::ampModels (*processor)[(size_t) change.index]);
        EXPECT_EQ (selections(), change.selections);

        runPollsAndPendingMessages();
        EXPECT_EQ (selections(), change.selections);
    }
}

TEST_F (AudioPathSyncTest, selectionTheEditorMadeIsNotRepeated)
{
    editorSets (ID::isAmp1, 0.0f);
    editorSets (ID::ampGain, 8.5f);
    processor->selectAmpModel();
    ASSERT_EQ (selections(), 1);
    parameter (ID::ampSmooth).setValueNotifyingHost (0.0f);

    runPollsAndPendingMessages();
    EXPECT_EQ (selections(), 1);
    EXPECT_FALSE (ampSmooth());
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 34);
}

TEST_F (AudioPathSyncTest, hostChangeOfTheToneSetsTheBandsAsAPresetWould)
{
    const struct
    {
        const char* id;
        float value;
        std::vector<float> gains;
    } cases[] = {
        { ID::thickness, 3.0f, { 3.0f, 6.0f, 0.0f } },
        { ID::presence, -6.0f, { 0.0f, 0.0f, -12.0f } },
        { ID::presence, 6.0f, { 0.0f, 0.0f, 12.0f } },
    };

    for (const auto& change : cases)
    {
        SCOPED_TRACE (juce::String (change.id) + " " + juce::String (change.value));
        processor = std::make_unique<EqAudioProcessor>();
        hostSets (change.id, change.value);
        EXPECT_EQ (gains(), (std::vector<float> { 0.0f, 0.0f, 0.0f }));

        runPollsAndPendingMessages();
        expectGains (change.gains);
    }
}

TEST_F (AudioPathSyncTest, toneTheHostSetSoundsTheSameAfterARestore)
{
    hostSets (ID::thickness, 3.0f);
    hostSets (ID::presence, -2.0f);
    // The follower carries both over on the message thread.
    EXPECT_TRUE (vexmire::test::runMessageLoopUntil ([this] { return gains()[2] != 0.0f; }));
    ASSERT_NE (gains()[0], 0.0f);
    ASSERT_NE (gains()[2], 0.0f);

    vexmire::test::expectRestoreSoundsTheSame (*processor);
}

TEST_F (AudioPathSyncTest, hostChangeAfterAPresetMovesOnFromThePresetsBands)
{
    // What the preset strip does: the tree replaced, then its own mapping.
    auto tree = processor->parameterState.copyState();
    tree.getChildWithProperty ("id", ID::thickness).setProperty ("value", 3.0f, nullptr);
    tree.getChildWithProperty ("id", ID::presence).setProperty ("value", -2.0f, nullptr);
    processor->parameterState.replaceState (tree);
    ToneBandGains::set (processor->toneBandGains, ToneBandGains::Control::thickness, 3.0f);
    ToneBandGains::set (processor->toneBandGains, ToneBandGains::Control::presence, -2.0f);

    runPollsAndPendingMessages();
    EXPECT_EQ (gains(), (std::vector<float> { 3.0f, 6.0f, -4.0f }));

    // A later host change is followed again, by the same mapping.
    hostSets (ID::presence, 2.0f);
    runPollsAndPendingMessages();
    EXPECT_EQ (gains(), (std::vector<float> { 3.0f, 6.0f, 4.0f }));
}

TEST_F (AudioPathSyncTest, hostChangeOfIrSelectionSelectsAndRecordsTheFactoryResponse)
{
    hostSets (ID::irSelection, 4.0f);
    runPollsAndPendingMessages();

    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 5);
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), processor->factoryImpulseResponses[4]);
    EXPECT_TRUE (ProcessorInternals::irEnabled (*processor).load());
    EXPECT_EQ ((int) processor->parameterState.state.getProperty (StateKey::lastIr), 5);
    EXPECT_EQ (processor->lastTouchedIrBox, &processor->factoryIrBox);
}

TEST_F (AudioPathSyncTest, listHandlerTakesTheIrSelectionOverWhenAnEditorIsOpen)
{
    // Stands in for the open editor's change handler.
    int handled = 0;
    processor->factoryIrBox.onChange = [&] { ++handled; };

    hostSets (ID::irSelection, 9.0f);
    runPollsAndPendingMessages();
    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 10);
    EXPECT_EQ (handled, 1);
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), nullptr);

    // The handler's own write of "ir selection" for "Vexmire 18" (limited to
    // 15) is no host change: the list keeps 18.
    processor->factoryIrBox.setSelectedId (18, juce::dontSendNotification);
    editorSets (ID::irSelection, 15.0f);
    runPollsAndPendingMessages();
    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 18);
    EXPECT_EQ (handled, 1);
}

TEST_F (AudioPathSyncTest, restoreBringsModelToneAndResponseInLineAtOnce)
{
    TemporaryFolder custom;
    for (const char* name : { "a.wav", "b.wav" })
        custom.folder.getChildFile (name).replaceWithText ("not a wav file");

    const struct
    {
        int lastIr;
        int factoryIndex; // -1: a custom response, -2: none
        int customIndex;
        bool enabled;
    } cases[] = {
        { 7, 6, -1, true },
        { 21, -1, 0, true }, // the file that "customIR" names
        { 19, -2, -1, false },
        { 0, -2, -1, false },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE ("lastIR " + juce::String (entry.lastIr));
        processor = std::make_unique<EqAudioProcessor>();
        restoreState ({ { StateKey::lastIr, entry.lastIr }, { StateKey::customIr, custom.folder.getChildFile ("a.wav").getFullPathName() } },
                      { { ID::isAmp1, 0.0f }, { ID::ampGain, 8.5f }, { ID::thickness, 3.0f }, { ID::presence, -2.0f } });

        // Before any message: a host may bounce straight away.
        EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 34);
        EXPECT_EQ (ProcessorInternals::pendingAmpModel (*processor).peek(), ProcessorInternals::ampModels (*processor)[34]);
        expectGains ({ 3.0f, 6.0f, -4.0f });

        // A custom response too, read from its file; its list comes once the
        // folder has been read again, with the same response at its item.
        const auto handedOver = ProcessorInternals::pendingImpulseResponse (*processor).peek();
        if (entry.customIndex >= 0)
        {
            EXPECT_NE (handedOver, nullptr);
            ASSERT_TRUE (waitForCustomIrScan());
            EXPECT_EQ (processor->customImpulseResponse (entry.customIndex + 1), handedOver);
        }
        const auto expected = entry.factoryIndex >= 0  ? processor->factoryImpulseResponses[(size_t) entry.factoryIndex]
                              : entry.customIndex >= 0 ? processor->customImpulseResponse (entry.customIndex + 1)
                                                       : nullptr;
        EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), expected);
        EXPECT_EQ (ProcessorInternals::irEnabled (*processor).load(), entry.enabled);

        // The follower takes the restored values as handled.
        runPollsAndPendingMessages();
        EXPECT_EQ (selections(), 1);
        expectGains ({ 3.0f, 6.0f, -4.0f });
    }
}

TEST_F (AudioPathSyncTest, restoreLeavesAChangedSelectionToAnOpenEditorsHandler)
{
    int handled = 0;
    processor->factoryIrBox.onChange = [&] { ++handled; };
    restoreState ({ { StateKey::lastIr, 7 } }, {});

    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), nullptr);
    runPollsAndPendingMessages();
    EXPECT_EQ (handled, 1);

    // A second restore of the same selection sends no notification, so the
    // processor hands the response over itself.
    restoreState ({ { StateKey::lastIr, 7 } }, {});
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), processor->factoryImpulseResponses[6]);
    runPollsAndPendingMessages();
    EXPECT_EQ (handled, 1);
}

TEST_F (AudioPathSyncTest, reselectingThePlayingModelLeavesTheOutputAsAnUninterruptedRun)
{
    // A real amp model: a fade of a model into itself would disturb its history.
    const auto render = [this] (bool reselect) {
        processor = std::make_unique<EqAudioProcessor>();
        hostSets (ID::ampGain, 6.0f);
        runPollsAndPendingMessages();
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);

        std::vector<float> output;
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int index = 0; index < 60; ++index)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int frame = 0; frame < 512; ++frame)
                    block.setSample (channel, frame, 0.2f * (float) std::sin (0.03 * (index * 512 + frame)));

            // Well after the first fade: once by the editor's call, once by a
            // host change that names the same model.
            if (reselect && index == 30)
                processor->selectAmpModel();
            if (reselect && index == 40)
            {
                hostSets (ID::boostGain, 3.0f);
                runPollsAndPendingMessages();
            }

            processor->processBlock (block, midi);
            output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
        }
        return output;
    };

    const auto uninterrupted = render (false);
    EXPECT_EQ (render (true), uninterrupted);
    EXPECT_EQ (selections(), 1);
}

} // namespace
