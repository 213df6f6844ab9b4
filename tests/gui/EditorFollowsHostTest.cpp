#include "EditorTestSupport.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"

namespace
{

// Counts the host notifications that switch a parameter on.
struct SwitchOnCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override { switchedOn += newValue >= 0.5f ? 1 : 0; }
    void parameterGestureChanged (int, bool) override {}
    int switchedOn = 0;
};

using EditorFollowsHostTest = EditorTest;

// With an editor open, a host change of the parameter that the large knob
// carries reaches both the knob's handler and the processor's own follower;
// the guitarist must hear one model change, not two.
TEST_F (EditorFollowsHostTest, hostChangeOfTheKnobsAmpGainSelectsOnceWithOneCrossfade)
{
    openEditor();
    runUntilRestored();
    ASSERT_EQ (processor->mainKnobParameterId, ID::ampGain);

    auto* gain = processor->parameterState.getParameter (ID::ampGain);
    auto* smooth = processor->parameterState.getParameter (ID::ampSmooth);
    SwitchOnCounter crossfades;
    smooth->addListener (&crossfades);

    for (const float value : { 8.5f, 3.0f, 10.0f })
    {
        SCOPED_TRACE ("amp gain " + juce::String (value));
        smooth->setValueNotifyingHost (0.0f);
        crossfades.switchedOn = 0;
        const int selectionsBefore = ProcessorInternals::ampModelSelectionCount (*processor).load();

        gain->setValueNotifyingHost (gain->convertTo0to1 (value));
        runPollsAndPendingMessages();

        EXPECT_EQ (ProcessorInternals::ampModelSelectionCount (*processor).load() - selectionsBefore, 1);
        EXPECT_EQ (crossfades.switchedOn, 1);
        const bool isAmp1 = processor->parameterState.getRawParameterValue (ID::isAmp1)->load() >= 0.5f;
        EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), (isAmp1 ? 0 : 19) + (int) ((value - 1.0f) * 2.0f));
    }

    smooth->removeListener (&crossfades);
}

} // namespace
