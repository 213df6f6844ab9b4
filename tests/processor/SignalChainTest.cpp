#include "ProcessorTestSupport.h"
#include "tests/support/ProcessorInternals.h"
#include "processor/ParameterIds.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{

// A model that passes its input through and counts its blocks, so that the
// chain around it can be checked sample for sample.
class CountingModel : public neural::DSP
{
public:
    explicit CountingModel (double factor = 1.0) : DSP (48000.0), gain (factor) {}

    void processSamples (double* input, double* output, int32_t numFrames) override
    {
        ++blocks;
        for (int32_t frame = 0; frame < numFrames; ++frame)
            output[frame] = input[frame] * gain;
    }

    int blocks = 0;
    double gain;
};

class SignalChainTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        configure();
    }

    // A new processor in place of the current one, for cases that compare runs.
    void replaceProcessor()
    {
        processor = std::make_unique<EqAudioProcessor>();
        configure();
    }

    void configure()
    {
        // Unity input and output gain, gate off, no reverb: only the fixed bands colour the signal.
        setParameter (ID::inputGain, 0.0f);
        setParameter (ID::outputGain, 3.5f);
        setParameter (ID::noiseGate, -100.0f);
        setParameter (ID::reverb, 0.0f);
        // No cabinet: the factory list's "Off", as the editor hands it over.
        processor->handOverImpulseResponse (nullptr);
        modelEntry = -1;
    }

    // As a host's change names it: the model in a bank entry of its own, which
    // the parameters then name. A change after the first block fades to it.
    void useModel (std::shared_ptr<neural::DSP> model)
    {
        modelEntry = (modelEntry + 1) % 19;
        ProcessorInternals::ampModels (*processor)[(size_t) modelEntry] = std::move (model);
        setParameter (ID::isAmp1, 1.0f);
        setParameter (ID::ampGain, 1.0f + 0.5f * (float) modelEntry);
    }

    int modelEntry = -1;

    void prepare (int channels, double sampleRate = 48000.0, int blockSize = 512)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    juce::AudioBuffer<float> process (juce::AudioBuffer<float> buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        return buffer;
    }

    static juce::AudioBuffer<float> constant (int channels, int frames, float value)
    {
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, frames);
        return buffer;
    }

    static juce::AudioBuffer<float> tone (int channels, int frames, int offset = 0)
    {
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int channel = 0; channel < channels; ++channel)
            for (int frame = 0; frame < frames; ++frame)
                buffer.setSample (channel, frame, 0.25f * (float) std::sin (0.05 * (frame + offset)));
        return buffer;
    }

    // A stereo tone of frames, processed in host blocks of blockFrames.
    juce::AudioBuffer<float> processToneInBlocks (int frames, int blockFrames)
    {
        juce::AudioBuffer<float> output (2, frames);
        for (int start = 0; start < frames; start += blockFrames)
        {
            const auto length = std::min (blockFrames, frames - start);
            const auto block = process (tone (2, length, start));
            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, start, block, channel, 0, length);
        }
        return output;
    }

    // The message thread clears "amp smooth" after the audio thread marked the
    // end of a fade, so the loop runs first.
    bool ampSmooth()
    {
        return parameter (ID::ampSmooth).getValue() >= 0.5f;
    }
};

