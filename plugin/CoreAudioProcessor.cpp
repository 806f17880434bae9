#include "plugin/CoreAudioProcessor.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace CLCore::JUCEPlugin
{
namespace
{
const juce::String rootTag ("Root");
const juce::String paramsTag ("Params");
const juce::String schemaVersionAttribute ("SchemaVersion");
const juce::String legacyListTag ("AllUserParam");
constexpr int currentSchemaVersion = 1;

// A saved state holds a handful of elements. The XML parser recurses once per
// nesting level, so a block with absurdly many element starts is refused
// before it is parsed: the count bounds the nesting depth.
constexpr int maxElementStartsInState = 1000;

// JUCE keeps every attribute name it reads in a global sorted pool for the
// life of the process, inserting each new one in place: a block with absurdly
// many attributes is refused as well (a state holds about twenty).
constexpr int maxAttributesInState = 1000;

// Decimal integer at the start of the text: leading white space, one sign,
// digits up to the first non-digit; no digits give 0. Saturates instead of
// overflowing.
int readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    std::int64_t value = 0;

    for (; p.isDigit(); ++p)
    {
        value = value * 10 + (*p - '0');

        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }

    return static_cast<int> (negative ? -value : value);
}

// double -> float without the undefined behaviour of an out-of-range cast:
// a finite value beyond the float range becomes the largest float of its
// sign, so it clamps like any other out-of-range value; infinities and
// not-a-number stay what they are.
float toFloat (double value) noexcept
{
    constexpr double largest = static_cast<double> (std::numeric_limits<float>::max());

    if (std::isfinite (value))
        value = juce::jlimit (-largest, largest, value);

    return static_cast<float> (value);
}

// juce::String::getDoubleValue, without the signed overflow JUCE's reader
// runs into on an exponent of ten or more digits. Such exponents are cut to
// 9999, which gives the same result: infinity or zero. The text is rebuilt
// only when it holds one, in one pass.
double readNumber (const juce::String& text)
{
    const auto* const begin = text.toRawUTF8();
    const auto* const end = begin + text.getNumBytesAsUTF8();
    std::string safeText;
    const char* copiedUpTo = begin;

    for (const char* p = begin; p < end; ++p)
    {
        if (*p != 'e' && *p != 'E')
            continue;

        auto digits = p + 1;

        if (digits < end && (*digits == '+' || *digits == '-'))
            ++digits;

        while (digits < end && *digits == '0')
            ++digits;

        auto digitsEnd = digits;

        while (digitsEnd < end && *digitsEnd >= '0' && *digitsEnd <= '9')
            ++digitsEnd;

        if (digitsEnd - digits > 4)
        {
            safeText.append (copiedUpTo, digits);
            safeText += "9999";
            copiedUpTo = digitsEnd;
            p = digitsEnd - 1;
        }
    }

    if (copiedUpTo == begin)
        return text.getDoubleValue();

    safeText.append (copiedUpTo, end);
    return juce::String::fromUTF8 (safeText.data(), static_cast<int> (safeText.size())).getDoubleValue();
}

// The bytes getXmlFromBinary would decode as the document's text: empty when
// the block has no usable envelope.
std::string_view envelopeText (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return {};

    return { bytes + 8, static_cast<size_t> (juce::jmin (sizeInBytes - 8, length)) };
}

// JUCE's XML reader trusts its text to be valid UTF-8: a stray lead byte
// before the end makes it step over the terminator and read past the buffer.
bool hasInvalidUtf8 (std::string_view text)
{
    return ! text.empty() && ! juce::CharPointer_UTF8::isValidString (text.data(), static_cast<int> (text.size()));
}

// JUCE's reader decodes a character written with more bytes than it needs
// (C0 BC is '<'), which would hide markup from the byte scans below. Only
// encodings of code points below 0x10000 can be overlong in a way the reader
// accepts: two-byte leads C0 and C1, E0 before A0, F0 before 90.
bool hasOverlongUtf8 (std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char> (text[i + 1]) : 0u;

        if (lead == 0xc0 || lead == 0xc1 || (lead == 0xe0 && next < 0xa0) || (lead == 0xf0 && next < 0x90))
            return true;
    }

    return false;
}

// JUCE's XML reader expands the entities of a document type declaration
// recursively and without a limit: an entity that names itself overflows the
// stack, and entities of entities take time quadratic in the size. Saved
// states never declare anything, so a block holding a document type or an
// entity declaration anywhere, in any letter case, is refused (JUCE matches
// its entity keyword ignoring case).
bool hasMarkupDeclaration (std::string_view text)
{
    const auto startsWithIgnoringCase = [] (std::string_view s, std::string_view keyword)
    {
        if (s.size() < keyword.size())
            return false;

        for (size_t i = 0; i < keyword.size(); ++i)
        {
            const char c = s[i];

            if ((c >= 'a' && c <= 'z' ? static_cast<char> (c - 'a' + 'A') : c) != keyword[i])
                return false;
        }

        return true;
    };

    for (auto at = text.find ("<!"); at != std::string_view::npos; at = text.find ("<!", at + 2))
    {
        const auto rest = text.substr (at + 2);

        if (startsWithIgnoringCase (rest, "DOCTYPE") || startsWithIgnoringCase (rest, "ENTITY"))
            return true;
    }

    return false;
}

