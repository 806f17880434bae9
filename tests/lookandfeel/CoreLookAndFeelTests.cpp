/*
 * Checks that a fresh CoreLookAndFeel fills text buttons with its default light colour.
 */
#include "editor/lookandfeel/CoreLookAndFeel.h"

#include <gtest/gtest.h>

TEST (CoreLookAndFeel, ConstructsWithThemeColours)
{
    CLCore::JUCEPlugin::CoreLookAndFeel lf;
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonColourId).getARGB(), 0xffc8c8c8u);
}
