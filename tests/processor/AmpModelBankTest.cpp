/*
 * Checks how amp model files are named and read into model records, and how the processor's bank
 * of amp models is built, selected and crossfaded. The free tests pass JSON text straight to
 * readAmpModelText. The fixture tests load text into a bank slot through loadAmpModelText and
 * inspect the bank through ProcessorInternals. Selection has two steps: selectAmpModel turns the
 * amp and gain parameters into a bank index, and the next processBlock makes that entry the
 * playing model, fading from the one before. Entries follow the file order, nineteen gains per
 * amp, so amp 2 starts at index 19.
 */
#include "ProcessorTestSupport.h"

#include "neural/wavenet/WaveNet.h"
#include "processor/AmpModelFile.h"
#include "tests/support/ProcessorInternals.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

// A four-tap linear model with a bias: five weights.
std::string linearModelText (const std::string& weights, const std::string& version = "0.5.4")
{
    // The weights string is pasted raw between the brackets, so callers can put non-numbers, huge
    // integers or exponent forms into the array to test the reader.
    return R"({"version": ")" + version + R"(", "architecture": "Linear",
               "config": {"receptive_field": 4, "bias": true},
               "metadata": {"loudness": -14.5}, "weights": [)"
           + weights + R"(], "sample_rate": 48000})";
}

// The read's success is checked without stopping the test, so on failure the default-constructed
// record is still returned.
neural::ModelData read (const std::string& text)
{
    neural::ModelData data;
    EXPECT_TRUE (readAmpModelText (text.data(), text.size(), data));
    return data;
}

TEST (AmpModelFile, fileNamesCarryTheGainWithOneDecimalPlace)
{
    const struct
    {
        int amp;
        double gain;
        const char* name;
    } cases[] = {
        { 1, 1.0, "AMP1-GAIN1.0.json" },
        { 1, 5.5, "AMP1-GAIN5.5.json" },
        { 1, 10.0, "AMP1-GAIN10.0.json" },
        { 2, 1.0, "AMP2-GAIN1.0.json" },
        { 2, 9.5, "AMP2-GAIN9.5.json" },
        { 2, 10.0, "AMP2-GAIN10.0.json" },
    };

    // The gain always keeps one decimal, so 10.0 keeps its ".0" and 1.0 is not shortened to 1.
    for (const auto& entry : cases)
        EXPECT_EQ (ampModelFileName (entry.amp, entry.gain), entry.name);
}

TEST (AmpModelFile, topLevelKeysFillTheModelRecord)
{
    // Each top-level key fills its own field: config and metadata stay as JSON values, and
    // sample_rate becomes expectedSampleRate.
    const auto data = read (linearModelText ("0.5, -0.25, 1.5, 2.0, 0.125"));

    EXPECT_EQ (data.version, "0.5.4");
    EXPECT_EQ (data.architecture, "Linear");
    EXPECT_EQ (data.config, nlohmann::json::parse (R"({"receptive_field": 4, "bias": true})"));
    EXPECT_DOUBLE_EQ (data.metadata["loudness"].get<double>(), -14.5);
    EXPECT_EQ (data.weights, (std::vector<float> { 0.5f, -0.25f, 1.5f, 2.0f, 0.125f }));
    EXPECT_DOUBLE_EQ (data.expectedSampleRate, 48000.0);
}

TEST (AmpModelFile, integerWeightsAreKeptInTheirPlace)
{
    // Integer and exponent literals become floats in their own positions, so 2e1 reads as 20.
    const auto data = read (linearModelText ("0, 0.5, -1, 2e1, 3"));
    EXPECT_EQ (data.weights, (std::vector<float> { 0.0f, 0.5f, -1.0f, 20.0f, 3.0f }));
}

