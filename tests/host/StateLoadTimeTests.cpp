// Saved states of about a megabyte, handed over as a host hands over a
// project's state: each is loaded or refused promptly, however it is built.
#include "HostTestSupport.h"

using namespace HostTests;

namespace
{
// The faults these guard against take seconds to minutes; sanitizer builds
// run the reader several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto loadTimeLimit = std::chrono::seconds (5);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr auto loadTimeLimit = std::chrono::seconds (5);
#else
constexpr auto loadTimeLimit = std::chrono::seconds (1);
#endif
#else
constexpr auto loadTimeLimit = std::chrono::seconds (1);
#endif

constexpr size_t megabyte = 1 << 20;

std::string repeated (const std::string& piece, size_t bytes = megabyte)
{
    std::string text;
    text.reserve (bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    return text;
}

juce::MemoryBlock envelope (const std::string& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.size());
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
const std::string openState = declaration + "<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"/>";

std::string nested (int depth)
{
    return repeated ("<a>", (size_t) depth * 3);
}

std::string descendingAttributes()
{
    std::string attributes;
    for (int i = 200000; attributes.size() < megabyte; --i)
        attributes += " z" + std::to_string (i) + "=\"0\"";
    return attributes;
}

struct LargeState
{
    const char* what;
    std::string xml;
    const char* mix; // the Mix the state restores; nullptr: nothing changes
};
} // namespace

TEST (StateLoadTime, LargeHostileStatesAreLoadedOrRefusedPromptly)
{
    const LargeState cases[] = {
        // References never closed by ';': the reader used to search the rest
        // of the text again at every '&'.
        { "'&' without ';' in element text", openState + "<a>" + repeated ("&") + "</a></Root>", nullptr },
        { "'&abc ' without ';'", openState + "<a>" + repeated ("&abc ") + "</a></Root>", nullptr },
        { "'&amp ' without ';'", openState + "<a>" + repeated ("&amp ") + "</a></Root>", nullptr },
        { "'&' without ';' in markup read from a reference", openState + "&<a>" + repeated ("&") + ";</Root>", nullptr },
        { "'&' without ';' in an attribute value",
          declaration + "<Root SchemaVersion=\"1\"><Params Mix=\"0.5" + repeated ("&x") + "\"/></Root>", nullptr },
        // Many long exponents in one value.
        { "long exponents", "<Root SchemaVersion=\"1\"><Params Mix=\"" + repeated ("e11111") + "\"/></Root>", "0.00" },
        // Attribute names, each new one inserted at the front of JUCE's name pool.
        { "many attributes, names descending",
          "<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"" + descendingAttributes() + "/></Root>", nullptr },
        // Well-formed values full of references, each one appended to the value read so far.
        { "escaped '&' throughout a value",
          "<Root SchemaVersion=\"1\"><Params Mix=\"0.25" + repeated ("&amp;") + "\"/></Root>", "0.25" },
        { "character references throughout a value",
          "<Root SchemaVersion=\"1\"><Params Mix=\"0.25" + repeated ("&#65;") + "\"/></Root>", "0.25" },
        // A close tag without '>' ends every element around it; each used to search the rest again.
        { "deeply nested, then a close tag without '>'", openState + nested (990) + "</" + repeated ("x"), "0.25" },
        { "deeply nested, then an unclosed comment", openState + nested (990) + "<!--" + repeated ("x"), nullptr },
        { "a megabyte of CDATA sections", openState + repeated ("<![CDATA[x]]>") + "</Root>", "0.25" },
        { "a megabyte of comments", openState + repeated ("<!-- & -->") + "</Root>", "0.25" },
        { "legacy list of a megabyte", "<QuillfenState><AllUserParam>" + repeated ("0.75,") + "</AllUserParam></QuillfenState>", "0.75" },
    };

    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_GE (c.xml.size(), megabyte);
        host->setFromText ("Mix", "0.4");
        const auto before = pluginBlock (host->getComponentState());
        const auto state = hostStateFor (envelope (c.xml));

        const auto start = std::chrono::steady_clock::now();
        host->setState (state);
        const auto elapsed = std::chrono::steady_clock::now() - start;

        EXPECT_LT (elapsed, loadTimeLimit)
            << std::chrono::duration_cast<std::chrono::milliseconds> (elapsed).count() << " ms";

        if (c.mix == nullptr)
            EXPECT_EQ (pluginBlock (host->getComponentState()), before) << "a refused state changed something";
        else
            EXPECT_EQ (host->getText ("Mix"), c.mix);
    }
}

// What JUCE's writer produces, and what a person editing a saved state may
// leave in it, still loads as before.
TEST (StateLoadTime, WellFormedStatesStillLoad)
{
    const struct
    {
        const char* what;
        std::string xml;
        const char* mix;
    } cases[] = {
        { "escapes and character references in another attribute",
          declaration + "<Root SchemaVersion=\"1\"><Params Note=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&AMP;\" Mix=\"0.25\"/></Root>",
          "0.25" },
        { "escaped text beside the parameters",
          declaration + "<Root SchemaVersion=\"1\"><Params Mix=\"0.3\"/>a &amp; b &lt;c&gt; &#x263A;</Root>", "0.30" },
        { "line breaks, CR LF and indentation",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Root SchemaVersion=\"1\">\r\n  <Params Mix=\"0.35\"\r\n          Air=\"0.1\"/>\r\n</Root>\r\n",
          "0.35" },
        { "comments everywhere, holding '&' and '<'",
          "<!-- saved & kept --><Root SchemaVersion=\"1\"><!-- a < b & c --><Params Mix=\"0.45\" <!-- & --> Air=\"0.1\"/><!-- x & y --></Root><!-- & -->",
          "0.45" },
        { "CDATA with '&' and no ';' anywhere",
          "<Root SchemaVersion=\"1\"><Params Mix=\"0.55\"/><![CDATA[ & && &x ]]></Root>", "0.55" },
        { "declaration with white space around it",
          "  \n <?xml version=\"1.0\" encoding=\"UTF-8\"?>  \n  <Root SchemaVersion=\"1\"><Params Mix=\"0.65\"/></Root>  \n", "0.65" },
        { "legacy list with an escaped separator and a comment",
          "<QuillfenState><AllUserParam>1,3,0.25,0.5<!-- & -->&#44;0,0.7,1,2,0.5,0.5,0.25,3,8,0.5,1,0.5,0.01,0.5,0.75</AllUserParam></QuillfenState>",
          "0.50" },
    };

    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host->setFromText ("Mix", "0.9");
        host->setState (hostStateFor (envelope (c.xml)));
        EXPECT_EQ (host->getText ("Mix"), c.mix);
    }
}

