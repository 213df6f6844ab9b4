/*
 * Builds and analyses discrete state-space filters at a 48 kHz rate. analogueSection maps a one-
 * or two-pole analogue prototype through the bilinear transform and splits it into a direct term
 * plus scaled pole states; cascade joins two filters into one. impulseResponse, stateBounds and
 * withExactDcGain then judge a filter as the layer chain realises it, cut to 2^layers terms, using
 * the small dense matrix helpers defined here.
 */
#include "StateSpaceFilter.h"

#include <array>
#include <cmath>
#include <complex>
#include <stdexcept>

namespace ampdesign
{

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;

// sum over n < 2^layers of a^n, by doubling: S(2N) = S(N) + a^N S(N).
Matrix truncatedGeometricSum (const Matrix& a, int layers)
{
    const int order = static_cast<int> (a.size());
    Matrix sum = identityMatrix (order), step = a;
    for (int l = 0; l < layers; ++l)
    {
        // Trace: layers = 2 gives I + a after the first pass and I + a + a^2 + a^3 after the
        // second, leaving step at a^4.
        const Matrix shifted = multiply (step, sum);
        for (int i = 0; i < order; ++i)
            for (int j = 0; j < order; ++j)
                sum[i][j] += shifted[i][j];
        step = multiply (step, step);
    }
    return sum;
}

double dot (const std::vector<double>& left, const std::vector<double>& right)
{
    double sum = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
        sum += left[i] * right[i];
    return sum;
}
} // namespace

Matrix identityMatrix (int size)
{
    Matrix m (static_cast<size_t> (size), std::vector<double> (static_cast<size_t> (size), 0.0));
    for (int i = 0; i < size; ++i)
        m[i][i] = 1.0;
    return m;
}

Matrix multiply (const Matrix& left, const Matrix& right)
{
    // left's rows need at least right.size() entries; an empty right gives rows with zero columns.
    const size_t rows = left.size(), inner = right.size(), columns = right.empty() ? 0 : right[0].size();
    Matrix product (rows, std::vector<double> (columns, 0.0));
    for (size_t i = 0; i < rows; ++i)
        for (size_t k = 0; k < inner; ++k)
            for (size_t j = 0; j < columns; ++j)
                product[i][j] += left[i][k] * right[k][j];
    return product;
}

Matrix power (const Matrix& matrix, long exponent)
{
    Matrix result = identityMatrix (static_cast<int> (matrix.size())), base = matrix;
    // Exponent 5 (binary 101): result picks up a while base becomes a^2 then a^4, and the third
    // bit gives a^5. Zero or negative exponents give the identity.
    for (; exponent > 0; exponent >>= 1)
    {
        if (exponent & 1)
            result = multiply (result, base);
        base = multiply (base, base);
    }
    return result;
}

std::vector<double> multiply (const Matrix& matrix, const std::vector<double>& vector)
{
    std::vector<double> product (matrix.size(), 0.0);
    for (size_t i = 0; i < matrix.size(); ++i)
        product[i] = dot (matrix[i], vector);
    return product;
}

