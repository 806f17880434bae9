#pragma once

#include "FilterModule.h"
#include "Modulator.h"
#include "SimpleCompressor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
 #include <xmmintrin.h>
 #define QUILLFEN_HAS_MXCSR 1
#endif

namespace CLCore::Quillfen
{
// Flushes denormals to zero (FTZ and DAZ) for the lifetime of the object and
// restores the previous floating-point mode afterwards. Decaying filter and
// envelope states would otherwise crawl through the denormal range, which is
// very slow on many CPUs.
class ScopedFlushDenormals
{
public:
#if defined(QUILLFEN_HAS_MXCSR)
    ScopedFlushDenormals() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }

private:
    unsigned int saved;
#elif defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
    ScopedFlushDenormals() noexcept
    {
        asm volatile ("mrs %0, fpcr" : "=r"(saved));
        asm volatile ("msr fpcr, %0" : : "r"(saved | (std::uint64_t { 1 } << 24)));
    }
    ~ScopedFlushDenormals() { asm volatile ("msr fpcr, %0" : : "r"(saved)); }

private:
    std::uint64_t saved;
#else
    ScopedFlushDenormals() noexcept {}
#endif

public:
    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;
};
} // namespace CLCore::Quillfen

// The effect's whole signal path: vowel filter module, its modulator and a
// fixed limiter per output channel.
class QuillfenDSPChain
{
public:
    QuillfenDSPChain()
    {
        modulator = std::make_shared<QuillfenModulator>();
        filterModule.setModulationSource (modulator);

        for (auto* limiter : { &limiterLeft, &limiterRight })
        {
            limiter->setDirection (Limiter::Direction::DOWNWARD);
            limiter->setAttack (2.0);
            limiter->setRelease (100.0);
            limiter->setThreshold (2.0); // clamped to 0 dB
            limiter->setRatio (8.0);
            limiter->setKnee (6.0);
        }
    }

    void process1in1out (float* samples, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;
        const CLCore::Quillfen::ScopedFlushDenormals noDenormals;
        const auto n = static_cast<std::size_t> (numSamples);

        replaceNonFinite (samples, n);
        filterModule.process1in1out (samples, n);
        if (replaceNonFinite (samples, n))
            filterModule.reset();
        limiterLeft.process1in1out (samples, n);
    }

    void process1in2out (float* left, float* right, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;
        process1in1out (left, numSamples);
        if (right != left)
            std::memcpy (right, left, static_cast<std::size_t> (numSamples) * sizeof (float));
    }

    void process2in2out (float* left, float* right, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;
        const CLCore::Quillfen::ScopedFlushDenormals noDenormals;
        const auto n = static_cast<std::size_t> (numSamples);

        replaceNonFinite (left, n);
        replaceNonFinite (right, n);
        filterModule.process2in2out (left, right, n);
        const bool badLeft = replaceNonFinite (left, n);
        const bool badRight = replaceNonFinite (right, n);
        if (badLeft || badRight)
            filterModule.reset();
        limiterLeft.process1in1out (left, n);
        limiterRight.process1in1out (right, n);
    }

    void reset() noexcept
    {
        filterModule.reset();
        modulator->reset();
        limiterLeft.reset();
        limiterRight.reset();
    }

    void setSampleRate (double fs) noexcept
    {
        filterModule.setSampleRate (fs);
        modulator->setSampleRate (fs);
        limiterLeft.setSampleRate (fs);
        limiterRight.setSampleRate (fs);
    }

    using Limiter = CLCore::SimpleCompressor::SimpleCompressor<float>;

    CLCore::Quillfen::QuillfenFilterModule<float> filterModule;
    std::shared_ptr<QuillfenModulator> modulator;
    Limiter limiterLeft;
    Limiter limiterRight;

private:
    // NaN and infinity from the host (or a filter pushed past the float range)
    // become silence, so no state downstream can be poisoned. Returns whether
    // anything was replaced.
    static bool replaceNonFinite (float* samples, std::size_t numSamples) noexcept
    {
        bool replaced = false;
        for (std::size_t i = 0; i < numSamples; ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                samples[i] = 0.0f;
                replaced = true;
            }
        }
        return replaced;
    }
};