TEST_F (SignalChainTest, prepareDerivesTheLengthsOfTheChainsOwnRateAtEveryHostRate)
{
    // The chain runs at 48 kHz behind a converter pair at any other host
    // rate, so its lengths and tunings are the 48 kHz ones.
    for (const auto hostRate : { 48000.0, 44100.0, 384000.0 })
    {
        SCOPED_TRACE (juce::String (hostRate) + " Hz");
        processor->prepareToPlay (hostRate, 512);
        EXPECT_EQ (ProcessorInternals::ampModel (*processor).crossfadeLength, 9600u);
        EXPECT_EQ (ProcessorInternals::fadeIn (*processor).fadeInLength, 24000u);
        EXPECT_EQ (ProcessorInternals::reverb (*processor).reverbWriteIndex, 1680);
        EXPECT_EQ (ProcessorInternals::reverb (*processor).reverbReadIndex, 0);
        EXPECT_NEAR (ProcessorInternals::ampModel (*processor).crossfadeLowpass.b0, 0.16591f, 1e-4f);
        EXPECT_EQ (ProcessorInternals::ampModel (*processor).crossfadeLowpass.b1, ProcessorInternals::ampModel (*processor).crossfadeLowpass.b0);
        EXPECT_NEAR (ProcessorInternals::ampModel (*processor).crossfadeLowpass.a1, -0.66818f, 1e-4f);
        EXPECT_EQ (processor->getInputLevelDb(), -100.0f);
        EXPECT_EQ (processor->getOutputLevelDb(), -100.0f);
        for (const auto& band : ProcessorInternals::tone (*processor).toneBands)
            EXPECT_EQ (band.sampleRate, 48000.0f);

        // Only the conversion's delay is reported, under a millisecond.
        if (hostRate == 48000.0)
            EXPECT_EQ (processor->getLatencySamples(), 0);
        else
            EXPECT_TRUE (processor->getLatencySamples() > 0 && processor->getLatencySamples() <= hostRate * 0.001);
    }
}

TEST_F (SignalChainTest, monoRunsOnChannelZeroAloneAndMatchesStereoOfTheSameSignal)
{
    auto model = std::make_shared<CountingModel>();
    useModel (model);
    prepare (1);
    const auto mono = process (tone (1, 512));

    replaceProcessor();
    useModel (std::make_shared<CountingModel>());
    prepare (2);
    const auto stereo = process (tone (2, 512));

    for (int frame = 0; frame < 512; ++frame)
    {
        EXPECT_FLOAT_EQ (mono.getSample (0, frame), stereo.getSample (0, frame)) << frame;
        EXPECT_FLOAT_EQ (stereo.getSample (1, frame), stereo.getSample (0, frame)) << frame;
    }
}

TEST_F (SignalChainTest, monoReverbRunsOnChannelZero)
{
    useModel (std::make_shared<CountingModel>());
    setParameter (ID::reverb, 0.5f);
    prepare (1);

    auto impulse = constant (1, 8192, 0.0f);
    impulse.setSample (0, 0, 1.0f);
    const auto first = process (impulse);
    // The tail arrives after the 35 ms pre-delay plus the reverb's own delays.
    double tail = 0.0;
    for (int frame = 0; frame < 1680 + 2679; ++frame)
        EXPECT_LT (std::abs (first.getSample (0, frame)), frame == 0 ? 2.0f : 0.1f) << frame;
    for (int frame = 1680 + 2679; frame < 8192; ++frame)
        tail += std::abs (first.getSample (0, frame));
    EXPECT_GT (tail, 1e-4);
}

TEST_F (SignalChainTest, stereoInputRampTakesOneStepPerFrameOnBothChannels)
{
    useModel (std::make_shared<CountingModel>());
    prepare (2);
    process (constant (2, 512, 0.0f));

    // From factor 1 toward 10^(6/10) over 9600 steps; both channels take each frame's step.
    setParameter (ID::inputGain, 6.0f);
    const auto target = (float) std::pow (10.0, 0.6);
    const auto rampValue = [target] (int step) { return 1.0f + (target - 1.0f) * (float) step / 9600.0f; };

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 1.0f, 512);
    process (buffer);

    // The mono sum holds half of channel 1's gain.
    const auto& mono = ProcessorInternals::workBuffers (*processor)[0];
    for (int frame = 0; frame < 512; frame += 51)
        EXPECT_NEAR (mono[(size_t) frame] * 2.0, rampValue (frame + 1), 1e-4) << frame;

    // 9600 steps at one per frame, whatever the channel count: still
    // running after 4800 frames, done after 9600.
    for (int block = 0; block < 8; ++block)
        process (constant (2, 512, 0.0f));
    process (buffer);
    EXPECT_LT (ProcessorInternals::workBuffers (*processor)[0][100] * 2.0, target - 0.1);
    for (int block = 0; block < 9; ++block)
        process (constant (2, 512, 0.0f));
    process (buffer);
    EXPECT_NEAR (ProcessorInternals::workBuffers (*processor)[0][100] * 2.0, target, 1e-5);
}

