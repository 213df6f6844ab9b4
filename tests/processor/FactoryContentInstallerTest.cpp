/*
 * Checks how EqAudioProcessor installs its embedded factory presets. Each preset resource is
 * written through writeResourceToTempFile into a per-user folder under the system temp directory,
 * and then ends up byte for byte in presetDirectory. The temporary copy is then removed, and the
 * folder too once it is empty. The fixture wipes both folders and then builds a fresh processor,
 * whose construction runs the install; some tests call installFactoryPresets again after preparing
 * the folder. CapturingLogger stands in as the JUCE logger so tests can count the error lines that
 * a refused or failed write produces.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "BinaryData.h"
#include "processor/EqAudioProcessor.h"
#include "processor/PresetManager.h"
#include "processor/ParameterIds.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using Service::factoryPresetNames;
using Service::presetDirectory;

// Scans every named resource for the one whose original file name is the preset name plus
// ".preset"; on no match it records a non-fatal failure and returns an empty block, so the
// caller's comparison fails as well.
juce::MemoryBlock embeddedText (int index)
{
    const auto fileName = factoryPresetNames[index] + ".preset";

    for (int resource = 0; resource < BinaryData::namedResourceListSize; ++resource)
    {
        if (fileName == BinaryData::originalFilenames[resource])
        {
            int size = 0;
            const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[resource], size);
            return { data, (size_t) size };
        }
    }

    ADD_FAILURE() << "no embedded " << fileName;
    return {};
}

// A missing file leaves the block empty, which then differs from any non-empty embedded resource.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::File presetFile (int index)
{
    return presetDirectory.getChildFile (factoryPresetNames[index] + ".preset");
}

// The folder the processor is expected to use: "vexmire-" plus the effective user id under the
// system temp directory, so uid 1000 gives vexmire-1000.
juce::File privateTemporaryFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vexmire-" + juce::String ((juce::int64) geteuid()));
}

// SetUp deletes presetDirectory recursively, so the tests run only when HOME is set and names a
// folder other than the account's home directory in the password database.
bool homeIsScratch()
{
    const auto* home = getenv ("HOME");
    const auto* account = getpwuid (getuid());
    return home != nullptr && account != nullptr && juce::File (home) != juce::File (account->pw_dir);
}

// Collects every JUCE log message into lines while alive: the constructor installs it and the
// destructor puts back whichever logger was current before, so an instance must outlive the calls
// whose output it counts, and nested instances must end in reverse order.
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }

    // Lets a test check that every logged line is the same kind of error by comparing this count
    // with the total.
    int countStartingWith (const juce::String& prefix) const
    {
        int count = 0;
        for (const auto& line : lines)
            count += line.startsWith (prefix) ? 1 : 0;
        return count;
    }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
};

class FactoryContentInstallerTest : public ::testing::Test
{
protected:
    // Both folders are cleared before the processor is built because its constructor runs the
    // install the tests inspect; a failed HOME check ends SetUp before anything is deleted.
    void SetUp() override
    {
        ASSERT_TRUE (homeIsScratch()) << "run with HOME pointing at a scratch folder (ctest does)";
        presetDirectory.deleteRecursively();
        privateTemporaryFolder().deleteRecursively();
        processor = std::make_unique<EqAudioProcessor>();
    }

    // A successful install sets this name to "Inferno Wrath"; a refused or failed one leaves
    // whatever was there.
    juce::String presetName() const { return processor->parameterState.state.getProperty (StateKey::presetName).toString(); }

    // Declared before processor, so JUCE stays initialised until after the processor is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<EqAudioProcessor> processor;
};

TEST_F (FactoryContentInstallerTest, constructionInstallsEveryFactoryPresetAsEmbeddedAndLeavesNoTemporaryCopy)
{
    // Only the constructor's install has run here; no explicit call is made.
    EXPECT_EQ (presetName(), "Inferno Wrath");

    for (int index = 0; index < factoryPresetNames.size(); ++index)
        EXPECT_EQ (bytesOf (presetFile (index)), embeddedText (index)) << factoryPresetNames[index];

    // Each copy went once it was read back, and the emptied folder with them.
    EXPECT_FALSE (privateTemporaryFolder().exists());
}

TEST_F (FactoryContentInstallerTest, temporaryFolderHoldingAFileOfAnotherRunStaysWithOnlyThatFile)
{
    // Another process of this user writing its copy at the same time.
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DEZizeviDov a=\"1\"/>\r\n";
    // Plays a concurrent run of the same user: a foreign file already sits in the private folder
    // when this processor installs again.
    const auto other = processor->writeResourceToTempFile (text.toRawUTF8(), (int) text.getNumBytesAsUTF8(), "Other.preset");
    ASSERT_TRUE (juce::File (other.path).existsAsFile());

    processor->installFactoryPresets();

    EXPECT_EQ (presetName(), "Inferno Wrath");
    // A non-recursive listing with hidden files skipped; exactly one entry means the install
    // removed only its own copies and kept the folder because it was not empty.
    const auto left = privateTemporaryFolder().findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
    ASSERT_EQ (left.size(), 1);
    EXPECT_EQ (left[0].getFileName(), "Other.preset");
    EXPECT_EQ (left[0].loadFileAsString(), text);
}

TEST_F (FactoryContentInstallerTest, temporaryFilesGoToAFolderOnlyThisUserCanUse)
{
    const juce::String text = "<DEZizeviDov/>";
    // A non-null element means the text was written and parsed back, so the private folder exists
    // for lstat below.
    ASSERT_NE (processor->writeResourceToTempFile (text.toRawUTF8(), (int) text.getNumBytesAsUTF8(), "Probe.preset").element, nullptr);

    struct stat info = {};
    // lstat rather than stat, so a symbolic link at this path is reported as a link and fails
    // S_ISDIR instead of being followed.
    ASSERT_EQ (lstat (privateTemporaryFolder().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISDIR (info.st_mode));
    EXPECT_EQ (info.st_uid, geteuid());
    // Only the permission bits are compared: read, write and search for the owner, nothing for
    // group or others.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
}

TEST_F (FactoryContentInstallerTest, everyConstructionRewritesTheFactoryFiles)
{
    // Changes Hellbound's reverb and saves it over the installed file; the ASSERT_NE below relies
    // on index 1 being that file, while index 13 is deleted outright.
    processor->presetManager->applyPresetFile ("Hellbound");
    processor->parameterState.getParameter (ID::reverb)->setValueNotifyingHost (0.9f);
    processor->presetManager->writePresetFile ("Hellbound");
    ASSERT_TRUE (presetFile (13).deleteFile());
    ASSERT_NE (bytesOf (presetFile (1)), embeddedText (1));

    // The old processor is destroyed before the new one is built, so only one instance exists
    // while the reinstall runs.
    processor.reset();
    processor = std::make_unique<EqAudioProcessor>();

    EXPECT_EQ (bytesOf (presetFile (1)), embeddedText (1));
    EXPECT_EQ (bytesOf (presetFile (13)), embeddedText (13));
    EXPECT_EQ (presetName(), "Inferno Wrath");
}

// Each case damages the private folder in its own way, then checks that the install writes nothing
// into it or through it, loads no preset and does not delete it.
TEST_F (FactoryContentInstallerTest, aTemporaryFolderThatIsNotPrivateIsNotUsed)
{
    const auto folder = privateTemporaryFolder();
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vexmire-elsewhere");

    const std::pair<const char*, std::function<void()>> cases[] = {
        { "readable by others",
          [&] {
              ASSERT_TRUE (folder.createDirectory());
              ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
          } },
        { "a symbolic link",
          [&] {
              ASSERT_TRUE (folder.deleteRecursively());
              ASSERT_TRUE (elsewhere.createDirectory());
              ASSERT_EQ (chmod (elsewhere.getFullPathName().toRawUTF8(), 0700), 0);
              // The link's target is itself mode 0700 and owned by this user, so this case is
              // refused only if the path being a link counts against it.
              ASSERT_TRUE (elsewhere.createSymbolicLink (folder, true));
          } },
    };

    for (const auto& [what, breakFolder] : cases)
    {
        breakFolder();
        // Deleting preset 0 and marking the preset name make any file written or preset loaded by
        // the install visible afterwards.
        ASSERT_TRUE (presetFile (0).deleteFile());
        processor->parameterState.state.setProperty (StateKey::presetName, "Before", nullptr);

        {
            CapturingLogger log;
            processor->installFactoryPresets();

            // All 18 logged lines must be this refusal, with nothing else logged in between.
            EXPECT_EQ (log.countStartingWith ("Error: Temporary folder is not private to this user: "), 18) << what;
            EXPECT_EQ (log.lines.size(), 18) << what;
        }

        EXPECT_EQ (presetName(), "Before") << what;
        EXPECT_FALSE (presetFile (0).exists()) << what;
        // Nothing may have been created through the link.
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << what;
        // Not ours to remove.
        EXPECT_TRUE (folder.isDirectory()) << what;

        // deleteFile removes a link without following it; deleteRecursively then clears a real
        // folder, and elsewhere goes too, so the next case starts bare.
        folder.deleteFile();
        folder.deleteRecursively();
        elsewhere.deleteRecursively();
    }
}

TEST_F (FactoryContentInstallerTest, aTemporaryFileThatCannotBeWrittenIsLoggedAndSkipped)
{
    // Root may write anywhere: a non-empty folder in the file's place stops the write for everyone.
    // The folders go again whatever the outcome: left behind, they would fail every later processor.
    struct RemoveFoldersInTheWay
    {
        // Runs even when an ASSERT ends the test early, removing the folder that stands at each
        // preset's temporary path.
        ~RemoveFoldersInTheWay()
        {
            for (const auto& name : factoryPresetNames)
                privateTemporaryFolder().getChildFile (name + ".preset").deleteRecursively();
        }
    } removeFoldersInTheWay;

    // The folder as the installer makes it.
    ASSERT_TRUE (processor->writeResourceToTempFile ("", 0, "Probe.preset").path.isNotEmpty());
    for (const auto& name : factoryPresetNames)
    {
        // deleteFile succeeds whether or not a file was there; the folder with a file inside then
        // occupies the exact path each write targets.
        const auto inTheWay = privateTemporaryFolder().getChildFile (name + ".preset");
        ASSERT_TRUE (inTheWay.deleteFile() && inTheWay.createDirectory());
        ASSERT_TRUE (inTheWay.getChildFile ("keep").replaceWithText ("x"));
    }
    ASSERT_TRUE (presetFile (0).deleteFile());
    processor->parameterState.state.setProperty (StateKey::presetName, "Before", nullptr);

    CapturingLogger log;
    processor->installFactoryPresets();

    ASSERT_EQ (log.lines.size(), 18);
    // The first failure logged is for Planet Crusher's temporary path, inside the private folder.
    EXPECT_EQ (log.lines[0], "Error: File does not exist at " + privateTemporaryFolder().getChildFile ("Planet Crusher.preset").getFullPathName());
    EXPECT_EQ (log.countStartingWith ("Error: File does not exist at "), 18);
    // Failed writes install nothing and load no preset.
    EXPECT_EQ (presetName(), "Before");
    EXPECT_FALSE (presetFile (0).exists());
}

TEST_F (FactoryContentInstallerTest, temporaryFileIsParsedBackOnlyWhenItHoldsXml)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool parses;
    };

    const Case cases[] = {
        { "a document", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DEZizeviDov a=\"1\"/>\r\n", true },
        { "a truncated document", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DEZizeviDov a=\"1\">\r\n  <PARAM id=\"amp gain\"", false },
        { "no XML", "plain words", false },
    };

    for (const auto& c : cases)
    {
        // Every case reuses the name Probe.preset, so each write replaces the previous case's
        // file.
        const auto record = processor->writeResourceToTempFile (c.text.toRawUTF8(), (int) c.text.getNumBytesAsUTF8(), "Probe.preset");

        // For every case the record's path lies in the private folder, and the file holds the text
        // even when it does not parse.
        EXPECT_EQ (record.path, privateTemporaryFolder().getChildFile ("Probe.preset").getFullPathName()) << c.what;
        EXPECT_EQ (juce::File (record.path).loadFileAsString(), c.text) << c.what;
        // element is non-null only for text that parses as XML; a truncated document and plain
        // words both give null.
        EXPECT_EQ (record.element != nullptr, c.parses) << c.what;
        if (c.parses)
        {
            EXPECT_EQ (record.element->getStringAttribute ("a"), "1");
        }
    }
}

TEST_F (FactoryContentInstallerTest, anEmptyResourceLeavesNoTemporaryFile)
{
    // A zero-size resource, named like preset 0's file.
    const auto record = processor->writeResourceToTempFile ("", 0, presetFile (0).getFileName());

    // No file remains at the returned path, and nothing is parsed.
    EXPECT_FALSE (juce::File (record.path).exists());
    EXPECT_EQ (record.element, nullptr);
}

} // namespace
