// The processor's factory content installer: every construction writes the 18
// embedded factory presets into the preset folder, through a temporary file
// that is read back and parsed.

#include "processor/EqAudioProcessor.h"

#include "BinaryData.h"
#include "processor/CheckedXml.h"

#include <array>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
struct EmbeddedText
{
    const char* data;
    int size;
};

// Entry i is the text of Service::factoryPresetNames[i].
std::array<EmbeddedText, 18> factoryPresetTexts()
{
    return { {
        { BinaryData::Planet_Crusher_preset, BinaryData::Planet_Crusher_presetSize },
        { BinaryData::Hellbound_preset, BinaryData::Hellbound_presetSize },
        { BinaryData::Bloodshed_preset, BinaryData::Bloodshed_presetSize },
        { BinaryData::Doombringer_preset, BinaryData::Doombringer_presetSize },
        { BinaryData::Lushness_preset, BinaryData::Lushness_presetSize },
        { BinaryData::Voidbreaker_preset, BinaryData::Voidbreaker_presetSize },
        { BinaryData::Killing_Fields_preset, BinaryData::Killing_Fields_presetSize },
        { BinaryData::Eternal_Abyss_preset, BinaryData::Eternal_Abyss_presetSize },
        { BinaryData::Chaos_Scream_preset, BinaryData::Chaos_Scream_presetSize },
        { BinaryData::Red_Rift_preset, BinaryData::Red_Rift_presetSize },
        { BinaryData::Bloody_Titan_preset, BinaryData::Bloody_Titan_presetSize },
        { BinaryData::Oblivion_preset, BinaryData::Oblivion_presetSize },
        { BinaryData::Arise_preset, BinaryData::Arise_presetSize },
        { BinaryData::Fury_preset, BinaryData::Fury_presetSize },
        { BinaryData::Ashen_Reign_preset, BinaryData::Ashen_Reign_presetSize },
        { BinaryData::Crumble_preset, BinaryData::Crumble_presetSize },
        { BinaryData::Exile_Hammer_preset, BinaryData::Exile_Hammer_presetSize },
        { BinaryData::Inferno_Wrath_preset, BinaryData::Inferno_Wrath_presetSize },
    } };
}

// The folder the temporary files go to, and whether it may be used.
struct TemporaryFolder
{
    juce::File folder;
    juce::String problem; // empty when the folder may be used
};

#if JUCE_WINDOWS
// The Windows temporary folder belongs to the user already.
TemporaryFolder temporaryFolder()
{
    return { juce::File::getSpecialLocation (juce::File::tempDirectory), {} };
}
#else
// /tmp is shared between users: with fixed file names straight in it, another
// local user could plant or swap a file between our write and our read-back.
// So we use a subfolder only we can write, and refuse one that is not that.
TemporaryFolder temporaryFolder()
{
    const auto owner = geteuid();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("vexmire-" + juce::String ((juce::int64) owner));
    const auto path = folder.getFullPathName();

    if (mkdir (path.toRawUTF8(), S_IRWXU) == 0)
        chmod (path.toRawUTF8(), S_IRWXU); // the umask may have taken bits we need
    else if (errno != EEXIST)
        return { folder, "Error: Cannot create the temporary folder " + path };

    struct stat info {};

    if (lstat (path.toRawUTF8(), &info) != 0
        || ! S_ISDIR (info.st_mode)
        || info.st_uid != owner
        || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return { folder, "Error: Temporary folder is not private to this user: " + path };

    return { folder, {} };
}
#endif
} // namespace

void EqAudioProcessor::installFactoryPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, Service::factoryPresetNames.size()))
        return;

    const auto fileName = Service::factoryPresetNames[index] + ".preset";
    const auto text = factoryPresetTexts()[(size_t) index];

    if (text.data == nullptr || text.size <= 0)
        return;

    auto record = writeResourceToTempFile (text.data, text.size, fileName);

    // No usable temporary folder; the reason is logged already.
    if (record.path.isEmpty())
        return;

    const juce::File temporaryFile (record.path);

    if (! temporaryFile.existsAsFile())
    {
        juce::Logger::writeToLog ("Error: File does not exist at " + record.path);
        return;
    }

    // A truncated or otherwise broken write would hand the manager no element.
    if (record.element == nullptr)
    {
        juce::Logger::writeToLog ("Error: File does not parse at " + record.path);
        return;
    }

    presetManager->storePresetXml (temporaryFile.getFileNameWithoutExtension(), std::move (record.element));
}

TempResourceFile EqAudioProcessor::writeResourceToTempFile (const char* data, int size, const juce::String& fileName)
{
    TempResourceFile record;

    const auto temporary = temporaryFolder();

    // Nothing is written into, or read from, a folder that others could change.
    if (temporary.problem.isNotEmpty())
    {
        juce::Logger::writeToLog (temporary.problem);
        return record;
    }

    const auto file = temporary.folder.getChildFile (fileName);
    record.path = file.getFullPathName();

    if (file.exists())
        file.deleteFile();

    if (data == nullptr || size <= 0)
        return record;

    file.replaceWithData (data, (size_t) size);

    if (file.existsAsFile())
        record.element = parseCheckedXmlFile (file);

    return record;
}
