/*
 * Computes output columns as bias plus addend plus a sum of weight-times-input products, using
 * AVX2 and FMA intrinsics, for 8, 16, 24 or 32 rows. fusedProduct turns the row count into a
 * packet count and calls productAllColumns. That function walks the columns in groups, using the
 * hand-written 16-row and 8-row kernels or the general template. Any leftover columns go one at a
 * time through the template. Every kernel holds one column's 8-row slice per vector register and
 * loads each weight column once per depth step, shared by all the columns of the group. Each
 * kernel adds bias, addend and terms in the same order.
 */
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
    // The weights of a term are column-major with this many rows, so weight column i starts at i *
    // rows.
    constexpr int rows = 8 * Packets;
    // sums[c][p] holds rows 8p to 8p + 7 of output column column + c. For example, Packets 4 with
    // 2 columns gives 8 accumulators.
    __m256 sums[ColumnsAtOnce][Packets];
    for (int c = 0; c < ColumnsAtOnce; ++c)
        for (int p = 0; p < Packets; ++p)
        {
            // The bias comes first and the addend is added to it, the same order as the two
            // hand-written kernels. The single-column remainder therefore sums each element
            // exactly as a group would. The loads are unaligned, so no alignment is required.
            __m256 start = bias != nullptr ? _mm256_loadu_ps(bias + 8 * p) : _mm256_setzero_ps();
            if (addend != nullptr)
                start = _mm256_add_ps(start, _mm256_loadu_ps(addend + (column + c) * addendStride + 8 * p));
            sums[c][p] = start;
        }

    // Terms run in order and each term's depth steps run in order, so the order of summation per
    // element is fixed.
    for (int32_t t = 0; t < termCount; ++t)
    {
        // Locals, so the compiler need not reload them after every store.
        const float* weights = terms[t].weights;
        const int32_t depth = terms[t].depth;
        const int64_t stride = terms[t].inputStride;
        // Column j of a term's input starts at input + j * stride. The group's first column is
        // applied once here, and the c-th column is reached at c * stride.
        const float* input = terms[t].input + column * stride;
        for (int32_t i = 0; i < depth; ++i)
        {
            __m256 weight[Packets];
#pragma GCC unroll 4
            for (int p = 0; p < Packets; ++p)
                weight[p] = _mm256_loadu_ps(weights + static_cast<int64_t>(i) * rows + 8 * p);
#pragma GCC unroll 8
            for (int c = 0; c < ColumnsAtOnce; ++c)
            {
                // Element i of input column column + c multiplies weight column i. This is
                // output(:, j) += weights(:, i) * input(i, j), an outer-product update.
                const __m256 value = _mm256_broadcast_ss(input + c * stride + i);
#pragma GCC unroll 4
                for (int p = 0; p < Packets; ++p)
                    sums[c][p] = _mm256_fmadd_ps(weight[p], value, sums[c][p]);
            }
        }
    }

    // Each column is written at its own outputStride offset. Only rows 0 to rows - 1 are touched,
    // so any padding between columns is left alone.
    for (int c = 0; c < ColumnsAtOnce; ++c)
        for (int p = 0; p < Packets; ++p)
            _mm256_storeu_ps(output + (column + c) * outputStride + 8 * p, sums[c][p]);
}