TEST_F (SignalChainTest, gateRunsFromItsMinus99Point8Step)
{
    // A very quiet signal far below every threshold: only a running gate changes it.
    const struct
    {
        float threshold;
        bool gated;
    } cases[] = { { -100.0f, false }, { -99.9f, false }, { -99.8f, true } };

    juce::AudioBuffer<float> reference;
    for (const auto& entry : cases)
    {
        replaceProcessor();
        useModel (std::make_shared<CountingModel>());
        setParameter (ID::noiseGate, entry.threshold);
        prepare (1);

        process (constant (1, 4800, 1e-7f));
        const auto output = process (constant (1, 4800, 1e-7f));
        if (! entry.gated)
        {
            if (reference.getNumSamples() == 0)
                reference = output;
            EXPECT_EQ (output.getSample (0, 4000), reference.getSample (0, 4000)) << entry.threshold;
            EXPECT_GT (output.getSample (0, 4000), 0.5e-7f) << entry.threshold;
        }
        else
        {
            EXPECT_LT (std::abs (output.getSample (0, 4000)), 0.5f * reference.getSample (0, 4000)) << entry.threshold;
        }
    }
}

TEST_F (SignalChainTest, gateOpensOnALoudNoteWithinTheFirstBlockAfterPreparing)
{
    // The gate's channel is made while preparing, before any threshold is
    // known; the first note still opens it at the rate of its own threshold.
    juce::AudioBuffer<float> open;
    for (float threshold : { -100.0f, -80.0f, -99.8f })
    {
        replaceProcessor();
        useModel (std::make_shared<CountingModel>());
        setParameter (ID::noiseGate, threshold);
        prepare (1);
        const auto output = process (tone (1, 512));
        if (threshold == -100.0f)
        {
            open = output;
            continue;
        }
        // Open after some 250 frames; the bands after the gate still ring with
        // the onset they were spared, so levels are compared, not samples.
        EXPECT_NEAR (output.getRMSLevel (0, 300, 212), open.getRMSLevel (0, 300, 212), 0.05f * open.getRMSLevel (0, 300, 212)) << threshold;
    }
}

TEST_F (SignalChainTest, selectionCrossfadesForTheFadeLengthThenSettles)
{
    auto oldModel = std::make_shared<CountingModel> (0.0);
    ProcessorInternals::ampModel (*processor).previousAmpModel = oldModel;
    prepare (2);
    useModel (oldModel);
    process (constant (2, 512, 0.0f));

    auto newModel = std::make_shared<CountingModel> (1.0);
    useModel (newModel);

    // 9600 samples: 18 blocks of 512 leave the fade running, the 19th ends it.
    for (int block = 0; block < 18; ++block)
        process (constant (2, 512, 0.1f));
    EXPECT_TRUE (ampSmooth());
    EXPECT_EQ (oldModel->blocks, 1 + 18);
    process (constant (2, 512, 0.1f));
    EXPECT_FALSE (ampSmooth());
    EXPECT_EQ (ProcessorInternals::ampModel (*processor).previousAmpModel, newModel);

    // Only the active model runs after the fade.
    process (constant (2, 512, 0.1f));
    EXPECT_EQ (oldModel->blocks, 1 + 19);
    EXPECT_EQ (newModel->blocks, 20);
}

TEST_F (SignalChainTest, crossfadeMovesFromTheOldModelToTheNewOne)
{
    // Old model silent, new model unity: the model output rises with the fade position.
    auto oldModel = std::make_shared<CountingModel> (0.0);
    ProcessorInternals::ampModel (*processor).previousAmpModel = oldModel;
    prepare (1, 48000.0, 4800);
    useModel (oldModel);
    process (constant (1, 100, 0.0f));
    useModel (std::make_shared<CountingModel> (1.0));

    process (constant (1, 4800, 0.5f));
    const auto& modelOutput = ProcessorInternals::workBuffers (*processor)[1];
    // The low-pass lags behind the rising mix, so the output stays below it.
    EXPECT_GT (modelOutput[2400], 0.0);
    EXPECT_LT (modelOutput[2400], 0.5 * 2400.0 / 9600.0);
    EXPECT_GT (modelOutput[4799], modelOutput[2400]);
    process (constant (1, 4800, 0.5f));
    // The fade ended on the block's last sample.
    EXPECT_FALSE (ampSmooth());
    process (constant (1, 100, 0.5f));
    EXPECT_NEAR (modelOutput[50], 0.5, 1e-6);
}