// JUCE's XML reader never returns from an element whose content holds a
// processing instruction followed by text ("<a>x<?p?>y</a>"). Saved states
// carry one only as the leading XML declaration; a block with any other is
// refused.
bool hasProcessingInstructionAfterDeclaration (std::string_view text)
{
    text = text.substr (0, text.find ('\0')); // the reader stops at a zero byte

    std::string_view::size_type from = 0;
    const auto first = text.find_first_not_of (" \t\r\n");

    if (first != std::string_view::npos && text.compare (first, 2, "<?") == 0)
    {
        const auto endOfDeclaration = text.find ("?>", first + 2);

        if (endOfDeclaration == std::string_view::npos)
            return false; // the reader gives up on it by itself

        from = endOfDeclaration + 2;
    }

    return text.find ("<?", from) != std::string_view::npos;
}

// JUCE's XML reader mishandles character references ("&#65;", "&#x41;")
// that are not closed by ';': after hex digits it steps over the next
// character whatever it is, reading past the end of the text, and decimal
// digits run on over the following text into a number that is no
// character, which it writes as malformed UTF-8. Saved states never hold
// character references; one that is not digits closed by ';' naming a
// character of Unicode (1 to 0x10FFFF) is refused.
bool hasUnsafeCharacterReference (std::string_view text)
{
    for (auto at = text.find ("&#"); at != std::string_view::npos; at = text.find ("&#", at + 2))
    {
        auto i = at + 2;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');

        if (hex)
            ++i;
        else if (i >= text.size() || ! std::isdigit (static_cast<unsigned char> (text[i])))
            continue; // the reader keeps "&#" as text

        std::uint64_t code = 0;
        const auto digitsStart = i;

        for (; i < text.size(); ++i)
        {
            const auto c = static_cast<unsigned char> (text[i]);

            if (hex ? ! std::isxdigit (c) : ! std::isdigit (c))
                break;

            const auto digit = std::isdigit (c) ? c - '0' : (std::tolower (c) - 'a' + 10);
            code = juce::jmin<std::uint64_t> (code * (hex ? 16u : 10u) + (std::uint64_t) digit, 0x7fffffffu);
        }

        if (i == digitsStart || i >= text.size() || text[i] != ';' || code == 0 || code > 0x10ffff)
            return true;
    }

    return false;
}

bool hasTooManyElementStarts (std::string_view text)
{
    int starts = 0;

    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] == '<' && text[i + 1] != '/' && text[i + 1] != '!' && text[i + 1] != '?')
            if (++starts > maxElementStartsInState)
                return true;
    }

    return false;
}

// An upper bound on the attributes the reader can make of the text: each one
// takes an '=' followed by a quote, possibly after white space or a comment.
bool hasTooManyAttributes (std::string_view text)
{
    int attributes = 0;

    for (auto at = text.find ('='); at != std::string_view::npos; at = text.find ('=', at + 1))
    {
        auto next = at + 1;

        // White space as the reader knows it, which includes characters beyond ASCII.
        while (next < text.size() && (std::isspace (static_cast<unsigned char> (text[next])) || (text[next] & 0x80) != 0))
            ++next;

        if (next < text.size() && (text[next] == '"' || text[next] == '\'' || text[next] == '<'))
            if (++attributes > maxAttributesInState)
                return true;
    }

    return false;
}

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}
} // namespace

CoreAudioProcessor::CoreAudioProcessor()
{
    parameterBroadcaster.addChangeListener (&parameterListener);
}

CoreAudioProcessor::CoreAudioProcessor (const BusesProperties& buses)
    : juce::AudioProcessor (buses)
{
    parameterBroadcaster.addChangeListener (&parameterListener);
}

CoreAudioProcessor::~CoreAudioProcessor() = default;

//==============================================================================
void CoreAudioProcessor::addEntry (juce::AudioProcessorParameter* parameter, ParameterEntry entry)
{
    parameterEntries.push_back (std::move (entry));
    parameter->addListener (&parameterBroadcaster);
    addParameter (parameter);
}

void CoreAudioProcessor::registerFloatParameter (juce::AudioParameterFloat*& member, const juce::String& id,
                                                 const ParameterDefinition::RangedParameter<double>* definition,
                                                 float defaultValue, float interval)
{
    juce::NormalisableRange<float> range (static_cast<float> (definition->minValue),
                                          static_cast<float> (definition->maxValue), interval, 1.0f, false);
    member = new juce::AudioParameterFloat (juce::ParameterID (id), id, range, defaultValue);

    addEntry (member, { id,
                        [&member] { return member->get(); },
                        [this, &member] (float value) { setParameterValue (member, value); } });
}

