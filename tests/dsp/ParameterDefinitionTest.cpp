/*
 * Checks the parameter definitions used by the filter, LFO and formant code: integer ones for
 * vowel, wave, filter mode and the tempo fraction, and real ones for levels, LFO settings, cutoff
 * and Q. Each definition carries a minimum, maximum, default and clamp. Table rows feed one
 * generic checker per value type. Further tests pin the named integer values, the parameter ID
 * texts, and how assignClamped treats finite and non-finite input.
 */
#include "dsp/FilterModule.h"
#include "dsp/OndularLFO.h"
#include "dsp/ParameterIDs.h"
#include "dsp/TPTSVFilter.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

using ParameterDefinition::BaseParameter;
using ParameterDefinition::RangedParameter;

namespace QP = CLCore::Quillfen::Parameters;
namespace OP = CLCore::Ondular::Parameters;
namespace SP = CLCore::TPTSVF::Parameters;

// The named integer definitions derive from the int base directly, so code
// taking a BaseParameter<int> accepts all four integer definitions.
static_assert (std::is_base_of_v<BaseParameter<int>, QP::VowelParameter>);
static_assert (std::is_base_of_v<BaseParameter<int>, OP::WaveParameter>);
static_assert (std::is_base_of_v<BaseParameter<int>, SP::ModeParameter>);
// These three also do not derive from the ranged int type, so they cannot be passed where a
// RangedParameter<int> is expected.
static_assert (! std::is_base_of_v<RangedParameter<int>, QP::VowelParameter>);
static_assert (! std::is_base_of_v<RangedParameter<int>, OP::WaveParameter>);
static_assert (! std::is_base_of_v<RangedParameter<int>, SP::ModeParameter>);
// TEMPONUMER's type, with const and reference removed, derives from the int base as well.
static_assert (std::is_base_of_v<BaseParameter<int>, std::decay_t<decltype (OP::TEMPONUMER)>>);

namespace
{
// One row: the definition by reference, its expected bounds and default, a value below and a value
// above the range with their clamped results, and one inside value that must pass unchanged.
template <typename T>
struct Definition
{
    const char* name;
    const BaseParameter<T>& def;
    T min, max, defaultValue;
    T below, clampedBelow; // a value under the range and what it clamps to
    T above, clampedAbove;
    T inside;
};

// Checks the stored bounds and default and that min is below max. Min, max, default and the inside
// value must clamp to themselves, and the two outside values to the given ends. SCOPED_TRACE
// labels each failure with the row name.
template <typename T>
void checkDefinitions (const Definition<T>* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const auto& r = rows[i];
        SCOPED_TRACE (r.name);
        EXPECT_EQ (r.def.minValue, r.min);
        EXPECT_EQ (r.def.maxValue, r.max);
        EXPECT_EQ (r.def.defaultValue, r.defaultValue);
        EXPECT_LT (r.def.minValue, r.def.maxValue);
        EXPECT_EQ (r.def.clamp (r.min), r.min);
        EXPECT_EQ (r.def.clamp (r.max), r.max);
        EXPECT_EQ (r.def.clamp (r.defaultValue), r.defaultValue);
        EXPECT_EQ (r.def.clamp (r.inside), r.inside);
        EXPECT_EQ (r.def.clamp (r.below), r.clampedBelow);
        EXPECT_EQ (r.def.clamp (r.above), r.clampedAbove);
    }
}
} // namespace

TEST (ParameterDefinition, IntegerDefinitionsClampToTheirRanges)
{
    // For example VOWEL clamps 0 up to 1 and 9 down to 5, and TEMPONUMER clamps −3 to 1 and 17 to
    // 16.
    const Definition<int> rows[] = {
        { "VOWEL", QP::VOWEL, 1, 5, 1, 0, 1, 9, 5, 3 },
        { "WAVE", OP::WAVE, 1, 4, 1, -2, 1, 5, 4, 2 },
        { "FILTER_MODE", SP::FILTER_MODE, 1, 4, 1, 0, 1, 7, 4, 3 },
        { "TEMPONUMER", OP::TEMPONUMER, 1, 16, 1, -3, 1, 17, 16, 7 },
        { "TEMPODENOM", OP::TEMPODENOM, 1, 32, 1, 0, 1, 33, 32, 12 },
    };
    checkDefinitions (rows, std::size (rows));
}

