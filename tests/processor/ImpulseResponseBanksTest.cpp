/*
 * Tests the processor's impulse-response banks: the eighteen factory responses decoded from
 * embedded blobs, the custom bank built from a scanned folder of WAV files, and restoring a saved
 * selection. A custom scan runs off the calling thread and replaces the list and the bank together
 * when it arrives, then runs an optional completion; a later scan or selection supersedes an
 * earlier one. Custom responses are read from disk only when first asked for, and the fixture
 * counts the change notifications of both combo boxes so that each test can check who was told.
 */
#include "ProcessorTestSupport.h"

#include "dsp/IrSampleData.h"
#include "processor/EmbeddedResource.h"
#include "tests/support/ProcessorInternals.h"
#include "processor/ParameterIds.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Every tap the tests expect is the source sample times this factor, about -18 dB in amplitude.
constexpr float impulseResponseGain = 0.12589254f; // 10^-0.9

// A folder of the temporary directory, removed with everything in it.
struct TemporaryFolder
{
    // A name not yet taken gives each fixture its own empty folder, so files from one test never
    // appear in another test's scan.
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("irbanks", ""))
    {
        folder.createDirectory();
    }

    // Recursive, so the pipe, the link and any nested folders that tests create go with it.
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// A mono 16-bit WAV file of the given samples at 48000 Hz.
juce::File writeWav (const juce::File& file, std::initializer_list<float> samples)
{
    juce::AudioBuffer<float> buffer (1, (int) samples.size());
    int index = 0;
    for (float sample : samples)
        buffer.setSample (0, index++, sample);

    // The writer owns the FileOutputStream and finishes the file when it is destroyed at the end
    // of this function, so the file is complete once writeWav returns. At 16 bits the samples are
    // quantised, which is why later checks on taps allow a tolerance of 1e-4.
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
    EXPECT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

// Each item becomes "text=id", for example "A=1", so that a whole list, its order and its ids
// compare in one expectation.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int index = 0; index < box.getNumItems(); ++index)
        texts.add (box.getItemText (index) + "=" + juce::String (box.getItemId (index)));
    return texts;
}

// The counters below let a test tell a selection made with notification apart from one made
// silently.
class ImpulseResponseBanksTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        // Set after the base SetUp, which is what makes the processor these callbacks attach to.
        processor->factoryIrBox.onChange = [this] { ++factoryChanges; };
        processor->customIrBox.onChange = [this] { ++customChanges; };
    }

    void setCustomIr (const juce::String& path)
    {
        // Writes the chosen path into the state tree without an undo manager; restoreIrSelection
        // reads it from there when it restores a custom choice.
        processor->parameterState.state.setProperty (StateKey::customIr, path, nullptr);
    }

    int factoryChanges = 0;
    int customChanges = 0;
    TemporaryFolder temporary;
};

TEST_F (ImpulseResponseBanksTest, factoryListHoldsEighteenResponsesAndOffWithNothingSelected)
{
    const auto& box = processor->factoryIrBox;
    // Eighteen responses plus "Off", whose id 19 is one past the last response. In these tests
    // restoreIrSelection with 19 as its first argument is what restores a custom choice.
    ASSERT_EQ (box.getNumItems(), 19);
    for (int id = 1; id <= 18; ++id)
        EXPECT_EQ (box.getItemText (id - 1), "Vexmire " + juce::String (id));
    EXPECT_EQ (box.getItemText (18), "Off");
    EXPECT_EQ (box.getItemId (18), 19);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Factory IRs");

    EXPECT_EQ (processor->customIrBox.getNumItems(), 0);
    EXPECT_EQ (processor->customIrBox.getTextWhenNothingSelected(), "Custom IRs");
    EXPECT_TRUE (processor->customImpulseResponses.empty());
    // A fresh processor has nothing waiting for the audio thread and nothing active in its
    // cabinet.
    EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), nullptr);
    EXPECT_EQ (ProcessorInternals::cabinet (*processor).activeImpulseResponse, nullptr);
}