TEST (AmpModelFile, integerWeightsTooLongForSixtyFourBitsAreReadAsNumbers)
{
    // Such a literal overflowed JUCE's integer reading (undefined behaviour, and a wrong weight).
    const auto data = read (linearModelText ("22222222222222222222222, -99999999999999999999, 9223372036854775807, 1, 2"));
    // The size is asserted fatally first so that the indexed reads below stay inside the vector;
    // the over-long literals come out as floating point, for example 22222222222222222222222 as
    // about 2.2222222e22.
    ASSERT_EQ (data.weights.size(), 5u);
    EXPECT_FLOAT_EQ (data.weights[0], 2.2222222e22f);
    EXPECT_FLOAT_EQ (data.weights[1], -1e20f);
    EXPECT_FLOAT_EQ (data.weights[2], 9.223372e18f);
}

TEST (AmpModelFile, weightsThatAreNotNumbersAreSkipped)
{
    // Only the two numbers survive. The string, nested array, object and boolean are dropped
    // without failing the read or shifting the kept weights.
    const auto data = read (linearModelText (R"(0.5, "1.0", [2.0], {"w": 3.0}, true, 0.25)"));
    EXPECT_EQ (data.weights, (std::vector<float> { 0.5f, 0.25f }));
}

TEST (AmpModelFile, configThatIsNotAnObjectBecomesNull)
{
    // The read still succeeds because the text is an object. A wrongly typed config or metadata
    // becomes null, a non-array weights leaves the vector empty, a missing version leaves an empty
    // string, and the unknown key is ignored.
    const auto data = read (R"({"config": [1, 2], "metadata": 3, "weights": 4, "other": 5})");
    EXPECT_TRUE (data.config.is_null());
    EXPECT_TRUE (data.metadata.is_null());
    EXPECT_TRUE (data.weights.empty());
    EXPECT_EQ (data.version, "");
}

TEST (AmpModelFile, textThatIsNotAJsonObjectLeavesTheRecordUntouched)
{
    // Empty text, an array, plain words, a bare number and a truncated object all fail, and the
    // prefilled version shows that the record is left as it was.
    for (const std::string text : { "", "[1, 2]", "not json", "42", "{\"version\": " })
    {
        neural::ModelData data;
        data.version = "kept";
        EXPECT_FALSE (readAmpModelText (text.data(), text.size(), data)) << text;
        EXPECT_EQ (data.version, "kept");
    }
}

// Each test gets a fresh processor, with the bank already filled from the embedded files; buffer
// and midi are shared by every block a test plays, at the 256-frame size that startPlaying
// prepares for.
class AmpModelBankTest : public ProcessorTest
{
protected:
    // Prepared at 48 kHz and one block of silence played: the first block
    // takes the model the parameters name, with nothing to fade from.
    void startPlaying()
    {
        processor->prepareToPlay (48000.0, 256);
        buffer.clear();
        processor->processBlock (buffer, midi);
    }

    juce::AudioBuffer<float> buffer { 2, 256 };
    juce::MidiBuffer midi;
};

TEST_F (AmpModelBankTest, integerWeightsStillBuildTheModel)
{
    const auto text = linearModelText ("0, 0.5, 0, 1, 0");
    // The loudness entry in the metadata is what getHasLoudness reports once slot 3 holds the
    // linear model.
    processor->loadAmpModelText (text.data(), text.size(), 3);

    ASSERT_NE (ProcessorInternals::ampModels (*processor)[3], nullptr);
    EXPECT_TRUE (ProcessorInternals::ampModels (*processor)[3]->getHasLoudness());
}

TEST_F (AmpModelBankTest, modelTheEngineRefusesLeavesItsEntryEmptyAndIsLogged)
{
    CapturingLogger logger;
    // Version 1.5.0 is refused when the model is built, so slot 5 becomes null and exactly one log
    // line gives the reason.
    const auto text = linearModelText ("0.5, 0.5, 0.5, 0.5, 0.5", "1.5.0");
    processor->loadAmpModelText (text.data(), text.size(), 5);

    EXPECT_EQ (ProcessorInternals::ampModels (*processor)[5], nullptr);
    ASSERT_EQ (logger.lines.size(), 1);
    EXPECT_TRUE (logger.lines[0].contains ("unsupported version")) << logger.lines[0];

    // Still usable: the parameters naming the empty entry play dry.
    processor->parameterState.getParameterAsValue (ID::ampGain).setValue (3.5f);
    // Gain 3.5 on amp 1 gives index (3.5 - 1.0) / 0.5 = 5, the slot just emptied.
    processor->selectAmpModel();
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 5);

    startPlaying();
    // A null entry is taken as the active model, so the stage holds no model rather than keeping
    // the previous one.
    EXPECT_EQ (ProcessorInternals::ampModel (*processor).activeAmpModel, nullptr);
    processor->releaseResources();
}

