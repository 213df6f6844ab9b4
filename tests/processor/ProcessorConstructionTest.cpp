/*
 * Checks what a newly built processor holds before any playback. That covers the state tree's root
 * properties and one PARAM child per parameter at its default, the amp model bank, the fixed
 * answers given to hosts, the meter floor, the user-interface fields, and the zeroed audio
 * storage. ProcessorInternals gives the tests access to members the processor keeps private. Bus
 * layouts are checked as well. The plug-in factory functions are tested outside the fixture, each
 * with its own JUCE initialiser.
 */
#include "ProcessorTestSupport.h"
#include "tests/support/ProcessorInternals.h"
#include "processor/ParameterIds.h"

namespace
{

using ProcessorConstructionTest = ProcessorTest;

TEST_F (ProcessorConstructionTest, treeHoldsOnlyTheThreeInitialPropertiesAndOneParamChildPerParameter)
{
    const auto& tree = processor->parameterState.state;

    EXPECT_EQ (tree.getType().toString(), StateKey::treeType);
    // Exactly three root properties: preset name, version and preset path.
    ASSERT_EQ (tree.getNumProperties(), 3);
    EXPECT_TRUE (tree.hasProperty (StateKey::presetName));
    EXPECT_EQ (tree.getProperty (StateKey::version).toString(), "1.0.0");
    EXPECT_EQ (tree.getProperty (StateKey::presetPath).toString(), "");

    ASSERT_EQ (tree.getNumChildren(), 24);
    for (const auto& child : tree)
    {
        EXPECT_EQ (child.getType().toString(), "PARAM");
        auto* parameter = processor->parameterState.getParameter (child.getProperty ("id").toString());
        ASSERT_NE (parameter, nullptr);
        // Each child's value is the parameter's default, mapped from the 0–1 range to the
        // parameter's own range.
        EXPECT_NEAR ((float) child.getProperty ("value"), parameter->convertFrom0to1 (parameter->getDefaultValue()), 1.0e-5f);
    }

    // Spot checks of defaults in real units, such as a noise gate of -80 and an amp gain of 1.
    const auto valueOf = [&tree] (const char* id) { return (float) tree.getChildWithProperty ("id", id).getProperty ("value"); };
    EXPECT_FLOAT_EQ (valueOf (ID::p1State), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (ID::isAmp1), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (ID::noiseGate), -80.0f);
    EXPECT_FLOAT_EQ (valueOf (ID::ampGain), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (ID::boostGain), 1.0f);
}

TEST_F (ProcessorConstructionTest, currentPresetIsTheLastFactoryPresetStored)
{
    // Construction leaves the name of the last factory preset stored as the current one.
    EXPECT_EQ (processor->parameterState.state.getProperty (StateKey::presetName).toString(), "Inferno Wrath");
}

TEST_F (ProcessorConstructionTest, bankHoldsThirtyEightModelsWithEntryZeroAsPrevious)
{
    // 38 models, none of them null; entry 0 serves as the previous model, none is active yet, and
    // the index starts at 0.
    ASSERT_EQ (ProcessorInternals::ampModels (*processor).size(), 38u);
    EXPECT_EQ (ProcessorInternals::modelCount (*processor), 38);

    for (size_t index = 0; index < ProcessorInternals::ampModels (*processor).size(); ++index)
        EXPECT_NE (ProcessorInternals::ampModels (*processor)[index], nullptr) << "bank entry " << index;

    EXPECT_EQ (ProcessorInternals::ampModel (*processor).previousAmpModel, ProcessorInternals::ampModels (*processor)[0]);
    EXPECT_EQ (ProcessorInternals::ampModel (*processor).activeAmpModel, nullptr);
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 0);
}

TEST_F (ProcessorConstructionTest, hostFacingResultsAreFixed)
{
    EXPECT_EQ (processor->getName(), "Vexmire");
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    // The reverb starts at 0: nothing rings on.
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // Only program 0 exists: selecting another program or renaming this one changes nothing.
    processor->setCurrentProgram (3);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // Hosts that list programs, and Steinberg's validator, need a name.
    EXPECT_EQ (processor->getProgramName (0), "Default");
    processor->changeProgramName (0, "renamed");
    EXPECT_EQ (processor->getProgramName (0), "Default");
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());

    // Two channels each way by default, on buses named Input and Output.
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
}

// A program that never plays (no audio device yet) must show empty meters
// and dark clip lamps, which light at 0 dB.
TEST_F (ProcessorConstructionTest, levelGettersReadTheMeterFloorBeforePlayback)
{
    // -100 is the level reported before any block has been processed.
    EXPECT_FLOAT_EQ (processor->getInputLevelDb(), -100.0f);
    EXPECT_FLOAT_EQ (processor->getOutputLevelDb(), -100.0f);
}

