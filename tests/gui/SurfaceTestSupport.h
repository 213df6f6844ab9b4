#pragma once

#include "../processor/ProcessorTestSupport.h"

#include "gui/CentralComponents.h"
#include "processor/PresetManager.h"

#include <BinaryData.h>

#include <functional>
#include <memory>

// A new processor with a control surface over it, as an editor builds it, and
// the message loop that delivers the surface's posted clicks and the lists'
// asynchronous changes in order. The preset folder (under the build tree's
// HOME) holds only the factory presets while a test runs.
class SurfaceTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        removeUserPresets();
        ProcessorTest::SetUp();
    }

    void TearDown() override
    {
        surface.reset();
        ProcessorTest::TearDown();
        removeUserPresets();
    }

    void openSurface (int size = 735)
    {
        surface = std::make_unique<CentralComponents> (BinaryData::buttonbigdial_png, BinaryData::buttonbigdial_pngSize,
                                                       *processor, processor->parameterState,
                                                       BinaryData::rotarydial_png, BinaryData::rotarydial_pngSize);
        surface->setSize (size, size);
    }

    void closeSurface()
    {
        surface.reset();
        runPollsAndPendingMessages();
    }

    // A click as a user makes it: posted, then handled by the message loop.
    void click (juce::Button& button)
    {
        button.triggerClick();
        runPollsAndPendingMessages();
    }

    // Runs the message loop until `condition` holds.
    static bool runUntil (const std::function<bool()>& condition) { return vexmire::test::runMessageLoopUntil (condition); }

    static juce::File presetFile (const juce::String& name)
    {
        return Service::presetDirectory.getChildFile (name + "." + Service::presetFileExtension);
    }

    static void removeUserPresets()
    {
        for (const auto& file : Service::presetDirectory.findChildFiles (juce::File::findFiles, false, "*." + Service::presetFileExtension))
            if (! Service::factoryPresetNames.contains (file.getFileNameWithoutExtension()))
                file.deleteFile();
    }

    // Writes the current state as a user preset.
    void writeUserPreset (const juce::String& name)
    {
        processor->presetManager->writePresetFile (name);
    }

    // Creation times of files are whole seconds on Linux: a preset written
    // after this sorts as newer than those written before.
    static void waitForNextCreationTime() { vexmire::test::waitForNextWholeSecond(); }

    float parameterValue (const juce::String& id)
    {
        return processor->parameterState.getRawParameterValue (id)->load();
    }

    juce::String stateProperty (const juce::String& key)
    {
        return processor->parameterState.state.getProperty (key).toString();
    }

    std::unique_ptr<CentralComponents> surface;
};
