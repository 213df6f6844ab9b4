/*
 * Computes the Linear architecture as a dot product of reversed taps with a window of the input
 * history kept by Buffer. The constructor checks the sizes inside the base initialiser, so Buffer
 * is never constructed for a bad configuration, and then reverses the weights into taps.
 * processSamples appends each block to the history and evaluates one window per frame.
 */
#include "neural/Linear.h"

#include <stdexcept>
#include <string>

namespace neural
{

namespace
{

// Runs before the base allocates its history, so a bad count or a negative
// field never sizes anything.
int32_t checkedReceptiveField (int32_t receptiveField, bool hasBias, const std::vector<float>& weights)
{
    if (receptiveField < 0)
        throw std::invalid_argument ("Negative receptive field: " + std::to_string (receptiveField));
    // With receptiveField 3 and a bias, exactly 4 weights pass. The sum is formed in size_t, so a
    // field near the int32 maximum cannot overflow the expected count.
    const size_t expected = static_cast<size_t> (receptiveField) + (hasBias ? 1 : 0);
    if (weights.size() != expected)
        throw std::runtime_error ("Params vector does not match expected size based on architecture parameters");
    return receptiveField;
}

} // namespace

Linear::Linear (int32_t receptiveField, bool hasBias, const std::vector<float>& weights,
                double expectedSampleRate)
    : Buffer (checkedReceptiveField (receptiveField, hasBias, weights), expectedSampleRate),
      taps (receptiveField)
{
    // Reverses the file order so the taps follow the memory order of the history. With
    // receptiveField 3, weights w0 (current), w1, w2 become taps [w2, w1, w0], and taps[2] meets
    // the newest sample.
    for (int32_t i = 0; i < receptiveField; ++i)
        taps[i] = weights[static_cast<size_t> (receptiveField - 1 - i)];
    if (hasBias)
        bias = weights[static_cast<size_t> (receptiveField)];
}

void Linear::processSamples (double* values, double* output, int32_t numFrames)
{
    appendInput (values, numFrames);
    for (int32_t i = 0; i < numFrames; ++i)
    {
        // The window ends at frame i's own sample. With inputOffset 10, i 2 and receptiveField 3,
        // newest is 12 and the window covers indices 10 to 12.
        const int32_t newest = inputOffset + i;
        const Eigen::Map<const Eigen::VectorXf> window (input.data() + newest - receptiveField + 1,
                                                        receptiveField);
        // The sum is taken in float and only widened to double for the output.
        output[i] = static_cast<double> (bias + taps.dot (window));
    }
}

} // namespace neural
