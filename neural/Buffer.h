#pragma once

#include "neural/DSP.h"

#include <cstdint>
#include <vector>

namespace neural
{

// Base of the models that look back over a fixed window of past input: keeps
// the recent input as floats in one array, writes each block behind the
// window, and moves the window back to the front when the array is full.
//
// Between blocks, input[inputOffset - receptiveField, inputOffset) holds the
// last receptiveField input samples, oldest first (zeros before enough input
// has arrived). The array holds room for 32 blocks of the largest size seen,
// so appendInput() allocates only for a block larger than any before it, and
// that block starts again from silence.
class Buffer : public DSP
{
public:
    // receptiveField: the number of input samples one output depends on, the
    // current one included. Throws std::invalid_argument when it is negative or
    // too large to size the array for.
    Buffer (int32_t receptiveField, double expectedSampleRate);

    void advance (int32_t numFrames) override;

    // Writes numFrames samples, rounded to float, at inputOffset; grows the
    // array (clearing it) or rewinds it first when the block does not fit.
    virtual void appendInput (double* values, int32_t numFrames);

    // Moves the last receptiveField samples to the front of the array.
    // Derived classes that keep arrays aligned with it move those too.
    virtual void rewindInputBuffer();

    int32_t getReceptiveField() const noexcept { return receptiveField; }

protected:
    int32_t receptiveField;
    int32_t inputOffset;
    std::vector<float> input;
};

} // namespace neural
