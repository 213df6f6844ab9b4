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
        runPollsAndPendingMessages();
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
        runPollsAndPendingMessages();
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
    // has shown the stored buttons.
    void runUntilRestored()
    {
        EXPECT_TRUE (runUntil ([this] { return editor->centralComponents.hasRestoredButtons(); })) << "the editor never showed the stored buttons";
    }

    // Runs the message loop until `condition` holds.
    static bool runUntil (const std::function<bool()>& condition) { return vexmire::test::runMessageLoopUntil (condition); }

    // Plays milliseconds of a sine of the given peak through the processor in
    // host-sized blocks, letting the editor's timer and the processor's polls
    // run after each block as they would between a host's calls.
    void playSine (float peak, int milliseconds)
    {
        constexpr int blockSize = 480;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < milliseconds * 48 / blockSize; ++block)
        {
            for (int frame = 0; frame < blockSize; ++frame, ++sinePhase)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, frame, peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * sinePhase / 48000.0));
            processor->processBlock (buffer, midi);
            runPollsAndPendingMessages();
        }
    }

    std::unique_ptr<EqAudioProcessorEditor> editor;
    long sinePhase = 0;
};
