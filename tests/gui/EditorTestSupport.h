#pragma once

#include "gui/EqAudioProcessorEditor.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <cmath>
#include <functional>
#include <memory>

// A processor as a host has it, with its real editor open in a window on the
// (virtual) desktop, made the processor's active editor as a host makes it.
class EditorTest : public ProcessorTest
{
protected:
    void TearDown() override
    {
        editor.reset();
        runMessageLoop (20);
        ProcessorTest::TearDown();
    }

    EqAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<EqAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        if (editor == nullptr)
            throw std::runtime_error ("createEditor did not build the editor");
        editor->addToDesktop (0);
        editor->setVisible (true);
        return *editor;
    }

    void closeEditor()
    {
        editor.reset();
        runMessageLoop (20);
    }

    // Index of the one lit button of a set, -1 when none is lit, -2 when more
    // than one is.
    static int litIndex (const juce::Array<CustomButton*>& buttons)
    {
        int found = -1;
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i]->lit != 0)
                found = found == -1 ? i : -2;
        return found;
    }

    // Runs the message loop, and so the editor's own timer, until the editor
    // has shown the stored buttons, or for at most timeoutMs.
    void runUntilRestored (int timeoutMs = 3000)
    {
        runUntil ([this] { return editor->centralComponents.hasRestoredButtons(); }, timeoutMs);
    }

    // Runs the message loop until `condition` holds, for at most timeoutMs.
    static bool runUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
    }

    // Plays a sine of the given peak through the processor in host-sized
    // blocks for a while, with the message loop running between blocks.
    void playSine (float peak, int milliseconds)
    {
        constexpr int blockSize = 480;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            for (int frame = 0; frame < blockSize; ++frame, ++sinePhase)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, frame, peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * sinePhase / 48000.0));
            processor->processBlock (buffer, midi);
            runMessageLoop (10);
        }
    }

    std::unique_ptr<EqAudioProcessorEditor> editor;
    long sinePhase = 0;
};