TEST_F (AmpModelBankTest, modelThatCannotTakeTheLongestBlockLeavesItsEntryEmptyAndIsLogged)
{
    // A receptive field of 60001 frames leaves room for blocks of 5535 frames,
    // fewer than the processor's slices of up to 8192.
    const std::string text = R"({"version": "0.5.4", "architecture": "WaveNet", "config": {"layers": [
        {"input_size": 1, "condition_size": 1, "head_size": 1, "channels": 1, "kernel_size": 2,
         "dilations": [60000], "activation": "Tanh", "gated": false, "head_bias": true}],
        "head": null, "head_scale": 0.02},
        "weights": [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0], "sample_rate": 48000})";
    // The failure shows at load time, not on the audio thread: slot 4 is null and the log quotes
    // the 8192-sample request.
    CapturingLogger logger;
    processor->loadAmpModelText (text.data(), text.size(), 4);

    EXPECT_EQ (ProcessorInternals::ampModels (*processor)[4], nullptr);
    ASSERT_EQ (logger.lines.size(), 1);
    EXPECT_TRUE (logger.lines[0].contains ("Asked to accept a buffer of 8192 samples")) << logger.lines[0];
}

TEST_F (AmpModelBankTest, theBankModelsShareOneChunkStorage)
{
    // Every slot holds a WaveNet after construction, and each one must report the same
    // getChunkScratch pointer as slot 0.
    const auto* first = dynamic_cast<const neural::wavenet::WaveNet*> (ProcessorInternals::ampModels (*processor)[0].get());
    ASSERT_NE (first, nullptr);
    for (const auto& model : ProcessorInternals::ampModels (*processor))
    {
        const auto* waveNet = dynamic_cast<const neural::wavenet::WaveNet*> (model.get());
        ASSERT_NE (waveNet, nullptr);
        EXPECT_EQ (waveNet->getChunkScratch(), first->getChunkScratch());
    }
}

TEST_F (AmpModelBankTest, textThatIsNotAJsonObjectLeavesTheEntryUntouched)
{
    CapturingLogger logger;
    // A copy of the shared pointer, so the check after the load compares identity with the very
    // same model object.
    const auto before = ProcessorInternals::ampModels (*processor)[7];
    const std::string text = "[0.5, 0.5]";
    processor->loadAmpModelText (text.data(), text.size(), 7);

    EXPECT_EQ (ProcessorInternals::ampModels (*processor)[7], before);
    // Unlike a model the engine refuses, text that fails to parse writes no log line.
    EXPECT_TRUE (logger.lines.isEmpty());
}

TEST_F (AmpModelBankTest, eachEntryHoldsTheModelOfItsOwnFile)
{
    // Rebuilding an entry alone from its file must give a model that plays
    // exactly like the one in the bank: the bank's order is the file order.
    for (int index : { 0, 1, 9, 18, 19, 28, 36, 37 })
    {
        SCOPED_TRACE (index);
        const auto fromBank = ProcessorInternals::ampModels (*processor)[(size_t) index];
        ASSERT_NE (fromBank, nullptr);

        // The amp and gain follow from the index: 28 gives amp 2 and 1.0 + 0.5 * (28 % 19) = 5.5.
        // The rebuilt entry must be a new object, or matching outputs would prove nothing.
        processor->loadAmpModel (index < 19 ? 1 : 2, 1.0 + 0.5 * (index % 19), index);
        const auto rebuilt = ProcessorInternals::ampModels (*processor)[(size_t) index];
        ASSERT_NE (rebuilt, nullptr);
        ASSERT_NE (rebuilt, fromBank);

        std::vector<double> input (256), bankOutput (256), rebuiltOutput (256);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.3 * std::sin (0.05 * (double) i);

        // Neither model has played audio in this test, so the same sine through each must give
        // bit-identical output; advance moves each model past the 256 frames it processed.
        fromBank->processSamples (input.data(), bankOutput.data(), 256);
        fromBank->advance (256);
        rebuilt->processSamples (input.data(), rebuiltOutput.data(), 256);
        rebuilt->advance (256);
        EXPECT_EQ (bankOutput, rebuiltOutput);
    }
}

