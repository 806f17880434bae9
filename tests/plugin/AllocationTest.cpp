#include <gtest/gtest.h>

#include "PluginTestHelpers.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Global allocation functions that count what is allocated while the calling
// thread has armed the counter. Everything else passes straight through.
namespace
{
thread_local bool allocationCounterArmed = false;
std::atomic<int> armedAllocations { 0 };

void* countedAllocate (std::size_t size)
{
    if (allocationCounterArmed)
        armedAllocations.fetch_add (1, std::memory_order_relaxed);
    return std::malloc (size == 0 ? 1 : size);
}

void* countedAllocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (allocationCounterArmed)
        armedAllocations.fetch_add (1, std::memory_order_relaxed);
    const auto a = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
   #if JUCE_WINDOWS
    return _aligned_malloc (size == 0 ? 1 : size, a);
   #else
    void* p = nullptr;
    return posix_memalign (&p, a, size == 0 ? 1 : size) == 0 ? p : nullptr;
   #endif
}

// Windows keeps aligned blocks apart: they go back through _aligned_free.
void freeAligned (void* p)
{
   #if JUCE_WINDOWS
    _aligned_free (p);
   #else
    std::free (p);
   #endif
}

struct ArmedScope
{
    ArmedScope() { allocationCounterArmed = true; }
    ~ArmedScope() { allocationCounterArmed = false; }
};
} // namespace

void* operator new (std::size_t size)
{
    if (auto* p = countedAllocate (size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size)
{
    if (auto* p = countedAllocate (size))
        return p;
    throw std::bad_alloc();
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate (size); }
void* operator new (std::size_t size, std::align_val_t a)
{
    if (auto* p = countedAllocateAligned (size, a))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    if (auto* p = countedAllocateAligned (size, a))
        return p;
    throw std::bad_alloc();
}
// Every allocation above comes from malloc or the aligned allocator, so free
// (or freeAligned) is right for all of them.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }

using namespace QuillfenTest;

TEST (RealTimeSafety, TheCounterSeesAnAllocation)
{
    armedAllocations = 0;
    {
        ArmedScope armed;
        const auto text = juce::String::repeatedString ("allocates", 20);
        EXPECT_EQ (text.length(), 180);
    }
    EXPECT_EQ (armedAllocations.load(), 1);
}

TEST (RealTimeSafety, ProcessBlockAllocatesNothingWhileParametersChange)
{
    for (const auto& [ins, outs] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 1, 1 } })
    {
        SCOPED_TRACE (std::to_string (ins) + " in, " + std::to_string (outs) + " out");
        QuillfenAudioProcessor p;
        FakePlayHead head;
        head.timeInSeconds = 1.3;
        p.setPlayHead (&head);
        prepare (p, ins, outs, 48000.0, 512);

        juce::AudioBuffer<float> buffer (juce::jmax (ins, outs), 512);
        juce::MidiBuffer midi;
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        auto& params = p.getParameters();
        armedAllocations = 0;

        for (int block = 0; block < 200; ++block)
        {
            // Between blocks, as a host's message thread would: new values, and
            // the refresh that hands them over.
            if (block % 3 == 0)
            {
                for (int k = 0; k < 4; ++k)
                    params[(int) (rng() % 18)]->setValueNotifyingHost (unit (rng));
                pumpMessages (1);
            }

            fillWithNoise (buffer, rng);
            head.timeInSeconds = *head.timeInSeconds + 512.0 / 48000.0;

            ArmedScope armed;
            p.processBlock (buffer, midi);
        }

        EXPECT_EQ (armedAllocations.load(), 0);
        EXPECT_TRUE (allFinite (buffer));

        // The last settings did arrive.
        pumpMessages (5);
        {
            ArmedScope armed;
            applyPendingSettings (p);
        }
        EXPECT_EQ (armedAllocations.load(), 0);
        EXPECT_EQ (p.dspChain.filterModule.getVowel1(), p.vowel1Param->get());
        EXPECT_EQ (p.dspChain.modulator->lfo.getWave(), p.mod1WaveParam->get());
        p.setPlayHead (nullptr);
    }
}
