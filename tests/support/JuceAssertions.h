#pragma once

#include <atomic>

namespace QuillfenTest
{
// In builds with JUCE's assertions on, every JUCE assertion fails the test
// that raised it. A test that provokes one on purpose holds this guard: while
// it lives, assertions are counted instead.
class ScopedExpectedJuceAssertions
{
public:
    ScopedExpectedJuceAssertions();
    ~ScopedExpectedJuceAssertions();

    // Assertions raised while the guard lived (always 0 when assertions are off).
    int count() const noexcept;

    ScopedExpectedJuceAssertions (const ScopedExpectedJuceAssertions&) = delete;
    ScopedExpectedJuceAssertions& operator= (const ScopedExpectedJuceAssertions&) = delete;

private:
    int countAtStart;
};

// True when this build reports JUCE's assertions (no NDEBUG, or JUCE_LOG_ASSERTIONS).
bool juceAssertionsAreOn() noexcept;
} // namespace QuillfenTest
