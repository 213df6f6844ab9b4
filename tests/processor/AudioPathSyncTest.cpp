#include "ProcessorTestSupport.h"
#include "RestoredSound.h"

#include <juce_audio_formats/juce_audio_formats.h>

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

// The processor with no editor: the audio thread follows the parameters by
// itself, and a restore hands over what the state names beyond them.
class AudioPathSyncTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        prepare();
    }

    void prepare()
    {
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
    }

    void fresh()
    {
        processor = std::make_unique<EqAudioProcessor>();
        prepare();
    }

    // As a host, automation or a generic editor sets it: the parameter first,
    // the tree later.
    void hostSets (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // One block of silence, with no message delivered before it.
    void playBlock()
    {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
    }

    // The blocks that the 0.2 s gain ramps take.
    void playBlocksOfRamp()
    {
        for (int block = 0; block < 9600 / 512 + 1; ++block)
            playBlock();
    }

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

    const std::shared_ptr<neural::DSP>& playingModel() { return ProcessorInternals::ampModel (*processor).activeAmpModel; }
    const std::shared_ptr<neural::DSP>& bankEntry (int index) { return ProcessorInternals::ampModels (*processor)[(size_t) index]; }
    const std::shared_ptr<dsp::ImpulseResponse>& playingCabinet() { return ProcessorInternals::cabinet (*processor).activeImpulseResponse; }
    bool cabinetOn() { return ProcessorInternals::cabinet (*processor).isOn(); }
    float bandGain (int band) { return ProcessorInternals::tone (*processor).toneBands[(size_t) band].gainDb; }
};

TEST_F (AudioPathSyncTest, hostChangeOfASoundParameterTakesEffectInTheNextBlockWithoutMessages)
{
    const struct
    {
        const char* id;
        float value;
        int modelIndex;
        int cabinetIndex;
        float lowBand, highBand;
    } cases[] = {
        { ID::ampGain, 6.5f, 11, 0, 0.0f, 0.0f },
        { ID::isAmp1, 0.0f, 19, 0, 0.0f, 0.0f },
        // Names no model of its own.
        { ID::boostGain, 4.0f, 0, 0, 0.0f, 0.0f },
        { ID::thickness, 3.0f, 0, 0, 3.0f, 0.0f },
        { ID::presence, -6.0f, 0, 0, 0.0f, -12.0f },
        { ID::presence, 6.0f, 0, 0, 0.0f, 12.0f },
        { ID::irSelection, 4.0f, 0, 4, 0.0f, 0.0f },
        { ID::irSelection, 15.0f, 0, 15, 0.0f, 0.0f },
    };

    for (const auto& change : cases)
    {
        SCOPED_TRACE (juce::String (change.id) + " " + juce::String (change.value));
        fresh();
        playBlock();
        hostSets (change.id, change.value);
        playBlock();

        EXPECT_EQ (playingModel(), bankEntry (change.modelIndex));
        EXPECT_EQ (playingCabinet(), processor->factoryImpulseResponses[(size_t) change.cabinetIndex]);
        EXPECT_TRUE (cabinetOn());
        // The bands start their ramp in that block and reach the new gains.
        EXPECT_NEAR (bandGain (0), change.lowBand * 512.0f / 9600.0f, 1.0e-4f);
        EXPECT_NEAR (bandGain (2), change.highBand * 512.0f / 9600.0f, 1.0e-4f);
        playBlocksOfRamp();
        EXPECT_FLOAT_EQ (bandGain (0), change.lowBand);
        EXPECT_FLOAT_EQ (bandGain (2), change.highBand);
    }
}

TEST_F (AudioPathSyncTest, freshInstancePlaysTheCabinetItsParameterNames)
{
    ASSERT_EQ (parameter (ID::irSelection).convertFrom0to1 (parameter (ID::irSelection).getValue()), 0.0f);
    playBlock();
    EXPECT_EQ (playingCabinet(), processor->factoryImpulseResponses[0]);
    EXPECT_TRUE (cabinetOn());
    EXPECT_EQ (playingModel(), bankEntry (0));
}

TEST_F (AudioPathSyncTest, whatTheHostSetSoundsTheSameAfterARestore)
{
    const struct
    {
        const char* id;
        float value;
    } cases[] = { { ID::thickness, 3.0f }, { ID::presence, -2.0f }, { ID::irSelection, 6.0f }, { ID::ampGain, 7.5f } };

    for (const auto& change : cases)
    {
        SCOPED_TRACE (change.id);
        fresh();
        hostSets (change.id, change.value);
        vexmire::test::expectRestoreSoundsTheSame (*processor);
    }
}