StateSpaceFilter analogueSection (const double (&numerator)[3], const double (&denominator)[3], double cornerHz)
{
    // s = k (1 - w) / (1 + w), w = z^-1, and both polynomials times (1 + w)^2.
    const double k = 1.0 / std::tan (pi * cornerHz / rate);
    // Coefficients of p0 k^2 (1 - w)^2 + p1 k (1 - w)(1 + w) + p2 (1 + w)^2 in powers of w.
    auto transformed = [k] (const double (&p)[3]) {
        return std::array<double, 3> { p[0] * k * k + p[1] * k + p[2], 2.0 * (p[2] - p[0] * k * k), p[0] * k * k - p[1] * k + p[2] };
    };
    const bool firstOrder = denominator[0] == 0.0 && numerator[0] == 0.0;
    auto num = transformed (numerator), den = transformed (denominator);
    if (firstOrder)
    {
        // The factor (1 + w) is common; what is left is of degree one.
        num = { numerator[1] * k + numerator[2], numerator[2] - numerator[1] * k, 0.0 };
        den = { denominator[1] * k + denominator[2], denominator[2] - denominator[1] * k, 0.0 };
    }
    // Runs downwards so den[0] is divided last and stays the divisor for the other two entries.
    for (int i = 2; i >= 0; --i)
    {
        num[static_cast<size_t> (i)] /= den[0];
        den[static_cast<size_t> (i)] /= den[0];
    }

    StateSpaceFilter f;
    if (firstOrder)
    {
        // (n0 + n1 w) / (1 + d1 w) = n1 / d1 + (n0 - n1 / d1) / (1 - p w), p = -d1.
        const double pole = -den[1];
        // Example: cornerHz 4000 gives k = 3.732, and lowPass then has num = {0.2113, 0.2113} and
        // den = {1, -0.5774}. That yields pole 0.5774, d = -0.366, residue 0.5774, b = 0.4226 and
        // c = 1.366, so the DC gain d + c b / (1 - pole) is 1.
        f.d = num[1] / den[1];
        const double residue = num[0] - f.d;
        f.a = { { pole } };
        // The state is (1 - pole) times the sum of pole^n in[t-n], so c divides the residue by
        // that factor to leave the output unchanged.
        f.b = { 1.0 - pole };
        f.c = { residue / (1.0 - pole) };
        return f;
    }

    // (n0 + n1 w + n2 w^2) / ((1 - p w)(1 - q w)): d = n2 / d2 and residues
    // r = N'(1 / p) p / (p - q) of what is left, N' = N - d D.
    f.d = num[2] / den[2];
    const double n0 = num[0] - f.d, n1 = num[1] - f.d * den[1];
    const std::complex<double> root = std::sqrt (std::complex<double> (den[1] * den[1] - 4.0 * den[2], 0.0));
    const std::complex<double> p = (-den[1] + root) / 2.0, q = (-den[1] - root) / 2.0;
    auto residue = [n0, n1] (std::complex<double> pole, std::complex<double> other) {
        return (n0 + n1 / pole) * pole / (pole - other);
    };
    // Complex pair: the two states are the real and imaginary parts of one complex state, and a
    // multiplies it by p. The conjugate pole's share enters through the factor 2 in weight and the
    // sign flip in c.
    if (std::abs (p.imag()) > 0.0)
    {
        const std::complex<double> scale = 1.0 - p;
        const std::complex<double> weight = 2.0 * residue (p, q) / scale;
        f.a = { { p.real(), -p.imag() }, { p.imag(), p.real() } };
        f.b = { scale.real(), scale.imag() };
        f.c = { weight.real(), -weight.imag() };
        return f;
    }
    // Coinciding real poles have no partial fractions: a designer asks for
    // such a pair as a cascade of two first-order sections.
    if (std::abs (p.real() - q.real()) < 1e-3)
        throw std::invalid_argument ("analogue section: two real poles too close for partial fractions");
    const double poles[2] = { p.real(), q.real() };
    const double residues[2] = { residue (p, q).real(), residue (q, p).real() };
    f.a = { { poles[0], 0.0 }, { 0.0, poles[1] } };
    f.b = { 1.0 - poles[0], 1.0 - poles[1] };
    f.c = { residues[0] / (1.0 - poles[0]), residues[1] / (1.0 - poles[1]) };
    return f;
}

StateSpaceFilter lowPass (double cornerHz)
{
    return analogueSection ({ 0.0, 0.0, 1.0 }, { 0.0, 1.0, 1.0 }, cornerHz);
}

StateSpaceFilter highPass (double cornerHz)
{
    return analogueSection ({ 0.0, 1.0, 0.0 }, { 0.0, 1.0, 1.0 }, cornerHz);
}

