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
    builtCustomIds.clear();
    customImpulseResponseFiles = std::move (bank.files);
    customImpulseResponses.resize ((size_t) customImpulseResponseFiles.size());

    // What a restore has already handed over is this list's entry of its
    // file, so selecting that item reads nothing again.
    auto restored = std::exchange (restoredCustomResponse, {});
    const auto restoredIndex = customImpulseResponseFiles.indexOf (restored.file);
    if (restored.response != nullptr && restoredIndex >= 0)
    {
        customImpulseResponses[(size_t) restoredIndex] = std::move (restored.response);
        builtCustomIds.push_back (restoredIndex + 1);
    }
    retireImpulseResponse (std::move (restored.response));
}

std::shared_ptr<dsp::ImpulseResponse> EqAudioProcessor::customImpulseResponse (int id)
{
    if (id < 1 || id > (int) customImpulseResponses.size())
        return nullptr;

    auto& entry = customImpulseResponses[(size_t) id - 1];
    builtCustomIds.erase (std::remove (builtCustomIds.begin(), builtCustomIds.end(), id), builtCustomIds.end());
    builtCustomIds.push_back (id);
    if (entry == nullptr)
        entry = buildCustomImpulseResponse (customImpulseResponseFiles[id - 1]);

    // A few stay built, so that stepping back and forth reads nothing again
    // while a walk through a big folder holds only these.
    constexpr size_t builtLimit = 4;
    while (builtCustomIds.size() > builtLimit)
    {
        const auto evicted = builtCustomIds.front();
        builtCustomIds.erase (builtCustomIds.begin());
        retireImpulseResponse (std::move (customImpulseResponses[(size_t) evicted - 1]));
    }
    return entry;
}

juce::File EqAudioProcessor::customImpulseResponseFile (int id) const
{
    return id >= 1 && id <= customImpulseResponseFiles.size() ? customImpulseResponseFiles[id - 1] : juce::File();
}

std::shared_ptr<dsp::ImpulseResponse> EqAudioProcessor::listItemResponse (const juce::ComboBox& box, int id)
{
    return &box == &customIrBox ? customImpulseResponse (id) : itemResponse (factoryImpulseResponses, id);
}

void EqAudioProcessor::retireImpulseResponse (std::shared_ptr<dsp::ImpulseResponse> response)
{
    // A walk through a big folder retires one response per step: the list
    // keeps only those the audio thread may still hold.
    retiredImpulseResponses.erase (std::remove_if (retiredImpulseResponses.begin(),
                                                   retiredImpulseResponses.end(),
                                                   [] (const auto& retired) { return retired.use_count() <= 1; }),
                                   retiredImpulseResponses.end());
    if (response != nullptr)
        retiredImpulseResponses.push_back (std::move (response));
}

juce::String EqAudioProcessor::missingCustomIrText (const juce::File& file)
{
    return "(missing) " + file.getFileNameWithoutExtension();
}

namespace
{
void logMissingCustomIr (const juce::File& file)
{
    if (file != juce::File())
        juce::Logger::writeToLog ("Vexmire: the custom impulse response " + file.getFullPathName()
                                  + " no longer exists; no cabinet plays");
}
} // namespace

EqAudioProcessor::CustomIrChoice EqAudioProcessor::customIrChoiceOfState (int storedCustomId, int listedFiles) const
{
    using Kind = CustomIrChoice::Kind;
    const auto& state = parameterState.state;
    const auto path = state.getProperty (StateKey::customIr, "").toString();
    CustomIrChoice choice;
    // A folder names no file; it only leaves the stage off.
    if (juce::File::isAbsolutePath (path) && ! juce::File (path).isDirectory())
        choice.file = juce::File (path);
    if (storedCustomId <= 0)
        return choice;

    // The list's "Off", or the factory list's, which sets the custom one to "Off".
    const bool marked = state.hasProperty (StateKey::customIrId);
    if (marked && (int) state.getProperty (StateKey::customIrId) != storedCustomId)
    {
        choice.kind = Kind::off;
        return choice;
    }

    if (choice.file == juce::File() || ! choice.file.existsAsFile())
    {
        choice.kind = Kind::missing;
        return choice;
    }

    // An older version stored the place alone, and the "Off" item comes after
    // the files: a place past what the folder lists now was that "Off".
    if (! marked)
    {
        if (listedFiles < 0)
            listedFiles = CustomIrScanner::countFiles (choice.file.getParentDirectory());
        if (storedCustomId > listedFiles)
        {
            choice.kind = Kind::off;
            return choice;
        }
    }

    choice.kind = Kind::file;
    return choice;
}

