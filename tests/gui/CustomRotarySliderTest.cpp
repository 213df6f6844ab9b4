/*
 * Checks CustomRotarySlider's value handler, driven through a SliderAttachment as the control
 * surface attaches it. It covers label texts, tone band gains, amp model choice, the programmatic
 * selection flag, how many times the handler runs on reattachment, asynchronous IR selection and
 * the small knobs' single label. attach swaps the knob to another parameter, and the attachment's
 * construction itself runs the handler. CountingKnob counts those runs.
 */
#include "ControlTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"
#include "tests/processor/RestoredSound.h"

#include "gui/CustomRotarySlider.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"

#include <BinaryData.h>

#include <array>

namespace
{
using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

// Counts the runs of the value handler.
class CountingKnob : public CustomRotarySlider
{
public:
    using CustomRotarySlider::CustomRotarySlider;

    // Counts and then runs the real handler, so counting leaves the knob's behaviour the same.
    void valueChanged() override
    {
        ++handlerRuns;
        CustomRotarySlider::valueChanged();
    }

    int handlerRuns = 0;
};

// The large knob with its two labels, attached as the control surface attaches it.
class KnobHandlerTest : public ProcessorTest
{
protected:
    // The knob is built after the processor fixture is set up, because it takes the processor and
    // its parameter state.
    void SetUp() override
    {
        ProcessorTest::SetUp();
        knob = std::make_unique<CountingKnob> (BinaryData::buttonbigdial_png, BinaryData::buttonbigdial_pngSize,
                                               *processor, processor->parameterState, nullptr, &nameLabel, &valueLabel);
    }

    // The attachment goes before the knob it drives, and both go before the processor they refer
    // to.
    void TearDown() override
    {
        attachment.reset();
        knob.reset();
        ProcessorTest::TearDown();
    }

    // The old attachment is dropped before parameterId changes. parameterId is set before the new
    // attachment is built, because building it runs the handler, which reads parameterId.
    void attach (const juce::String& parameterId)
    {
        attachment.reset();
        knob->parameterId = parameterId;
        attachment = std::make_unique<Attachment> (processor->parameterState, parameterId, *knob);
    }

    // As the editor's buttons write it: through the state tree, which the
    // amp model selection reads.
    void setIsAmp1 (bool isAmp1) { processor->parameterState.getParameterAsValue (ID::isAmp1) = isAmp1; }

    float parameterValue (const juce::String& id) { return processor->parameterState.getRawParameterValue (id)->load(); }

    std::array<float, 3> toneGains() const
    {
        return { processor->toneBandGains[0].load(), processor->toneBandGains[1].load(),
                 processor->toneBandGains[2].load() };
    }

    juce::Label nameLabel, valueLabel;
    std::unique_ptr<CountingKnob> knob;
    std::unique_ptr<Attachment> attachment;
};

struct LabelCase
{
    const char* parameterId;
    double value;
    bool isAmp1;
    const char* title;
    const char* valueText;
    std::array<float, 3> toneGains; // dB of the 140, 400 and 5750 Hz bands afterwards
};

std::ostream& operator<< (std::ostream& out, const LabelCase& c)
{
    return out << c.parameterId << " at " << c.value;
}

class KnobLabelTest : public KnobHandlerTest, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P (KnobLabelTest, turningTheKnobWritesItsTextsAndToneGains)
{
    const auto& c = GetParam();
    // Set before attach, because the attachment's own handler run already writes the amp-dependent
    // title.
    setIsAmp1 (c.isAmp1);
    attach (c.parameterId);

    // Synchronous, so the labels and gains can be checked on the next line.
    knob->setValue (c.value, juce::sendNotificationSync);