TEST_F (SignalChainTest, emptyPreviousSlotFadesInFromSilence)
{
    ProcessorInternals::ampModel (*processor).previousAmpModel.reset();
    prepare (1);
    useModel (nullptr);
    process (constant (1, 512, 0.5f));
    useModel (std::make_shared<CountingModel> (1.0));

    process (constant (1, 512, 0.5f));
    EXPECT_LT (std::abs (ProcessorInternals::workBuffers (*processor)[1][0]), 1e-6);
    EXPECT_GT (ProcessorInternals::workBuffers (*processor)[1][511], 0.0);
}

TEST_F (SignalChainTest, fadeFromAModelIntoItselfRunsItOncePerBlock)
{
    // Re-selected before the fade began: nothing to fade, so the fade ends at once.
    auto model = std::make_shared<CountingModel>();
    ProcessorInternals::ampModel (*processor).previousAmpModel = model;
    prepare (1, 48000.0, 4800);
    useModel (model);
    process (constant (1, 512, 0.1f));
    useModel (model);
    process (constant (1, 512, 0.1f));
    EXPECT_EQ (model->blocks, 2);
    EXPECT_FALSE (ampSmooth());
    EXPECT_NEAR (ProcessorInternals::workBuffers (*processor)[1][0], 0.1, 1e-6);

    // Back to the model that is fading out: the fade goes on against the
    // model's own output and ends as usual, one run per block.
    auto other = std::make_shared<CountingModel> (0.0);
    useModel (other);
    process (constant (1, 4800, 0.1f));
    useModel (model);
    process (constant (1, 2400, 0.1f));
    EXPECT_EQ (model->blocks, 4);
    EXPECT_TRUE (ampSmooth());
    process (constant (1, 2400, 0.1f));
    EXPECT_EQ (model->blocks, 5);
    EXPECT_FALSE (ampSmooth());
    EXPECT_NEAR (ProcessorInternals::workBuffers (*processor)[1][2399], 0.1, 1e-6);
}

TEST_F (SignalChainTest, crossfadeEndsOnTheAudioThreadAloneWithoutTellingTheHost)
{
    // Counts what the host hears of "amp smooth".
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            if (index == ampSmoothIndex)
                ++heard;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        int ampSmoothIndex = -1;
        std::atomic<int> heard { 0 };
    } recorder;
    recorder.ampSmoothIndex = parameter (ID::ampSmooth).getParameterIndex();
    processor->addListener (&recorder);

    auto oldModel = std::make_shared<CountingModel> (0.0);
    prepare (1);
    useModel (oldModel);
    process (constant (1, 512, 0.1f));
    useModel (std::make_shared<CountingModel> (1.0));

    // The fade runs to its end, and on, on a thread of its own, with no
    // message loop: "amp smooth" reads on while it runs and off after it.
    std::atomic<int> blocksWithSmoothOn { 0 };
    std::thread audio ([&] {
        for (int block = 0; block < 24; ++block)
        {
            process (constant (1, 512, 0.1f));
            blocksWithSmoothOn += parameter (ID::ampSmooth).getValue() >= 0.5f ? 1 : 0;
        }
    });
    audio.join();

    EXPECT_EQ (blocksWithSmoothOn.load(), 18);
    EXPECT_LT (parameter (ID::ampSmooth).getValue(), 0.5f);
    EXPECT_EQ (oldModel->blocks, 1 + 19);
    EXPECT_EQ (recorder.heard.load(), 0);

    // A new selection after the end fades again, for the whole fade length:
    // it starts from the output of the model faded in before (0.1, where the
    // new model alone gives 0.2), without a drop, and 18 blocks of 512 leave
    // it running, the 19th ends it.
    useModel (std::make_shared<CountingModel> (2.0));
    process (constant (1, 512, 0.1f));
    EXPECT_EQ (oldModel->blocks, 1 + 19);
    EXPECT_NEAR (ProcessorInternals::workBuffers (*processor)[1][0], 0.1, 1e-6);
    for (int block = 1; block < 18; ++block)
        process (constant (1, 512, 0.1f));
    EXPECT_TRUE (ampSmooth());
    process (constant (1, 512, 0.1f));
    EXPECT_FALSE (ampSmooth());
    processor->removeListener (&recorder);
}

