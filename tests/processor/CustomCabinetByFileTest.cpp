/*
 * Tests how the processor restores a custom cabinet chosen by file from a user folder, when that
 * folder's listing has changed since the state was saved. Each WAV file written here holds a
 * single sample that identifies which file a response was built from. The tests set the state
 * properties that the custom list records, then restore either through setStateInformation or by
 * applying a preset file and calling restoreIrSelection. Each check first reads the impulse
 * response handed to the audio side before any message runs. It then waits for the folder scan and
 * the message loop and checks the list box, the rewritten ids and the log.
 */
#include "ProcessorTestSupport.h"

#include "processor/ParameterIds.h"
#include "tests/support/HeapCounter.h"
#include "tests/support/ProcessorInternals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <thread>

namespace
{

// sampleOf divides a tap by this gain, so it recovers a file's sample only if responses are built
// by scaling the file by exactly this factor.
constexpr float impulseResponseGain = 0.12589254f; // 10^-0.9
// lastIr stores a custom id offset by this count. For example, Charlie at id 2 is recorded as 21.
constexpr int factoryItems = 19;

// Creates a uniquely named directory under the system temp folder and deletes it, with all its
// contents, when the object is destroyed.
struct TemporaryFolder
{
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("cabinet-by-file", ""))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// A mono 16-bit WAV file at 48000 Hz of one sample, which tells its response
// from the others.
juce::File writeOneSampleWav (const juce::File& file, float sample)
{
    juce::AudioBuffer<float> buffer (1, 1);
    buffer.setSample (0, 0, sample);
    juce::WavAudioFormat format;
    // The writer is destroyed on return, which completes the file before any caller reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
    EXPECT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, 1);
    return file;
}

// The sample of the one-sample file a response was built from; NaN for none.
float sampleOf (const std::shared_ptr<dsp::ImpulseResponse>& response)
{
    // A response with anything other than one tap did not come from one of these files. NaN is
    // returned then because it never compares equal in EXPECT_FLOAT_EQ.
    if (response == nullptr || response->getTaps().size() != 1)
        return std::numeric_limits<float>::quiet_NaN();
    // For example, Charlie's 0.5 is built into a tap of about 0.0629, and dividing by the gain
    // gives 0.5 back.
    return response->getTaps().front() / impulseResponseGain;
}

class CustomCabinetByFile : public ProcessorTest
{
protected:
    // The folder {Bravo Closet, Charlie} with Charlie chosen in the list, as
    // the list's change handler records it.
    void SetUp() override
    {
        // The base SetUp runs first so that processor exists before choose writes into its state.
        ProcessorTest::SetUp();
        writeOneSampleWav (file ("Bravo Closet"), 0.25f);
        writeOneSampleWav (file ("Charlie"), 0.5f);
        // Charlie is the second of the two names in sorted order, hence id 2.
        choose ("Charlie", 2);
    }

    juce::File file (const juce::String& name) const { return temporary.folder.getChildFile (name + ".wav"); }

    void choose (const juce::String& name, int id)
    {
        // All five properties are written together. For Charlie at id 2, this gives lastIr 21,
        // irOption 19 and customIrOption 2.
        auto& state = processor->parameterState.state;
        state.setProperty (StateKey::customIr, file (name).getFullPathName(), nullptr);
        state.setProperty (StateKey::customIrId, id, nullptr);
        state.setProperty (StateKey::lastIr, id + factoryItems, nullptr);
        state.setProperty (StateKey::irOption, factoryItems, nullptr);
        state.setProperty (StateKey::customIrOption, id, nullptr);
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block) { processor->setStateInformation (block.getData(), (int) block.getSize()); }

    // A preset applied as the preset strip applies it: the file, then the
    // impulse-response selection of its two ids.
    void recallPreset (const juce::String& name)
    {
        processor->presetManager->applyPresetFile (name);
        const auto& state = processor->parameterState.state;
        // The two options are read back from the state that the preset file just loaded, and a
        // missing property is read as 0.
        processor->restoreIrSelection ((int) state.getProperty (StateKey::irOption, 0), (int) state.getProperty (StateKey::customIrOption, 0));
    }