// JUCE's wrapper keeps a section of its own behind the plug-in's block (a
// serialised tree holding "Bypass", its size, then "JUCEPrivateData"). Its
// counts, sizes and nesting come with the data: none of them may hang or
// crash the host, and the plug-in's own block still loads.
TEST (StateLoadTime, HostileWrapperSectionsAreReadPromptly)
{
    const std::string xml = "<Root SchemaVersion=\"1\"><Params Mix=\"0.25\"/></Root>";
    const auto ownBlock = envelope (xml);

    // The plug-in's block, then the section as the wrapper lays it out.
    const auto withSection = [&ownBlock] (const juce::MemoryBlock& section, juce::int64 declaredSize)
    {
        juce::MemoryOutputStream state;
        state << ownBlock;
        state.writeInt64 (0);
        state << section;
        state.writeInt64 (declaredSize);
        state << "JUCEPrivateData";
        return state.getMemoryBlock();
    };

    const auto tree = [] (const std::function<void (juce::MemoryOutputStream&)>& body)
    {
        juce::MemoryOutputStream out;
        out.writeString ("JUCEPrivateData");
        body (out);
        return out.getMemoryBlock();
    };
    const auto bypassProperty = [] (juce::MemoryOutputStream& out)
    {
        out.writeCompressedInt (1);
        out.writeString ("Bypass");
    };
    constexpr int arrayMarker = 7, binaryMarker = 8;

    struct Section
    {
        const char* what;
        juce::MemoryBlock data;
        juce::int64 declaredSize = -2; // -2: the data's own size
    };

    const Section sections[] = {
        { "property count of 2^31 - 1", tree ([] (auto& out) { out.writeCompressedInt (0x7fffffff); }) },
        { "child count of 2^31 - 1", tree ([] (auto& out) { out.writeCompressedInt (0); out.writeCompressedInt (0x7fffffff); }) },
        { "children nested 200000 deep", tree ([] (auto& out)
          {
              out.writeCompressedInt (0);
              for (int i = 0; i < 200000; ++i)
              {
                  out.writeCompressedInt (1);
                  out.writeString ("x");
                  out.writeCompressedInt (0);
              }
          }) },
        { "array of 2^31 - 1 elements", tree ([&] (auto& out)
          {
              bypassProperty (out);
              out.writeCompressedInt (5);
              out.writeByte (arrayMarker);
              out.writeCompressedInt (0x7fffffff);
          }) },
        { "arrays nested 200000 deep", tree ([&] (auto& out)
          {
              bypassProperty (out);
              for (int i = 0; i < 200000; ++i)
              {
                  out.writeCompressedInt (0x7fffffff);
                  out.writeByte (arrayMarker);
                  out.writeCompressedInt (1);
              }
          }) },
        { "binary value of 2 GB", tree ([&] (auto& out)
          {
              bypassProperty (out);
              out.writeCompressedInt (0x7fffffff);
              out.writeByte (binaryMarker);
          }) },
        { "size beyond the data", tree ([&] (auto&) {}), 1 << 20 },
        { "size of 2^64 - 1", tree ([&] (auto&) {}), -1 },
    };

    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    for (const auto& s : sections)
    {
        SCOPED_TRACE (s.what);
        host->setFromText ("Mix", "0.4");

        const auto state = withSection (s.data, s.declaredSize == -2 ? (juce::int64) s.data.getSize() : s.declaredSize);
        const auto start = std::chrono::steady_clock::now();
        host->setState (hostStateFor (state));
        EXPECT_LT (std::chrono::steady_clock::now() - start, loadTimeLimit);
        EXPECT_EQ (host->getText ("Mix"), "0.25");
    }

    // The section JUCE writes itself still sets the wrapper's bypass.
    for (const bool bypassed : { true, false })
    {
        juce::ValueTree privateData ("JUCEPrivateData");
        privateData.setProperty ("Bypass", bypassed, nullptr);
        juce::MemoryOutputStream section;
        privateData.writeToStream (section);

        host->setState (hostStateFor (withSection (section.getMemoryBlock(), (juce::int64) section.getDataSize())));
        EXPECT_EQ (host->getNormalised ("Bypass") > 0.5f, bypassed);
        EXPECT_EQ (host->getText ("Mix"), "0.25");
    }
}