TEST_F (ImpulseResponseBanksTest, factoryResponsesComeFromTheirBlobsAndKeepAtMost8192Taps)
{
    ASSERT_EQ (processor->factoryImpulseResponses.size(), 18u);

    // Each processor response is compared with its blob decoded here directly. The comparison of
    // the last tap with the first sample shows the taps are kept in reverse order.
    for (int n = 1; n <= 18; ++n)
    {
        SCOPED_TRACE (n);
        const auto blob = findEmbeddedResource ("ir" + juce::String (n).paddedLeft ('0', 2) + ".bin");
        ASSERT_TRUE (blob.isAvailable());
        const auto samples = dsp::readIrSampleBlob (blob.data, (size_t) blob.size);

        const auto& response = processor->factoryImpulseResponses[(size_t) n - 1];
        ASSERT_NE (response, nullptr);
        EXPECT_DOUBLE_EQ (response->getSampleRate(), 48000.0);
        // The cap: a blob of more than 8192 samples keeps 8192 taps, a shorter one keeps all of
        // its samples.
        ASSERT_EQ (response->getTaps().size(), std::min<size_t> (8192, samples.samples.size()));
        EXPECT_FLOAT_EQ (response->getTaps().back(), impulseResponseGain * samples.samples.front());
    }

    const auto blob8 = findEmbeddedResource ("ir08.bin");
    // This blob is pinned by its exact size and must land exactly on the cap.
    EXPECT_EQ (blob8.size, 38408);
    EXPECT_EQ (processor->factoryImpulseResponses[7]->getTaps().size(), 8192u);
}

TEST_F (ImpulseResponseBanksTest, loadingAFactoryNumberOutsideOneToEighteenDoesNothing)
{
    const auto bankBefore = processor->factoryImpulseResponses;
    for (int n : { 0, 19, -1 })
        processor->loadFactoryImpulseResponse (n);
    // The vector of shared pointers compares by identity, so not even a rebuilt copy of a response
    // may replace the bank.
    EXPECT_EQ (processor->factoryImpulseResponses, bankBefore);
}

// The comparison is a strict less-than on the name without its extension, ignoring letter case and
// the folder.
TEST (FileBaseNameOrder, comparesNamesWithoutExtensionIgnoringCase)
{
    const struct
    {
        const char* first;
        const char* second;
        bool firstIsSmaller;
    } cases[] = {
        { "/x/A.wav", "/x/b.wav", true },
        { "/x/b.wav", "/x/A.wav", false },
        { "/x/a.wav", "/x/A.wav", false },
        { "/x/a.b.wav", "/x/a.c.wav", true },
        { "/x/a.wav", "/x/a.b.wav", true },
        { "/x/.wav", "/x/a.wav", true },
        { "/y/z.wav", "/a/zz.wav", true },
        { "/x/B.wav", "/x/a_long.wav", false },
    };

    // Worked cases: "a" and "A" are equal, so neither is smaller; "z" comes before "zz" although
    // "/y" follows "/a"; ".wav" has an empty base name and sorts first; "B" follows "a_long"
    // because case is ignored.
    for (const auto& entry : cases)
        EXPECT_EQ (EqAudioProcessor::compareFileBaseNames (juce::File (entry.first), juce::File (entry.second)),
                   entry.firstIsSmaller)
            << entry.first << " vs " << entry.second;
}

TEST_F (ImpulseResponseBanksTest, customScanListsWavFilesByBaseNameThenOff)
{
    writeWav (temporary.folder.getChildFile ("b.wav"), { -0.25f, 0.0f });
    writeWav (temporary.folder.getChildFile ("A.wav"), { 0.5f, 0.0f });
    temporary.folder.getChildFile ("notes.txt").replaceWithText ("not a response");

    processor->scanCustomIrFolder (temporary.folder);
    ASSERT_TRUE (waitForCustomIrScan());

    // "A" sorts before "b" despite its capital, the text file is left out, and "Off" always takes
    // the id after the last file.
    EXPECT_EQ (itemTexts (processor->customIrBox), juce::StringArray ({ "A=1", "b=2", "Off=3" }));
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 0);
    ASSERT_EQ (processor->customImpulseResponses.size(), 2u);
    EXPECT_NEAR (processor->customImpulseResponse (1)->getTaps().back(), impulseResponseGain * 0.5f, 1.0e-4f);
    EXPECT_NEAR (processor->customImpulseResponse (2)->getTaps().back(), impulseResponseGain * -0.25f, 1.0e-4f);

    // Even once pending messages run, the scan has caused no custom onChange.
    runPollsAndPendingMessages();
    EXPECT_EQ (customChanges, 0);
}

