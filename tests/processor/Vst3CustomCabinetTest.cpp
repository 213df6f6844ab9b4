/*
 * Checks that a hosted instance, restored from a state that names a custom cabinet file, plays
 * that file however its folder's listing has changed, and plays no cabinet once the file is gone.
 * stateNaming takes a new instance's component state, edits the XML inside its plugin chunk and
 * packs it again. renderAfterRestore restores one state, plays two blocks, restores a second state
 * and keeps three blocks. Each case is compared with two references: a folder holding only
 * Charlie, and a path to a file that does not exist.
 */
#include "HostedBundleTest.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParameterIds.h"
#include "tests/support/Vst3ComponentState.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using vexmire::test::getComponentState;
using vexmire::test::pluginChunkOf;
using vexmire::test::setComponentState;

constexpr int blockSize = 512;
// Custom choices are numbered after the factory items, so lastIr is written as id + factoryItems:
// id 2 gives 21.
constexpr int factoryItems = 19;

struct TemporaryFolder
{
    // getNonexistentChildFile picks a name not yet used in the temp directory, so the three
    // folders never collide. The destructor deletes each folder with its contents.
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vst3-cabinet", ""))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// A mono WAV file at 48000 Hz of a short decay whose colour follows seed.
void writeResponse (const juce::File& file, int seed)
{
    juce::AudioBuffer<float> buffer (1, 256);
    // Seed sets both the decay and the cosine rate. Seed 1 decays with a 20-frame constant and
    // seed 2 with a 40-frame one, so each file colours the sound differently.
    for (int frame = 0; frame < 256; ++frame)
        buffer.setSample (0, frame, (float) (std::cos (0.07 * seed * frame) * std::exp (-frame / (20.0 * seed))));
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    // ASSERT_NE in a void function fails the test and returns before the write.
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, 256);
}

// The built bundle restoring states whose custom cabinet's folder has changed
// since they were saved, through the component's own interface.
class Vst3CustomCabinetTest : public HostedBundleTest
{
protected:
    // A state of a new instance with the custom cabinet of file at place id,
    // as the custom list records a choice.
    static juce::MemoryBlock stateNaming (const juce::File& file, int id)
    {
        auto instance = createInstance (48000.0, blockSize);
        if (instance == nullptr)
            return {};
        // If the chunk holds no XML, an empty block is returned and renderAfterRestore's restore
        // of it is expected to fail.
        const auto chunk = pluginChunkOf (getComponentState (*instance));
        auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        if (xml == nullptr)
            return {};
        xml->setAttribute (StateKey::customIr, file.getFullPathName());
        xml->setAttribute (StateKey::customIrId, id);
        xml->setAttribute (StateKey::lastIr, id + factoryItems);
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
        return state;
    }

    // A new instance playing first, and then restored to state: the blocks
    // right after that restore, before the host's message loop runs again.
    static std::vector<float> renderAfterRestore (const juce::MemoryBlock& first, const juce::MemoryBlock& state)
    {
        auto instance = createInstance (48000.0, blockSize);
        if (instance == nullptr)
            return {};
        instance->prepareToPlay (48000.0, blockSize);

        std::vector<float> output;
        juce::MidiBuffer midi;
        // Each block is a 64-frame sine burst followed by silence, so the kept output is mostly
        // the cabinet's response. When keep is false, the blocks only run the chain.
        const auto renderBlocks = [&] (int count, bool keep) {
            for (int block = 0; block < count; ++block)
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                for (int frame = 0; frame < blockSize; ++frame)
                    for (int channel = 0; channel < 2; ++channel)
                        buffer.setSample (channel, frame, frame < 64 ? 0.4f * (float) std::sin (0.2 * frame) : 0.0f);
                instance->processBlock (buffer, midi);
                if (keep)
                    output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            }
        };

        // Restoring and playing the first state before the one under test makes the switch happen
        // on a chain that is already playing another file.
        EXPECT_TRUE (setComponentState (*instance, first.getData(), first.getSize()));
        renderBlocks (2, false);
        EXPECT_TRUE (setComponentState (*instance, state.getData(), state.getSize()));
        renderBlocks (3, true);
        instance->releaseResources();
        return output;
    }
};

TEST_F (Vst3CustomCabinetTest, aRestorePlaysTheChosenFileWhereverTheFolderListsItOrNoneWhenItIsGone)
{
    TemporaryFolder saved, alone, other;
    writeResponse (saved.folder.getChildFile ("Bravo Closet.wav"), 1);
    writeResponse (saved.folder.getChildFile ("Charlie.wav"), 2);
    writeResponse (alone.folder.getChildFile ("Charlie.wav"), 2);
    writeResponse (other.folder.getChildFile ("Other.wav"), 3);

    // An instance that had loaded another folder and plays its file.
    const auto first = stateNaming (other.folder.getChildFile ("Other.wav"), 1);
    // Charlie chosen from {Bravo Closet, Charlie}.
    const auto state = stateNaming (saved.folder.getChildFile ("Charlie.wav"), 2);
    const auto charlie = renderAfterRestore (first, stateNaming (alone.folder.getChildFile ("Charlie.wav"), 1));
    const auto none = renderAfterRestore (first, stateNaming (alone.folder.getChildFile ("Nobody.wav"), 1));
    ASSERT_FALSE (charlie.empty());
    // The two references must differ, or the comparisons below could not tell a played file from
    // none.
    ASSERT_NE (charlie, none);

    const struct
    {
        const char* name;
        std::function<void()> change;
        bool plays;
    } cases[] = {
        { "a file added before the chosen one", [&] { writeResponse (saved.folder.getChildFile ("Alpha Room.wav"), 4); }, true },
        { "another file deleted", [&] { saved.folder.getChildFile ("Bravo Closet.wav").deleteFile(); }, true },
        { "the chosen file deleted", [&] { saved.folder.getChildFile ("Charlie.wav").deleteFile(); }, false },
    };

    // The changes build on one another in the same folder. By the third case, Alpha Room has been
    // added and Bravo Closet deleted before Charlie goes.
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        entry.change();
        // State still records id 2. After the first change, Charlie is third in the listing, and
        // after the second it is second again. Equality with charlie means the output follows the
        // file, not its place in the list.
        EXPECT_EQ (renderAfterRestore (first, state), entry.plays ? charlie : none);
    }
}

} // namespace