TEST_F (AmpModelBankTest, neighbouringGainsHoldDifferentModels)
{
    std::vector<double> input (256), first (256), second (256);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.3 * std::sin (0.05 * (double) i);

    // Indices 9 and 10 are gains 5.5 and 6.0 of amp 1, so differing output shows that neighbouring
    // slots hold different files.
    ProcessorInternals::ampModels (*processor)[9]->processSamples (input.data(), first.data(), 256);
    ProcessorInternals::ampModels (*processor)[10]->processSamples (input.data(), second.data(), 256);
    EXPECT_NE (first, second);
}

// One row: the amp switch, the gain to set, the bank index that must be selected, and the file
// name that index maps back to.
struct SelectionCase
{
    bool isAmp1;
    float ampGain;
    int index;
    const char* fileName;
};

TEST_F (AmpModelBankTest, ampAndGainSelectTheirBankEntryWithACrossfadeOnTheAudioThread)
{
    // Each case names another model than the one before it (the first one than
    // model 0, which the first block plays).
    const SelectionCase cases[] = {
        { true, 5.5f, 9, "AMP1-GAIN5.5.json" },
        { true, 1.0f, 0, "AMP1-GAIN1.0.json" },
        { true, 10.0f, 18, "AMP1-GAIN10.0.json" },
        { false, 1.0f, 19, "AMP2-GAIN1.0.json" },
        { false, 5.5f, 28, "AMP2-GAIN5.5.json" },
        { false, 10.0f, 37, "AMP2-GAIN10.0.json" },
    };

    startPlaying();
    auto& stage = ProcessorInternals::ampModel (*processor);
    ASSERT_EQ (stage.activeAmpModel, ProcessorInternals::ampModels (*processor)[0]);
    ASSERT_FALSE (stage.isCrossfading()) << "the first block plays its model from the start";

    auto& ampSmooth = parameter (ID::ampSmooth);
    for (const auto& selection : cases)
    {
        SCOPED_TRACE (selection.fileName);
        // A host's change: the parameter only, no call into the processor.
        setParameter (ID::isAmp1, selection.isAmp1 ? 1.0f : 0.0f);
        setParameter (ID::ampGain, selection.ampGain);
        // processBlock reads the parameters itself and switches the stage; selectAmpModel has not
        // been called for this change.
        processor->processBlock (buffer, midi);

        EXPECT_EQ (stage.activeAmpModel, ProcessorInternals::ampModels (*processor)[(size_t) selection.index]);
        EXPECT_EQ (ProcessorInternals::playingModelIndex (*processor), selection.index);
        // Rebuilding the file name from the index checks the mapping, for example 37 gives amp 2
        // and 1.0 + 18 * 0.5 = 10.0.
        EXPECT_EQ (ampModelFileName (selection.isAmp1 ? 1 : 2, 1.0 + (selection.index % 19) * 0.5), selection.fileName);
        EXPECT_TRUE (stage.isCrossfading());
        EXPECT_GE (ampSmooth.getValue(), 0.5f) << "\"amp smooth\" reads as on while the fade runs";

        // The message-thread selection must land on the index the audio thread already chose, so
        // the two paths agree.
        processor->selectAmpModel();
        EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), selection.index);
    }

    // The fade ends after 0.2 s, and "amp smooth" with it.
    for (int block = 0; block < 9600 / 256 + 1; ++block)
        processor->processBlock (buffer, midi);
    // 9600 frames is 0.2 s at 48 kHz. The loop plays 9600 / 256 + 1 = 38 blocks, 9728 frames,
    // after which the previous model equals the active one.
    EXPECT_FALSE (stage.isCrossfading());
    EXPECT_LT (ampSmooth.getValue(), 0.5f);
    EXPECT_EQ (stage.previousAmpModel, stage.activeAmpModel);
    processor->releaseResources();
}