TEST_F (ImpulseResponseBanksTest, customScanIgnoresSubfoldersEvenNamedLikeWavFiles)
{
    // A folder named like a WAV file is neither listed nor searched, not even for the valid WAV
    // inside it.
    temporary.folder.getChildFile ("x.wav").createDirectory();
    writeWav (temporary.folder.getChildFile ("x.wav").getChildFile ("inner.wav"), { 1.0f });

    processor->scanCustomIrFolder (temporary.folder);
    ASSERT_TRUE (waitForCustomIrScan());

    EXPECT_EQ (itemTexts (processor->customIrBox), juce::StringArray ({ "Off=1" }));
    EXPECT_TRUE (processor->customImpulseResponses.empty());
}

TEST_F (ImpulseResponseBanksTest, unreadableWavFileKeepsItsItemWithAResponseWithoutTaps)
{
    writeWav (temporary.folder.getChildFile ("good.wav"), { 0.5f });
    temporary.folder.getChildFile ("broken.wav").replaceWithText ("RIFF but not really");

    processor->scanCustomIrFolder (temporary.folder);
    ASSERT_TRUE (waitForCustomIrScan());

    // A file that cannot be decoded keeps its place in the sorted list, so ids stay tied to file
    // names.
    EXPECT_EQ (itemTexts (processor->customIrBox), juce::StringArray ({ "broken=1", "good=2", "Off=3" }));
    ASSERT_EQ (processor->customImpulseResponses.size(), 2u);
    EXPECT_TRUE (processor->customImpulseResponse (1)->getTaps().empty());
    EXPECT_FALSE (processor->customImpulseResponse (2)->getTaps().empty());
}

TEST_F (ImpulseResponseBanksTest, customScanMatchesTheWavExtensionInAnyLetterCase)
{
    for (const char* name : { "upper.WAV", "mixed.Wav", "lower.wav" })
        writeWav (temporary.folder.getChildFile (name), { 0.5f });
    // The match is on the extension alone: ".wave", a file named "wav" with no extension and
    // ".txt" are all left out.
    for (const char* name : { "long.wave", "wav", "text.txt" })
        temporary.folder.getChildFile (name).replaceWithText ("not listed");

    processor->scanCustomIrFolder (temporary.folder);
    ASSERT_TRUE (waitForCustomIrScan());

    EXPECT_EQ (itemTexts (processor->customIrBox), juce::StringArray ({ "lower=1", "mixed=2", "upper=3", "Off=4" }));
    ASSERT_EQ (processor->customImpulseResponses.size(), 3u);
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ (processor->customImpulseResponse (id)->getTaps().size(), 1u);
}

TEST_F (ImpulseResponseBanksTest, specialFilesInTheFolderAreListedWithoutTapsAndDoNotBlockTheScan)
{
    writeWav (temporary.folder.getChildFile ("good.wav"), { 0.5f });
    const auto pipe = temporary.folder.getChildFile ("pipe.wav");
    // A named pipe: opening it to read blocks until some writer opens the other end.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // A link to a device that never reaches end of file; reading it in full would not finish.
    ASSERT_EQ (::symlink ("/dev/zero", temporary.folder.getChildFile ("x.wav").getFullPathName().toRawUTF8()), 0);

    processor->scanCustomIrFolder (temporary.folder);
    // If the scan has not finished, its worker may still be blocked opening the pipe for reading.
    const bool finished = waitForCustomIrScan (*processor);
    if (! finished)
    {
        // Let a reader blocked on the pipe go, so that the test can end.
        const int writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);
    }
    ASSERT_TRUE (finished) << "the scan blocked on a special file";

    // Both special files are still listed by name, in sorted order, between the ordinary file and
    // "Off".
    EXPECT_EQ (itemTexts (processor->customIrBox), juce::StringArray ({ "good=1", "pipe=2", "x=3", "Off=4" }));
    ASSERT_EQ (processor->customImpulseResponses.size(), 3u);
    EXPECT_FALSE (processor->customImpulseResponse (1)->getTaps().empty());
    for (int id : { 2, 3 })
    {
        EXPECT_TRUE (processor->customImpulseResponse (id)->getTaps().empty());
        EXPECT_EQ (processor->customImpulseResponse (id)->getLoadStatus(), 1); // could not be opened
    }
}

