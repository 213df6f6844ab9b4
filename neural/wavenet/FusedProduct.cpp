#include "neural/wavenet/FusedProduct.h"

#include <immintrin.h>

namespace neural::wavenet
{
namespace
{
// Packets is rows / 8; columnsAtOnce columns share every weight load, which
// keeps the FMA units busy rather than the load ports (8 accumulators, at most
// 13 of the 16 vector registers).
template <int Packets, int ColumnsAtOnce>
inline void productColumns(const float* bias, const float* addend, int64_t addendStride, const ProductTerm* terms,
                           int32_t termCount, float* output, int64_t outputStride, int64_t column)
{
    constexpr int rows = 8 * Packets;
    __m256 sums[ColumnsAtOnce][Packets];
    for (int c = 0; c < ColumnsAtOnce; ++c)
        for (int p = 0; p < Packets; ++p)
        {
            __m256 start = bias != nullptr ? _mm256_loadu_ps(bias + 8 * p) : _mm256_setzero_ps();
            if (addend != nullptr)
                start = _mm256_add_ps(start, _mm256_loadu_ps(addend + (column + c) * addendStride + 8 * p));
            sums[c][p] = start;
        }

    for (int32_t t = 0; t < termCount; ++t)
    {
        const ProductTerm& term = terms[t];
        const float* input = term.input + column * term.inputStride;
        for (int32_t i = 0; i < term.depth; ++i)
        {
            __m256 weight[Packets];
            for (int p = 0; p < Packets; ++p)
                weight[p] = _mm256_loadu_ps(term.weights + static_cast<int64_t>(i) * rows + 8 * p);
            for (int c = 0; c < ColumnsAtOnce; ++c)
            {
                const __m256 value = _mm256_broadcast_ss(input + c * term.inputStride + i);
                for (int p = 0; p < Packets; ++p)
                    sums[c][p] = _mm256_fmadd_ps(weight[p], value, sums[c][p]);
            }
        }
    }

    for (int c = 0; c < ColumnsAtOnce; ++c)
        for (int p = 0; p < Packets; ++p)
            _mm256_storeu_ps(output + (column + c) * outputStride + 8 * p, sums[c][p]);
}

template <int Packets>
void productAllColumns(const float* bias, const float* addend, int64_t addendStride, const ProductTerm* terms,
                       int32_t termCount, float* output, int64_t outputStride, int32_t numColumns)
{
    constexpr int columnsAtOnce = Packets == 1 ? 8 : (Packets == 2 ? 4 : 2);
    int64_t column = 0;
    for (; column + columnsAtOnce <= numColumns; column += columnsAtOnce)
        productColumns<Packets, columnsAtOnce>(bias, addend, addendStride, terms, termCount, output, outputStride,
                                               column);
    for (; column < numColumns; ++column)
        productColumns<Packets, 1>(bias, addend, addendStride, terms, termCount, output, outputStride, column);
}
} // namespace

bool fusedProductSupports(int32_t rows) noexcept
{
    return rows > 0 && rows % 8 == 0 && rows <= 32;
}

void fusedProduct(int32_t rows, const float* bias, const float* addend, int64_t addendStride,
                  const ProductTerm* terms, int32_t termCount, float* output, int64_t outputStride,
                  int32_t numColumns)
{
    switch (rows / 8)
    {
    case 1: productAllColumns<1>(bias, addend, addendStride, terms, termCount, output, outputStride, numColumns); break;
    case 2: productAllColumns<2>(bias, addend, addendStride, terms, termCount, output, outputStride, numColumns); break;
    case 3: productAllColumns<3>(bias, addend, addendStride, terms, termCount, output, outputStride, numColumns); break;
    case 4: productAllColumns<4>(bias, addend, addendStride, terms, termCount, output, outputStride, numColumns); break;
    default: break;
    }
}

} // namespace neural::wavenet
