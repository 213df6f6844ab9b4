#include "processor/PresetManager.h"

#include "processor/CheckedXml.h"
#include "processor/ExternalState.h"
#include "processor/ParameterIds.h"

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

void logPresetProblem (const juce::String& what, const juce::File& file)
{
    juce::Logger::writeToLog ("Vexmire: " + what + " " + file.getFullPathName());
}

// Written under a name that the listing's "*.preset" does not match, then
// renamed over the preset in one step: another instance listing the folder
// meanwhile, or a save cut short, never shows a half-written preset.
void writePresetText (const juce::XmlElement& element, const juce::File& file)
{
    // JUCE's replace would remove an empty folder of that name to make room.
    if (file.isDirectory())
    {
        logPresetProblem ("cannot write the preset over the folder", file);
        return;
    }

    const auto partial = file.getSiblingFile ("." + file.getFileName() + "."
                                              + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                              + ".part");
    bool written = false;
    {
        juce::FileOutputStream stream (partial);
        if (stream.openedOk())
        {
            // The default text format: declaration, line wrap 60, CR LF.
            element.writeTo (stream, juce::XmlElement::TextFormat());
            stream.flush();
            written = stream.getStatus().wasOk();
        }
    }

    if (written && partial.replaceFileIn (file))
        return;

    partial.deleteFile();
    logPresetProblem ("cannot write the preset", file);
}
} // namespace

const juce::StringArray factoryPresetNames {
    "Planet Crusher", "Hellbound", "Bloodshed", "Doombringer",
    "Lushness", "Voidbreaker", "Killing Fields", "Eternal Abyss",
    "Chaos Scream", "Red Rift", "Bloody Titan", "Oblivion",
    "Arise", "Fury", "Ashen Reign", "Crumble",
    "Exile Hammer", "Inferno Wrath"
};

const juce::File presetDirectory = sharedDocumentsFolder().getChildFile ("Orvantic").getChildFile ("Vexmire Presets");

const juce::String presetFileExtension { "preset" };

const juce::String presetNameKey { StateKey::presetName };

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : parameterState (state)
{
    if (! presetDirectory.exists() && presetDirectory.createDirectory().failed())
        logPresetProblem ("cannot create the preset folder", presetDirectory);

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

    const auto xml = parseCheckedXmlFile (file);

    if (xml == nullptr)
        return;

    // Only a tree of the state's own type may become the state: any other
    // would make the next host state restore refuse the saved session.
    if (! xml->getTagName().equalsIgnoreCase (parameterState.state.getType().toString()))
    {
        logPresetProblem ("refused a preset whose root is not the state type:", file);
        return;
    }

    // Refused with a line of its own.
    const auto tree = stateTreeFromXml (*xml, parameterState, file.getFullPathName());

    if (! tree.isValid())
        return;

    // Rebinds activePresetName through valueTreeRedirected.
    parameterState.replaceState (tree);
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

    if (const auto xml = copyStateToWrite (parameterState).createXml())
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

    if (! file.existsAsFile())
        return;

    if (file.deleteFile())
        activePresetName = juce::String();
    else
        logPresetProblem ("cannot delete the preset", file);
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