TEST_F (ImpulseResponseBanksTest, responsesAreBuiltWhenFirstAskedForAndOnlyTheLastFewStayBuilt)
{
    // Twelve files whose single samples grow by 0.05, so file id n has the last tap gain times
    // 0.05 times n.
    for (int index = 0; index < 12; ++index)
        writeWav (temporary.folder.getChildFile ("cab" + juce::String (index).paddedLeft ('0', 2) + ".wav"),
                  { 0.05f * (float) (index + 1) });
    processor->scanCustomIrFolder (temporary.folder);
    ASSERT_TRUE (waitForCustomIrScan());
    const auto built = [this] {
        return std::count_if (processor->customImpulseResponses.begin(), processor->customImpulseResponses.end(),
                              [] (const auto& response) { return response != nullptr; });
    };
    // Straight after a scan, every slot of the custom bank is still null.
    EXPECT_EQ (built(), 0) << "a scan lists the files and reads none";

    // A walk through the list, each one played by the audio thread.
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    // Each response is handed to the audio side and a block is processed, so the audio thread
    // takes it and lets go of the one before.
    for (int id = 1; id <= 12; ++id)
    {
        const auto response = processor->customImpulseResponse (id);
        ASSERT_NE (response, nullptr);
        EXPECT_NEAR (response->getTaps().back(), impulseResponseGain * 0.05f * (float) id, 1.0e-4f);
        // A second request returns the response already built rather than reading the file again.
        EXPECT_EQ (processor->customImpulseResponse (id), response) << "asked again, the same one";
        processor->handOverImpulseResponse (response);
        processor->processBlock (block, midi);
    }
    // After twelve were built only four remain in the bank; the others went back to null.
    EXPECT_EQ (built(), 4);
    // What the audio thread let go of is freed on the way, not kept: it holds
    // at most the one selected, the one sounding and the one fading out.
    EXPECT_LE (ProcessorInternals::retiredImpulseResponses (*processor).size(), 3u);
    // Pairs with the prepareToPlay above.
    processor->releaseResources();
}

TEST_F (ImpulseResponseBanksTest, scanKeepsTheOldBankUntilTheNewOneArrivesThenRunsItsCompletion)
{
    TemporaryFolder second;
    writeWav (temporary.folder.getChildFile ("old.wav"), { 0.5f });
    writeWav (second.folder.getChildFile ("new.wav"), { 0.25f });
    writeWav (second.folder.getChildFile ("newer.wav"), { 0.25f });
    processor->scanCustomIrFolder (temporary.folder);
    ASSERT_TRUE (waitForCustomIrScan());
    // Copied to compare the bank's pointers afterwards, not only its size.
    const auto oldBank = processor->customImpulseResponses;

    juce::StringArray itemsSeenByCompletion;
    size_t responsesSeenByCompletion = 0;
    // The completion captures locals by reference; it runs after the new list and bank are both in
    // place, as the values it records show.
    processor->scanCustomIrFolder (second.folder, [&] {
        itemsSeenByCompletion = itemTexts (processor->customIrBox);
        responsesSeenByCompletion = processor->customImpulseResponses.size();
    });

    // The call returned before reading anything: the list and the bank still
    // match each other, so a selection made meanwhile picks the right response.
    EXPECT_TRUE (processor->isCustomIrScanPending());
    // A selection made now would pick from a list and bank that still agree with each other.
    EXPECT_EQ (itemTexts (processor->customIrBox), juce::StringArray ({ "old=1", "Off=2" }));
    EXPECT_EQ (processor->customImpulseResponses, oldBank);

    ASSERT_TRUE (waitForCustomIrScan());
    EXPECT_EQ (itemsSeenByCompletion, juce::StringArray ({ "new=1", "newer=2", "Off=3" }));
    EXPECT_EQ (responsesSeenByCompletion, 2u);
    EXPECT_EQ (itemTexts (processor->customIrBox), itemsSeenByCompletion);
    runPollsAndPendingMessages();
    EXPECT_EQ (customChanges, 0) << "a scan alone selects nothing";
}