TEST_F (AudioPathSyncTest, restoreBringsModelToneAndResponseInLineAtOnce)
{
    TemporaryFolder custom;
    for (const char* name : { "a.wav", "b.wav" })
        custom.folder.getChildFile (name).replaceWithText ("not a wav file");

    const struct
    {
        int lastIr; // -1: absent
        float irSelection;
        int factoryIndex; // -1: a custom response, -2: none
        int customIndex;
        bool on;
    } cases[] = {
        { 7, 6.0f, 6, -1, true },
        { 17, 15.0f, 16, -1, true },
        { 18, 15.0f, 17, -1, true },
        { 21, 3.0f, -1, 0, true }, // the file that "customIR" names
        { 19, 15.0f, -2, -1, false },
        // No "lastIR": the cabinet that "ir selection" names.
        { -1, 2.0f, 2, -1, true },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE ("lastIR " + juce::String (entry.lastIr));
        fresh();
        juce::NamedValueSet properties { { StateKey::customIr, custom.folder.getChildFile ("a.wav").getFullPathName() } };
        if (entry.lastIr >= 0)
            properties.set (StateKey::lastIr, entry.lastIr);
        restoreState (properties, { { ID::isAmp1, 0.0f }, { ID::ampGain, 8.5f }, { ID::thickness, 3.0f }, { ID::presence, -2.0f }, { ID::irSelection, entry.irSelection } });

        // Before any message: a host may bounce straight away.
        // A custom response too, read from its file; its list comes once the
        // folder has been read again, with the same response at its item.
        const auto handedOver = ProcessorInternals::pendingImpulseResponse (*processor).peek();
        if (entry.customIndex >= 0)
        {
            EXPECT_NE (handedOver, nullptr);
            ASSERT_TRUE (waitForCustomIrScan());
            EXPECT_EQ (processor->customImpulseResponse (entry.customIndex + 1), handedOver);
        }
        playBlock();
        EXPECT_EQ (playingModel(), bankEntry (34));
        EXPECT_FALSE (ProcessorInternals::ampModel (*processor).isCrossfading()) << "a new instance has nothing to fade from";
        playBlocksOfRamp();
        EXPECT_NEAR (bandGain (0), 3.0f, 1.0e-5f);
        EXPECT_NEAR (bandGain (2), -4.0f, 1.0e-5f);

        const auto expected = entry.factoryIndex >= 0  ? processor->factoryImpulseResponses[(size_t) entry.factoryIndex]
                              : entry.customIndex >= 0 ? processor->customImpulseResponse (entry.customIndex + 1)
                                                       : nullptr;
        EXPECT_EQ (cabinetOn(), entry.on);
        if (entry.on)
            EXPECT_EQ (playingCabinet(), expected);

        // The message thread's follow-up changes nothing of it.
        runPollsAndPendingMessages();
        playBlock();
        EXPECT_EQ (cabinetOn(), entry.on);
        if (entry.on)
            EXPECT_EQ (playingCabinet(), expected);
    }
}

TEST_F (AudioPathSyncTest, cabinetTheStateNamesStandsUntilTheHostMovesIrSelection)
{
    restoreState ({ { StateKey::lastIr, 17 } }, { { ID::irSelection, 15.0f } });
    playBlock();
    ASSERT_EQ (playingCabinet(), processor->factoryImpulseResponses[16]);

    // The same value again is no change.
    hostSets (ID::irSelection, 15.0f);
    playBlock();
    EXPECT_EQ (playingCabinet(), processor->factoryImpulseResponses[16]);

    hostSets (ID::irSelection, 3.0f);
    playBlock();
    EXPECT_EQ (playingCabinet(), processor->factoryImpulseResponses[3]);

    hostSets (ID::irSelection, 15.0f);
    playBlock();
    EXPECT_EQ (playingCabinet(), processor->factoryImpulseResponses[15]);

    // Saved as the item it plays, so that a reopened session plays it too.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    EXPECT_EQ ((int) processor->parameterState.state.getProperty (StateKey::lastIr), 16);
}

TEST_F (AudioPathSyncTest, restoreHandsTheResponseOverItselfWithAnEditorsHandlerInstalled)
{
    // Stands in for the open editor's change handler.
    int handled = 0;
    processor->factoryIrBox.onChange = [&] { ++handled; };
    restoreState ({ { StateKey::lastIr, 18 } }, { { ID::irSelection, 15.0f } });

    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), processor->factoryImpulseResponses[17]);
    playBlock();
    EXPECT_EQ (playingCabinet(), processor->factoryImpulseResponses[17]);
    runPollsAndPendingMessages();
    EXPECT_EQ (handled, 1);
}

