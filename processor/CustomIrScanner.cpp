/*
 * Lists custom impulse-response folders on a worker thread and delivers the result on the message
 * thread. Each start() leaves one pending request tagged with a fresh generation and wakes the
 * worker. The worker takes the request, lists the folder without holding the lock, and keeps the
 * bank only if its generation is still the latest, then posts an async update. The message thread,
 * holding the owner's delivery lock, installs that bank, clears the scanning flag and runs the
 * completion. Every member shared between the two threads is read and written under lock.
 */
#include "processor/CustomIrScanner.h"

#include "processor/EqAudioProcessor.h"

#include <algorithm>

CustomIrScanner::CustomIrScanner (Installer install_, juce::CriticalSection& deliveryLock_)
    : juce::Thread ("Custom IR scan"), install (std::move (install_)), deliveryLock (deliveryLock_)
{
}

CustomIrScanner::~CustomIrScanner()
{
    {
        const juce::ScopedLock scoped (lock);
        // A scan still listing now fails the generation check in run(), so its bank is never
        // stored for delivery.
        ++latestGeneration; // the running scan is dropped when it ends
        request.reset();
    }
    signalThreadShouldExit();
    notify();
    stopThread (-1);
    // A result the worker has already posted is not delivered to a scanner being destroyed.
    cancelPendingUpdate();
}

void CustomIrScanner::start (const juce::File& folder, std::function<void()> onScanned)
{
    {
        const juce::ScopedLock scoped (lock);
        // A newer request replaces an unread one, and the completion below replaces the older one.
        // Calling start(A) then start(B) before the worker wakes leaves only B, with generation 2,
        // and A's completion never runs.
        request = Request { folder, ++latestGeneration };
        completion = std::move (onScanned);
        scanning = true;
    }

    // Started on first use: the wrappers' short-lived processors never scan.
    if (! isThreadRunning())
        startThread();
    // Wakes the worker from wait(-1). If it is busy listing, it picks up this request on its next
    // pass.
    notify();
}

void CustomIrScanner::whenScanned (std::function<void()> action)
{
    {
        const juce::ScopedLock scoped (lock);
        if (scanning)
        {
            completion = std::move (action);
            return;
        }
    }

    if (action)
        action();
}

bool CustomIrScanner::isScanning() const
{
    const juce::ScopedLock scoped (lock);
    return scanning;
}

CustomIrBank CustomIrScanner::readFolder (const juce::File& folder)
{
    // JUCE's wildcards are case-sensitive on Linux, so the extension is
    // compared here instead.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    files.removeIf ([] (const juce::File& file) { return ! file.hasFileExtension (".wav"); });
    std::sort (files.begin(), files.end(), EqAudioProcessor::compareFileBaseNames);

    CustomIrBank bank;
    bank.names.ensureStorageAllocated (files.size());
    for (const auto& file : files)
        bank.names.add (file.getFileNameWithoutExtension());
    bank.files = std::move (files);
    return bank;
}

int CustomIrScanner::countFiles (const juce::File& folder)
{
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().hasFileExtension (".wav"))
            ++count;
    return count;
}

void CustomIrScanner::run()
{
    while (! threadShouldExit())
    {
        std::optional<Request> next;
        {
            const juce::ScopedLock scoped (lock);
            // Takes the request and leaves the slot empty, so a request made during the listing is
            // seen on the next pass.
            next = std::exchange (request, std::nullopt);
        }

        if (! next.has_value())
        {
            wait (-1);
            continue;
        }

        const auto generation = next->generation;
        auto bank = readFolder (next->folder);
        {
            const juce::ScopedLock scoped (lock);
            if (generation != latestGeneration)
                continue; // superseded: the bank dies here, on the worker
            // Replaces any earlier result the message thread has not yet taken.
            result = Result { std::move (bank), generation };
        }
        triggerAsyncUpdate();
    }
}

void CustomIrScanner::handleAsyncUpdate()
{
    const juce::ScopedLock delivering (deliveryLock);

    std::optional<Result> finished;
    std::function<void()> onScanned;
    {
        const juce::ScopedLock scoped (lock);
        finished = std::exchange (result, std::nullopt);
        // A result from before a newer start() is dropped, and scanning stays true for the newer
        // scan.
        if (! finished.has_value() || finished->generation != latestGeneration)
            return;
        onScanned = std::exchange (completion, nullptr);
    }

    // Called under deliveryLock but outside lock.
    install (std::move (finished->bank));

    {
        // A completion that starts a new scan sets this again.
        const juce::ScopedLock scoped (lock);
        scanning = false;
    }
    if (onScanned)
        onScanned();
}