TEST_F (ImpulseResponseBanksTest, laterScanOrSelectionSupersedesAnEarlierScan)
{
    TemporaryFolder second;
    writeWav (temporary.folder.getChildFile ("first.wav"), { 0.5f });
    writeWav (second.folder.getChildFile ("second.wav"), { 0.5f });

    int firstCompletions = 0;
    int secondCompletions = 0;
    // Two scans in a row: only the second one's completion runs and only its list survives.
    processor->scanCustomIrFolder (temporary.folder, [&] { ++firstCompletions; });
    processor->scanCustomIrFolder (second.folder, [&] { ++secondCompletions; });
    ASSERT_TRUE (waitForCustomIrScan());
    runPollsAndPendingMessages();

    EXPECT_EQ (itemTexts (processor->customIrBox), juce::StringArray ({ "second=1", "Off=2" }));
    EXPECT_EQ (firstCompletions, 0);
    EXPECT_EQ (secondCompletions, 1);

    // A preset with a factory response applied while a restore still scans for
    // its custom one: the factory choice, made last, is what stays.
    setCustomIr (second.folder.getChildFile ("second.wav").getFullPathName());
    // 19 with 1 restores the custom choice and starts a scan; the factory restore that follows
    // must win when that scan ends.
    processor->restoreIrSelection (19, 1);
    processor->restoreIrSelection (5, 0);
    ASSERT_TRUE (waitForCustomIrScan());
    runPollsAndPendingMessages();

    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 5);
    // The custom box stays unselected and sent nothing, although its scan finished after the
    // factory choice was made.
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 0);
    EXPECT_EQ (customChanges, 0);
}

TEST_F (ImpulseResponseBanksTest, processorDestroyedDuringAScanNeverRunsItsCompletion)
{
    for (int index = 0; index < 20; ++index)
        writeWav (temporary.folder.getChildFile ("cab" + juce::String (index) + ".wav"), { 0.5f, 0.25f });

    int completions = 0;
    processor->scanCustomIrFolder (temporary.folder, [&] { ++completions; });
    // Destroys the processor while its scan may still be running; messages posted afterwards must
    // not reach the completion.
    processor.reset();
    runPollsAndPendingMessages();

    EXPECT_EQ (completions, 0);
}

TEST_F (ImpulseResponseBanksTest, rescanGivesEqualListsAndNewResponses)
{
    writeWav (temporary.folder.getChildFile ("one.wav"), { 0.5f });
    writeWav (temporary.folder.getChildFile ("two.wav"), { 0.25f });

    processor->scanCustomIrFolder (temporary.folder);
    ASSERT_TRUE (waitForCustomIrScan());
    const auto firstItems = itemTexts (processor->customIrBox);
    // Built before the rescan, so there is something to compare the new responses against.
    const auto firstResponses = std::vector { processor->customImpulseResponse (1), processor->customImpulseResponse (2) };

    processor->scanCustomIrFolder (temporary.folder);
    ASSERT_TRUE (waitForCustomIrScan());

    EXPECT_EQ (itemTexts (processor->customIrBox), firstItems);
    ASSERT_EQ (processor->customImpulseResponses.size(), 2u);
    for (int id = 1; id <= 2; ++id)
        EXPECT_NE (processor->customImpulseResponse (id), firstResponses[(size_t) id - 1]);
}

TEST_F (ImpulseResponseBanksTest, restoringAFactoryOptionSelectsItAsynchronously)
{
    processor->restoreIrSelection (5, 0);

    // The selection and its text change at once, while the onChange only arrives once pending
    // messages run.
    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 5);
    EXPECT_EQ (processor->factoryIrBox.getText(), "Vexmire 5");
    EXPECT_EQ (factoryChanges, 0);
    runPollsAndPendingMessages();
    EXPECT_EQ (factoryChanges, 1);
    // Restoring a factory choice never starts a custom scan.
    EXPECT_EQ (processor->customIrBox.getNumItems(), 0);
}

