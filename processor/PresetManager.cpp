#include "processor/PresetManager.h"

#include <algorithm>
#include <vector>

namespace Service
{

namespace
{
juce::File sharedDocumentsFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE maps the shared documents folder to /opt here, which users cannot write.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
   #endif
}

// The file of preset `name`, or an invalid File when the name is not a plain
// file name: names reach us from stored state, and must not lead outside the folder.
juce::File presetFileFor (const juce::String& name)
{
    auto file = presetDirectory.getChildFile (name + "." + presetFileExtension);
    return file.getParentDirectory() == presetDirectory ? file : juce::File();
}

void writePresetText (const juce::XmlElement& element, const juce::File& file)
{
    // The default text format: declaration, line wrap 60, CR LF.
    element.writeTo (file, juce::XmlElement::TextFormat());
}
} // namespace

const juce::StringArray factoryPresetNames {
    "Planet Crusher", "Hellbound",    "Bloodshed",    "Doombringer",
    "Lushness",       "Voidbreaker",  "Killing Fields", "Eternal Abyss",
    "Chaos Scream",   "Red Rift",     "Bloody Titan", "Oblivion",
    "Arise",          "Fury",         "Ashen Reign",  "Crumble",
    "Exile Hammer",   "Inferno Wrath"
};

const juce::File presetDirectory = sharedDocumentsFolder().getChildFile ("Orvantic").getChildFile ("Vexmire Presets");

const juce::String presetFileExtension { "preset" };

const juce::String presetNameKey { "presetName" };

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : parameterState (state)
{
    if (! presetDirectory.exists())
        presetDirectory.createDirectory();

    parameterState.state.addListener (this);
    bindActivePresetName();
}

PresetManager::~PresetManager()
{
    parameterState.state.removeListener (this);
}

juce::StringArray PresetManager::listPresetNames() const
{
    juce::StringArray names (factoryPresetNames);

    struct UserPreset
    {
        juce::String name;
        juce::int64 createdMs;
    };
    std::vector<UserPreset> userPresets;

    const auto wildcard = "*." + presetFileExtension;

    for (const auto& file : presetDirectory.findChildFiles (juce::File::findFiles, false, "*"))
    {
        if (! file.getFileName().matchesWildcard (wildcard, true))
            continue;

        const auto name = file.getFileNameWithoutExtension();

        if (factoryPresetNames.contains (name))
            continue;

        userPresets.push_back ({ name, file.getCreationTime().toMilliseconds() });
    }

    // Times are read once: another instance writing a file during the sort
    // would otherwise hand std::sort an inconsistent ordering.
    std::sort (userPresets.begin(), userPresets.end(),
               [] (const UserPreset& a, const UserPreset& b) { return a.createdMs > b.createdMs; });

    for (const auto& preset : userPresets)
        names.add (preset.name);

    return names;
}

std::pair<juce::StringArray, juce::StringArray>
    PresetManager::splitFactoryAndUserPresets (const juce::StringArray& presetNames)
{
    const auto factoryCount = juce::jmin (factoryPresetNames.size(), presetNames.size());

    juce::StringArray factoryPart, userPart;

    for (int index = 0; index < presetNames.size(); ++index)
        (index < factoryCount ? factoryPart : userPart).add (presetNames[index]);

    return { factoryPart, userPart };
}

juce::String PresetManager::currentPresetName() const
{
    return activePresetName.toString();
}

void PresetManager::applyPresetFile (const juce::String& name)
{
    if (name.isEmpty())
        return;

    const auto file = presetFileFor (name);

    if (! file.existsAsFile())
        return;

    const auto xml = juce::XmlDocument::parse (file);

    if (xml == nullptr)
        return;

    // Rebinds activePresetName through valueTreeRedirected.
    parameterState.replaceState (juce::ValueTree::fromXml (*xml));
    activePresetName = name;
}

void PresetManager::writePresetFile (const juce::String& name)
{
    if (name.isEmpty())
        return;

    activePresetName = name;

    const auto file = presetFileFor (name);

    if (file == juce::File())
        return;

    if (const auto xml = parameterState.copyState().createXml())
        writePresetText (*xml, file);
}

void PresetManager::storePresetXml (const juce::String& name, std::unique_ptr<juce::XmlElement> element)
{
    if (name.isEmpty() || element == nullptr)
        return;

    activePresetName = name;

    const auto file = presetFileFor (name);

    if (file != juce::File())
        writePresetText (*element, file);
}

void PresetManager::removePresetFile (const juce::String& name)
{
    if (name.isEmpty())
        return;

    const auto file = presetFileFor (name);

    if (file.existsAsFile() && file.deleteFile())
        activePresetName = juce::String();
}

int PresetManager::stepToPreviousPreset()
{
    const auto names = listPresetNames();

    if (names.isEmpty())
        return -1;

    auto index = names.indexOf (currentPresetName()) - 1;

    if (index < 0)
        index = names.size() - 1;

    applyPresetFile (names[index]);
    return index;
}

int PresetManager::stepToNextPreset()
{
    const auto names = listPresetNames();

    if (names.isEmpty())
        return -1;

    auto index = names.indexOf (currentPresetName()) + 1;

    if (index > names.size() - 1)
        index = 0;

    applyPresetFile (names[index]);
    return index;
}

void PresetManager::valueTreeRedirected (juce::ValueTree&)
{
    bindActivePresetName();
}

bool PresetManager::isCreatedLater (const juce::File& first, const juce::File& second)
{
    return first.getCreationTime() > second.getCreationTime();
}

void PresetManager::bindActivePresetName()
{
    activePresetName.referTo (parameterState.state.getPropertyAsValue (presetNameKey, nullptr));
}

} // namespace Service
