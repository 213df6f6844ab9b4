#pragma once

#include <atomic>
#include <memory>
#include <utility>

// The hand-over slot of a shared-owned object from the message thread to the
// audio thread, exchanged atomically without a lock: the message thread puts
// an object in, the audio thread takes it out.
//
// The audio thread neither allocates, frees nor locks here: the shared
// pointer travels in a holder that the message thread allocates, and the
// audio thread returns every emptied holder on a lock-free list for the
// message thread to free. Exactly one thread takes any holder out of the
// slot, so each pointer reaches exactly one side.
template <typename Object>
class PendingSlot
{
public:
    PendingSlot() = default;
    PendingSlot (const PendingSlot&) = delete;
    PendingSlot& operator= (const PendingSlot&) = delete;

    ~PendingSlot()
    {
        freeReturnedHolders();
        delete pending.exchange (nullptr);
    }

    // One thread at a time: the message thread, or a host's thread restoring
    // the state under the processor's state lock. Puts replacement in the slot
    // and returns what the audio thread had not taken yet, which then dies
    // here, not on the audio thread.
    std::shared_ptr<Object> handOver (std::shared_ptr<Object> replacement)
    {
        freeReturnedHolders();
        auto* fresh = replacement != nullptr ? new Holder { std::move (replacement), nullptr } : nullptr;
        return release (pending.exchange (fresh, std::memory_order_acq_rel));
    }

    // Audio thread. Takes the pending object, if any, and leaves the slot empty.
    std::shared_ptr<Object> takeOver() noexcept
    {
        auto* holder = pending.exchange (nullptr, std::memory_order_acq_rel);
        if (holder == nullptr)
            return {};

        auto taken = std::move (holder->object);
        holder->next = returnedHolders.load (std::memory_order_relaxed);
        while (! returnedHolders.compare_exchange_weak (holder->next, holder, std::memory_order_release, std::memory_order_relaxed))
        {
        }
        return taken;
    }

    // What the slot holds now. Only while no audio thread runs (construction, tests).
    std::shared_ptr<Object> peek() const
    {
        auto* holder = pending.load (std::memory_order_acquire);
        return holder != nullptr ? holder->object : nullptr;
    }

private:
    struct Holder
    {
        std::shared_ptr<Object> object;
        Holder* next;
    };

    static std::shared_ptr<Object> release (Holder* holder)
    {
        if (holder == nullptr)
            return {};
        auto object = std::move (holder->object);
        delete holder;
        return object;
    }

    // The audio thread only pushes, and this takes the whole list at once, so
    // no entry can be seen twice.
    void freeReturnedHolders()
    {
        for (auto* holder = returnedHolders.exchange (nullptr, std::memory_order_acquire); holder != nullptr;)
            delete std::exchange (holder, holder->next);
    }

    std::atomic<Holder*> pending { nullptr };
    std::atomic<Holder*> returnedHolders { nullptr };
};