TEST_F (AmpModelBankTest, twoChangesBeforeABlockFadeOnceToTheSecondAndAnUnchangedModelDoesNotFade)
{
    startPlaying();
    auto& stage = ProcessorInternals::ampModel (*processor);

    // The same value again, or a host touching "amp smooth", starts nothing.
    setParameter (ID::ampGain, 1.0f);
    // The processor drives "amp smooth" from the fade state, so the host's 1.0 is back below 0.5
    // after the next block.
    parameter (ID::ampSmooth).setValueNotifyingHost (1.0f);
    processor->processBlock (buffer, midi);
    EXPECT_FALSE (stage.isCrossfading());
    EXPECT_LT (parameter (ID::ampSmooth).getValue(), 0.5f);

    setParameter (ID::ampGain, 2.5f);
    setParameter (ID::ampGain, 4.0f);
    // Of two changes before one block, only the second is faded to: gain 4.0 gives index 6, faded
    // from index 0. The position shows that one 256-frame block of the fade has run.
    processor->processBlock (buffer, midi);
    EXPECT_EQ (stage.activeAmpModel, ProcessorInternals::ampModels (*processor)[6]);
    EXPECT_EQ (stage.previousAmpModel, ProcessorInternals::ampModels (*processor)[0]);
    EXPECT_EQ (stage.crossfadePosition, 256u);
    // Only the bank holds the first change's model: nothing else took it.
    EXPECT_EQ (ProcessorInternals::ampModels (*processor)[3].use_count(), 1);
    processor->releaseResources();
}

TEST_F (AmpModelBankTest, selectionReadsAHostChangeBeforeTheTreeHasIt)
{
    // A host sets the parameter itself; the tree follows on a later message.
    auto& gain = parameter (ID::ampGain);
    // The parameter is set directly, as a host does, so the tree is not updated yet; the assertion
    // below confirms that the tree still lags.
    gain.setValueNotifyingHost (gain.convertTo0to1 (7.0f));
    parameter (ID::isAmp1).setValueNotifyingHost (0.0f);
    ASSERT_NE ((float) processor->parameterState.state.getChildWithProperty ("id", ID::ampGain).getProperty ("value"), 7.0f);

    processor->selectAmpModel();
    // Amp 2 at gain 7.0 gives 19 + (7.0 - 1.0) / 0.5 = 31, which can only come from the parameter
    // because the tree still holds the old value.
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 19 + 12);
}

TEST_F (AmpModelBankTest, gainOutsideTheParameterRangeInTheTreeStaysWithinItsAmp)
{
    auto& tree = processor->parameterState.state;
    auto ampGainChild = tree.getChildWithProperty ("id", ID::ampGain);
    processor->parameterState.getParameterAsValue (ID::isAmp1).setValue (false);

    // Writing the tree directly gets past the parameter's range. On amp 2, 50 goes to its top
    // entry, 37, and -3 to its bottom entry, 19, never into amp 1's entries.
    ampGainChild.setProperty ("value", 50.0, nullptr);
    processor->selectAmpModel();
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 37);

    ampGainChild.setProperty ("value", -3.0, nullptr);
    processor->selectAmpModel();
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 19);

    processor->parameterState.getParameterAsValue (ID::isAmp1).setValue (true);
    ampGainChild.setProperty ("value", 50.0, nullptr);
    processor->selectAmpModel();
    // On amp 1 the same out-of-range gain stops at that amp's last entry, 18.
    EXPECT_EQ (ProcessorInternals::ampModelIndex (*processor).load(), 18);
}

} // namespace