    EXPECT_EQ (nameLabel.getText(), c.title);
    EXPECT_EQ (valueLabel.getText(), c.valueText);
    const auto gains = toneGains();
    for (size_t band = 0; band < 3; ++band)
        EXPECT_FLOAT_EQ (gains[band], c.toneGains[band]) << "band " << band;
    // The value also reaches the parameter through the attachment.
    EXPECT_FLOAT_EQ (parameterValue (c.parameterId), (float) c.value);
}

// Thickness drives the 140 Hz band by its value and the 400 Hz band by twice it; presence drives
// the 5750 Hz band by twice its value.
INSTANTIATE_TEST_SUITE_P (
    Parameters, KnobLabelTest,
    // The tone bands by the mapping every preset and session uses.
    ::testing::Values (LabelCase { ID::thickness, 3.0, true, "DECIMATE\n", "3.0 dB", { 3.0f, 6.0f, 0.0f } },
                       LabelCase { ID::thickness, -6.0, true, "DECIMATE\n", "-6.0 dB", { -6.0f, -12.0f, 0.0f } },
                       LabelCase { ID::presence, -6.0, true, "SCORCH\n", "-6.0 dB", { 0.0f, 0.0f, -12.0f } },
                       LabelCase { ID::presence, 6.0, true, "SCORCH\n", "6.0 dB", { 0.0f, 0.0f, 12.0f } },
                       // The single-precision product is truncated: 0.53f × 100 lies just below 53.
                       LabelCase { ID::reverb, 0.37, true, "REVERB\n", "37%", {} },
                       LabelCase { ID::reverb, 0.53, true, "REVERB\n", "52%", {} },
                       LabelCase { ID::reverb, 0.59, true, "REVERB\n", "58%", {} },
                       LabelCase { ID::reverb, 1.0, true, "REVERB\n", "100%", {} },
                       // The float nearest −99.9 lies below the double −99.9: still off.
                       LabelCase { ID::noiseGate, -100.0, true, "GATE\n", "OFF", {} },
                       LabelCase { ID::noiseGate, -99.9, true, "GATE\n", "OFF", {} },
                       LabelCase { ID::noiseGate, -99.8, true, "GATE\n", "-99.8 dB", {} },
                       LabelCase { ID::noiseGate, -80.0, true, "GATE\n", "-80.0 dB", {} },
                       LabelCase { ID::ampGain, 5.5, true, "GAIN 1\n", "5.5", {} },
                       LabelCase { ID::ampGain, 10.0, false, "GAIN 2\n", "10.0", {} }));

// Sets the two tone knobs by reattaching one knob, as the surface does, then checks that a
// restored state reproduces the sound.
TEST_F (KnobHandlerTest, toneTheKnobSetSoundsTheSameAfterARestore)
{
    attach (ID::thickness);
    knob->setValue (3.0, juce::sendNotificationSync);
    attach (ID::presence);
    knob->setValue (-2.0, juce::sendNotificationSync);

    vexmire::test::expectRestoreSoundsTheSame (*processor);
}

TEST_F (KnobHandlerTest, ampGainSelectsTheModelOfAmpAndGain)
{
    struct Case
    {
        bool isAmp1;
        double gain;
        int modelIndex;
    };
    // The expected indices fit (gain − 1) × 2, plus 19 for amp 2. For example, amp 2 at 10.0 gives
    // 18 + 19 = 37.
    const Case cases[] = { { true, 1.0, 0 }, { true, 5.5, 9 }, { false, 1.5, 20 }, { false, 10.0, 37 } };

    attach (ID::ampGain);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.isAmp1 ? "amp 1" : "amp 2") << " at " << c.gain);
        setIsAmp1 (c.isAmp1);
        knob->setValue (c.gain, juce::sendNotificationSync);

        EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), c.modelIndex);
        EXPECT_FLOAT_EQ (parameterValue (ID::ampGain), (float) c.gain);
    }
}

TEST_F (KnobHandlerTest, boostGainDrivesTheAmpGainParameter)
{
    setIsAmp1 (false);
    attach (ID::boostGain);
    knob->setValue (4.0, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (parameterValue (ID::ampGain), 4.0f);
    // Amp 2 at 4.0 by the same fit: 19 + (4 − 1) × 2.
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 19 + 6);
    // "boost gain" has no title: both labels are emptied.
    EXPECT_EQ (nameLabel.getText(), "");
    EXPECT_EQ (valueLabel.getText(), "");
}

// With the flag set, one handler run leaves the labels and clears the flag, but still does the
// audio work.
TEST_F (KnobHandlerTest, programmaticSelectionKeepsTheLabelsButNotTheWork)
{
    attach (ID::thickness);
    ASSERT_EQ (nameLabel.getText(), "DECIMATE\n");
    ASSERT_EQ (valueLabel.getText(), "0.0 dB");

    processor->programmaticSelection = true;
    knob->setValue (3.0, juce::sendNotificationSync);

    EXPECT_EQ (nameLabel.getText(), "DECIMATE\n");
    EXPECT_EQ (valueLabel.getText(), "0.0 dB");
    EXPECT_FALSE (processor->programmaticSelection);
    // The tone gain changed even though the labels did not.
    EXPECT_FLOAT_EQ (processor->toneBandGains[0].load(), 3.0f);

    // The amp model follows even while the labels are left alone.
    attach (ID::ampGain);
    processor->programmaticSelection = true;
    knob->setValue (7.0, juce::sendNotificationSync);
    // Amp 1 at 7.0: (7 − 1) × 2 = 12.
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 12);
    EXPECT_FALSE (processor->programmaticSelection);
}

