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

// Sized here for the convolver's longest call, so that the audio thread's
// first block with a new response allocates nothing.
std::shared_ptr<dsp::ImpulseResponse> readyForAudio (std::shared_ptr<dsp::ImpulseResponse> impulseResponse)
{
    impulseResponse->reserveFrames (1, (size_t) EqAudioProcessor::impulseResponseBlockSize);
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

void EqAudioProcessor::scanCustomIrFolder (const juce::File& folder, std::function<void()> onScanned)
{
    customIrScanner.start (folder, std::move (onScanned));
}

void EqAudioProcessor::afterCustomIrScan (std::function<void()> action)
{
    customIrScanner.whenScanned (std::move (action));
}

bool EqAudioProcessor::isCustomIrScanPending() const
{
    return customIrScanner.isScanning();
}

std::shared_ptr<dsp::ImpulseResponse> EqAudioProcessor::buildCustomImpulseResponse (const juce::File& file)
{
    // A file the WAV reader refuses keeps its item and its place; its
    // response has no taps.
    return readyForAudio (std::make_shared<dsp::ImpulseResponse> (file.getFullPathName().toRawUTF8(), customImpulseResponseRate));
}

void EqAudioProcessor::installCustomIrBank (CustomIrBank&& bank)
{
    customIrBox.clear (juce::dontSendNotification);
    int id = 1;
    for (const auto& name : bank.names)
        customIrBox.addItem (name, id++);
    customIrBox.addItem ("Off", id);

    // A slot may keep one of the old responses alive; the retired list makes
    // sure it is freed here, never on the audio thread.
    retireCustomImpulseResponses();
    customImpulseResponses = std::move (bank.responses);
}

void EqAudioProcessor::restoreIrSelection (int irOption, int customIROption)
{
    if (irOption != factoryIrBox.getNumItems())
    {
        afterCustomIrScan ([this, irOption] { factoryIrBox.setSelectedId (irOption, juce::sendNotificationAsync); });
        return;
    }

    // The preset used a custom response: its folder is that of the file chosen last.
    const auto path = parameterState.state.getProperty (StateKey::customIr).toString();
    const bool fileExists = path.isNotEmpty() && juce::File::isAbsolutePath (path)
                            && juce::File (path).existsAsFile();

    if (fileExists)
    {
        scanCustomIrFolder (juce::File (path).getParentDirectory(),
                            [this, customIROption] { customIrBox.setSelectedId (customIROption, juce::sendNotificationAsync); });
        return;
    }

    // The file is gone: no response until the next selection, not even one
    // the audio thread has not taken yet.
    afterCustomIrScan ([this] { handOverImpulseResponse (nullptr, true); });
}
