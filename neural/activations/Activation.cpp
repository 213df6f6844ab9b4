/*
 * Gives every activation its matrix forms by reducing them to applyInPlace over contiguous runs of
 * values. It also looks activation names up in the registry.
 */
#include "neural/activations/Activation.h"

#include "neural/activations/ActivationRegistry.h"

namespace neural::activations
{

void Activation::applyToMatrix (ColumnBlock columns)
{
    // A column block of a column-major matrix is one contiguous run, so a single call covers it.
    applyInPlace (columns.data(), static_cast<int32_t> (columns.size()));
}

void Activation::applyToMatrix (RowBlock rows)
{
    // Columns of a row block are separated by the full matrix's row count.
    const auto rowCount = static_cast<int32_t> (rows.rows());
    // One call per column, each over rows.rows() contiguous values, leaves the rows outside the
    // block untouched.
    for (Eigen::Index column = 0; column < rows.cols(); ++column)
        applyInPlace (&rows.coeffRef (0, column), rowCount);
}

void Activation::applyToMatrix (Eigen::MatrixXf& matrix)
{
    applyInPlace (matrix.data(), static_cast<int32_t> (matrix.size()));
}

Activation* Activation::findByName (const std::string& name)
{
    const auto& registry = activationRegistry();
    const auto found = registry.find (name);
    return found == registry.end() ? nullptr : found->second;
}

} // namespace neural::activations