TEST_F (ProcessorConstructionTest, userInterfaceStateStartsAtItsInitialValues)
{
    // The five preset slots start on these names, in this order.
    const juce::String slotNames[] = { "Planet Crusher", "Hellbound", "Bloodshed", "Doombringer", "Lushness" };
    for (size_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ (processor->presetSlotNames[slot], slotNames[slot]);

    EXPECT_EQ (processor->mainKnobParameterId, ID::ampGain);
    EXPECT_EQ (processor->selectedButtonName, "gain");
    EXPECT_FALSE (processor->programmaticSelection);
    EXPECT_TRUE (processor->bottomButtonRestorePending);
    EXPECT_TRUE (processor->presetButtonRestorePending);
    EXPECT_TRUE (processor->skipButtonRestore);
    EXPECT_FALSE (processor->irVisible);
    EXPECT_FALSE (processor->presetPanelVisible);
    EXPECT_EQ (processor->lastPresetSlot, 0);
    EXPECT_EQ (processor->mainKnobIndex, 0);
    EXPECT_FALSE (processor->fadeInRequested.load());
    EXPECT_DOUBLE_EQ (processor->uiScale, 0.75);
    // At start, the last touched box is the factory box.
    EXPECT_EQ (processor->lastTouchedIrBox, &processor->factoryIrBox);
    EXPECT_FALSE (ProcessorInternals::irEnabled (*processor).load());
    EXPECT_EQ (ProcessorInternals::storedPresetPath (*processor), "");
    for (const auto& gain : processor->toneBandGains)
        EXPECT_FLOAT_EQ (gain.load(), 0.0f);

    // The preset manager and the reverb state exist from construction on.
    EXPECT_NE (processor->presetManager, nullptr);
    EXPECT_NE (ProcessorInternals::reverb (*processor).reverbState, nullptr);
}

TEST_F (ProcessorConstructionTest, audioPathStorageIsAllocatedAndSilent)
{
    for (const auto& block : ProcessorInternals::workBuffers (*processor))
    {
        // Each work buffer is sized 8192 and filled with zeros.
        ASSERT_EQ (block.size(), 8192u);
        EXPECT_TRUE (std::all_of (block.begin(), block.end(), [] (double x) { return x == 0.0; }));
    }

    ASSERT_NE (ProcessorInternals::cabinet (*processor).irInputChannel, nullptr);
    // The cabinet's channel-pointer array already points at its own input channel buffer.
    EXPECT_EQ (ProcessorInternals::cabinet (*processor).irInputChannelPointers[0], ProcessorInternals::cabinet (*processor).irInputChannel.get());
    for (const auto& ring : ProcessorInternals::reverb (*processor).reverbRings)
    {
        ASSERT_NE (ring, nullptr);
        EXPECT_TRUE (std::all_of (ring.get(), ring.get() + 8192, [] (float x) { return x == 0.0f; }));
    }
    // The reverb read position starts at the beginning of its rings.
    EXPECT_EQ (ProcessorInternals::reverb (*processor).reverbReadIndex, 0);

    // Six tone bands. The first three start at 0 dB, the last three at fixed gains, each with a
    // fixed centre, and all are set for 48 kHz before any prepareToPlay.
    const float expectedGainsDb[] = { 0.0f, 0.0f, 0.0f, 2.56f, -0.4f, 0.67f };
    const float expectedCentresHz[] = { 140.0f, 400.0f, 5750.0f, 120.0f, 200.0f, 116.0f };
    for (size_t band = 0; band < 6; ++band)
    {
        EXPECT_FLOAT_EQ (ProcessorInternals::tone (*processor).toneBands[band].gainDb, expectedGainsDb[band]);
        EXPECT_FLOAT_EQ (ProcessorInternals::tone (*processor).toneBands[band].centreHz, expectedCentresHz[band]);
        EXPECT_FLOAT_EQ (ProcessorInternals::tone (*processor).toneBands[band].sampleRate, 48000.0f);
    }
}

// One bus layout to try, with whether the processor should accept it.
struct LayoutCase
{
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool supported;
};

TEST_F (ProcessorConstructionTest, busLayoutsAreMonoOrStereoWithInputMatchingOutput)
{
    // Mono/mono and stereo/stereo pass. Mismatched pairs, three- and four-channel sets and
    // disabled buses are refused.
    const LayoutCase cases[] = {
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
        { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false },
    };

    for (const auto& layoutCase : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (layoutCase.input);
        layout.outputBuses.add (layoutCase.output);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), layoutCase.supported)
            << layoutCase.input.getDescription() << " in, " << layoutCase.output.getDescription() << " out";
    }
}

TEST (ProcessorFactory, createPluginFilterMakesAFreshProcessorThatTheCallerOwns)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // createPluginFilter returns a raw pointer that the caller owns, held here in a unique_ptr.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());

    // The factory returns the real processor, with all 24 parameters.
    auto* processor = dynamic_cast<EqAudioProcessor*> (created.get());
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getParameters().size(), 24);
}

TEST (ProcessorFactory, createdEditorIsOwnedByTheCallerAndLeavesWindowsAlone)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    EqAudioProcessor processor;

    // Opening and destroying three editors must leave the count of top-level windows as it was.
    const int windowsBefore = juce::TopLevelWindow::getNumTopLevelWindows();
    for (int opening = 0; opening < 3; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
    }
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), windowsBefore);
}

} // namespace
