#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Components and fonts need the message manager; drawing into images needs no display.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