TEST (ParameterDefinition, RealDefinitionsClampToTheirRanges)
{
    // Q has a floor of 0.1, so 0.0 clamps up to 0.1. FREQ clamps 0.25 to 0.5 and 40 to 20.
    const Definition<double> rows[] = {
        { "FILTER_POSITION", QP::FILTER_POSITION, 0.0, 1.0, 0.5, -0.1, 0.0, 1.5, 1.0, 0.25 },
        { "MIX", QP::MIX, 0.0, 1.0, 1.0, -1.0, 0.0, 2.0, 1.0, 0.3 },
        { "AIR", QP::AIR, 0.0, 1.0, 0.5, -0.5, 0.0, 1.01, 1.0, 0.75 },
        { "OUTPUTGAIN", QP::OUTPUTGAIN, 0.0, 2.0, 1.0, -3.0, 0.0, 2.5, 2.0, 1.7 },
        { "DEPTH", OP::DEPTH, 0.0, 1.0, 0.5, -0.2, 0.0, 1.2, 1.0, 0.9 },
        { "FREQ", OP::FREQ, 0.5, 20.0, 2.0, 0.25, 0.5, 40.0, 20.0, 7.5 },
        { "PHASE", OP::PHASE, 0.0, 360.0, 0.0, -90.0, 0.0, 450.0, 360.0, 180.0 },
        { "FREQMOD", OP::FREQMOD, 0.0, 1.0, 0.0, -1.0, 0.0, 3.0, 1.0, 0.5 },
        { "DEPTHMOD", OP::DEPTHMOD, 0.0, 1.0, 0.0, -1.0, 0.0, 3.0, 1.0, 0.5 },
        { "CUTOFF", SP::CUTOFF, 0.0, 20000.0, 20.0, -5.0, 0.0, 25000.0, 20000.0, 1000.0 },
        { "Q", SP::Q, 0.1, 20.0, 0.5, 0.0, 0.1, 25.0, 20.0, 10.0 },
        { "GAIN", SP::GAIN, 0.0, 2.0, 1.0, -1.0, 0.0, 3.0, 2.0, 0.631 },
    };
    checkDefinitions (rows, std::size (rows));
}

TEST (ParameterDefinition, NamedIntegerValues)
{
    // The named values start at 1, matching each integer definition's minimum: vowels 1–5, modes
    // 1–4, waves 1–4.
    EXPECT_EQ (QP::VowelParameter::VOWEL_A, 1);
    EXPECT_EQ (QP::VowelParameter::VOWEL_E, 2);
    EXPECT_EQ (QP::VowelParameter::VOWEL_I, 3);
    EXPECT_EQ (QP::VowelParameter::VOWEL_O, 4);
    EXPECT_EQ (QP::VowelParameter::VOWEL_U, 5);
    EXPECT_EQ (SP::ModeParameter::BYPASS, 1);
    EXPECT_EQ (SP::ModeParameter::LOWPASS, 2);
    EXPECT_EQ (SP::ModeParameter::BANDPASS, 3);
    EXPECT_EQ (SP::ModeParameter::HIGHPASS, 4);
    EXPECT_EQ (OP::WaveParameter::SINE, 1);
    EXPECT_EQ (OP::WaveParameter::SQUARE, 2);
    EXPECT_EQ (OP::WaveParameter::SAW, 3);
    EXPECT_EQ (OP::WaveParameter::SIDECHAIN, 4);
}

TEST (ParameterIDs, TextsInDeclarationOrder)
{
    // The texts are the host names and the saved-state attribute names.
    const juce::String* ids[] = {
        &ParameterIDs::Vowel1,        &ParameterIDs::Vowel2,
        &ParameterIDs::Position,      &ParameterIDs::Mix,
        &ParameterIDs::ModMode,       &ParameterIDs::OutputGain,
        &ParameterIDs::Air,           &ParameterIDs::MOD1Phase,
        &ParameterIDs::MOD1TempoSync, &ParameterIDs::MOD1Invert,
        &ParameterIDs::MOD1Wave,      &ParameterIDs::MOD1Depth,
        &ParameterIDs::MOD1Frequency, &ParameterIDs::MOD1TempoNumerator,
        &ParameterIDs::MOD1TempoDenominator, &ParameterIDs::MOD1,
        &ParameterIDs::ENV1Attack,    &ParameterIDs::ENV1Release,
        &ParameterIDs::ENV1Amount,
    };
    const char* texts[] = { "Vowel1",     "Vowel2",        "Position",      "Mix",
                            "ModMode",    "OutputGain",    "Air",           "MOD1Phase",
                            "MOD1TempoSync", "MOD1Invert", "MOD1Wave",      "MOD1Depth",
                            "MOD1Frequency", "MOD1TempoNumerator", "MOD1TempoDenominator", "MOD1",
                            "ENV1Attack", "ENV1Release",   "ENV1Amount" };
    // Both arrays must hold 19 entries, so an ID added without its text fails at compile time.
    static_assert (std::size (ids) == 19 && std::size (texts) == 19);

    for (size_t i = 0; i < std::size (ids); ++i)
        EXPECT_EQ (ids[i]->toStdString(), texts[i]) << "position " << i + 1;
}

TEST (ParameterDefinition, AssignClampedStoresTheClampOfFiniteValuesOnly)
{
    const ParameterDefinition::RangedParameter<double> range (-1.0, 2.0, 0.5);
    double field = 0.5;
    // For finite input assignClamped returns true and stores the clamp: 7.0 becomes 2.0, and −0.25
    // lies inside and is stored as is.
    EXPECT_TRUE (range.assignClamped (field, 7.0));
    EXPECT_EQ (field, 2.0);
    EXPECT_TRUE (range.assignClamped (field, -0.25));
    EXPECT_EQ (field, -0.25);
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity() })
    {
        // For NaN and ±infinity it returns false and leaves the field at the earlier −0.25.
        EXPECT_FALSE (range.assignClamped (field, bad));
        EXPECT_EQ (field, -0.25);
    }

    const ParameterDefinition::RangedParameter<int> ints (1, 16, 1);
    int count = 3;
    // The int version clamps too: 40 becomes 16 in the 1–16 range.
    EXPECT_TRUE (ints.assignClamped (count, 40));
    EXPECT_EQ (count, 16);
}