// Explicit accumulators for the two shapes the embedded models use: the
// compiler keeps the array form above in memory, which costs a store per FMA.
inline void productColumns16x4(const float* bias, const float* addend, int64_t addendStride, const ProductTerm* terms,
                               int32_t termCount, float* output, int64_t outputStride, int64_t column)
{
    // The two halves of a 16-row bias, rows 0 to 7 and rows 8 to 15. They stay zero when bias is
    // null.
    __m256 bias0 = _mm256_setzero_ps();
    __m256 bias1 = _mm256_setzero_ps();
    if (bias != nullptr)
    {
        bias0 = _mm256_loadu_ps(bias);
        bias1 = _mm256_loadu_ps(bias + 8);
    }
    // a, b, c and d are columns column to column + 3; the suffixes 0 and 1 are the upper and lower
    // 8 rows.
    __m256 a0 = bias0, a1 = bias1, b0 = bias0, b1 = bias1, c0 = bias0, c1 = bias1, d0 = bias0, d1 = bias1;
    if (addend != nullptr)
    {
        const float* source = addend + column * addendStride;
        a0 = _mm256_add_ps(a0, _mm256_loadu_ps(source));
        a1 = _mm256_add_ps(a1, _mm256_loadu_ps(source + 8));
        b0 = _mm256_add_ps(b0, _mm256_loadu_ps(source + addendStride));
        b1 = _mm256_add_ps(b1, _mm256_loadu_ps(source + addendStride + 8));
        c0 = _mm256_add_ps(c0, _mm256_loadu_ps(source + 2 * addendStride));
        c1 = _mm256_add_ps(c1, _mm256_loadu_ps(source + 2 * addendStride + 8));
        d0 = _mm256_add_ps(d0, _mm256_loadu_ps(source + 3 * addendStride));
        d1 = _mm256_add_ps(d1, _mm256_loadu_ps(source + 3 * addendStride + 8));
    }
    for (int32_t t = 0; t < termCount; ++t)
    {
        const float* weights = terms[t].weights;
        const int32_t depth = terms[t].depth;
        const int64_t stride = terms[t].inputStride;
        const float* input = terms[t].input + column * stride;
        for (int32_t i = 0; i < depth; ++i)
        {
            // With 16 rows, weight column i starts at 16 * i. Its two halves are loaded once and
            // reused by all four columns.
            const __m256 w0 = _mm256_loadu_ps(weights + 16 * i);
            const __m256 w1 = _mm256_loadu_ps(weights + 16 * i + 8);
            const __m256 xa = _mm256_broadcast_ss(input + i);
            a0 = _mm256_fmadd_ps(w0, xa, a0);
            a1 = _mm256_fmadd_ps(w1, xa, a1);
            const __m256 xb = _mm256_broadcast_ss(input + stride + i);
            b0 = _mm256_fmadd_ps(w0, xb, b0);
            b1 = _mm256_fmadd_ps(w1, xb, b1);
            const __m256 xc = _mm256_broadcast_ss(input + 2 * stride + i);
            c0 = _mm256_fmadd_ps(w0, xc, c0);
            c1 = _mm256_fmadd_ps(w1, xc, c1);
            const __m256 xd = _mm256_broadcast_ss(input + 3 * stride + i);
            d0 = _mm256_fmadd_ps(w0, xd, d0);
            d1 = _mm256_fmadd_ps(w1, xd, d1);
        }
    }
    float* target = output + column * outputStride;
    _mm256_storeu_ps(target, a0);
    _mm256_storeu_ps(target + 8, a1);
    _mm256_storeu_ps(target + outputStride, b0);
    _mm256_storeu_ps(target + outputStride + 8, b1);
    _mm256_storeu_ps(target + 2 * outputStride, c0);
    _mm256_storeu_ps(target + 2 * outputStride + 8, c1);
    _mm256_storeu_ps(target + 3 * outputStride, d0);
    _mm256_storeu_ps(target + 3 * outputStride + 8, d1);
}

