#pragma once

#include <juce_core/juce_core.h>

// The IDs double as the host-visible names and as the attribute names of the
// saved state: never change their text. "MOD1" names no parameter.
namespace ParameterIDs
{
inline const juce::String Vowel1 ("Vowel1");
inline const juce::String Vowel2 ("Vowel2");
inline const juce::String Position ("Position");
inline const juce::String Mix ("Mix");
inline const juce::String ModMode ("ModMode");
inline const juce::String OutputGain ("OutputGain");
inline const juce::String Air ("Air");
inline const juce::String MOD1Phase ("MOD1Phase");
inline const juce::String MOD1TempoSync ("MOD1TempoSync");
inline const juce::String MOD1Invert ("MOD1Invert");
inline const juce::String MOD1Wave ("MOD1Wave");
inline const juce::String MOD1Depth ("MOD1Depth");
inline const juce::String MOD1Frequency ("MOD1Frequency");
inline const juce::String MOD1TempoNumerator ("MOD1TempoNumerator");
inline const juce::String MOD1TempoDenominator ("MOD1TempoDenominator");
inline const juce::String MOD1 ("MOD1");
inline const juce::String ENV1Attack ("ENV1Attack");
inline const juce::String ENV1Release ("ENV1Release");
inline const juce::String ENV1Amount ("ENV1Amount");
} // namespace ParameterIDs