void EqAudioProcessor::handOverCustomImpulseResponseOfState()
{
    retireImpulseResponse (std::exchange (restoredCustomResponse, {}).response);

    // The factory list's items never change: ids 1 to 18, then "Off".
    constexpr int factoryItems = factoryImpulseResponseCount + 1;
    const auto lastIr = (int) parameterState.state.getProperty (StateKey::lastIr, 0);
    if (lastIr <= factoryItems)
        return;

    // One file, read here, so that the host's next block plays it; the folder
    // is rescanned later.
    const auto choice = customIrChoiceOfState (lastIr - factoryItems, -1);
    switch (choice.kind)
    {
        case CustomIrChoice::Kind::file:
        {
            auto response = buildCustomImpulseResponse (choice.file);
            restoredCustomResponse = { choice.file, response };
            handOverImpulseResponse (std::move (response));
            break;
        }
        case CustomIrChoice::Kind::missing:
            logMissingCustomIr (choice.file);
            handOverImpulseResponse (nullptr, true);
            break;
        case CustomIrChoice::Kind::off:
        case CustomIrChoice::Kind::nothing:
            handOverImpulseResponse (nullptr);
            break;
    }
}

void EqAudioProcessor::selectCustomImpulseResponseOfState (int storedCustomId)
{
    const auto choice = customIrChoiceOfState (storedCustomId, customImpulseResponseFiles.size());
    const auto factoryOff = factoryIrBox.getNumItems();

    if (choice.kind == CustomIrChoice::Kind::missing)
    {
        // The stage went off when the state was taken. Silently: the list
        // handler would record "no selection" over the state's name of the file.
        if (choice.file == juce::File())
            return;
        customIrBox.setSelectedId (0, juce::dontSendNotification);
        customIrBox.setText (missingCustomIrText (choice.file), juce::dontSendNotification);
        factoryIrBox.setSelectedId (factoryOff, juce::dontSendNotification);
        return;
    }

    int id = 0;
    if (choice.kind == CustomIrChoice::Kind::file)
        id = customImpulseResponseFiles.indexOf (choice.file) + 1;
    else if (choice.kind == CustomIrChoice::Kind::off)
        id = customIrBox.getNumItems();

    const auto idBefore = customIrBox.getSelectedId();
    customIrBox.setSelectedId (id, juce::sendNotificationAsync);
    if (choice.kind == CustomIrChoice::Kind::file && id > 0)
    {
        // Recorded at its place in the folder as it is now, for every
        // version that reads the state or a preset saved from it.
        parameterState.state.setProperty (StateKey::lastIr, id + factoryOff, nullptr);
        parameterState.state.setProperty (StateKey::customIrId, id, nullptr);
    }

    // The response was handed over before the rescan; the list handler of an
    // open editor takes the same one again.
    if (! listHandlerTakesOver (customIrBox, idBefore) && id > 0)
        factoryIrBox.setSelectedId (factoryOff, juce::dontSendNotification);
}

void EqAudioProcessor::restoreIrSelection (int irOption, int customIROption)
{
    if (irOption != factoryIrBox.getNumItems())
    {
        afterCustomIrScan ([this, irOption] { factoryIrBox.setSelectedId (irOption, juce::sendNotificationAsync); });
        return;
    }

    // The preset used a custom response, the file of "customIR": it plays now,
    // and its item is selected once the folder is rescanned.
    retireImpulseResponse (std::exchange (restoredCustomResponse, {}).response);
    const auto choice = customIrChoiceOfState (customIROption, -1);
    if (choice.kind == CustomIrChoice::Kind::file)
    {
        auto response = buildCustomImpulseResponse (choice.file);
        restoredCustomResponse = { choice.file, response };
        handOverImpulseResponse (std::move (response));
    }
    else if (choice.kind == CustomIrChoice::Kind::missing)
    {
        // No response until the next selection, not even one the audio thread
        // has not taken yet.
        logMissingCustomIr (choice.file);
        handOverImpulseResponse (nullptr, true);
    }
    else if (choice.kind == CustomIrChoice::Kind::off)
    {
        handOverImpulseResponse (nullptr);
    }

    const auto selectItem = [this, customIROption] { selectCustomImpulseResponseOfState (customIROption); };
    const auto folder = choice.file.getParentDirectory();
    if (choice.file != juce::File() && folder.isDirectory())
        scanCustomIrFolder (folder, selectItem);
    else
        afterCustomIrScan (selectItem);
}
