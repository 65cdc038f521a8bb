#include "Kernels.h"

#include <array>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

using std::numbers::pi;

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    const double px = pi * x;
    return std::sin(px) / px;
}

// Windowed sincs share one support of three lobes each side.
constexpr double kSincRadius = 3.0;

double box(double x)
{
    return std::abs(x) <= 0.5 ? 1.0 : 0.0;
}

double linear(double x)
{
    const double a = std::abs(x);
    return a < 1.0 ? 1.0 - a : 0.0;
}

double cosine(double x)
{
    const double a = std::abs(x);
    return a < 1.0 ? (1.0 + std::cos(pi * a)) / 2.0 : 0.0;
}

// Cubic B-spline: smooth, never negative, does not pass through the samples.
double spline(double x)
{
    const double a = std::abs(x);
    if (a < 1.0)
        return (4.0 - 6.0 * a * a + 3.0 * a * a * a) / 6.0;
    if (a < 2.0) {
        const double t = 2.0 - a;
        return t * t * t / 6.0;
    }
    return 0.0;
}

// Cubic convolution with a = -0.5, which reproduces quadratics exactly.
double cubic(double x)
{
    constexpr double A = -0.5;
    const double a = std::abs(x);
    if (a < 1.0)
        return ((A + 2.0) * a - (A + 3.0)) * a * a + 1.0;
    if (a < 2.0)
        return ((A * a - 5.0 * A) * a + 8.0 * A) * a - 4.0 * A;
    return 0.0;
}

// Mitchell-Netravali with B = C = 1/3, the usual balance of blur and ringing.
double mitchell(double x)
{
    constexpr double B = 1.0 / 3.0;
    constexpr double C = 1.0 / 3.0;
    const double a = std::abs(x);
    if (a < 1.0)
        return ((12 - 9 * B - 6 * C) * a * a * a + (-18 + 12 * B + 6 * C) * a * a + (6 - 2 * B)) /
               6.0;
    if (a < 2.0)
        return ((-B - 6 * C) * a * a * a + (6 * B + 30 * C) * a * a + (-12 * B - 48 * C) * a +
                (8 * B + 24 * C)) /
               6.0;
    return 0.0;
}

// Sinc under a four-term minimum-sidelobe cosine-sum window.
double albrecht(double x)
{
    const double a = std::abs(x);
    if (a >= kSincRadius)
        return 0.0;
    const double t = pi * a / kSincRadius;
    const double window =
        0.35875 + 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) + 0.01168 * std::cos(3 * t);
    return sinc(a) * window;
}

double lanczos(double x)
{
    const double a = std::abs(x);
    return a < kSincRadius ? sinc(a) * sinc(a / kSincRadius) : 0.0;
}

// Gaussian of half a pixel's standard deviation, cut at four deviations.
double gaussian(double x)
{
    constexpr double sigma = 0.5;
    return std::exp(-x * x / (2.0 * sigma * sigma));
}

double blackman(double x)
{
    const double a = std::abs(x);
    if (a >= kSincRadius)
        return 0.0;
    const double t = pi * a / kSincRadius;
    return sinc(a) * (0.42 + 0.5 * std::cos(t) + 0.08 * std::cos(2 * t));
}

double hann(double x)
{
    const double a = std::abs(x);
    return a < kSincRadius ? sinc(a) * (0.5 + 0.5 * std::cos(pi * a / kSincRadius)) : 0.0;
}

double hamming(double x)
{
    const double a = std::abs(x);
    return a < kSincRadius ? sinc(a) * (0.54 + 0.46 * std::cos(pi * a / kSincRadius)) : 0.0;
}

// sin(pi x) / sinh(pi x): zero at every other sample like a sinc, but its
// lobes die away exponentially, so two pixels each side suffice.
double sinsh(double x)
{
    const double a = std::abs(x);
    if (a == 0.0)
        return 1.0;
    if (a >= 2.0)
        return 0.0;
    return std::sin(pi * a) / std::sinh(pi * a);
}

// Cubic Hermite step: smooth like the cosine, cheaper to evaluate.
double hermite(double x)
{
    const double a = std::abs(x);
    return a < 1.0 ? (2.0 * a - 3.0) * a * a + 1.0 : 0.0;
}

constexpr std::array<Kernel, 14> kKernels{{
    {KernelType::Box, "Box", 0.5, box},
    {KernelType::Linear, "Linear", 1.0, linear},
    {KernelType::Cosine, "Cosine", 1.0, cosine},
    {KernelType::Spline, "Spline", 2.0, spline},
    {KernelType::Cubic, "Cubic", 2.0, cubic},
    {KernelType::Mitchell, "Mitchell", 2.0, mitchell},
    {KernelType::Albrecht, "Albrecht", kSincRadius, albrecht},
    {KernelType::Lanczos, "Lanczos", kSincRadius, lanczos},
    {KernelType::Gaussian, "Gaussian", 2.0, gaussian},
    {KernelType::Blackman, "Blackman", kSincRadius, blackman},
    {KernelType::Hann, "Hann", kSincRadius, hann},
    {KernelType::Hamming, "Hamming", kSincRadius, hamming},
    {KernelType::Sinsh, "Sinsh", 2.0, sinsh},
    {KernelType::Hermite, "Hermite", 1.0, hermite},
}};

} // namespace

const Kernel* kernelByNumber(int number)
{
    if (number < 1 || number > int(kKernels.size()))
        return nullptr;
    return &kKernels[std::size_t(number - 1)];
}

const Kernel& kernelOf(KernelType type)
{
    return kKernels[std::size_t(int(type) - 1)];
}

} // namespace platform
