// The processor's factory content installer: every construction writes the 18
// embedded factory presets into the preset folder, each through a temporary
// file that is read back, parsed and removed.

#include "processor/EqAudioProcessor.h"

#include "processor/CheckedXml.h"
#include "processor/EmbeddedResource.h"
#include "processor/PrivateTemporaryFolder.h"

void EqAudioProcessor::installFactoryPresets()
{
    for (int index = 0; index < Service::factoryPresetNames.size(); ++index)
        installFactoryPreset (index);

    removePrivateTemporaryFolderIfEmpty();
}

void EqAudioProcessor::installFactoryPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, Service::factoryPresetNames.size()))
        return;

    // The embedded text of a factory preset is the asset file of the preset's own name.
    const auto fileName = Service::factoryPresetNames[index] + ".preset";
    const auto text = findEmbeddedResource (fileName);

    if (! text.isAvailable())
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

    // Read back, the copy has served: none is left in the temporary folder.
    temporaryFile.deleteFile();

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

    const auto temporary = privateTemporaryFolder();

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
