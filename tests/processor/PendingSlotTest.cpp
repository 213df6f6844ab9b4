#include <gtest/gtest.h>

#include "processor/PendingSlot.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{

TEST (PendingSlot, handsOverOneObjectAndReturnsWhatWasNotTaken)
{
    PendingSlot<int> slot;
    EXPECT_EQ (slot.takeOver(), nullptr);

    auto first = std::make_shared<int> (1);
    auto second = std::make_shared<int> (2);
    EXPECT_EQ (slot.handOver (first), nullptr);
    EXPECT_EQ (slot.peek(), first);
    // A second hand-over before any take: the first comes back untaken.
    EXPECT_EQ (slot.handOver (second), first);
    EXPECT_EQ (slot.takeOver(), second);
    EXPECT_EQ (slot.takeOver(), nullptr);
    EXPECT_EQ (slot.peek(), nullptr);
    EXPECT_EQ (slot.handOver (nullptr), nullptr);
}

TEST (PendingSlot, slotReleasesWhatItStillHolds)
{
    auto object = std::make_shared<int> (7);
    {
        PendingSlot<int> slot;
        slot.handOver (object);
        slot.takeOver();
        slot.handOver (object);
        EXPECT_EQ (object.use_count(), 2);
    }
    EXPECT_EQ (object.use_count(), 1);
}

// Under concurrent hand-overs and take-overs every object reaches exactly one
// side: the taker, or the handing thread as untaken. (That the taker frees nothing is
// shown by the processor's allocation test, which counts frees on its thread.)
TEST (PendingSlot, concurrentHandOversReachExactlyOneSide)
{
    constexpr int objectCount = 20000;
    std::atomic<bool> done { false };

    PendingSlot<int> slot;
    std::vector<int> seen (objectCount, 0);
    // Filled by the taker, read here once it has ended.
    std::vector<std::shared_ptr<int>> kept;
    kept.reserve (objectCount);

    std::thread taker ([&] {
        while (! done.load())
            if (auto object = slot.takeOver())
                kept.push_back (std::move (object));
        while (auto object = slot.takeOver())
            kept.push_back (std::move (object));
    });

    std::vector<std::shared_ptr<int>> untaken;
    for (int index = 0; index < objectCount; ++index)
        if (auto back = slot.handOver (std::make_shared<int> (index)))
            untaken.push_back (std::move (back));
    done = true;
    taker.join();

    for (const auto& object : kept)
        ++seen[(size_t) *object];
    for (const auto& object : untaken)
        ++seen[(size_t) *object];
    for (int index = 0; index < objectCount; ++index)
        EXPECT_EQ (seen[(size_t) index], 1) << index;
}

} // namespace