    // Both helpers read the processor's audio-side state through test internals, without going
    // through the list box.
    std::shared_ptr<dsp::ImpulseResponse> pending() { return ProcessorInternals::pendingImpulseResponse (*processor).peek(); }
    bool enabled() { return ProcessorInternals::irEnabled (*processor).load(); }

    TemporaryFolder temporary;
};

// One row per change made to the folder after saving, with what a restore must then show: the
// sample of the handed-over response, the list id and the box text.
struct FolderChange
{
    const char* name;
    std::function<void (const juce::File& folder)> change;
    float expectedSample; // NaN: no cabinet
    int expectedId;
    const char* expectedText;
};

// Alpha Room sorts first and moves Charlie from id 2 to 3. Deleting Bravo Closet moves Charlie to
// 1. Deleting Charlie leaves no cabinet, no selection, and text naming the missing file.
const FolderChange folderChanges[] = {
    { "a file added before the chosen one",
      [] (const juce::File& folder) { writeOneSampleWav (folder.getChildFile ("Alpha Room.wav"), 0.125f); },
      0.5f, 3, "Charlie" },
    { "another file deleted", [] (const juce::File& folder) { folder.getChildFile ("Bravo Closet.wav").deleteFile(); }, 0.5f, 1, "Charlie" },
    { "the chosen file deleted",
      [] (const juce::File& folder) { folder.getChildFile ("Charlie.wav").deleteFile(); },
      std::numeric_limits<float>::quiet_NaN(), 0, "(missing) Charlie" },
};

TEST_F (CustomCabinetByFile, restoreAndPresetRecallSelectTheChosenFileWhereverTheFolderListsItNow)
{
    // The preset and the saved state are both taken while Charlie sits at id 2. The guard removes
    // the preset even when an ASSERT ends the test early.
    processor->presetManager->writePresetFile ("Cabinet By File");
    const auto saved = save();
    const juce::ScopeGuard removePreset { [this] { processor->presetManager->removePresetFile ("Cabinet By File"); } };
    const auto folder = temporary.folder;
    const auto charlie = file ("Charlie");
    // Charlie's bytes are kept so that each run can rewrite the file after an earlier run deleted
    // it.
    const auto charlieBytes = [&] {
        juce::MemoryBlock bytes;
        charlie.loadFileAsData (bytes);
        return bytes;
    }();

    // Two ways of restoring times three folder changes gives six runs.
    for (const bool byPreset : { false, true })
    {
        for (const auto& change : folderChanges)
        {
            SCOPED_TRACE (juce::String (byPreset ? "preset recall, " : "restore, ") + change.name);
            // The folder as it was saved, then changed; a new processor that
            // had loaded another folder and plays one of its files.
            folder.deleteRecursively();
            // The folder is rebuilt from scratch each run, so no earlier change carries over into
            // the next one.
            folder.createDirectory();
            writeOneSampleWav (file ("Bravo Closet"), 0.25f);
            charlie.replaceWithData (charlieBytes.getData(), charlieBytes.getSize());
            change.change (folder);

            // A fresh processor first lists and plays a file from another folder. The restore must
            // therefore replace both the list and the response rather than finding them already
            // set.
            processor = std::make_unique<EqAudioProcessor>();
            TemporaryFolder other;
            writeOneSampleWav (other.folder.getChildFile ("Other.wav"), 1.0f);
            processor->scanCustomIrFolder (other.folder);
            ASSERT_TRUE (waitForCustomIrScan());
            processor->handOverImpulseResponse (processor->customImpulseResponse (1));

            // Capturing starts only now, so only log lines from the restore itself are counted.
            const CapturingLogger log;
            if (byPreset)
                recallPreset ("Cabinet By File");
            else
                restore (saved);

            // At once, before any message: a host may render straight away.
            const bool none = std::isnan (change.expectedSample);
            // These checks run before waitForCustomIrScan. The restore has to hand over Charlie's
            // response from its path alone, without the folder scan.
            EXPECT_EQ (enabled(), ! none);
            if (none)
                EXPECT_EQ (pending(), nullptr);
            else
                EXPECT_FLOAT_EQ (sampleOf (pending()), change.expectedSample);
            // A single log line is expected, and only when the file is missing. That line must
            // name the file's full path.
            EXPECT_EQ (log.lines.size(), none ? 1 : 0);
            if (none)
                EXPECT_TRUE (log.lines[0].contains (charlie.getFullPathName())) << log.lines[0];

            // Once the scan and the messages have run, the list must show the file at its new
            // place.
            ASSERT_TRUE (waitForCustomIrScan());
            runPollsAndPendingMessages();
            EXPECT_EQ (processor->customIrBox.getSelectedId(), change.expectedId);
            EXPECT_EQ (processor->customIrBox.getText(), change.expectedText);
            EXPECT_EQ (processor->factoryIrBox.getSelectedId(), factoryItems);
            EXPECT_EQ (enabled(), ! none);
            if (! none)
            {
                // The item's response is the one handed over: the file is read once.
                EXPECT_EQ (processor->customImpulseResponse (change.expectedId), pending());
                // Recorded at its new place, so that an older version reads it too.
                EXPECT_EQ ((int) processor->parameterState.state.getProperty (StateKey::lastIr), change.expectedId + factoryItems);
                EXPECT_EQ ((int) processor->parameterState.state.getProperty (StateKey::customIrId), change.expectedId);
            }
            // The path is kept even when the file is missing, so a later restore can still look
            // for it.
            EXPECT_EQ (processor->parameterState.state.getProperty (StateKey::customIr).toString(), charlie.getFullPathName());
        }
    }
}