inline void productColumns8x8(const float* bias, const float* addend, int64_t addendStride, const ProductTerm* terms,
                              int32_t termCount, float* output, int64_t outputStride, int64_t column)
{
    // One vector covers all 8 rows, so eight accumulators s0 to s7 hold eight consecutive columns.
    const __m256 start = bias != nullptr ? _mm256_loadu_ps(bias) : _mm256_setzero_ps();
    __m256 s0 = start, s1 = start, s2 = start, s3 = start, s4 = start, s5 = start, s6 = start, s7 = start;
    if (addend != nullptr)
    {
        const float* source = addend + column * addendStride;
        s0 = _mm256_add_ps(s0, _mm256_loadu_ps(source));
        s1 = _mm256_add_ps(s1, _mm256_loadu_ps(source + addendStride));
        s2 = _mm256_add_ps(s2, _mm256_loadu_ps(source + 2 * addendStride));
        s3 = _mm256_add_ps(s3, _mm256_loadu_ps(source + 3 * addendStride));
        s4 = _mm256_add_ps(s4, _mm256_loadu_ps(source + 4 * addendStride));
        s5 = _mm256_add_ps(s5, _mm256_loadu_ps(source + 5 * addendStride));
        s6 = _mm256_add_ps(s6, _mm256_loadu_ps(source + 6 * addendStride));
        s7 = _mm256_add_ps(s7, _mm256_loadu_ps(source + 7 * addendStride));
    }
    for (int32_t t = 0; t < termCount; ++t)
    {
        const float* weights = terms[t].weights;
        const int32_t depth = terms[t].depth;
        const int64_t stride = terms[t].inputStride;
        const float* input = terms[t].input + column * stride;
        for (int32_t i = 0; i < depth; ++i)
        {
            // Weight column i starts at 8 * i. The single load feeds eight FMAs.
            const __m256 w = _mm256_loadu_ps(weights + 8 * i);
            s0 = _mm256_fmadd_ps(w, _mm256_broadcast_ss(input + i), s0);
            s1 = _mm256_fmadd_ps(w, _mm256_broadcast_ss(input + stride + i), s1);
            s2 = _mm256_fmadd_ps(w, _mm256_broadcast_ss(input + 2 * stride + i), s2);
            s3 = _mm256_fmadd_ps(w, _mm256_broadcast_ss(input + 3 * stride + i), s3);
            s4 = _mm256_fmadd_ps(w, _mm256_broadcast_ss(input + 4 * stride + i), s4);
            s5 = _mm256_fmadd_ps(w, _mm256_broadcast_ss(input + 5 * stride + i), s5);
            s6 = _mm256_fmadd_ps(w, _mm256_broadcast_ss(input + 6 * stride + i), s6);
            s7 = _mm256_fmadd_ps(w, _mm256_broadcast_ss(input + 7 * stride + i), s7);
        }
    }
    float* target = output + column * outputStride;
    _mm256_storeu_ps(target, s0);
    _mm256_storeu_ps(target + outputStride, s1);
    _mm256_storeu_ps(target + 2 * outputStride, s2);
    _mm256_storeu_ps(target + 3 * outputStride, s3);
    _mm256_storeu_ps(target + 4 * outputStride, s4);
    _mm256_storeu_ps(target + 5 * outputStride, s5);
    _mm256_storeu_ps(target + 6 * outputStride, s6);
    _mm256_storeu_ps(target + 7 * outputStride, s7);
}

template <int Packets>
void productAllColumns(const float* bias, const float* addend, int64_t addendStride, const ProductTerm* terms,
                       int32_t termCount, float* output, int64_t outputStride, int32_t numColumns)
{
    // Columns per group by packet count: 1 gives 8, 2 gives 4, 3 gives 2 and 4 gives 2. That is 8,
    // 8, 6 and 8 accumulators.
    constexpr int columnsAtOnce = Packets == 1 ? 8 : (Packets == 2 ? 4 : 2);
    int64_t column = 0;
    // Full groups only. For example, 16 rows and 11 columns run groups at columns 0 and 4, leaving
    // columns 8 to 10.
    for (; column + columnsAtOnce <= numColumns; column += columnsAtOnce)
    {
        if constexpr (Packets == 2)
            productColumns16x4(bias, addend, addendStride, terms, termCount, output, outputStride, column);
        else if constexpr (Packets == 1)
            productColumns8x8(bias, addend, addendStride, terms, termCount, output, outputStride, column);
        else
            productColumns<Packets, columnsAtOnce>(bias, addend, addendStride, terms, termCount, output,
                                                   outputStride, column);
    }
    // The leftover columns, fewer than one group, run one at a time through the template.
    for (; column < numColumns; ++column)
        productColumns<Packets, 1>(bias, addend, addendStride, terms, termCount, output, outputStride, column);
}
} // namespace

bool fusedProductSupports(int32_t rows) noexcept
{
    // Accepts 8, 16, 24 and 32 only.
    return rows > 0 && rows % 8 == 0 && rows <= 32;
}

void fusedProduct(int32_t rows, const float* bias, const float* addend, int64_t addendStride,
                  const ProductTerm* terms, int32_t termCount, float* output, int64_t outputStride,
                  int32_t numColumns)
{
    // rows / 8 picks the packet count, so 24 rows run productAllColumns<3>. A quotient outside 1
    // to 4 writes nothing.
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
