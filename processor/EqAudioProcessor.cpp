/*
 * Builds the plugin's processor, with matching mono or stereo buses and a parameter tree carrying
 * preset name, version and path properties. The constructor loads the amp models and factory
 * impulse responses, fills the factory IR box and installs the factory presets. It snapshots the
 * resulting state last, for isAsConstructed(). The remaining overrides give fixed answers: no
 * MIDI, a single program, and a tail length taken from the reverb parameter.
 */
#include "processor/EqAudioProcessor.h"

#include <cmath>

namespace
{

std::vector<double> makeZeroBlock()
{
    // Sized once to maxBlockSize doubles, all zero.
    return std::vector<double> ((size_t) EqAudioProcessor::maxBlockSize, 0.0);
}

} // namespace

EqAudioProcessor::EqAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      presetSlotNames { "Planet Crusher", "Hellbound", "Bloodshed", "Doombringer", "Lushness" },
      parameterState (*this, nullptr, StateKey::treeType, buildParameterLayout()),
      lastTouchedIrBox (&factoryIrBox),
      workBuffers { makeZeroBlock(), makeZeroBlock(), makeZeroBlock() },
      customIrScanner ([this] (CustomIrBank&& bank) { installCustomIrBank (std::move (bank)); }, stateLock)
{
    auto& tree = parameterState.state;
    tree.setProperty (StateKey::presetName, "", nullptr);
    tree.setProperty (StateKey::version, "1.0.0", nullptr);
    tree.setProperty (StateKey::presetPath, "", nullptr);

    presetManager = std::make_unique<Service::PresetManager> (parameterState);

    ampModels.resize ((size_t) modelCount);
    loadAmpModelBank();

    ampModelStage.previousAmpModel = ampModels.front();

    factoryImpulseResponses.resize ((size_t) factoryImpulseResponseCount);
    for (int n = 1; n <= factoryImpulseResponseCount; ++n)
        loadFactoryImpulseResponse (n);

    customIrBox.setTextWhenNothingSelected ("Custom IRs");
    factoryIrBox.setTextWhenNothingSelected ("Factory IRs");
    fillFactoryIrBox();

    installFactoryPresets();

    // Taken after every step above, so the comparison in isAsConstructed() is against the fully
    // built tree.
    constructedState = parameterState.state;
}

bool EqAudioProcessor::isAsConstructed() const
{
    // ValueTree comparison checks whether both refer to the same underlying tree, not whether
    // their contents are equal.
    if (parameterState.state != constructedState)
        return false;

    // Values must equal the defaults exactly, with no tolerance.
    for (const auto* parameter : getParameters())
        if (parameter->getValue() != parameter->getDefaultValue())
            return false;

    return true;
}

EqAudioProcessor::~EqAudioProcessor() = default;

const juce::String EqAudioProcessor::getName() const
{
    return "Vexmire";
}

double EqAudioProcessor::getTailLengthSeconds() const
{
    const auto reverb = parameters.reverb.get();
    // Only a non-finite reverb value falls back to the default taken at construction.
    return ReverbStage::tailSeconds (std::isfinite (reverb) ? reverb : blockParameterDefaults.reverb);
}

bool EqAudioProcessor::acceptsMidi() const
{
    return false;
}

bool EqAudioProcessor::producesMidi() const
{
    return false;
}

bool EqAudioProcessor::isMidiEffect() const
{
    return false;
}

bool EqAudioProcessor::hasEditor() const
{
    return true;
}

int EqAudioProcessor::getNumPrograms()
{
    return 1;
}

int EqAudioProcessor::getCurrentProgram()
{
    return 0;
}

void EqAudioProcessor::setCurrentProgram (int) {}

const juce::String EqAudioProcessor::getProgramName (int)
{
    return "Default";
}

void EqAudioProcessor::changeProgramName (int, const juce::String&) {}

bool EqAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // The input must match the output, so mono in with stereo out is refused.
    return layouts.getMainInputChannelSet() == output;
}

float EqAudioProcessor::getInputLevelDb() const
{
    return inputLevelDb.load();
}

float EqAudioProcessor::getOutputLevelDb() const
{
    return outputLevelDb.load();
}

// JUCE's plugin entry point; the wrapper that calls it owns the returned processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new EqAudioProcessor();
}
