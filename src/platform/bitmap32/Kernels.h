#pragma once

namespace platform {

// The resampling kernels, numbered as the program's settings number them.
enum class KernelType
{
    Box = 1,
    Linear,
    Cosine,
    Spline,
    Cubic,
    Mitchell,
    Albrecht,
    Lanczos,
    Gaussian,
    Blackman,
    Hann,
    Hamming,
    Sinsh,
    Hermite,
};

// A reconstruction kernel: weight(x) for a distance x in source pixels, zero
// beyond `radius`. Resamplers normalise the weights, so a kernel need not
// integrate to exactly 1.
struct Kernel
{
    KernelType type;
    const char* name;
    double radius;
    double (*weight)(double x);
};

// The kernel with the given number (1 to 14), or nullptr for any other number.
const Kernel* kernelByNumber(int number);

const Kernel& kernelOf(KernelType type);

} // namespace platform
