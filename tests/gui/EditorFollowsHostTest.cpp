#include "EditorTestSupport.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"

namespace
{

using EditorFollowsHostTest = EditorTest;

// With an editor open, a host change of the parameter that the large knob
// carries reaches the knob's handler as well as the audio path; the guitarist
// must hear one model change, in the block that follows it, not two.
TEST_F (EditorFollowsHostTest, hostChangeOfTheKnobsAmpGainFadesOnceInTheNextBlock)
{
    openEditor();
    runUntilRestored();
    ASSERT_EQ (processor->mainKnobParameterId, ID::ampGain);

    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto play = [&] {
        block.clear();
        processor->processBlock (block, midi);
    };
    play();

    auto* gain = processor->parameterState.getParameter (ID::ampGain);
    auto& stage = ProcessorInternals::ampModel (*processor);
    for (const float value : { 8.5f, 3.0f, 10.0f })
    {
        SCOPED_TRACE ("amp gain " + juce::String (value));
        gain->setValueNotifyingHost (gain->convertTo0to1 (value));
        runPollsAndPendingMessages();
        play();

        const bool isAmp1 = processor->parameterState.getRawParameterValue (ID::isAmp1)->load() >= 0.5f;
        const int index = (isAmp1 ? 0 : 19) + (int) ((value - 1.0f) * 2.0f);
        EXPECT_EQ (stage.activeAmpModel, ProcessorInternals::ampModels (*processor)[(size_t) index]);
        EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), index) << "the knob's record";
        EXPECT_TRUE (stage.isCrossfading());

        // The fade runs to its end, once.
        for (int rest = 0; rest < 9600 / 512 + 1; ++rest)
            play();
        EXPECT_FALSE (stage.isCrossfading());
    }
    processor->releaseResources();
}

} // namespace
