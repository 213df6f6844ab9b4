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

// Free space below this counts as a full disk: a preset is a few kB.
constexpr juce::int64 nearlyFullBytes = 64 * 1024;

bool volumeIsFull (const juce::File& folder)
{
    return folder.getBytesFreeOnVolume() < nearlyFullBytes;
}

// The reasons a preset could not be written, in words for the user.
juce::Result fileInTheWay (const juce::File& blocker)
{
    return juce::Result::fail ("The preset folder cannot be made, because the file " + blocker.getFullPathName().quoted()
                               + " is in the way.");
}

juce::Result folderIsReadOnly (const juce::File& folder)
{
    return juce::Result::fail ("The folder " + folder.getFullPathName().quoted() + " is read-only: Vexmire may not write into it.");
}

juce::Result diskIsFull (const juce::File& folder)
{
    return juce::Result::fail ("The disk that holds the preset folder " + folder.getFullPathName().quoted() + " is full.");
}

// The preset folder, made again when it has gone since the start.
juce::Result ensurePresetFolder()
{
    if (presetDirectory.isDirectory())
        return juce::Result::ok();

    auto existing = presetDirectory;
    while (! existing.exists() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();

    if (! existing.isDirectory())
        return fileInTheWay (existing);

    if (presetDirectory.createDirectory().wasOk() && presetDirectory.isDirectory())
        return juce::Result::ok();

    return volumeIsFull (existing) ? diskIsFull (existing) : folderIsReadOnly (existing);
}

// Written under a name that the listing's "*.preset" does not match, then
// renamed over the preset in one step: another instance listing the folder
// meanwhile, or a save cut short, never shows a half-written preset. On any
// failure the folder is as it was, and the result says why in words for the user.
juce::Result writePresetText (const juce::XmlElement& element, const juce::File& file)
{
    const auto fail = [&file] (const juce::Result& reason, const juce::String& systemMessage = {}) {
        logPresetProblem ("cannot write the preset (" + reason.getErrorMessage()
                              + (systemMessage.isNotEmpty() ? " " + systemMessage : juce::String())
                              + "):",
                          file);
        return reason;
    };

    if (const auto folder = ensurePresetFolder(); folder.failed())
        return fail (folder);

    // JUCE's replace would remove an empty folder of that name to make room.
    if (file.isDirectory())
        return fail (juce::Result::fail ("A folder named " + file.getFileName().quoted() + " is in the way in the preset folder "
                                         + presetDirectory.getFullPathName().quoted() + "."));

    const auto partial = file.getSiblingFile ("." + file.getFileName() + "."
                                              + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                              + ".part");
    auto status = juce::Result::ok();
    bool opened = false;
    {
        juce::FileOutputStream stream (partial);
        opened = stream.openedOk();
        if (opened)
        {
            // The default text format: declaration, line wrap 60, CR LF.
            element.writeTo (stream, juce::XmlElement::TextFormat());
            stream.flush();
        }
        status = stream.getStatus();
    }

    if (opened && status.wasOk() && partial.replaceFileIn (file))
        return juce::Result::ok();

    partial.deleteFile();

    if (volumeIsFull (presetDirectory))
        return fail (diskIsFull (presetDirectory), status.getErrorMessage());

    if (! opened)
        return fail (folderIsReadOnly (presetDirectory), status.getErrorMessage());

    return fail (juce::Result::fail ("The preset file " + file.getFullPathName().quoted() + " could not be written"
                                     + (status.failed() ? ": " + status.getErrorMessage() : juce::String()) + "."));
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

bool PresetManager::applyPresetFile (const juce::String& name)
{
    if (name.isEmpty())
        return false;

    const auto file = presetFileFor (name);

    if (! file.existsAsFile())
        return false;

    const auto xml = parseCheckedXmlFile (file);

    if (xml == nullptr)
        return false;

    // Only a tree of the state's own type may become the state: any other
    // would make the next host state restore refuse the saved session.
    if (! xml->getTagName().equalsIgnoreCase (parameterState.state.getType().toString()))
    {
        logPresetProblem ("refused a preset whose root is not the state type:", file);
        return false;
    }

    // Refused with a line of its own.
    const auto tree = stateTreeFromXml (*xml, parameterState, file.getFullPathName());

    if (! tree.isValid())
        return false;

    // Rebinds activePresetName through valueTreeRedirected.
    parameterState.replaceState (tree);
    activePresetName = name;
    return true;
}

juce::Result PresetManager::writePresetFile (const juce::String& name)
{
    if (name.isEmpty())
        return juce::Result::fail ("A preset needs a name.");

    const auto file = presetFileFor (name);

    if (file == juce::File())
        return juce::Result::fail ("A preset name cannot lead out of the preset folder.");

    // The file carries its own name; the live state takes it only once the
    // file is there, so a failed save leaves the previous preset current.
    auto copy = copyStateToWrite (parameterState);
    copy.setProperty (presetNameKey, name, nullptr);

    const auto xml = copy.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("The sound could not be turned into a preset.");

    const auto written = writePresetText (*xml, file);

    if (written.wasOk())
        activePresetName = name;

    return written;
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

juce::Result PresetManager::removePresetFile (const juce::String& name)
{
    const auto file = presetFileFor (name);

    // Nothing to delete: nothing fails, and the current name stays.
    if (name.isEmpty() || ! file.existsAsFile())
        return juce::Result::ok();

    if (! file.deleteFile())
    {
        logPresetProblem ("cannot delete the preset", file);
        return folderIsReadOnly (presetDirectory);
    }

    activePresetName = juce::String();
    return juce::Result::ok();
}

int PresetManager::stepToPreviousPreset()
{
    return stepPastRefusedPresets (-1);
}

int PresetManager::stepToNextPreset()
{
    return stepPastRefusedPresets (1);
}

int PresetManager::stepPastRefusedPresets (int direction)
{
    const auto names = listPresetNames();
    const auto size = names.size();

    if (size == 0)
        return -1;

    // Not listed: "next" starts at the first entry, "previous" at the last.
    const auto start = names.indexOf (currentPresetName());
    auto index = start;

    for (int tried = 0; tried < (start < 0 ? size : size - 1); ++tried)
    {
        index = start < 0 && tried == 0 ? (direction > 0 ? 0 : size - 1) : (index + direction + size) % size;

        if (applyPresetFile (names[index]))
            return index;
    }

    // Nothing else loads: the current preset stays.
    return -1;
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
