#include "neural/Buffer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace neural
{

namespace
{

// The array holds this many blocks of the size that sized it, so the history
// is copied at most once every that many blocks.
constexpr int64_t blocksPerArray = 32;

int32_t checkedReceptiveField (int32_t receptiveField)
{
    if (receptiveField < 0)
        throw std::invalid_argument ("Negative receptive field: " + std::to_string (receptiveField));
    if (blocksPerArray * receptiveField > std::numeric_limits<int32_t>::max())
        throw std::invalid_argument ("Receptive field too large: " + std::to_string (receptiveField));
    return receptiveField;
}

} // namespace

Buffer::Buffer (int32_t receptiveField, double expectedSampleRate)
    : DSP (expectedSampleRate),
      receptiveField (checkedReceptiveField (receptiveField)),
      inputOffset (receptiveField),
      input (static_cast<size_t> (blocksPerArray * receptiveField), 0.0f)
{
}

void Buffer::advance (int32_t numFrames)
{
    inputOffset += numFrames;
}

void Buffer::appendInput (double* values, int32_t numFrames)
{
    const int64_t need = blocksPerArray * numFrames + receptiveField;
    if (static_cast<int64_t> (input.size()) < need)
    {
        size_t size = 2;
        while (static_cast<int64_t> (size) < need)
            size *= 2;
        input.assign (size, 0.0f);
    }

    if (static_cast<int64_t> (inputOffset) + numFrames > static_cast<int64_t> (input.size()))
        rewindInputBuffer();

    float* destination = input.data() + inputOffset;
    for (int32_t i = 0; i < numFrames; ++i)
        destination[i] = static_cast<float> (values[i]);
}

void Buffer::rewindInputBuffer()
{
    if (receptiveField >= 1)
    {
        // Forward order is safe: the source never lies before the destination.
        const int32_t sourceStart = inputOffset - receptiveField;
        for (int32_t i = 0; i < receptiveField; ++i)
            input[static_cast<size_t> (i)] = input[static_cast<size_t> (sourceStart + i)];
    }
    inputOffset = receptiveField;
}

} // namespace neural
