#include "processor/EqAudioProcessor.h"

#include "dsp/IrSampleData.h"
#include "processor/EmbeddedResource.h"

#include <algorithm>

namespace
{

// Custom impulse responses run at the factory ones' rate.
constexpr double customImpulseResponseRate = 48000.0;

juce::String factoryBlobName (int n)
{
    return "ir" + juce::String (n).paddedLeft ('0', 2) + ".bin";
}

// Sized here for the longest block, so that the audio thread's first block
// with a new response allocates nothing.
std::shared_ptr<dsp::ImpulseResponse> readyForAudio (std::shared_ptr<dsp::ImpulseResponse> impulseResponse)
{
    impulseResponse->reserveFrames (1, (size_t) EqAudioProcessor::maxBlockSize);
    return impulseResponse;
}

} // namespace

void EqAudioProcessor::loadFactoryImpulseResponse (int n)
{
    if (n < 1 || n > factoryImpulseResponseCount || n > (int) factoryImpulseResponses.size())
        return;

    const auto blob = findEmbeddedResource (factoryBlobName (n));
    if (! blob.isAvailable())
        return;

    const auto sampleData = dsp::readIrSampleBlob (blob.data, (size_t) blob.size);

    // The blob's own rate as the running rate: factory responses are never resampled.
    factoryImpulseResponses[(size_t) n - 1] = readyForAudio (std::make_shared<dsp::ImpulseResponse> (sampleData, sampleData.sampleRate));
}

void EqAudioProcessor::fillFactoryIrBox()
{
    for (int id = 1; id <= factoryImpulseResponseCount; ++id)
        factoryIrBox.addItem ("Vexmire " + juce::String (id), id);

    factoryIrBox.addItem ("Off", factoryImpulseResponseCount + 1);
}

bool EqAudioProcessor::compareFileBaseNames (const juce::File& a, const juce::File& b)
{
    return a.getFileNameWithoutExtension().compareIgnoreCase (b.getFileNameWithoutExtension()) < 0;
}

void EqAudioProcessor::scanCustomIrFolder (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    std::sort (files.begin(), files.end(), compareFileBaseNames);

    // Built aside and swapped in, so the old bank is released only once the new
    // one is complete; a slot may keep one of the old responses alive.
    std::vector<std::shared_ptr<dsp::ImpulseResponse>> scanned;
    scanned.reserve ((size_t) files.size());

    customIrBox.clear (juce::dontSendNotification);

    int id = 1;
    for (const auto& file : files)
    {
        customIrBox.addItem (file.getFileNameWithoutExtension(), id++);
        // A file the WAV reader refuses keeps its item and its place; its
        // response has no taps.
        scanned.push_back (readyForAudio (std::make_shared<dsp::ImpulseResponse> (file.getFullPathName().toRawUTF8(),
                                                                                  customImpulseResponseRate)));
    }

    customIrBox.addItem ("Off", id);
    retireCustomImpulseResponses();
    customImpulseResponses = std::move (scanned);
}

void EqAudioProcessor::restoreIrSelection (int irOption, int customIROption)
{
    if (irOption != factoryIrBox.getNumItems())
    {
        factoryIrBox.setSelectedId (irOption, juce::sendNotificationAsync);
        return;
    }

    // The preset used a custom response: its folder is that of the file chosen last.
    const auto path = parameterState.state.getProperty ("customIR").toString();
    const bool fileExists = path.isNotEmpty() && juce::File::isAbsolutePath (path)
                            && juce::File (path).existsAsFile();

    if (fileExists)
    {
        scanCustomIrFolder (juce::File (path).getParentDirectory());
        customIrBox.setSelectedId (customIROption, juce::sendNotificationAsync);
        return;
    }

    // The file is gone: no response until the next selection. Whatever the
    // audio thread had not taken yet is released here.
    auto untaken = pendingImpulseResponse.handOver (nullptr);
    untaken.reset();
    irEnabled = false;
}
