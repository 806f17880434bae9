/*
 * Keeps a label in step with mouse hover. Its default text is built from compile-time product name
 * and version macros plus the runtime wrapper format, platform and architecture. start() stores
 * the label and shows that text at once. Each mouse entry into a tooltip client shows that
 * client's tooltip, or the default when the tooltip is empty, and each exit restores the default.
 * stop() clears the pointer, after which both handlers do nothing.
 */
#include "editor/TooltipLabelUpdater.h"

// The plug-in target defines its identity; elsewhere (tests, tools) the
// project's own name and version stand in for it.
#if defined(JucePlugin_Name)
 #define QUILLFEN_TOOLTIP_PRODUCT_NAME JucePlugin_Name
#elif defined(QUILLFEN_PRODUCT_NAME)
 #define QUILLFEN_TOOLTIP_PRODUCT_NAME QUILLFEN_PRODUCT_NAME
#else
 #define QUILLFEN_TOOLTIP_PRODUCT_NAME "Quillfen"
#endif

#if defined(JucePlugin_VersionString)
 #define QUILLFEN_TOOLTIP_VERSION JucePlugin_VersionString
#elif defined(QUILLFEN_VERSION_STRING)
 #define QUILLFEN_TOOLTIP_VERSION QUILLFEN_VERSION_STRING
#else
 #define QUILLFEN_TOOLTIP_VERSION "2.3.0"
#endif

namespace CLCore::JUCEPlugin
{
namespace
{
// The word is chosen at compile time from JUCE's platform macros, and any other platform reads
// "Unknown".
constexpr const char* platformWord()
{
#if JUCE_WINDOWS
    return "Win";
#elif JUCE_MAC
    return "Mac";
#elif JUCE_LINUX
    return "Linux";
#else
    return "Unknown";
#endif
}

// Only 64-bit x86 and ARM are named, under both the GCC/Clang and MSVC macro spellings, so a
// 32-bit build reads "Unknown".
constexpr const char* architectureWord()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#else
    return "Unknown";
#endif
}

// "<name> <version> <format> <platform> <architecture>"
juce::String makeDefaultText (juce::AudioProcessor::WrapperType wrapperType)
{
    // For a VST3 build on Apple silicon, the last three words read "VST3 Mac arm64".
    return juce::StringArray { QUILLFEN_TOOLTIP_PRODUCT_NAME,
                               QUILLFEN_TOOLTIP_VERSION,
                               juce::AudioProcessor::getWrapperTypeDescription (wrapperType),
                               platformWord(),
                               architectureWord() }
        .joinIntoString (" ");
}
} // namespace

void TooltipLabelUpdater::start (juce::Label* label, juce::AudioProcessor::WrapperType wrapperType)
{
    // The label is required, and this check fires only in debug builds.
    jassert (label != nullptr);
    targetLabel = label;
    // The text is rebuilt on each start, so restarting with another wrapper type updates it.
    defaultText = makeDefaultText (wrapperType);
    targetLabel->setText (defaultText, juce::dontSendNotification);
}

void TooltipLabelUpdater::stop()
{
    // defaultText is kept, but it is no longer shown anywhere.
    targetLabel = nullptr;
}

void TooltipLabelUpdater::mouseEnter (const juce::MouseEvent& e)
{
    if (targetLabel == nullptr)
        return;

    // Components that aren't tooltip clients (frames, the background) leave
    // the line as the preceding exit left it.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (e.eventComponent))
    {
        const auto tip = client->getTooltip();
        // An empty tooltip falls back to the default text, so a client with a blank tooltip clears
        // the line.
        targetLabel->setText (tip.isNotEmpty() ? tip : defaultText, juce::dontSendNotification);
    }
}

void TooltipLabelUpdater::mouseExit (const juce::MouseEvent&)
{
    if (targetLabel != nullptr)
        targetLabel->setText (defaultText, juce::dontSendNotification);
}
} // namespace CLCore::JUCEPlugin
