// The host program of the Windows checks, built for Linux as well so that one
// test run compares both builds. It hosts the VST3 plug-in the way a host
// does; scripts/test-windows runs it.
//
//   vexmire_host render <plug-in file> <output .wav>
//       Lists the parameters, gives one instance a state, restores that state
//       into a second instance, checks that the changed parameters arrived and
//       renders a plucked tone through the second one. Exit code 1 on any fault.
//   vexmire_host compare <first .wav> <second .wav> <tolerance>
//       Prints the largest sample difference; exit code 1 above the tolerance.
//   vexmire_host folders
//       Prints the shared documents folder and the temporary folder.
//   vexmire_host presets
//       Writes two user presets a second apart through the preset manager and
//       checks that the one created later is listed first; removes them again.
//       Under Windows, also checks the save dialog's file-name rules.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"
#include "processor/PresetManager.h"
#include "PluckedTone.h"
#include "tests/processor/StateOnlyProcessor.h"

// The save dialog's file-name rules come with the editor; under Windows their
// Windows branch is checked here once they exist.
#if JUCE_WINDOWS && __has_include("gui/PresetFileName.h")
#include "gui/PresetFileName.h"
#define VEXMIRE_CHECK_PRESET_FILE_NAMES 1
#else
#define VEXMIRE_CHECK_PRESET_FILE_NAMES 0
#endif

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

namespace juce
{
// JUCE's own step of its message loop; the loop itself (runDispatchLoopUntil)
// needs modal loops, which the plug-in's shared code is built without.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int toneLength = 188 * blockSize; // about 2 s
constexpr int channelCount = 2;

// Normalised values away from the defaults, each on one of the parameter's steps.
const struct
{
    const char* name;
    float value;
} stateChanges[] = {
    { "Input Gain", 0.25f }, // -10 dB
    { "Output Gain", 0.75f }, // +10 dB
    { "Thickness", 0.25f }, // -3 dB
    { "Reverb", 0.3f },
    { "Amp Gain", 0.5f }, // 5.5
    { "Is Amp 1", 0.0f },
    { "IR Selection", 1.0f / 3.0f }, // 5
    { "Noise Gate", 0.4f }, // -60 dB
    { "Gate State", 1.0f },
};

int failures = 0;

void fail (const juce::String& message)
{
    std::cerr << "FAILED: " << message << std::endl;
    ++failures;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* candidate : instance.getParameters())
        if (candidate->getName (100) == name)
            return candidate;
    fail ("no parameter " + name);
    return nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::VST3PluginFormat& format,
                                                           const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (instance == nullptr)
        fail ("cannot create an instance: " + error);
    return instance;
}

// The plug-in's parameters, one name a line, and the wrapper's bypass.
void reportParameters (juce::AudioPluginInstance& instance)
{
    const auto& parameters = instance.getParameters();
    for (auto* parameter : parameters)
        std::cout << "parameter " << parameter->getParameterIndex() << ": " << parameter->getName (100) << "\n";

    auto* bypass = instance.getBypassParameter();
    std::cout << "bypass: " << (bypass != nullptr ? bypass->getName (100) : juce::String ("none")) << std::endl;

    if (parameters.size() != 25)
        fail ("expected 24 parameters and the bypass, got " + juce::String (parameters.size()));
    if (bypass == nullptr || parameters.getLast() != bypass)
        fail ("the wrapper's bypass is not the last parameter");
}

// Lets the plug-in's message-thread work run (the lists' follow-up of a
// restore, a custom scan); under Windows that thread is this one.
void letMessagesRun (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < until)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance)
{
    const auto tone = vexmire::test::pluckedTone (sampleRate, toneLength, channelCount);
    juce::AudioBuffer<float> output (channelCount, toneLength);
    juce::AudioBuffer<float> block (channelCount, blockSize);
    juce::MidiBuffer midi;

    instance.prepareToPlay (sampleRate, blockSize);

    // A restored state may reach the audio path through the plug-in's message
    // thread, which under Windows is this one: silent blocks and a turn of the
    // message loop let it arrive before the tone, the same on every platform.
    for (int silent = 0; silent < 4; ++silent)
    {
        block.clear();
        instance.processBlock (block, midi);
    }
    letMessagesRun (300);

    for (int start = 0; start < toneLength; start += blockSize)
    {
        for (int channel = 0; channel < channelCount; ++channel)
            block.copyFrom (channel, 0, tone[(size_t) channel].data() + start, blockSize);
        instance.processBlock (block, midi);
        for (int channel = 0; channel < channelCount; ++channel)
            output.copyFrom (channel, start, block, channel, 0, blockSize);
    }
    instance.releaseResources();
    return output;
}

bool writeWav (const juce::AudioBuffer<float>& buffer, const juce::File& file)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned) buffer.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return false;
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
}