void CoreAudioProcessor::registerIntParameter (juce::AudioParameterInt*& member, const juce::String& id,
                                               const ParameterDefinition::BaseParameter<int>* definition,
                                               int defaultValue)
{
    member = new juce::AudioParameterInt (juce::ParameterID (id), id, definition->minValue, definition->maxValue,
                                          defaultValue);

    addEntry (member, { id,
                        [&member] { return static_cast<float> (member->get()); },
                        [this, &member] (float value)
                        {
                            // Toward zero; what does not fit an int becomes the
                            // smallest int, which the range lifts to its minimum.
                            const bool fits = value >= -2147483648.0f && value < 2147483648.0f;
                            setParameterValue (member, fits ? static_cast<int> (value)
                                                            : std::numeric_limits<int>::min());
                        } });
}

void CoreAudioProcessor::registerBoolParameter (juce::AudioParameterBool*& member, const juce::String& id,
                                                bool defaultValue)
{
    member = new juce::AudioParameterBool (juce::ParameterID (id), id, defaultValue);

    addEntry (member, { id,
                        [&member] { return member->get() ? 1.0f : 0.0f; },
                        [&member] (float value) { member->setValueNotifyingHost (value == 0.0f ? 0.0f : 1.0f); } });
}

//==============================================================================
void CoreAudioProcessor::setParameterValue (juce::AudioParameterFloat* parameter, float value)
{
    if (! std::isfinite (value))
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (juce::jlimit (range.start, range.end, value)));
}

void CoreAudioProcessor::setParameterValue (juce::AudioParameterInt* parameter, int value)
{
    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (juce::jlimit (range.start, range.end, static_cast<float> (value))));
}

//==============================================================================
void CoreAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root (rootTag);
    root.setAttribute (schemaVersionAttribute, currentSchemaVersion);
    auto* params = root.createNewChildElement (paramsTag);

    for (const auto& entry : parameterEntries)
    {
        const auto value = static_cast<double> (entry.getter());

        // Only a broken host value can be non-finite; leaving it out keeps the
        // restored parameter where it is.
        if (std::isfinite (value))
            params->setAttribute (entry.name, value);
    }

    copyXmlToBinary (root, destData);
}

void CoreAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    const auto text = envelopeText (data, sizeInBytes);

    if (hasTooManyElementStarts (text) || hasTooManyAttributes (text) || hasInvalidUtf8 (text) || hasOverlongUtf8 (text)
        || hasMarkupDeclaration (text) || hasProcessingInstructionAfterDeclaration (text)
        || hasUnsafeCharacterReference (text))
        return;

    auto state = getXmlFromBinary (data, sizeInBytes);

    if (state == nullptr)
        return;

    const bool isCurrent = state->hasAttribute (schemaVersionAttribute)
                           && readLeadingInteger (state->getStringAttribute (schemaVersionAttribute)) >= 1;

    if (! isCurrent)
        state = convertLegacyState (std::move (state));

    const auto* params = findChildIgnoringCase (*state, paramsTag);

    if (params == nullptr)
        return;

    for (const auto& entry : parameterEntries)
    {
        if (! params->hasAttribute (entry.name))
            continue;

        const auto value = readNumber (params->getStringAttribute (entry.name));

        // Not-a-number and infinities are not values: the parameter keeps its own.
        if (std::isfinite (value))
            entry.setter (toFloat (value));
    }
}

std::unique_ptr<juce::XmlElement> CoreAudioProcessor::convertLegacyState (std::unique_ptr<juce::XmlElement> oldState)
{
    const int version = oldState->hasAttribute (schemaVersionAttribute)
                            ? readLeadingInteger (oldState->getStringAttribute (schemaVersionAttribute))
                            : 0;

    auto newState = std::make_unique<juce::XmlElement> (rootTag);

    if (version != 0)
        return newState;

    for (auto* child = oldState->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (! child->getTagName().equalsIgnoreCase (legacyListTag))
            continue;

        auto values = parseCommaSeparatedFloats (child->getAllSubText());
        convertLegacyParameterValues (values);
        const auto names = getLegacyParameterNames();

        auto* params = newState->createNewChildElement (paramsTag);

        for (size_t i = 0; i < names.size() && i < values.size(); ++i)
            if (std::isfinite (values[i]))
                params->setAttribute (names[i], static_cast<double> (values[i]));
    }

    return newState;
}

std::vector<float> CoreAudioProcessor::parseCommaSeparatedFloats (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",", {});

    std::vector<float> values;
    values.reserve (static_cast<size_t> (tokens.size()));

    for (const auto& token : tokens)
        values.push_back (toFloat (readNumber (token)));

    return values;
}
} // namespace CLCore::JUCEPlugin
