#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <string>

namespace neural::activations
{

// An element-wise activation function over float matrices (rows are channels,
// columns frames). Instances are stateless and live for the whole program; the
// registry hands out the one instance of each kind, so any thread may use them.
// Every form works in place and allocates nothing.
class Activation
{
public:
    // A block of whole columns of a MatrixXf (what leftCols/middleCols give).
    using ColumnBlock = Eigen::Block<Eigen::MatrixXf, Eigen::Dynamic, Eigen::Dynamic, true>;
    // Any other block, e.g. a block of whole rows (what topRows gives).
    using RowBlock = Eigen::Block<Eigen::MatrixXf, Eigen::Dynamic, Eigen::Dynamic, false>;

    virtual ~Activation() = default;

    // Replaces each of the count values by f(value); count <= 0 changes nothing.
    virtual void applyInPlace (float* values, int32_t count) = 0;

    // Each form changes exactly the elements it is given.
    virtual void applyToMatrix (ColumnBlock columns);
    virtual void applyToMatrix (RowBlock rows);
    virtual void applyToMatrix (Eigen::MatrixXf& matrix);

    // The registered instance for name (case- and space-sensitive), or nullptr.
    static Activation* findByName (const std::string& name);
};

} // namespace neural::activations