int renderCommand (const juce::String& pluginFile, const juce::File& outputFile)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, pluginFile);
    if (descriptions.size() != 1)
    {
        fail ("expected one plug-in in " + pluginFile + ", found " + juce::String (descriptions.size()));
        return 1;
    }

    juce::MemoryBlock state;
    {
        auto source = createInstance (format, *descriptions[0]);
        if (source == nullptr)
            return 1;
        reportParameters (*source);
        for (const auto& change : stateChanges)
            if (auto* parameter = findParameter (*source, change.name))
                parameter->setValueNotifyingHost (change.value);
        // What the message thread does with the changes runs before the save.
        letMessagesRun (300);
        source->getStateInformation (state);
    }
    if (state.isEmpty())
        fail ("the instance saved an empty state");

    auto destination = createInstance (format, *descriptions[0]);
    if (destination == nullptr)
        return 1;
    for (const auto& change : stateChanges)
        if (auto* parameter = findParameter (*destination, change.name); parameter != nullptr && parameter->getValue() == change.value)
            fail (juce::String (change.name) + " is already set in a new instance");

    destination->setStateInformation (state.getData(), (int) state.getSize());

    for (const auto& change : stateChanges)
        if (auto* parameter = findParameter (*destination, change.name);
            parameter != nullptr && std::abs (parameter->getValue() - change.value) > 1.0e-6f)
            fail ("restored " + juce::String (change.name) + " is " + juce::String (parameter->getValue())
                  + ", saved " + juce::String (change.value));
    std::cout << "state of " << state.getSize() << " bytes restored into a new instance" << std::endl;

    const auto output = render (*destination);
    auto peak = 0.0f;
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        peak = std::max (peak, output.getMagnitude (channel, 0, output.getNumSamples()));
    std::cout << "rendered " << output.getNumSamples() << " frames, peak " << peak << std::endl;
    if (! std::isfinite (peak) || peak < 0.01f)
        fail ("the render is silent or not finite");
    if (! writeWav (output, outputFile))
        fail ("cannot write " + outputFile.getFullPathName());

    return failures == 0 ? 0 : 1;
}

int compareCommand (const juce::File& first, const juce::File& second, double tolerance)
{
    juce::AudioBuffer<float> a, b;
    if (! readWav (first, a) || ! readWav (second, b))
    {
        fail ("cannot read " + first.getFullPathName() + " or " + second.getFullPathName());
        return 1;
    }
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
    {
        fail ("the renders differ in shape");
        return 1;
    }

    double largest = 0.0;
    int worstFrame = 0;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int frame = 0; frame < a.getNumSamples(); ++frame)
        {
            const auto difference = std::abs ((double) a.getSample (channel, frame) - b.getSample (channel, frame));
            if (! (difference <= largest)) // NaN counts as the largest
            {
                largest = difference;
                worstFrame = frame;
            }
        }

    std::cout << "largest difference " << largest << " at frame " << worstFrame << std::endl;
    if (! (largest <= tolerance))
        fail ("the renders differ by more than " + juce::String (tolerance));
    return failures == 0 ? 0 : 1;
}

int presetsCommand()
{
    StateOnlyProcessor processor;
    Service::PresetManager manager (processor.parameterState);
    std::cout << "preset folder: " << Service::presetDirectory.getFullPathName() << std::endl;

    const juce::StringArray created { "Vexmire Check Older", "Vexmire Check Newer" };
    manager.writePresetFile (created[0]);
    // Some file systems keep creation times in whole seconds.
    juce::Thread::sleep (1100);
    manager.writePresetFile (created[1]);

    const auto user = Service::PresetManager::splitFactoryAndUserPresets (manager.listPresetNames()).second;
    std::cout << "user presets: " << user.joinIntoString (", ") << std::endl;
    if (user != juce::StringArray (created[1], created[0]))
        fail ("the user presets are not listed newest first");

    // Equal (or unreadable) times would leave the order above to chance.
    const auto fileOf = [] (const juce::String& name) { return Service::presetDirectory.getChildFile (name + ".preset"); };
    if (! Service::PresetManager::isCreatedLater (fileOf (created[1]), fileOf (created[0])))
        fail ("the later preset does not count as created later: "
              + fileOf (created[1]).getCreationTime().toISO8601 (true) + " against "
              + fileOf (created[0]).getCreationTime().toISO8601 (true));

    for (const auto& name : created)
        manager.removePresetFile (name);

#if VEXMIRE_CHECK_PRESET_FILE_NAMES
    // Names the rules accept become preset files; "a:b", which POSIX would
    // store, shows that the Windows rules are the ones in force.
    for (const auto& name : juce::StringArray { "Riff", juce::String (juce::CharPointer_UTF8 ("\xc3\x9c"
                                                                                              "berdrive 2")) })
    {
        if (! Gui::isUsablePresetName (name))
            fail ("the save dialog refuses " + name);
        manager.writePresetFile (name);
        if (! manager.listPresetNames().contains (name))
            fail ("a preset saved as " + name + " is not listed");
        manager.removePresetFile (name);
    }
    for (const auto& name : juce::StringArray { "a:b", "CON", "trailing." })
        if (Gui::isUsablePresetName (name))
            fail ("the save dialog accepts " + name + ", which Windows cannot store");
    std::cout << "save dialog names checked under the Windows rules" << std::endl;
#endif
    return failures == 0 ? 0 : 1;
}

} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::StringArray arguments (argv + 1, argc - 1);

    if (arguments.size() == 3 && arguments[0] == "render")
        return renderCommand (arguments[1], juce::File::getCurrentWorkingDirectory().getChildFile (arguments[2]));

    if (arguments.size() == 4 && arguments[0] == "compare")
        return compareCommand (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]),
                               juce::File::getCurrentWorkingDirectory().getChildFile (arguments[2]),
                               arguments[3].getDoubleValue());

    if (arguments.size() == 1 && arguments[0] == "folders")
    {
        std::cout << juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory).getFullPathName() << "\n"
                  << juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() << std::endl;
        return 0;
    }

    if (arguments.size() == 1 && arguments[0] == "presets")
        return presetsCommand();

    std::cerr << "usage: vexmire_host render <plug-in file> <output .wav>\n"
                 "       vexmire_host compare <first .wav> <second .wav> <tolerance>\n"
                 "       vexmire_host folders\n"
                 "       vexmire_host presets"
              << std::endl;
    return 2;
}
