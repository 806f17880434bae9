// The parameters as a host sees them through the plug-in's edit controller.
#include "HostTestSupport.h"

using namespace HostTests;

namespace
{
// Selects which checks a row gets in NamesOrderRangesDefaultsAndKinds: Bool rows must be discrete
// with two steps, Int rows must show a whole number at 0.37, and Float rows must show two
// decimals.
enum class Kind { Int, Float, Bool };

// One row per plug-in parameter. The three texts are compared with the host's texts at the
// normalised minimum, maximum and default, so they are written exactly as the plug-in formats
// them.
struct ParameterRow
{
    const char* name;
    Kind kind;
    const char* minText;
    const char* maxText;
    const char* defaultText;
};

// Host order = registration order.
const ParameterRow parameterTable[] = {
    { "Vowel1",               Kind::Int,   "1",     "5",        "1" },
    { "Vowel2",               Kind::Int,   "1",     "5",        "2" },
    { "Position",             Kind::Float, "0.00",  "1.00",     "0.50" },
    { "Mix",                  Kind::Float, "0.00",  "1.00",     "1.00" },
    { "ModMode",              Kind::Bool,  "Off",   "On",       "On" },
    { "Air",                  Kind::Float, "0.00",  "1.00",     "0.50" },
    { "MOD1TempoSync",        Kind::Bool,  "Off",   "On",       "Off" },
    { "MOD1Invert",           Kind::Bool,  "Off",   "On",       "Off" },
    { "MOD1Wave",             Kind::Int,   "1",     "4",        "1" },
    { "MOD1Depth",            Kind::Float, "0.00",  "1.00",     "0.00" },
    { "MOD1Frequency",        Kind::Float, "0.50",  "20.00",    "2.00" },
    { "MOD1Phase",            Kind::Float, "0.00",  "360.00",   "0.00" },
    { "MOD1TempoNumerator",   Kind::Int,   "1",     "16",       "1" },
    { "MOD1TempoDenominator", Kind::Int,   "1",     "32",       "1" },
    { "OutputGain",           Kind::Float, "0.00",  "2.00",     "1.00" },
    { "ENV1Attack",           Kind::Float, "0.10",  "10000.00", "20.00" },
    { "ENV1Release",          Kind::Float, "0.10",  "10000.00", "200.00" },
    { "ENV1Amount",           Kind::Float, "-5.00", "5.00",     "0.00" },
};
} // namespace

TEST (Parameters, NamesOrderRangesDefaultsAndKinds)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    const auto params = host->parameters();

    // The 18 of the plug-in, then the bypass switch that JUCE's VST 3 wrapper adds.
    constexpr size_t count = std::size (parameterTable);
    // The table must match the host list in size and order, because row i is compared with
    // params[i]; the extra last entry is the wrapper's Bypass.
    ASSERT_EQ (params.size(), count + 1);
    EXPECT_EQ (params.back().name, "Bypass");

    for (size_t i = 0; i < count; ++i)
    {
        const auto& row = parameterTable[i];
        const auto& p = params[i];
        SCOPED_TRACE (row.name);

        EXPECT_EQ (p.name, row.name);
        EXPECT_EQ (p.textAtMin, row.minText);
        EXPECT_EQ (p.textAtMax, row.maxText);
        EXPECT_EQ (p.textAtDefault, row.defaultText);
        EXPECT_TRUE (p.automatable);
        EXPECT_TRUE (p.label.isEmpty());

        // 0.37 is any point between the ends. For an Int row it must give the nearest whole step
        // on a linear scale: MOD1TempoDenominator gives 0.37 * (32 - 1) + 1 = 12.47, so the text
        // is "12", and Vowel1 gives 0.37 * 4 + 1 = 2.48, so "2".
        const auto midText = host->parameter ((int) i).getText (0.37f, 64);
        switch (row.kind)
        {
            case Kind::Bool:
                EXPECT_TRUE (p.discrete);
                EXPECT_EQ (p.numSteps, 2);
                break;
            case Kind::Int:
                // JUCE reports int parameters as continuous; their text is always a whole number.
                EXPECT_FALSE (midText.containsChar ('.')) << midText;
                EXPECT_EQ (midText.getIntValue(), juce::roundToInt (0.37 * (juce::String (row.maxText).getIntValue()
                                                                            - juce::String (row.minText).getIntValue())
                                                                    + juce::String (row.minText).getIntValue()));
                break;
            case Kind::Float:
                EXPECT_FALSE (p.discrete);
                // Interval 0.01: two decimals.
                EXPECT_EQ (midText.fromFirstOccurrenceOf (".", false, false).length(), 2) << midText;
                break;
        }
    }
}

TEST (Parameters, NoParameterNamedMod1)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    // Several names start with "MOD1", but a lookup of the bare prefix must find no parameter.
    EXPECT_EQ (host->indexOf ("MOD1"), -1);
}

TEST (Parameters, DepthSnapsToItsInterval)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    // At an interval of 0.01, "0.004" snaps down to 0 and "0.006" up to 0.01. The check reads the
    // value from the saved state's Params attribute, so it sees what the plug-in stored and not
    // what the host sent. The cases run in turn on one instance, each overwriting the last.
    const struct { const char* text; float saved; } cases[] = { { "0.004", 0.0f }, { "0.006", 0.01f }, { "0.5", 0.5f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        host->setFromText ("MOD1Depth", c.text);
        EXPECT_EQ ((float) savedParams (*host)["MOD1Depth"].getDoubleValue(), c.saved);
    }
}