TEST_F (CustomCabinetByFile, aRestoreOnAHostsWorkerThreadHandsTheFileOverBeforeItReturns)
{
    // The state is saved with Charlie at id 2. Adding Alpha Room afterwards puts Charlie at id 3.
    const auto saved = save();
    writeOneSampleWav (file ("Alpha Room"), 0.125f);
    processor = std::make_unique<EqAudioProcessor>();

    // The restore runs on another thread and is joined. By the time it returns, the response must
    // already be handed over, before the message loop has run at all.
    std::thread host ([&] { restore (saved); });
    host.join();
    EXPECT_TRUE (enabled());
    EXPECT_FLOAT_EQ (sampleOf (pending()), 0.5f);

    // The list follows once the message thread runs.
    ASSERT_TRUE (vexmire::test::runMessageLoopUntil ([this] { return processor->customIrBox.getSelectedId() == 3; }));
    EXPECT_EQ (processor->customImpulseResponse (3), pending());
}

TEST_F (CustomCabinetByFile, offInEitherListStaysOffWhenTheFolderChanges)
{
    // Factory "Off" sets the custom list to its "Off"; both leave the
    // custom ids past the file that "customIR" names.
    auto& state = processor->parameterState.state;
    // This option value is written into the preset. lastIr is changed only afterwards, so it
    // reaches the saved state alone.
    state.setProperty (StateKey::customIrOption, 3, nullptr); // "Off" of {Bravo Closet, Charlie}
    processor->presetManager->writePresetFile ("Both Off");
    const juce::ScopeGuard removePreset { [this] { processor->presetManager->removePresetFile ("Both Off"); } };
    state.setProperty (StateKey::lastIr, 3 + factoryItems, nullptr);
    const auto saved = save();
    // Adding Alpha Room after saving makes the list three files long, with "Off" at id 4.
    writeOneSampleWav (file ("Alpha Room"), 0.125f);

    for (const bool byPreset : { false, true })
    {
        SCOPED_TRACE (byPreset ? "preset recall" : "restore");
        processor = std::make_unique<EqAudioProcessor>();
        // A factory response is handed over first, so staying off means the restore has to clear
        // it.
        processor->handOverImpulseResponse (processor->factoryImpulseResponses[0]);
        if (byPreset)
            recallPreset ("Both Off");
        else
            restore (saved);
        ASSERT_TRUE (waitForCustomIrScan());
        runPollsAndPendingMessages();

        EXPECT_FALSE (enabled());
        EXPECT_EQ (processor->customIrBox.getSelectedId(), 4);
        EXPECT_EQ (processor->customIrBox.getText(), "Off");
    }
}