TEST_F (SignalChainTest, nonFiniteInputComesOutAsTheSilenceOfAZeroBlockWithEveryStageOn)
{
    // Two processors in step; one gets the bad blocks, the other zeros in their place.
    auto twin = std::make_unique<EqAudioProcessor>();
    for (auto* each : { processor.get(), twin.get() })
    {
        const auto set = [each] (const char* id, float value) {
            auto* p = each->parameterState.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        };
        set (ID::inputGain, 3.0f);
        set (ID::outputGain, 3.5f);
        set (ID::noiseGate, -60.0f);
        set (ID::reverb, 0.6f);
        each->setRateAndBufferSizeDetails (48000.0, 512);
        each->prepareToPlay (48000.0, 512);
        set (ID::thickness, 2.0f);
        set (ID::presence, 2.5f);
        set (ID::irSelection, 2.0f);
        each->fadeInRequested.store (true);
        set (ID::ampGain, 6.0f);
    }

    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        float value;
        bool wholeBlock;
    } cases[] = {
        { "one NaN sample", nan, false },
        { "a block of NaN", nan, true },
        { "one +inf sample", inf, false },
        { "a block of -inf", -inf, true },
        { "a block of denormals", 1e-40f, true },
    };

    juce::MidiBuffer midi;
    int offset = 0;
    // Returns the output, which must be finite and the twin's to the bit.
    const auto runBoth = [&] (juce::AudioBuffer<float> input, juce::AudioBuffer<float> twinInput) {
        processor->processBlock (input, midi);
        twin->processBlock (twinInput, midi);
        bool same = true;
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = 0; frame < input.getNumSamples(); ++frame)
            {
                EXPECT_TRUE (std::isfinite (input.getSample (channel, frame))) << channel << ", " << frame;
                same = same && input.getSample (channel, frame) == twinInput.getSample (channel, frame);
            }
        EXPECT_TRUE (same);
        return input;
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        for (int block = 0; block < 4; ++block, offset += 512)
            runBoth (tone (2, 512, offset), tone (2, 512, offset));

        auto bad = tone (2, 512, offset);
        if (testCase.wholeBlock)
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (bad.getWritePointer (channel), testCase.value, 512);
        else
            bad.setSample (1, 300, testCase.value);
        runBoth (bad, constant (2, 512, 0.0f));
        offset += 512;

        // Clean sound after it: the same as the twin's, and back once the
        // gate, which the silence closed, has opened again.
        juce::AudioBuffer<float> after;
        for (int block = 0; block < 8; ++block, offset += 512)
            after = runBoth (tone (2, 512, offset), tone (2, 512, offset));
        EXPECT_GT (after.getMagnitude (0, 512), 0.0f);
    }
}