TEST_F (ImpulseResponseBanksTest, restoringOptionZeroClearsTheFactorySelectionAndNotifies)
{
    processor->factoryIrBox.setSelectedId (3, juce::dontSendNotification);

    // Option 0 clears the selection, and unlike a scan it still notifies once.
    processor->restoreIrSelection (0, 0);

    EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 0);
    EXPECT_EQ (processor->factoryIrBox.getText(), "");
    runPollsAndPendingMessages();
    EXPECT_EQ (factoryChanges, 1);
}

TEST_F (ImpulseResponseBanksTest, restoringACustomOptionRescansTheChosenFilesFolder)
{
    writeWav (temporary.folder.getChildFile ("b.wav"), { 0.5f });
    const auto chosen = writeWav (temporary.folder.getChildFile ("A.wav"), { 0.5f });
    writeWav (temporary.folder.getChildFile ("c.wav"), { 0.5f });
    setCustomIr (chosen.getFullPathName());

    // The list stays empty until the worker's bank arrives, after which the chosen file, "A",
    // becomes id 1 in sorted order and is selected with one notification.
    processor->restoreIrSelection (19, 2);
    // The folder is read on the worker: until its bank arrives, the list does
    // not change.
    EXPECT_EQ (processor->customIrBox.getNumItems(), 0);
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 0);
    ASSERT_TRUE (waitForCustomIrScan());

    // The file that "customIR" names, not the stored place of a preset
    // saved before the place was kept beside it.
    EXPECT_EQ (itemTexts (processor->customIrBox), juce::StringArray ({ "A=1", "b=2", "c=3", "Off=4" }));
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 1);
    EXPECT_EQ (processor->customImpulseResponses.size(), 3u);
    runPollsAndPendingMessages();
    EXPECT_EQ (customChanges, 1);
    EXPECT_EQ (factoryChanges, 0);
}

TEST_F (ImpulseResponseBanksTest, restoringCustomOptionZeroRescansWithoutNotifying)
{
    const auto chosen = writeWav (temporary.folder.getChildFile ("A.wav"), { 0.5f });
    setCustomIr (chosen.getFullPathName());
    ProcessorInternals::irEnabled (*processor) = true;

    // With 0 as the custom option the folder is rescanned but nothing is selected or announced,
    // and the stage stays enabled.
    processor->restoreIrSelection (19, 0);
    ASSERT_TRUE (waitForCustomIrScan());

    EXPECT_EQ (itemTexts (processor->customIrBox), juce::StringArray ({ "A=1", "Off=2" }));
    EXPECT_EQ (processor->customIrBox.getSelectedId(), 0);
    runPollsAndPendingMessages();
    EXPECT_EQ (customChanges, 0);
    EXPECT_TRUE (ProcessorInternals::irEnabled (*processor).load());
}

TEST_F (ImpulseResponseBanksTest, restoringACustomOptionWithoutItsFileTurnsTheStageOff)
{
    const auto deleted = temporary.folder.getChildFile ("gone.wav");
    // An empty path, a file that no longer exists, a folder and a relative path: none can name a
    // readable response.
    const juce::String paths[] = { "", deleted.getFullPathName(), temporary.folder.getFullPathName(), "relative/path.wav" };

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path);
        processor->factoryIrBox.setSelectedId (4, juce::dontSendNotification);
        // Queues factory response 4 so there is something pending for the failed restore to clear.
        ProcessorInternals::pendingImpulseResponse (*processor).handOver (processor->factoryImpulseResponses[3]);
        ProcessorInternals::irEnabled (*processor) = true;
        setCustomIr (path);

        // Before any scan starts, the pending response is cleared and the stage is turned off,
        // while the factory selection is left as it was.
        processor->restoreIrSelection (19, 2);

        EXPECT_EQ (ProcessorInternals::pendingImpulseResponse (*processor).peek(), nullptr);
        EXPECT_FALSE (ProcessorInternals::irEnabled (*processor).load());
        EXPECT_EQ (processor->factoryIrBox.getSelectedId(), 4);
        EXPECT_EQ (processor->customIrBox.getNumItems(), 0);
    }

    runPollsAndPendingMessages();
    // None of the failed restores sent any notification.
    EXPECT_EQ (factoryChanges + customChanges, 0);
}

} // namespace