TEST_F (KnobHandlerTest, reattachmentRunsTheHandlerTwiceWhenTheValueDiffers)
{
    struct Case
    {
        float thickness;
        int runs;
        const char* title;
        const char* valueText;
    };
    // The knob carries "reverb" at 0.0 before; a programmatic click re-attaches it.
    const Case cases[] = {
        // The first run clears the flag and leaves the labels, the second writes them.
        { 3.0f, 2, "DECIMATE\n", "3.0 dB" },
        // The same value: only the attachment's own run, which leaves the labels.
        { 0.0f, 1, "REVERB\n", "0%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "thickness " << c.thickness);
        // setParameter resets both values at the start of each case, so one case cannot leak into
        // the next.
        setParameter (ID::reverb, 0.0f);
        setParameter (ID::thickness, c.thickness);
        attach (ID::reverb);
        ASSERT_EQ (nameLabel.getText(), "REVERB\n");

        // The flag is set just before reattachment, so the runs counted are only those of attach.
        processor->programmaticSelection = true;
        knob->handlerRuns = 0;
        attach (ID::thickness);

        EXPECT_EQ (knob->handlerRuns, c.runs);
        EXPECT_FALSE (processor->programmaticSelection);
        EXPECT_EQ (nameLabel.getText(), c.title);
        EXPECT_EQ (valueLabel.getText(), c.valueText);
    }
}

// The IR knob chooses a factory box item by value + 1 and synchronously, but the box's listeners
// hear of it only once messages run.
TEST_F (KnobHandlerTest, irSelectionSelectsTheFactoryItemAsynchronously)
{
    struct CountingListener : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++changes; }
        int changes = 0;
    } listener;

    attach (ID::irSelection);
    // Clears any messages the attachment posted, so the listener counts only the change made
    // below.
    runPollsAndPendingMessages();
    processor->factoryIrBox.addListener (&listener);

    knob->setValue (4.0, juce::sendNotificationSync);
    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 5);
    EXPECT_EQ (listener.changes, 0);
    runPollsAndPendingMessages();
    EXPECT_EQ (listener.changes, 1);

    // 15 gives id 16, so the mapping holds beyond the first items.
    knob->setValue (15.0, juce::sendNotificationSync);
    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 16);
    processor->factoryIrBox.removeListener (&listener);
}

// The input and output knobs show their value in their one label.
class SmallKnobTest : public KnobHandlerTest
{
protected:
    // Replaces the base SetUp rather than extending it: the small knob gets a single label and no
    // value label, so the base's large knob is never built.
    void SetUp() override
    {
        ProcessorTest::SetUp();
        knob = std::make_unique<CountingKnob> (BinaryData::rotarydial_png, BinaryData::rotarydial_pngSize, *processor,
                                               processor->parameterState, nullptr, &nameLabel, nullptr);
    }
};

TEST_F (SmallKnobTest, showsItsValueInDbAndLeavesTheFlagAlone)
{
    for (const auto* id : { ID::inputGain, ID::outputGain })
    {
        SCOPED_TRACE (id);
        // Cleared, so the 0.0 dB text can only come from this attach.
        nameLabel.setText ("", juce::dontSendNotification);
        // Set to show that the small knobs' handler neither obeys nor clears the flag.
        processor->programmaticSelection = true;

        // The attachment runs the handler even though the value does not change.
        attach (id);
        EXPECT_EQ (nameLabel.getText(), "0.0 dB");

        knob->setValue (-20.0, juce::sendNotificationSync);
        EXPECT_EQ (nameLabel.getText(), "-20.0 dB");
        knob->setValue (12.5, juce::sendNotificationSync);
        EXPECT_EQ (nameLabel.getText(), "12.5 dB");

        EXPECT_TRUE (processor->programmaticSelection);
        // Put back to 0, so the next id's attach starts from the same value.
        setParameter (id, 0.0f);
    }
}
} // namespace