TEST_F (SignalChainTest, toneBandGainsStartAtTheirValuesThenRampOneStepPerFrame)
{
    useModel (std::make_shared<CountingModel>());
    prepare (2);
    // 140 Hz = thickness, 400 Hz = 2 × thickness, 5750 Hz = 2 × presence.
    setParameter (ID::thickness, 3.0f);
    setParameter (ID::presence, -2.0f);

    // A chain that has not played has nothing to ramp from.
    process (constant (2, 512, 0.0f));
    const float starts[] = { 3.0f, 6.0f, -4.0f };
    for (size_t band = 0; band < 3; ++band)
        EXPECT_EQ (ProcessorInternals::tone (*processor).toneBands[band].gainDb, starts[band]) << band;

    // Once playing, one step per stereo frame of each band's 9600-step ramp.
    setParameter (ID::thickness, -1.0f);
    setParameter (ID::presence, 1.0f);
    process (constant (2, 512, 0.0f));
    const float targets[] = { -1.0f, -2.0f, 2.0f };
    for (size_t band = 0; band < 3; ++band)
        EXPECT_NEAR (ProcessorInternals::tone (*processor).toneBands[band].gainDb,
                     starts[band] + (targets[band] - starts[band]) * 512.0f / 9600.0f,
                     1e-4f)
            << band;

    for (int block = 0; block < 18; ++block)
        process (constant (2, 512, 0.0f));
    for (size_t band = 0; band < 3; ++band)
        EXPECT_EQ (ProcessorInternals::tone (*processor).toneBands[band].gainDb, targets[band]) << band;
}

TEST_F (SignalChainTest, reverbAtZeroRingsOutAndNeverReplaysItsTail)
{
    useModel (std::make_shared<CountingModel>());
    setParameter (ID::reverb, 0.6f);
    prepare (2);
    process (tone (2, 4096));
    process (tone (2, 4096, 4096));

    // Off while it rings: the tail fades, then the reverb stops.
    setParameter (ID::reverb, 0.0f);
    for (int block = 0; block < 40; ++block)
        process (constant (2, 2048, 0.0f));
    const auto readIndex = ProcessorInternals::reverb (*processor).reverbReadIndex;
    process (constant (2, 2048, 0.0f));
    EXPECT_EQ (ProcessorInternals::reverb (*processor).reverbReadIndex, readIndex);

    // Back up in silence: nothing of the old tail comes back.
    setParameter (ID::reverb, 0.6f);
    const auto raised = process (constant (2, 4096, 0.0f));
    for (int channel = 0; channel < 2; ++channel)
        for (int frame = 0; frame < 4096; ++frame)
            ASSERT_EQ (raised.getSample (channel, frame), 0.0f) << frame;
}

TEST_F (SignalChainTest, presetFadeInRisesOverHalfASecondAndIgnoresASecondRequest)
{
    useModel (std::make_shared<CountingModel>());
    prepare (2);
    auto reference = std::move (processor);
    replaceProcessor();
    useModel (std::make_shared<CountingModel>());
    prepare (2);

    const auto runBoth = [&] (int frames, int offset) {
        auto faded = process (tone (2, frames, offset));
        std::swap (reference, processor);
        auto plain = process (tone (2, frames, offset));
        std::swap (reference, processor);
        return std::make_pair (faded, plain);
    };

    // The old sound falls over 480 frames (a raised cosine), then the new one
    // rises linearly over 24000.
    const auto gainAt = [] (int frame) {
        return frame < 480 ? (float) (0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * frame / 480.0)) : (float) (frame - 480) / 24000.0f;
    };
    processor->fadeInRequested.store (true);
    for (int block = 0; block < 6; ++block)
    {
        if (block == 3)
            processor->fadeInRequested.store (true); // a second preset: the fade goes on
        const auto [faded, plain] = runBoth (4080, block * 4080);
        for (int frame = 0; frame < 4080; frame += 97)
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_NEAR (faded.getSample (channel, frame), plain.getSample (channel, frame) * gainAt (block * 4080 + frame), 1e-6f)
                    << block << " " << frame;
    }
    const auto [faded, plain] = runBoth (512, 24480);
    EXPECT_FALSE (processor->fadeInRequested.load());
    EXPECT_EQ (faded.getSample (1, 100), plain.getSample (1, 100));
}

