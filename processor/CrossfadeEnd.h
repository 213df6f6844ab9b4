#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>

// The end of an amp cross-fade, handed from the audio thread to the message
// thread. Clearing "amp smooth" through the parameter takes JUCE's listener
// locks and calls the host, which the audio thread must not do: it only marks
// the end, and a message-thread timer clears the parameter, notifying the
// host from there. While the mark stands, the audio thread treats "amp smooth"
// as clear, so a finished fade does not start again.
class CrossfadeEnd : private juce::Timer
{
public:
    // Message thread; ampSmooth must outlive this object.
    explicit CrossfadeEnd (juce::RangedAudioParameter& ampSmooth);
    ~CrossfadeEnd() override;

    // Audio thread: the fade has ended. Lock-free.
    void mark() noexcept { ended.store (true); }

    // Any thread: an end is marked and "amp smooth" not yet cleared.
    bool isMarked() const noexcept { return ended.load(); }

    // Message thread: a new cross-fade is being requested, so a mark left by
    // the previous one must not clear it.
    void cancel() noexcept { ended.store (false); }

    // Message thread: clears "amp smooth" when an end is marked. The timer
    // calls it; tests may call it directly.
    void clearMarkedEnd();

private:
    void timerCallback() override { clearMarkedEnd(); }

    juce::RangedAudioParameter& ampSmooth;
    std::atomic<bool> ended { false }; // [audio] set by the audio thread, cleared here

    JUCE_DECLARE_NON_COPYABLE (CrossfadeEnd)
};
