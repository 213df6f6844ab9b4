#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

// The custom impulse-response list of one folder as a scan leaves it: each
// listed file and its name without extension, in list order. The responses
// are built from the files when they are first selected, so that a folder of
// thousands costs little more than their names.
struct CustomIrBank
{
    juce::StringArray names;
    juce::Array<juce::File> files;
};

// Lists custom impulse-response folders on a worker thread of its own and
// hands each finished bank to the message thread, so that neither the editor
// nor the host waits on a folder.
//
// Only the latest scan counts: one started while another is running
// supersedes it, and the earlier bank is dropped unseen. For the latest one,
// on the message thread and holding the owner's delivery lock, the installer
// receives the bank and then the scan's completion runs. Destroying the
// scanner stops the worker, which finishes at most the listing it is making,
// and drops whatever was not delivered.
class CustomIrScanner : private juce::Thread, private juce::AsyncUpdater
{
public:
    // Takes a finished bank over (message thread).
    using Installer = std::function<void (CustomIrBank&&)>;

    CustomIrScanner (Installer install, juce::CriticalSection& deliveryLock);
    ~CustomIrScanner() override;

    // Message thread. Starts scanning folder and returns at once; onScanned
    // (may be empty) runs on the message thread once the bank is installed.
    void start (const juce::File& folder, std::function<void()> onScanned);

    // Message thread. Runs action now when no scan is pending; otherwise makes
    // it the pending scan's completion in place of the one it had.
    void whenScanned (std::function<void()> action);

    // True from start() until the latest bank is installed and its completion
    // has run.
    bool isScanning() const;

    // The worker's part, also usable on its own: the folder's files whose
    // extension is ".wav" in any letter case (files only, not recursive),
    // sorted by EqAudioProcessor::compareFileBaseNames.
    static CustomIrBank readFolder (const juce::File& folder);
    // How many files readFolder() would list, without their names or order.
    static int countFiles (const juce::File& folder);

private:
    void run() override;
    void handleAsyncUpdate() override;

    struct Request
    {
        juce::File folder;
        juce::uint64 generation = 0;
    };

    struct Result
    {
        CustomIrBank bank;
        juce::uint64 generation = 0;
    };

    const Installer install;
    juce::CriticalSection& deliveryLock;

    juce::CriticalSection lock; // guards the members below
    juce::uint64 latestGeneration = 0;
    std::optional<Request> request; // waiting for the worker
    std::optional<Result> result; // waiting for the message thread
    std::function<void()> completion; // of the latest scan
    bool scanning = false;

    JUCE_DECLARE_NON_COPYABLE (CustomIrScanner)
};