TEST_F (CustomCabinetByFile, aStateOfAnOlderVersionNamesTheFileOfCustomIrUnlessItsPlaceWasOff)
{
    // No "customIRId": the place alone, which the folder has since changed.
    writeOneSampleWav (file ("Alpha Room"), 0.125f);
    // Each case lists the stored place, the sample expected when a file is found, and the id the
    // list must select.
    const struct
    {
        int storedId;
        float expectedSample; // NaN: "Off"
        int expectedId;
    } cases[] = {
        { 2, 0.5f, 3 }, // Charlie, now third
        { 3, 0.5f, 3 }, // within the three files listed now
        { 4, std::numeric_limits<float>::quiet_NaN(), 4 }, // past them: "Off"
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.storedId);
        // A new processor each case means no customIrId property exists, so the stored place and
        // the path are all the restore can use.
        processor = std::make_unique<EqAudioProcessor>();
        auto& state = processor->parameterState.state;
        state.setProperty (StateKey::customIr, file ("Charlie").getFullPathName(), nullptr);
        state.setProperty (StateKey::lastIr, entry.storedId + factoryItems, nullptr);
        // Saving and then restoring passes the state through the processor's own chunk format.
        restore (save());

        const bool off = std::isnan (entry.expectedSample);
        EXPECT_EQ (enabled(), ! off);
        if (! off)
            EXPECT_FLOAT_EQ (sampleOf (pending()), entry.expectedSample);
        ASSERT_TRUE (waitForCustomIrScan());
        runPollsAndPendingMessages();
        EXPECT_EQ (processor->customIrBox.getSelectedId(), entry.expectedId);
    }
}

TEST_F (CustomCabinetByFile, aMissingFileWhoseFolderIsGoneKeepsTheListAndShowsItsName)
{
    TemporaryFolder other;
    writeOneSampleWav (other.folder.getChildFile ("Other.wav"), 1.0f);
    // The other folder is listed and its only file is selected and playing before the restore.
    processor->scanCustomIrFolder (other.folder);
    ASSERT_TRUE (waitForCustomIrScan());
    processor->customIrBox.setSelectedId (1, juce::dontSendNotification);
    processor->handOverImpulseResponse (processor->customImpulseResponse (1));

    auto& state = processor->parameterState.state;
    // The path points into a folder that does not exist, so the restore has nothing to scan. The
    // other folder's two items remain, the selection is cleared, and the text shows the missing
    // file's name without its extension.
    state.setProperty (StateKey::customIr, "/no/such/folder/Delta Booth.wav", nullptr);
    state.setProperty (StateKey::customIrId, 1, nullptr);
    state.setProperty (StateKey::lastIr, 1 + factoryItems, nullptr);
    const CapturingLogger log;
    restore (save());
    runPollsAndPendingMessages();

    EXPECT_FALSE (enabled());
    EXPECT_EQ (pending(), nullptr);
    EXPECT_EQ (processor->customIrBox.getNumItems(), 2) << "the other folder stays listed";
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 0);
    EXPECT_EQ (processor->customIrBox.getText(), "(missing) Delta Booth");
    EXPECT_EQ (log.lines.size(), 1);
}

// A folder of many short responses, written here: each of 64 samples,
// different from its neighbours.
juce::File writeBigFolder (const juce::File& folder, int count)
{
    folder.createDirectory();
    juce::WavAudioFormat format;
    juce::AudioBuffer<float> buffer (1, 64);
    for (int index = 0; index < count; ++index)
    {
        for (int frame = 0; frame < 64; ++frame)
            buffer.setSample (0, frame, (float) std::sin (0.1 * (frame + 1) * (index % 97 + 1)) * std::exp (-frame / 16.0f));
        // Names are padded to five digits so that sorted order matches index order. "Cab 04321" is
        // index 4321 and is listed at id 4322.
        const auto file = folder.getChildFile ("Cab " + juce::String (index).paddedLeft ('0', 5) + ".wav");
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, 64);
    }
    return folder;
}

// The first block after a restore, for a click at its start.
std::vector<float> firstBlockAfterRestore (EqAudioProcessor& processor, const juce::MemoryBlock& state)
{
    constexpr int blockSize = 512;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    // The processor is prepared before the restore, so the restore takes place as it would in a
    // playing host.
    processor.prepareToPlay (48000.0, blockSize);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    // A 32-frame sine burst on both channels, followed by silence. The rest of the block is then
    // the cabinet's response to the burst.
    for (int frame = 0; frame < 32; ++frame)
        buffer.setSample (0, frame, 0.5f * (float) std::sin (0.3 * frame)), buffer.setSample (1, frame, buffer.getSample (0, frame));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // Only the left channel is returned for comparison.
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize };
}

