/*
 * Routes JUCE's logger, for the whole test run, through a logger that picks out failed-assertion
 * messages, counts them in a file-wide counter and fails the running test unless a
 * ScopedExpectedJuceAssertions guard is alive. Guards only raise and lower a shared depth, so they
 * nest, and a guard's count is the counter minus its value when that guard was built.
 */
#include "JuceAssertions.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace QuillfenTest
{
namespace
{
// Number of live guards, not a flag, so an inner guard ending does not end an outer guard's
// allowance.
std::atomic<int> expectingAssertions { 0 };
std::atomic<int> assertionsSeen { 0 };

// JUCE reports a failed assertion through Logger::writeToLog when
// JUCE_LOG_ASSERTIONS is on; everything else passes through unchanged.
class AssertionLogger : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
        {
            assertionsSeen.fetch_add (1);

            if (expectingAssertions.load() == 0)
                ADD_FAILURE() << message.toStdString();

            return;
        }

        juce::Logger::outputDebugString (message);
    }
};

class AssertionEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce::Logger::setCurrentLogger (&logger); }
    void TearDown() override { juce::Logger::setCurrentLogger (nullptr); }

private:
    AssertionLogger logger;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new AssertionEnvironment);
} // namespace

ScopedExpectedJuceAssertions::ScopedExpectedJuceAssertions()
    : countAtStart (assertionsSeen.load())
{
    expectingAssertions.fetch_add (1);
}

ScopedExpectedJuceAssertions::~ScopedExpectedJuceAssertions()
{
    expectingAssertions.fetch_sub (1);
}

int ScopedExpectedJuceAssertions::count() const noexcept
{
    return assertionsSeen.load() - countAtStart;
}

bool juceAssertionsAreOn() noexcept
{
   #if JUCE_LOG_ASSERTIONS
    return true;
   #else
    return false;
   #endif
}
} // namespace QuillfenTest