TEST_F (AudioPathSyncTest, reselectingThePlayingModelLeavesTheOutputAsAnUninterruptedRun)
{
    // A real amp model: a fade of a model into itself would disturb its history.
    const auto render = [this] (bool reselect) {
        fresh();
        hostSets (ID::ampGain, 6.0f);

        std::vector<float> output;
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int index = 0; index < 60; ++index)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int frame = 0; frame < 512; ++frame)
                    block.setSample (channel, frame, 0.2f * (float) std::sin (0.03 * (index * 512 + frame)));

            // Once by the editor's call, once by a host change of a parameter
            // that names no model, once by the same value again.
            if (reselect && index == 30)
                processor->selectAmpModel();
            if (reselect && index == 40)
                hostSets (ID::boostGain, 3.0f);
            if (reselect && index == 50)
                hostSets (ID::ampGain, 6.0f);

            processor->processBlock (block, midi);
            output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
        }
        return output;
    };

    const auto uninterrupted = render (false);
    EXPECT_EQ (render (true), uninterrupted);
}

// The two sounds agree to float rounding.
void expectSameSound (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    float peak = 0.0f, largest = 0.0f;
    for (size_t index = 0; index < expected.size(); ++index)
    {
        peak = std::max (peak, std::abs (expected[index]));
        largest = std::max (largest, std::abs (actual[index] - expected[index]));
    }
    // Every parameter off its default plays quietly: input and output gain
    // at -10 dB from the first frame on.
    ASSERT_GT (peak, 1.0e-3f);
    EXPECT_LE (largest, 1.0e-6f * peak);
}

// What the editor's handlers do when the factory list's item id is chosen.
void editorChoosesFactoryItem (EqAudioProcessor& processor, int id)
{
    processor.parameterState.getParameterAsValue (ID::irSelection).setValue (id - 1);
    processor.handOverImpulseResponse (EqAudioProcessor::itemResponse (processor.factoryImpulseResponses, id));
    processor.parameterState.state.setProperty (StateKey::lastIr, id, nullptr);
}

TEST_F (AudioPathSyncTest, freshInstanceSoundsAsOneWhoseEditorChoseWhatItsParametersName)
{
    auto reference = std::make_unique<EqAudioProcessor>();
    // The large knob on amp 1 at gain 1.0, the tone knobs at 0 dB, the factory list on "Vexmire 1".
    reference->parameterState.getParameterAsValue (ID::ampGain).setValue (1.0f);
    reference->selectAmpModel();
    reference->setToneBandsFromParameters();
    editorChoosesFactoryItem (*reference, 1);

    fresh();
    expectSameSound (vexmire::test::renderPlucks (*processor), vexmire::test::renderPlucks (*reference));
}

TEST_F (AudioPathSyncTest, restoredInstanceSoundsAsTheOneWhoseEditorMadeItsChoices)
{
    TemporaryFolder custom;
    const auto cabinetFile = custom.folder.getChildFile ("Room.wav");
    {
        // A short decaying response, mono at 48 kHz.
        juce::AudioBuffer<float> response (1, 480);
        for (int frame = 0; frame < response.getNumSamples(); ++frame)
            response.setSample (0, frame, (float) (std::exp (-frame / 60.0) * std::cos (frame * 0.3)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (cabinetFile), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples());
    }

    for (const bool customCabinet : { false, true })
    {
        SCOPED_TRACE (customCabinet ? "a custom file" : "cabinet 17");
        auto reference = std::make_unique<EqAudioProcessor>();

        // Every parameter off its default, as the editor's controls write them.
        for (auto* each : reference->getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (each);
            ASSERT_NE (ranged, nullptr);
            const auto value = ranged->getDefaultValue() < 0.5f ? 0.75f : 0.25f;
            reference->parameterState.getParameterAsValue (ranged->getParameterID()).setValue (ranged->convertFrom0to1 (value));
        }
        reference->selectAmpModel();
        reference->setToneBandsFromParameters();

        if (customCabinet)
        {
            // The chooser's file, then the custom list's handler.
            reference->scanCustomIrFolder (custom.folder);
            ASSERT_TRUE (waitForCustomIrScan (*reference));
            ASSERT_EQ (reference->customIrBox.getNumItems(), 2);
            reference->parameterState.state.setProperty (StateKey::customIr, cabinetFile.getFullPathName(), nullptr);
            reference->handOverImpulseResponse (reference->customImpulseResponse (1));
            reference->parameterState.state.setProperty (StateKey::lastIr, 1 + 19, nullptr);
        }
        else
        {
            editorChoosesFactoryItem (*reference, 17);
        }

        juce::MemoryBlock state;
        reference->getStateInformation (state);
        fresh();
        processor->setStateInformation (state.getData(), (int) state.getSize());
        if (customCabinet)
            ASSERT_TRUE (waitForCustomIrScan());

        expectSameSound (vexmire::test::renderPlucks (*processor), vexmire::test::renderPlucks (*reference));
    }
}

} // namespace