juce::MemoryBlock stateNaming (const juce::File& file, int id)
{
    EqAudioProcessor source;
    auto& state = source.parameterState.state;
    // The state names the file and its id, and records the place as id + factoryItems, as the list
    // would.
    state.setProperty (StateKey::customIr, file.getFullPathName(), nullptr);
    state.setProperty (StateKey::customIrId, id, nullptr);
    state.setProperty (StateKey::lastIr, id + factoryItems, nullptr);
    vexmire::test::setParameter (source.parameterState, ID::noiseGate, -100.0f);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

TEST_F (CustomCabinetByFile, aFolderOfTenThousandPlaysTheChosenFileAtOnceAndCostsLittleMoreThanAnEmptyOne)
{
    constexpr int fileCount = 10000;
    // The memory limit is 100 MiB for the scan of 10,000 files.
    constexpr std::int64_t allowedBytes = 100 * 1024 * 1024;
    TemporaryFolder empty, big, alone;
    writeBigFolder (big.folder, fileCount);
    const auto chosen = big.folder.getChildFile ("Cab 04321.wav");
    const auto chosenAlone = alone.folder.getChildFile (chosen.getFileName());
    // A copy alone in its own folder gives the expected output from the same file without any
    // large listing.
    ASSERT_TRUE (chosen.copyFileTo (chosenAlone));
    const auto bigState = stateNaming (chosen, 4322);
    const auto emptyState = stateNaming (empty.folder.getChildFile ("none.wav"), 1);

    // The first block after the restore plays the file as it would play
    // alone in its folder, and not as no cabinet.
    {
        // Each block comes from a new processor. The expected block must differ from the one
        // without a cabinet, or the equality check below would prove nothing. The equality then
        // shows that the big folder's file plays in the very first block, without waiting for the
        // scan.
        const auto expected = firstBlockAfterRestore (*std::make_unique<EqAudioProcessor>(), stateNaming (chosenAlone, 1));
        const auto withoutCabinet = firstBlockAfterRestore (*std::make_unique<EqAudioProcessor>(), emptyState);
        ASSERT_NE (expected, withoutCabinet);
        EXPECT_EQ (firstBlockAfterRestore (*std::make_unique<EqAudioProcessor>(), bigState), expected);
    }

    // Memory over the same processor with the empty folder.
    processor->setStateInformation (emptyState.getData(), (int) emptyState.getSize());
    ASSERT_TRUE (waitForCustomIrScan());
    runPollsAndPendingMessages();
    const vexmire::test::HeapCounter heap (vexmire::test::HeapCounter::Scope::wholeProcess);

    processor->setStateInformation (bigState.getData(), (int) bigState.getSize());
    ASSERT_TRUE (waitForCustomIrScan());
    runPollsAndPendingMessages();
    // The 10,000 files are followed by "Off" as the last item, at index fileCount.
    ASSERT_EQ (processor->customIrBox.getNumItems(), fileCount + 1);
    EXPECT_EQ (processor->customIrBox.getItemText (fileCount), "Off");
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 4322);
    EXPECT_EQ (processor->customIrBox.getText(), "Cab 04321");
    EXPECT_TRUE (enabled());
    const auto afterScan = heap.bytesHeld();
    EXPECT_LE (afterScan, allowedBytes) << afterScan / 1024 / 1024 << " MB after the scan";

    // Restoring the same state a second time must stay within the same limit, so the list from the
    // first restore cannot still be held alongside the new one.
    processor->setStateInformation (bigState.getData(), (int) bigState.getSize());
    ASSERT_TRUE (waitForCustomIrScan());
    runPollsAndPendingMessages();
    const auto afterSecondRestore = heap.bytesHeld();
    EXPECT_LE (afterSecondRestore, allowedBytes) << afterSecondRestore / 1024 / 1024 << " MB after a second restore";
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 4322);
}

} // namespace
