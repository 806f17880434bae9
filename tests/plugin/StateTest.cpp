/*
 * Tests the processor's saved state. getStateInformation writes an 8-byte header (a magic number
 * and a text length) followed by a zero-terminated XML document, and setStateInformation reads
 * that format back, migrates legacy comma-separated value lists, and refuses malformed or
 * oversized input without touching any parameter. The helpers build blocks with arbitrary header
 * fields, move every parameter to a non-default baseline, snapshot all values by name and compare
 * them after a restore, so both the parameters that were set and those left alone are checked.
 * Restores that could hang run on a detached thread with a time limit. Most tests are tables of
 * cases, each labelled through SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "plugin/QuillfenAudioProcessor.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Builds a state block by hand. The length field is taken as given and not from the payload, so
// tests can declare more, fewer or zero bytes than actually follow.
juce::MemoryBlock rawBlock (juce::uint32 magic, juce::uint32 length, const std::string& payload, bool terminator = true)
{
    juce::MemoryOutputStream out;
    // MemoryOutputStream writes ints little-endian, so the magic's low byte comes first in the
    // block, as the header check in the first test expects.
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (payload.data(), payload.size());
    if (terminator)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// The magic that every accepted block starts with. Changing its lowest bit (0x21324357) is enough
// for the envelope test to expect a refusal.
constexpr juce::uint32 magic = 0x21324356;

// A well-formed envelope: the true text length plus a terminator. The block size is therefore 8 +
// xml.size() + 1, for example 92 bytes for an 83-character document.
juce::MemoryBlock stateBlock (const std::string& xml)
{
    return rawBlock (magic, (juce::uint32) xml.size(), xml);
}

// The same prefix, trailing space included, that getStateInformation puts before the root element.
// It is prepended to check that a leading declaration is accepted.
std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

void restore (QuillfenAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Snapshots every parameter by name. Comparing two such maps checks all parameters at once, and a
// missing or extra name also makes them differ.
std::map<juce::String, float> valuesOf (const QuillfenAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (const auto& e : p.getParameterEntries())
        values[e.name] = e.getter();
    return values;
}

// Moves every parameter away from its default so that a restore that sets
// one can be told apart from one that leaves it alone.
void setBaseline (QuillfenAudioProcessor& p)
{
    // baseline.at throws if the processor gains a parameter that is not listed here, so a new
    // parameter fails these tests until it gets a non-default value.
    const std::map<juce::String, float> baseline = {
        { "Vowel1", 4 }, { "Vowel2", 5 }, { "Position", 0.3f }, { "Mix", 0.3f }, { "ModMode", 0 },
        { "Air", 0.2f }, { "MOD1TempoSync", 1 }, { "MOD1Invert", 1 }, { "MOD1Wave", 3 },
        { "MOD1Depth", 0.8f }, { "MOD1Frequency", 7.5f }, { "MOD1Phase", 45 }, { "MOD1TempoNumerator", 3 },
        { "MOD1TempoDenominator", 16 }, { "OutputGain", 1.5f }, { "ENV1Attack", 33 }, { "ENV1Release", 444 },
        { "ENV1Amount", -2.5f },
    };
    for (const auto& e : p.getParameterEntries())
        e.setter (baseline.at (e.name));
}

// Walks the processor's parameters, not the changed map. A name in changed that matches no
// parameter is therefore never checked.
void expectChangedOnly (const QuillfenAudioProcessor& p, const std::map<juce::String, float>& before,
                        const std::map<juce::String, float>& changed)
{
    for (const auto& [name, value] : valuesOf (p))
    {
        const auto it = changed.find (name);
        // Each parameter must hold its listed value if it is listed, or its value from before the
        // restore otherwise.
        EXPECT_FLOAT_EQ (value, it != changed.end() ? it->second : before.at (name)) << name;
    }
}

// Restores the document into a processor moved away from its defaults and
// checks that exactly the listed parameters changed.
void expectRestoreChangesOnly (const std::string& xml, const std::map<juce::String, float>& changed)
{
    QuillfenAudioProcessor p;
    setBaseline (p);
    const auto before = valuesOf (p);
    restore (p, stateBlock (xml));
    expectChangedOnly (p, before, changed);
}

// Joins the attributes as name=value pairs in document order. The order matters for the legacy
// conversion check, which compares against one exact string.
juce::String attributeTexts (const juce::XmlElement& e)
{
    juce::String s;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        s << e.getAttributeName (i) << "=" << e.getAttributeValue (i) << " ";
    return s.trimEnd();
}

// Restores the block on a thread of its own and waits a bounded time, so that
// a regression fails the test instead of hanging the suite (the processor is
// leaked if it hangs). Returns false when the restore did not finish.
bool restoreWithin (QuillfenAudioProcessor* p, const juce::MemoryBlock& block, std::chrono::milliseconds limit)
{
    // The promise is shared and the block is captured by copy, so the detached thread keeps both
    // alive even after this function returns on a timeout.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread ([p, block, done] {
        restore (*p, block);
        done->set_value();
    }).detach();
    // On a timeout the thread keeps running against p. The caller must then leave p undeleted,
    // which is what the ASSERT's early return does in the callers.
    return finished.wait_for (limit) == std::future_status::ready;
}
// Nineteen values, one per legacy name, so this list takes the rescaling path described in the
// last test.
const std::string legacyExampleList = "1,3,0.25,0.5,0,0.7,1,2,0.5,0.5,0.25,3,8,0.5,1,0.5,0.01,0.5,0.75";

// A block that must be refused leaves every parameter as it was.
void expectChangesNothing (const juce::MemoryBlock& block)
{
    QuillfenAudioProcessor p;
    setBaseline (p);
    const auto before = valuesOf (p);
    restore (p, block);
    EXPECT_EQ (valuesOf (p), before);
}
} // namespace

// The default parameters must serialise to one exact byte sequence.
TEST (SavedState, DefaultsGiveTheExactDocumentInItsEnvelope)
{
    QuillfenAudioProcessor p;
    juce::MemoryBlock block;
    block.setSize (5000);
    // Filling the block with 5000 bytes first shows that the save resets its size: the assertion
    // on 391 bytes fails if old contents are kept or appended to.
    block.fillWith (0xAA); // earlier contents are replaced
    p.getStateInformation (block);

    // 391 = 8 header bytes + 382 text bytes + 1 terminating zero.
    ASSERT_EQ (block.getSize(), 391u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // The magic in little-endian order, then the length 0x0000017E, which is 382, the size of the
    // document below.
    const unsigned char header[] = { 0x56, 0x43, 0x32, 0x21, 0x7E, 0x01, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (bytes, header, 8), 0);
    EXPECT_EQ (bytes[390], 0);

    const std::string expected = declaration
        + "<Root SchemaVersion=\"1\"><Params Vowel1=\"1.0\" Vowel2=\"2.0\" Position=\"0.5\" Mix=\"1.0\""
          " ModMode=\"1.0\" Air=\"0.5\" MOD1TempoSync=\"0.0\" MOD1Invert=\"0.0\" MOD1Wave=\"1.0\""
          " MOD1Depth=\"0.0\" MOD1Frequency=\"2.0\" MOD1Phase=\"0.0\" MOD1TempoNumerator=\"1.0\""
          " MOD1TempoDenominator=\"1.0\" OutputGain=\"1.0\" ENV1Attack=\"20.0\" ENV1Release=\"200.0\""
          " ENV1Amount=\"0.0\"/></Root>";
    EXPECT_EQ (expected.size(), 382u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes + 8), 382), expected);
}

TEST (SavedState, NumbersAreWrittenFromTheFloatsExactValue)
{
    QuillfenAudioProcessor p;
    p.setParameterValue (p.positionParam, 0.37f);
    p.setParameterValue (p.mod1FrequencyParam, 12.34f);
    p.setParameterValue (p.env1ReleaseParam, 5000.0f);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // Skips the 8-byte header and drops the terminator, which is why 9 is subtracted from the
    // size.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);

    // The float 0.37f is widened to double, and its exact value is printed with 16 significant
    // digits, not as the shorter 0.37. Whole numbers keep a ".0", as in 5000.0.
    EXPECT_TRUE (text.contains ("Position=\"0.3700000047683716\"")) << text;
    EXPECT_TRUE (text.contains ("MOD1Frequency=\"12.34000015258789\"")) << text;
    EXPECT_TRUE (text.contains ("ENV1Release=\"5000.0\"")) << text;
}

// Saving the baseline, restoring it elsewhere and saving again must give the same bytes, so both
// parsing and formatting are stable.
TEST (SavedState, RoundTripRestoresEveryValueAndSavesTheSameBytes)
{
    QuillfenAudioProcessor source;
    setBaseline (source);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    QuillfenAudioProcessor target;
    restore (target, saved);
    EXPECT_EQ (valuesOf (target), valuesOf (source));

    juce::MemoryBlock savedAgain;
    target.getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain, saved);
}

TEST (SavedState, LegacyWorkedExampleMigratesToTheListedValues)
{
    QuillfenAudioProcessor p;
    auto legacy = std::make_unique<juce::XmlElement> ("Whatever");
    legacy->createNewChildElement ("AllUserParam")->addTextElement (legacyExampleList);

    // The conversion takes the text of the AllUserParam child and lays it out as one child element
    // with one attribute per legacy name, in legacy order, under a Root without a SchemaVersion.
    const auto converted = p.convertLegacyState (std::move (legacy));
    ASSERT_NE (converted, nullptr);
    EXPECT_EQ (converted->getTagName(), "Root");
    EXPECT_EQ (converted->getNumAttributes(), 0);
    ASSERT_EQ (converted->getNumChildElements(), 1);
    // A full list is rescaled. MOD1Frequency 0.5 becomes 0.5 + 0.5 × 19.5 = 10.25, MOD1Phase 0.25
    // becomes 90, OutputGain 0.5 becomes 1, ENV1Attack 0.5 becomes 0.1 + 0.5 × 9999.9 = 5000.05,
    // and ENV1Amount 0.5 becomes −5 + 0.5 × 10 = 0. REMOVED holds the double of 0.7f.
    EXPECT_EQ (attributeTexts (*converted->getChildElement (0)),
               "Vowel1=1.0 Vowel2=3.0 Position=0.25 Mix=0.5 ModMode=0.0 REMOVED=0.699999988079071 "
               "MOD1TempoSync=1.0 MOD1Wave=2.0 MOD1Depth=0.5 MOD1Frequency=10.25 MOD1Phase=90.0 "
               "MOD1TempoNumerator=3.0 MOD1TempoDenominator=8.0 OutputGain=1.0 MOD1Invert=1.0 "
               "ENV1Attack=5000.0498046875 ENV1Release=100.0989990234375 ENV1Amount=0.0 Air=0.75");

    // Through the whole restore path, from a non-default start.
    setBaseline (p);
    // A document without a SchemaVersion takes the migration path. The root tag here is "Old", and
    // REMOVED does not show up in the result because it names no parameter.
    restore (p, stateBlock ("<Old><AllUserParam>" + legacyExampleList + "</AllUserParam></Old>"));
    EXPECT_EQ (valuesOf (p), (std::map<juce::String, float> {
        { "Vowel1", 1 }, { "Vowel2", 3 }, { "Position", 0.25f }, { "Mix", 0.5f }, { "ModMode", 0 },
        { "Air", 0.75f }, { "MOD1TempoSync", 1 }, { "MOD1Invert", 1 }, { "MOD1Wave", 2 },
        { "MOD1Depth", 0.5f }, { "MOD1Frequency", 10.25f }, { "MOD1Phase", 90 }, { "MOD1TempoNumerator", 3 },
        { "MOD1TempoDenominator", 8 }, { "OutputGain", 1 }, { "ENV1Attack", 5000.05f }, { "ENV1Release", 100.1f },
        { "ENV1Amount", 0 } }));
}

TEST (SavedState, LegacyListsOfOtherLengthsAreStoredUnscaledByPosition)
{
    struct Case
    {
        const char* what;
        std::string xml;
        std::map<juce::String, float> changed;
    };

    // Eighteen values, so Air has no entry. The value at index 5 goes to REMOVED and is dropped.
    const std::string eighteen = "2,3,0.25,0.5,1,0.7,0,2,0.5,10,90,3,8,1.5,0,50,60,-1";
    // Only a list of exactly 19 values is rescaled. Shorter and longer lists are stored as
    // written, position by position, so 10 and 90 land unchanged in MOD1Frequency and MOD1Phase.
    const std::vector<Case> cases = {
        { "18 values: no Air, nothing rescaled", "<R><AllUserParam>" + eighteen + "</AllUserParam></R>",
          { { "Vowel1", 2 }, { "Vowel2", 3 }, { "Position", 0.25f }, { "Mix", 0.5f }, { "ModMode", 1 },
            { "MOD1TempoSync", 0 }, { "MOD1Wave", 2 }, { "MOD1Depth", 0.5f }, { "MOD1Frequency", 10 },
            { "MOD1Phase", 90 }, { "MOD1TempoNumerator", 3 }, { "MOD1TempoDenominator", 8 },
            { "OutputGain", 1.5f }, { "MOD1Invert", 0 }, { "ENV1Attack", 50 }, { "ENV1Release", 60 },
            { "ENV1Amount", -1 } } },
        { "20 values from a trailing comma: all 19 names, unscaled",
          "<R><AllUserParam>" + eighteen + ",0.9,</AllUserParam></R>",
          { { "Vowel1", 2 }, { "Vowel2", 3 }, { "Position", 0.25f }, { "Mix", 0.5f }, { "ModMode", 1 },
            { "MOD1TempoSync", 0 }, { "MOD1Wave", 2 }, { "MOD1Depth", 0.5f }, { "MOD1Frequency", 10 },
            { "MOD1Phase", 90 }, { "MOD1TempoNumerator", 3 }, { "MOD1TempoDenominator", 8 },
            { "OutputGain", 1.5f }, { "MOD1Invert", 0 }, { "ENV1Attack", 50 }, { "ENV1Release", 60 },
            { "ENV1Amount", -1 }, { "Air", 0.9f } } },
        { "two lists: the first one counts", "<R><AllUserParam>5,1</AllUserParam><ALLUSERPARAM>3,3</ALLUSERPARAM></R>",
          { { "Vowel1", 5 }, { "Vowel2", 1 } } },
        { "not-a-number in the list: that parameter keeps its value",
          "<R><AllUserParam>2,nan,0.1,inf</AllUserParam></R>", { { "Vowel1", 2 }, { "Position", 0.1f } } },
        { "no list: nothing", "<R><Params Mix=\"0.9\"/></R>", {} },
    };

    // Each case starts from the baseline, so a parameter the case does not list must come out
    // unchanged.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectRestoreChangesOnly (c.xml, c.changed);
    }
}

TEST (SavedState, ReadingRules)
{
    struct Case
    {
        const char* what;
        std::string xml;
        std::map<juce::String, float> changed;
    };

    // A SchemaVersion that reads as an integer of at least 1 selects the Params element. It is
    // read with leading spaces and a sign allowed, the fraction dropped, and a huge value still
    // counting. Text that is not a number reads as 0 and, like 0 itself, goes to migration. A
    // negative version restores nothing, even when a legacy list is present.
    const std::vector<Case> cases = {
        { "version 2 reads like 1", "<Root SchemaVersion=\"2\"><Params Vowel1=\"3\"/></Root>", { { "Vowel1", 3 } } },
        { "version 1.5 reads as 1", "<Root SchemaVersion=\"1.5\"><Params Vowel1=\"3\"/></Root>", { { "Vowel1", 3 } } },
        { "version with spaces and sign", "<Root SchemaVersion=\" +7\"><Params Vowel1=\"3\"/></Root>", { { "Vowel1", 3 } } },
        { "huge version", "<Root SchemaVersion=\"99999999999999999999\"><Params Vowel1=\"3\"/></Root>", { { "Vowel1", 3 } } },
        { "version abc goes to migration", "<Root SchemaVersion=\"abc\"><Params Vowel1=\"3\"/></Root>", {} },
        { "version 0 goes to migration", "<Root SchemaVersion=\"0\"><Params Vowel1=\"3\"/></Root>", {} },
        { "version abc with a legacy list migrates it",
          "<Root SchemaVersion=\"abc\"><AllUserParam>2,5</AllUserParam></Root>", { { "Vowel1", 2 }, { "Vowel2", 5 } } },
        { "negative version restores nothing",
          "<Root SchemaVersion=\"-1\"><Params Vowel1=\"3\"/><AllUserParam>2,5</AllUserParam></Root>", {} },
        { "version attribute name is case-sensitive", "<Root schemaversion=\"1\"><Params Vowel1=\"3\"/></Root>", {} },
        { "root tag is not looked at", "<Other SchemaVersion=\"1\"><Params Vowel1=\"3\"/></Other>", { { "Vowel1", 3 } } },
        { "PARAMS in capitals is Params", "<Root SchemaVersion=\"1\"><PARAMS Vowel1=\"3\"/></Root>", { { "Vowel1", 3 } } },
        { "no Params: nothing", "<Root SchemaVersion=\"1\"><Parameters Vowel1=\"3\"/></Root>", {} },
        { "the first Params counts",
          "<Root SchemaVersion=\"1\"><Params Mix=\"0.2\"/><Params Mix=\"0.9\" Air=\"1\"/></Root>", { { "Mix", 0.2f } } },
        { "attribute names are case-sensitive", "<Root SchemaVersion=\"1\"><Params vowel1=\"3\" MIX=\"1\"/></Root>", {} },
        { "text that is no number reads as 0", "<Root SchemaVersion=\"1\"><Params Vowel1=\"abc\" Mix=\"x\"/></Root>",
          { { "Vowel1", 1 }, { "Mix", 0 } } },
        { "int truncates", "<Root SchemaVersion=\"1\"><Params Vowel1=\"2.7\"/></Root>", { { "Vowel1", 2 } } },
        { "bool: anything but 0 is on",
          "<Root SchemaVersion=\"1\"><Params ModMode=\"0.4\" MOD1TempoSync=\"0\" MOD1Invert=\"0.0\"/></Root>",
          { { "ModMode", 1 }, { "MOD1TempoSync", 0 }, { "MOD1Invert", 0 } } },
        { "leading space and trailing text", "<Root SchemaVersion=\"1\"><Params Mix=\"  0.6xyz\"/></Root>", { { "Mix", 0.6f } } },
        { "out of range values clamp",
          "<Root SchemaVersion=\"1\"><Params Mix=\"7\" OutputGain=\"-1e300\" MOD1Wave=\"9\" ENV1Amount=\"1e39\"/></Root>",
          { { "Mix", 1 }, { "OutputGain", 0 }, { "MOD1Wave", 4 }, { "ENV1Amount", 5 } } },
        { "an int too large for an int goes to its minimum", "<Root SchemaVersion=\"1\"><Params Vowel2=\"1e12\"/></Root>",
          { { "Vowel2", 1 } } },
        { "not-a-number and infinities leave the parameter alone",
          "<Root SchemaVersion=\"1\"><Params Mix=\"nan\" Air=\"inf\" Position=\"-inf\" ModMode=\"nan\" "
          "Vowel1=\"1e400\" MOD1Phase=\"-1e999\" ENV1Attack=\"99\"/></Root>",
          { { "ENV1Attack", 99 } } },
        { "unknown attributes are ignored", "<Root SchemaVersion=\"1\"><Params REMOVED=\"1\" MOD1=\"1\" Air=\"0.9\"/></Root>",
          { { "Air", 0.9f } } },
    };

    // Parsing rules seen in these cases: Params is matched regardless of case but attribute names
    // are not; numbers read from a leading number and ignore trailing text; ints truncate; and any
    // non-zero bool is on.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Non-numeric text reads as 0, which for Vowel1 gives 1 (see the case where a too-large
        // int goes to its minimum). 1e39 is finite as a double and is clamped to 5, while 1e400
        // overflows to infinity and is skipped.
        expectRestoreChangesOnly (c.xml, c.changed);
    }
}

TEST (SavedState, DuplicateAttributeUsesTheFirst)
{
    QuillfenAudioProcessor p;
    // When an attribute is repeated, the first one wins, so Mix is 0.25, not 0.75.
    restore (p, stateBlock ("<Root SchemaVersion=\"1\"><Params Mix=\"0.25\" Mix=\"0.75\"/></Root>"));
    EXPECT_FLOAT_EQ (p.mixParam->get(), 0.25f);
}

TEST (SavedState, EnvelopeRules)
{
    const std::string good = "<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"/></Root>";
    const auto goodLength = (juce::uint32) good.size();

    // Blocks that must be read: the Mix value arrives.
    {
        QuillfenAudioProcessor p;
        // The declared length is 5000 beyond the real text, but the reader stops at the data that
        // is present and still finds Mix.
        restore (p, rawBlock (magic, goodLength + 5000, good));
        EXPECT_FLOAT_EQ (p.mixParam->get(), 0.25f) << "length beyond the data reads what is there";
    }
    {
        QuillfenAudioProcessor p;
        restore (p, rawBlock (magic, goodLength, good, false));
        EXPECT_FLOAT_EQ (p.mixParam->get(), 0.25f) << "no terminating zero needed";
    }

    // Blocks that must change nothing.
    std::mt19937 rng (1234);
    // 600 pseudo-random bytes from a fixed seed, so every run tests the same input.
    std::string randomBytes (600, '\0');
    for (auto& b : randomBytes)
        b = (char) (rng() & 0xff);

    // Deep enough to exhaust the stack of a recursive parser.
    std::string nested;
    // A hundred thousand unclosed levels. The moderately nested test shows that 900 levels still
    // load.
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";
    nested = "<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"/>" + nested;

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } bad[] = {
        { "empty", {} },
        { "header only", rawBlock (magic, 10, "", false) },
        { "eight bytes", juce::MemoryBlock ("\x56\x43\x32\x21\x01\x00\x00\x00", 8) },
        { "wrong magic", rawBlock (0x21324357, goodLength, good) },
        { "length 0", rawBlock (magic, 0, good) },
        { "length with the top bit set", rawBlock (magic, 0x80000000u | goodLength, good) },
        { "length -1", rawBlock (magic, 0xffffffffu, good) },
        { "truncated", rawBlock (magic, goodLength, good.substr (0, good.size() / 2), false) },
        { "random bytes", juce::MemoryBlock (randomBytes.data(), randomBytes.size()) },
        { "random bytes in a good envelope", rawBlock (magic, (juce::uint32) randomBytes.size(), randomBytes) },
        { "non-UTF-8 in a value", stateBlock ("<Root SchemaVersion=\"1\"><Params Junk=\"\xff\xfe\xc3\" Mix=\"0.25\"/></Root>") },
        { "text ending in a lead byte", rawBlock (magic, 34, "<Root><AllUserParam>1,2,3,4,5\xf8\xf8\xf8\xf8\xf8", false) },
        { "non-UTF-8 markup", stateBlock ("<\xff\xfe SchemaVersion=\"1\"><\xc0\x80 Mix=\"0.25\"/></\xff\xfe>") },
        { "malformed XML", stateBlock ("<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"></Root>") },
        { "unterminated attribute", stateBlock ("<Root SchemaVersion=\"1\"><Params Mix=\"0.25/></Root>") },
        { "not XML", stateBlock ("Mix=0.25") },
        { "deeply nested", stateBlock (nested) },
    };

    // Every block in the table must leave all baseline values in place.
    for (const auto& c : bad)
    {
        SCOPED_TRACE (c.what);
        expectChangesNothing (c.block);
    }

    QuillfenAudioProcessor p;
    setBaseline (p);
    const auto before = valuesOf (p);
    // A null pointer with a non-zero size must be treated as no data, not read from.
    p.setStateInformation (nullptr, 400);
    EXPECT_EQ (valuesOf (p), before) << "no data";
}

namespace
{
// A refused state changes nothing, and the refusal comes back promptly (a
// restore that hangs leaves its processor behind).
void expectRefusedPromptly (const std::string& xml)
{
    // Allocated on the heap because restoreWithin may leave a running thread holding it. A failed
    // ASSERT returns before the delete, so that processor is deliberately never freed.
    auto* p = new QuillfenAudioProcessor();
    setBaseline (*p);
    const auto before = valuesOf (*p);
    ASSERT_TRUE (restoreWithin (p, stateBlock (xml), std::chrono::seconds (10))) << "state restore hangs";
    EXPECT_EQ (valuesOf (*p), before);
    delete p;
}
} // namespace

// A processing instruction inside an element's content sends JUCE's XML
// reader into an endless loop; such a state must be refused, not hang the host.
TEST (SavedState, ProcessingInstructionsInsideTheDocumentAreRefusedWithoutHanging)
{
    const std::string pi = "<Root SchemaVersion=\"1\"><Params Mix=\"0.25\">x<?p?>y</Params></Root>";
    // A declaration placed inside legacy list text counts as a processing instruction in the
    // content, too.
    const std::string legacyPi = "<QuillfenState><AllUserParam>1,3,0.25<?xml version=\"1.0\"?>$</AllUserParam></QuillfenState>";

    for (const auto& xml : { pi, declaration + pi, legacyPi })
    {
        SCOPED_TRACE (xml);
        expectRefusedPromptly (xml);
    }

    // The leading declaration alone is fine.
    QuillfenAudioProcessor p;
    restore (p, stateBlock (declaration + "<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"/></Root>"));
    EXPECT_FLOAT_EQ (p.mixParam->get(), 0.25f);
}

// JUCE's XML reader expands declared entities recursively and without a limit:
// a self-referencing entity overflows the stack, nested ones take quadratic
// time. Any declaration is refused before the reader sees the text.
TEST (SavedState, DocumentTypeAndEntityDeclarationsAreRefused)
{
    const std::string selfReferencing = "<!DOCTYPE r [<!ENTITY a \"x&a;\">]><Root SchemaVersion=\"1\"><Params Mix=\"&a;\"/></Root>";
    // 92 = 8 header bytes + 83 characters of XML + 1 terminator.
    ASSERT_EQ (stateBlock (selfReferencing).getSize(), 92u);

    const struct
    {
        const char* what;
        std::string xml;
    } cases[] = {
        { "self-referencing entity", selfReferencing },
        { "after the XML declaration", declaration + selfReferencing },
        { "harmless entity used as a value",
          "<!DOCTYPE r [<!ENTITY b \"0.25\">]><Root SchemaVersion=\"1\"><Params Mix=\"&b;\"/></Root>" },
        { "harmless entity in a legacy list",
          "<!DOCTYPE r [<!ENTITY b \"0.25\">]><Old><AllUserParam>1,3,&b;,0.5</AllUserParam></Old>" },
        { "document type without entities", "<!DOCTYPE Root><Root SchemaVersion=\"1\"><Params Mix=\"0.25\"/></Root>" },
        { "lower case", "<!doctype r [<!entity b \"0.25\">]><Root SchemaVersion=\"1\"><Params Mix=\"&b;\"/></Root>" },
        { "mixed case entity keyword", "<!DOCTYPE r [<!EnTiTy b \"0.25\">]><Root SchemaVersion=\"1\"><Params Mix=\"&b;\"/></Root>" },
        { "entity declaration inside the document",
          "<Root SchemaVersion=\"1\"><!ENTITY b \"0.25\"><Params Mix=\"0.25\"/></Root>" },
        { "external entity", "<!DOCTYPE r SYSTEM \"/etc/hostname\"><Root SchemaVersion=\"1\"><Params Mix=\"&x;\"/></Root>" },
        // C0 BC is an overlong '<' that JUCE's reader decodes as one.
        { "declaration behind an overlong '<'",
          "\xc0\xbc!DOCTYPE r [\xc0\xbc!ENTITY a \"x&a;\">]><Root SchemaVersion=\"1\"><Params Mix=\"&a;\"/></Root>" },
        { "overlong '<' in three bytes",
          "\xe0\x80\xbc!DOCTYPE r [<!ENTITY a \"x&a;\">]><Root SchemaVersion=\"1\"><Params Mix=\"0.25\"/></Root>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectRefusedPromptly (c.xml);
    }

    // Comments and characters of any length still load.
    QuillfenAudioProcessor p;
    // A comment before the root and multibyte UTF-8 in an unknown attribute must not trigger the
    // refusal. Mix loads, and the Note attribute is ignored.
    restore (p, stateBlock (declaration + "<!-- saved --><Root SchemaVersion=\"1\"><Params Note=\"\xc3\xa9\xe0\xa4\x85\xf0\x9f\x8e\xb5\" Mix=\"0.25\"/></Root>"));
    EXPECT_FLOAT_EQ (p.mixParam->get(), 0.25f);
}

// JUCE's reader steps over whatever follows the hex digits of a character
// reference, the end of the text included, and turns unclosed decimal ones
// into malformed text; both found by the state fuzzer.
TEST (SavedState, UnclosedOrOutOfRangeCharacterReferencesAreRefused)
{
    // Ends in an unclosed hex reference. The cases below cut the text right after the digits,
    // right after the x, or stop it with a zero byte.
    const std::string open = "<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"/><AllUserParam>&#xCD";

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] = {
        { "text ends after the digits", rawBlock (magic, (juce::uint32) open.size(), open + "ATA[1,2]]></AllUserParam></Root>", false) },
        { "zero byte after the digits", rawBlock (magic, (juce::uint32) open.size() + 20, open + std::string (1, '\0') + "</AllUserParam></Root>", false) },
        { "text ends after the x", rawBlock (magic, (juce::uint32) open.size() - 2, open, false) },
        { "not a hex digit", stateBlock ("<Root SchemaVersion=\"1\"><Params Mix=\"0.25&#x4g;\"/></Root>") },
        { "unclosed decimal in a legacy list",
          stateBlock ("<QuillfenState><AllUserParam>,&#5,0.01,3,0.~5,0.5,0,0.0.75</AllUserParam></QuillfenState>") },
        { "beyond Unicode", stateBlock ("<Root SchemaVersion=\"1\"><Params Note=\"&#1114112;\" Mix=\"0.25\"/></Root>") },
        { "beyond Unicode in hex", stateBlock ("<Root SchemaVersion=\"1\"><Params Note=\"&#x110000;\" Mix=\"0.25\"/></Root>") },
        { "code zero", stateBlock ("<Root SchemaVersion=\"1\"><Params Note=\"&#0;\" Mix=\"0.25\"/></Root>") },
        // The reader takes "&<...;" for markup and reads it from a copy that
        // ends right after the digits (the copy's terminator is the last byte
        // of its allocation here).
        { "hex digits at the end of markup read from a reference",
          stateBlock ("<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"/>&<aaaa>&#x41;</Root>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectChangesNothing (c.block);
    }

    // Closed references, in hex and decimal, still load.
    QuillfenAudioProcessor p;
    // Hex with lower and upper case x, decimal, the top code point 0x10FFFF and an escaped
    // ampersand all load.
    restore (p, stateBlock ("<Root SchemaVersion=\"1\"><Params Note=\"&#x41;&#X42;&#67;&#x10FFFF;&amp;#\" Mix=\"0.25\"/></Root>"));
    EXPECT_FLOAT_EQ (p.mixParam->get(), 0.25f);
}

// A megabyte of nested entity references would keep JUCE's reader busy for
// minutes on the host's message thread; the refusal costs one scan.
TEST (SavedState, LargeStateFullOfEntityReferencesIsRefusedQuickly)
{
    // The reader looks every reference up among all declared names.
    std::string declarations, references;
    // Makes names e0, e1, and so on until the declarations pass 500 kB.
    int count = 0;
    while (declarations.size() < 500000)
        declarations += "<!ENTITY e" + std::to_string (count++) + " \"0\">";
    // Every reference names the last declared entity, which is the slowest lookup if the names are
    // searched in order.
    while (references.size() < 500000)
        references += "&e" + std::to_string (count - 1) + ";";
    const std::string xml = "<!DOCTYPE r [" + declarations + "]><Root SchemaVersion=\"1\"><Params Mix=\"" + references
                            + "\"/></Root>";

    auto* p = new QuillfenAudioProcessor();
    setBaseline (*p);
    const auto before = valuesOf (*p);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE (restoreWithin (p, stateBlock (xml), std::chrono::seconds (10))) << "state restore takes too long";
    // The refusal must take less than one second, well inside the ten-second limit that only
    // guards against a hang.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (1));
    EXPECT_EQ (valuesOf (*p), before);
    delete p;
}

// Exponents far beyond the double range read as infinity or zero, as any
// exponent past the range does (JUCE's own reader overflows on them).
TEST (SavedState, HugeExponentsReadAsInfinityOrZero)
{
    const struct
    {
        const char* text;
        // A negative expected value means the parameter keeps its baseline.
        float expectedMix; // < 0: the parameter keeps its value
    } cases[] = {
        { "5e2222222222222", -1.0f },  { "5E+0000000000000000400", -1.0f }, { "5e-2222222222222", 0.0f },
        { "0.5e-99999999999", 0.0f },  { "0.25e0000000000000000", 0.25f },   { "2.5e-000000000000001", 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        QuillfenAudioProcessor p;
        setBaseline (p);
        const float before = p.mixParam->get();
        restore (p, stateBlock (std::string ("<Root SchemaVersion=\"1\"><Params Mix=\"") + c.text + "\"/></Root>"));
        EXPECT_FLOAT_EQ (p.mixParam->get(), c.expectedMix < 0.0f ? before : c.expectedMix);
    }

    // The list parser keeps infinity as it is. The reading rules above show that a non-finite
    // entry is skipped when values are applied.
    const auto values = CLCore::JUCEPlugin::CoreAudioProcessor::parseCommaSeparatedFloats ("1e99999999999,2,5222e-2222222222222");
    ASSERT_EQ (values.size(), 3u);
    EXPECT_TRUE (std::isinf (values[0]));
    EXPECT_EQ (values[1], 2.0f);
    EXPECT_EQ (values[2], 0.0f);
}

// JUCE keeps every attribute name it reads for the life of the process, in a
// pool where each new name costs a shift of all the others.
TEST (SavedState, AbsurdlyManyAttributesAreRefused)
{
    // Builds a Params element with count extra attributes, z<count> down to z1, joined to their
    // values by the text given in between.
    const auto withExtraAttributes = [] (int count, const std::string& between)
    {
        std::string attributes;
        for (int i = count; i > 0; --i)
            attributes += " z" + std::to_string (i) + between + "\"0\"";
        return "<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"" + attributes + "/></Root>";
    };

    // A thousand extra attributes are refused whether the equals sign is bare, surrounded by
    // whitespace and a newline, or followed by a comment, while 900 still load.
    expectChangesNothing (stateBlock (withExtraAttributes (1000, "=")));
    expectChangesNothing (stateBlock (withExtraAttributes (1000, " = \n")));
    expectChangesNothing (stateBlock (withExtraAttributes (1000, "=<!-- -->")));
    // Only Mix changes, because the z attributes name no parameter and are ignored.
    expectRestoreChangesOnly (withExtraAttributes (900, "="), { { "Mix", 0.25f } });

    // Equals signs that start no attribute don't count.
    expectRestoreChangesOnly ("<Root SchemaVersion=\"1\"><!-- " + std::string (5000, '=') + " --><Params Mix=\"0.25\"/>"
                                  + std::string (3000, '=') + "</Root>",
                              { { "Mix", 0.25f } });
}

TEST (SavedState, ModeratelyNestedDocumentsStillLoad)
{
    std::string inner;
    for (int i = 0; i < 900; ++i)
        inner += "<a>";
    for (int i = 0; i < 900; ++i)
        inner += "</a>";

    QuillfenAudioProcessor p;
    // 900 balanced levels load, unlike the 100000 unclosed ones that are refused in the envelope
    // test.
    restore (p, stateBlock ("<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"/>" + inner + "</Root>"));
    EXPECT_FLOAT_EQ (p.mixParam->get(), 0.25f);
}

TEST (SavedState, ParseCommaSeparatedFloats)
{
    using P = CLCore::JUCEPlugin::CoreAudioProcessor;
    // An empty string gives no values, and each comma starts one more value, so "1,2," gives three
    // and ",," gives three zeros.
    EXPECT_EQ (P::parseCommaSeparatedFloats (""), std::vector<float> {});
    EXPECT_EQ (P::parseCommaSeparatedFloats ("1,2,"), (std::vector<float> { 1, 2, 0 }));
    EXPECT_EQ (P::parseCommaSeparatedFloats (",,"), (std::vector<float> { 0, 0, 0 }));
    EXPECT_EQ (P::parseCommaSeparatedFloats (" 1 , 2.5 ,-3"), (std::vector<float> { 1, 2.5f, -3 }));
    // Text that is no number gives 0, and finite values outside the float range clamp to ± the
    // largest float.
    EXPECT_EQ (P::parseCommaSeparatedFloats ("abc"), (std::vector<float> { 0 }));
    EXPECT_EQ (P::parseCommaSeparatedFloats ("1e39,-1e39"),
               (std::vector<float> { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() }));
}

TEST (SavedState, LegacyValueConversionRescalesOnlyCompleteLists)
{
    QuillfenAudioProcessor p;
    // The legacy layout has 19 names, including the dropped REMOVED at index 5, with Air last.
    const auto names = p.getLegacyParameterNames();
    ASSERT_EQ (names.size(), 19u);
    EXPECT_EQ (names[5], "REMOVED");
    EXPECT_EQ (names[14], "MOD1Invert");
    EXPECT_EQ (names[18], "Air");

    std::vector<float> complete (19, 1.0f);
    // Rescales in place. From the all-ones and all-zeros results: index 9 maps 0..1 to 0.5..20,
    // index 10 to 0..360, index 13 to 0..2, indexes 15 and 16 to 0.1..10000, and index 17 to
    // −5..5.
    p.convertLegacyParameterValues (complete);
    EXPECT_EQ (complete, (std::vector<float> { 1, 1, 1, 1, 1, 1, 1, 1, 1, 20, 360, 1, 1, 2, 1, 10000, 10000, 5, 1 }));

    std::vector<float> zeros (19, 0.0f);
    p.convertLegacyParameterValues (zeros);
    EXPECT_EQ (zeros, (std::vector<float> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.1f, 0.1f, -5, 0 }));

    // With 18 values the list is not complete, so it is left untouched.
    std::vector<float> partial (18, 0.5f);
    p.convertLegacyParameterValues (partial);
    EXPECT_EQ (partial, std::vector<float> (18, 0.5f));
}
