#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>

namespace Service
{

// The 18 factory presets in their fixed order. Index i names embedded preset
// text i, and every preset list starts with these names at indices 0 to 17.
extern const juce::StringArray factoryPresetNames;

// The preset folder: "Orvantic/Vexmire Presets" in the shared documents folder
// (the user's documents folder on Linux, where the shared one is /opt).
// Computed once at program start, so on Linux HOME must be set before then.
extern const juce::File presetDirectory;

// "preset", without the dot.
extern const juce::String presetFileExtension;

// The state property that names the current preset: "presetName".
extern const juce::String presetNameKey;

// Keeps named presets as XML files of the whole state tree in presetDirectory
// and tracks the current preset's name in the tree's "presetName" property,
// so the name travels with the host state and into every file written.
//
// Message thread only. The manager does not own the parameter state, which
// must outlive it. A folder that cannot be created and a file that cannot be
// written or deleted give one line in JUCE's log each; a save and a delete
// also tell their caller why, in words for the user. An empty name is always
// a no-op (storePresetXml still deletes its element).
class PresetManager : public juce::ValueTree::Listener
{
public:
    // Creates presetDirectory when nothing exists there.
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameterState);
    ~PresetManager() override;

    // The 18 factory names (whether their files exist or not), then the user
    // presets in presetDirectory, newest first by creation time.
    juce::StringArray listPresetNames() const;

    // First: the first min (18, size) entries; second: the rest.
    static std::pair<juce::StringArray, juce::StringArray>
        splitFactoryAndUserPresets (const juce::StringArray& presetNames);

    juce::String currentPresetName() const;

    // Replaces the whole state tree by the file's tree. Afterwards the current
    // name is `name`, whatever the file stored. A missing file, one that does
    // not pass the checks of CheckedXml.h or does not parse, and one whose root
    // is not the state type (in any letter case) change nothing; all but the
    // missing file give a line in JUCE's log. Parameter values that are not
    // finite numbers take their defaults. True when the preset was applied.
    bool applyPresetFile (const juce::String& name);

    // Writes the current state, carrying "presetName" = name, as preset
    // `name`, and then makes it the current preset. A save that cannot write
    // (folder read-only, disk full, a file or folder in the way) changes no
    // file, leaves no partial file, keeps the previous current name, logs a
    // line and fails with the reason.
    juce::Result writePresetFile (const juce::String& name);

    // Sets the current name and writes the element as preset `name`.
    void storePresetXml (const juce::String& name, std::unique_ptr<juce::XmlElement> element);

    // Clears the current name only when a file was actually deleted. Fails,
    // with the reason, only when a file is there and could not be deleted.
    juce::Result removePresetFile (const juce::String& name);

    // Apply the entry before / after the current preset, wrapping around; a
    // current name not in the list gives the last / the first entry. Entries
    // that are refused are passed over to the next one that applies. Return
    // the index applied, or -1 when nothing was: no other entry applies (the
    // current preset stays) or the list is empty.
    int stepToPreviousPreset();
    int stepToNextPreset();

    void valueTreeRedirected (juce::ValueTree& treeWhichHasBeenChanged) override;

    // Sort predicate: true when `first` was created later than `second`.
    static bool isCreatedLater (const juce::File& first, const juce::File& second);

private:
    int stepPastRefusedPresets (int direction);
    void bindActivePresetName();

    juce::AudioProcessorValueTreeState& parameterState;
    juce::Value activePresetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

} // namespace Service
