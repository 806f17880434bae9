#include <gtest/gtest.h>

#include "ParameterBroadcasts.h"
#include "PluginTestHelpers.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

// Mutex locks are counted where this executable can stand in for
// pthread_mutex_lock: on Linux, without a sanitizer (they intercept it).
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define QUILLFEN_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QUILLFEN_SANITIZED 1
#endif
#if JUCE_LINUX && ! defined(QUILLFEN_SANITIZED)
 #define QUILLFEN_COUNTS_LOCKS 1
 #include <dlfcn.h>
 #include <pthread.h>
#else
 #define QUILLFEN_COUNTS_LOCKS 0
#endif

// Global allocation functions (and, where counted, pthread_mutex_lock) that
// count what the calling thread does while it has armed the counters.
// Everything else passes straight through.
namespace
{
thread_local bool countersArmed = false;
std::atomic<int> armedAllocations { 0 };
std::atomic<int> armedLocks { 0 };

void* countedAllocate (std::size_t size)
{
    if (countersArmed)
        armedAllocations.fetch_add (1, std::memory_order_relaxed);
    return std::malloc (size == 0 ? 1 : size);
}

void* countedAllocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countersArmed)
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
    ArmedScope() { countersArmed = true; }
    ~ArmedScope() { countersArmed = false; }
};

// Hears of every change the broadcaster passes on.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};
} // namespace

#if QUILLFEN_COUNTS_LOCKS
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    using Lock = int (*) (pthread_mutex_t*);
    static std::atomic<Lock> next { nullptr };
    auto lock = next.load (std::memory_order_acquire);
    if (lock == nullptr)
    {
        lock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        next.store (lock, std::memory_order_release);
    }

    if (countersArmed)
        armedLocks.fetch_add (1, std::memory_order_relaxed);
    return lock (mutex);
}
#endif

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

TEST (RealTimeSafety, TheCounterSeesALock)
{
    if (! QUILLFEN_COUNTS_LOCKS)
        GTEST_SKIP() << "locks are counted on Linux builds without sanitizers";

    std::mutex mutex;
    juce::CriticalSection section;
    armedLocks = 0;
    {
        ArmedScope armed;
        const std::lock_guard<std::mutex> a (mutex);
        const juce::ScopedLock b (section);
    }
    EXPECT_EQ (armedLocks.load(), 2);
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

// A host applies automation inside its process call, on the thread that makes
// the call: the audio thread, or in some hosts' offline renders the message
// thread. On either, a change reaches the broadcaster and the block hears it
// without a lock or an allocation (a message posted from there would take
// both), and the handlers still hear of the whole render once, on the
// message thread.
TEST (RealTimeSafety, AutomationInTheProcessCallTakesNoLockOnAnyThread)
{
    for (const bool onMessageThread : { true, false })
    {
        SCOPED_TRACE (onMessageThread ? "process call on the message thread" : "process call on another thread");
        QuillfenAudioProcessor p;
        prepare (p, 2, 2, 48000.0, 256);
        ChangeCounter handler;
        p.parameterBroadcaster.addChangeListener (&handler);
        armedAllocations = 0;
        armedLocks = 0;

        const auto render = [&p]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            std::mt19937 rng (11);
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            auto& params = p.getParameters();

            for (int block = 0; block < 20; ++block)
            {
                fillWithNoise (buffer, rng);
                ArmedScope armed;
                // setValueNotifyingHost without JUCE's own lock around the
                // parameter's listener list: the value, then the broadcaster.
                for (int k = 0; k < 4; ++k)
                {
                    const auto index = (int) (rng() % 18);
                    const auto value = unit (rng);
                    params[index]->setValue (value);
                    p.parameterBroadcaster.parameterValueChanged (index, value);
                }
                p.processBlock (buffer, midi);
            }
        };

        if (onMessageThread)
            render();
        else
            std::thread (render).join();

        EXPECT_EQ (armedAllocations.load(), 0);
        if (QUILLFEN_COUNTS_LOCKS)
        {
            EXPECT_EQ (armedLocks.load(), 0);
        }

        // The last block applied the last values.
        const auto expected = p.readSettingsFromParameters();
        EXPECT_EQ (p.dspChain.filterModule.getVowel1(), expected.vowel1);
        EXPECT_EQ (p.dspChain.filterModule.getPosition(), expected.position);
        EXPECT_EQ (p.dspChain.modulator->lfo.getWave(), expected.wave);
        EXPECT_EQ (p.dspChain.modulator->envelope.getAttackTimeMs(), expected.attackMs);

        ASSERT_TRUE (deliverParameterChanges (p));
        pumpMessages (50);
        EXPECT_EQ (handler.calls, 1);
        p.parameterBroadcaster.removeChangeListener (&handler);
    }
}