TEST_F (SignalChainTest, metersJumpUpAndFallLinearlyOverHalfASecond)
{
    useModel (std::make_shared<CountingModel>());
    prepare (1, 48000.0, 4800);

    process (constant (1, 4800, 0.5f));
    const auto loud = processor->getInputLevelDb();
    EXPECT_NEAR (loud, 20.0f * std::log10 (0.5f), 1e-3f);
    EXPECT_GT (processor->getOutputLevelDb(), -100.0f);

    // The fall starts with the first silent block and takes 24000 steps to -100.
    process (constant (1, 4800, 0.0f));
    EXPECT_NEAR (processor->getInputLevelDb(), loud, 1e-3f);
    for (int block = 1; block <= 4; ++block)
    {
        process (constant (1, 4800, 0.0f));
        EXPECT_NEAR (processor->getInputLevelDb(), loud + (-100.0f - loud) * (float) block / 5.0f, 1e-2f) << block;
    }
    process (constant (1, 4800, 0.0f));
    EXPECT_EQ (processor->getInputLevelDb(), -100.0f);

    process (constant (1, 480, 0.5f));
    EXPECT_NEAR (processor->getInputLevelDb(), loud, 1e-3f);
}

TEST_F (SignalChainTest, longHostBlockIsProcessedInSlicesOfThePreparedSize)
{
    // The 400 Hz gain ramps one step per sample per channel, channel 0 first,
    // so in stereo the output shows where every slice began.
    const struct
    {
        int preparedFrames;
        int sliceFrames;
    } cases[] = {
        { 512, 512 },
        { 1000, 1000 },
        // Longer than the work buffers hold.
        { 20000, EqAudioProcessor::maxBlockSize },
    };

    for (const auto& entry : cases)
    {
        const auto run = [&] (int blockFrames) {
            replaceProcessor();
            useModel (std::make_shared<CountingModel>());
            setParameter (ID::reverb, 0.3f);
            processor->toneBandGains[1].store (4.0f);
            prepare (2, 48000.0, entry.preparedFrames);
            return processToneInBlocks (10000, blockFrames);
        };

        const auto whole = run (10000);
        const auto slices = run (entry.sliceFrames);
        for (int frame = 0; frame < 10000; ++frame)
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_FLOAT_EQ (whole.getSample (channel, frame), slices.getSample (channel, frame))
                    << "prepared for " << entry.preparedFrames << ", frame " << frame;
    }
}

TEST_F (SignalChainTest, impulseResponseStageConvolvesOnlyWhileSwitchedOn)
{
    const auto outputWith = [this] (bool withResponse, bool thenOff) {
        replaceProcessor();
        useModel (std::make_shared<CountingModel>());
        prepare (1);
        if (withResponse)
            processor->handOverImpulseResponse (processor->factoryImpulseResponses[0]);
        if (thenOff)
            processor->handOverImpulseResponse (nullptr);
        return process (tone (1, 512));
    };

    const auto dry = outputWith (false, false);
    const auto responseSwitchedOff = outputWith (true, true);
    const auto convolved = outputWith (true, false);

    double difference = 0.0;
    for (int frame = 0; frame < 512; ++frame)
    {
        EXPECT_EQ (responseSwitchedOff.getSample (0, frame), dry.getSample (0, frame));
        difference += std::abs (convolved.getSample (0, frame) - dry.getSample (0, frame));
    }
    EXPECT_GT (difference, 1e-3);
}

} // namespace

namespace
{

TEST_F (SignalChainTest, impulseResponseStageSoundsTheSameInLongAndShortHostBlocks)
{
    // The convolver is called in pieces of a long block; every piece must meet
    // the right input and land at the right place.
    const auto run = [this] (int blockFrames) {
        replaceProcessor();
        useModel (std::make_shared<CountingModel>());
        ProcessorInternals::pendingImpulseResponse (*processor).handOver (processor->factoryImpulseResponses[0]);
        ProcessorInternals::irEnabled (*processor).store (true);
        prepare (2);
        return processToneInBlocks (5000, blockFrames);
    };

    const auto whole = run (5000);
    const auto pieces = run (250);
    for (int frame = 0; frame < 5000; ++frame)
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_NEAR (whole.getSample (channel, frame), pieces.getSample (channel, frame), 1.0e-6f) << frame;
    EXPECT_GT (whole.getMagnitude (0, 4000, 1000), 0.01f);
}

} // namespace