StateSpaceFilter lowPass (double cornerHz, double quality)
{
    return analogueSection ({ 0.0, 0.0, 1.0 }, { 1.0, 1.0 / quality, 1.0 }, cornerHz);
}

StateSpaceFilter cascade (const StateSpaceFilter& first, const StateSpaceFilter& second)
{
    // second's state[t] = a2 s2[t-1] + b2 (c1 s1[t] + d1 in[t]), with
    // s1[t] = a1 s1[t-1] + b1 in[t].
    const int n1 = first.order(), n2 = second.order();
    StateSpaceFilter f;
    // Block layout: first's states fill the first n1 rows and second's follow. Second's input is
    // written through first's previous state, so the update reads only state[t-1].
    f.a = Matrix (static_cast<size_t> (n1 + n2), std::vector<double> (static_cast<size_t> (n1 + n2), 0.0));
    f.b.assign (static_cast<size_t> (n1 + n2), 0.0);
    f.c.assign (static_cast<size_t> (n1 + n2), 0.0);
    const auto c1a1 = n1 > 0 ? multiply (Matrix { first.c }, first.a)[0] : std::vector<double>();
    const double c1b1 = dot (first.c, first.b);
    for (int i = 0; i < n1; ++i)
    {
        for (int j = 0; j < n1; ++j)
            f.a[i][j] = first.a[i][j];
        f.b[i] = first.b[i];
        f.c[i] = second.d * first.c[i];
    }
    for (int i = 0; i < n2; ++i)
    {
        for (int j = 0; j < n1; ++j)
            f.a[n1 + i][j] = second.b[i] * c1a1[j];
        for (int j = 0; j < n2; ++j)
            f.a[n1 + i][n1 + j] = second.a[i][j];
        // Second's input is c1 s1[t] + d1 in[t]. Expanding s1[t] gives the c1 a1 block and this c1
        // b1 + d1 input weight, and d2 times that input gives the first part of c and the product
        // d.
        f.b[n1 + i] = second.b[i] * (c1b1 + first.d);
        f.c[n1 + i] = second.c[i];
    }
    f.d = second.d * first.d;
    return f;
}

std::vector<double> impulseResponse (const StateSpaceFilter& filter, int layers, int length)
{
    std::vector<double> response (static_cast<size_t> (length), 0.0);
    std::vector<double> state = filter.b;
    const long terms = 1L << layers;
    // Samples from 2^layers onward stay zero because the chain adds no more terms; layers 2 with
    // length 8 leaves samples 4 to 7 at zero.
    for (long n = 0; n < length && n < terms; ++n)
    {
        response[static_cast<size_t> (n)] = dot (filter.c, state);
        state = multiply (filter.a, state);
    }
    if (length > 0)
        response[0] += filter.d;
    return response;
}

StateSpaceFilter withExactDcGain (const StateSpaceFilter& filter, int layers)
{
    if (filter.order() == 0)
        return filter;
    const auto truncated = dot (filter.c, multiply (truncatedGeometricSum (filter.a, layers), filter.b));
    // 2^40 terms stand in for the infinite sum. Since the DC gain is d + c S b, shifting d by the
    // gap makes the truncated chain's DC gain match.
    const auto exact = dot (filter.c, multiply (truncatedGeometricSum (filter.a, 40), filter.b));
    StateSpaceFilter corrected = filter;
    corrected.d += exact - truncated;
    return corrected;
}

std::vector<double> stateBounds (const StateSpaceFilter& filter, int layers)
{
    std::vector<double> bounds (filter.b.size(), 0.0), state = filter.b;
    const long terms = 1L << layers;
    for (long n = 0; n < terms; ++n)
    {
        // With inputs within +-1, |state_i| is at most this sum of |(a^n b)_i| over the terms the
        // chain keeps.
        for (size_t i = 0; i < state.size(); ++i)
            bounds[i] += std::abs (state[i]);
        state = multiply (filter.a, state);
    }
    return bounds;
}

} // namespace ampdesign
