// What a host learns about the plug-in before and after creating it.
#include "FactoryInfo.h"
#include "HostTestSupport.h"

#include <pluginterfaces/vst/vsttypes.h>

using namespace HostTests;

namespace
{
constexpr std::uint32_t fourCC (const char (&code)[5])
{
    return (std::uint32_t (std::uint8_t (code[0])) << 24) | (std::uint32_t (std::uint8_t (code[1])) << 16)
         | (std::uint32_t (std::uint8_t (code[2])) << 8) | std::uint32_t (std::uint8_t (code[3]));
}

const FactoryInfo& factory()
{
    static const FactoryInfo info = readFactoryInfo (bundle());
    return info;
}
} // namespace

TEST (Identity, FactoryReportsVendorContactsAndUnicodeFlag)
{
    const auto& f = factory();
    ASSERT_TRUE (f.loaded) << f.error;

    EXPECT_TRUE (f.exportsGetPluginFactory);
   #if JUCE_WINDOWS
    // Windows modules: InitDll/ExitDll, and the DLL's own name in its export table.
    EXPECT_TRUE (f.exportsInitDll);
    EXPECT_TRUE (f.exportsExitDll);
    EXPECT_FALSE (f.exportsModuleEntry);
    EXPECT_FALSE (f.exportsModuleExit);
    EXPECT_EQ (f.exportName, "Quillfen.vst3");
    EXPECT_EQ (f.binary.getFileName(), "Quillfen.vst3");
    EXPECT_EQ (f.binary.getParentDirectory().getFileName(), "x86_64-win");
   #else
    // Linux modules export these three; InitDll/ExitDll are the Windows entry points.
    EXPECT_TRUE (f.exportsModuleEntry);
    EXPECT_TRUE (f.exportsModuleExit);
    EXPECT_FALSE (f.exportsInitDll);
    EXPECT_FALSE (f.exportsExitDll);
   #endif

    EXPECT_EQ (f.vendor, "Copper Lantern Audio");
    EXPECT_TRUE (f.url.startsWith ("https://")) << f.url;
    EXPECT_LT (f.url.length(), 256);
    EXPECT_TRUE (f.email.containsChar ('@')) << f.email;
    EXPECT_LT (f.email.length(), 128);
    EXPECT_EQ (f.flags, 16);
    EXPECT_TRUE (f.hasFactory2);
    EXPECT_TRUE (f.hasFactory3);
    EXPECT_EQ (f.classes.size(), 2u);
}

TEST (Identity, ClassRecordsDifferOnlyInIdAndCategory)
{
    const auto& f = factory();
    ASSERT_TRUE (f.loaded) << f.error;
    ASSERT_EQ (f.classes.size(), 2u);

    struct Expected { const char* category; std::uint32_t word2; };
    const Expected expected[] = { { "Audio Module Class", 0x9182FAEB }, { "Component Controller Class", 0x1234ABCD } };

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& c = f.classes[i];
        SCOPED_TRACE (c.category);
        EXPECT_EQ (c.category, expected[i].category);
        EXPECT_EQ (c.cidWords[0], 0xABCDEF01u);
        EXPECT_EQ (c.cidWords[1], expected[i].word2);
        EXPECT_EQ (c.cidWords[2], fourCC ("CLan"));
        EXPECT_EQ (c.cidWords[3], fourCC ("Qlfn"));
        // Words 3 and 4 are stored big-endian on every platform: the codes read in order.
        EXPECT_EQ (juce::String (juce::CharPointer_ASCII ((const char*) c.cidBytes.data() + 8), 8), "CLanQlfn");

        EXPECT_EQ (c.name, "Quillfen");
        EXPECT_EQ (c.vendor, "Copper Lantern Audio");
        EXPECT_EQ (c.version, "2.3.0");
        EXPECT_EQ (c.subCategories, "Fx");
        EXPECT_EQ (c.sdkVersion, kVstVersionString); // whatever the SDK inside JUCE reports
        EXPECT_EQ (c.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (c.classFlags, 0u);
    }
}

// The 16 bytes as the module stores them: COM order on Windows (word 1 and the
// halves of word 2 little-endian), each word big-endian elsewhere. The codes
// read in order in bytes 9 to 16 on both.
TEST (Identity, ClassIdBytesAreInThePlatformsOrder)
{
    const auto& f = factory();
    ASSERT_TRUE (f.loaded) << f.error;
    ASSERT_EQ (f.classes.size(), 2u);

    using Bytes = std::array<std::uint8_t, 16>;
   #if JUCE_WINDOWS
    const Bytes component  { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA, 'C', 'L', 'a', 'n', 'Q', 'l', 'f', 'n' };
    const Bytes controller { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB, 'C', 'L', 'a', 'n', 'Q', 'l', 'f', 'n' };
   #else
    const Bytes component  { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'C', 'L', 'a', 'n', 'Q', 'l', 'f', 'n' };
    const Bytes controller { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 'C', 'L', 'a', 'n', 'Q', 'l', 'f', 'n' };
   #endif
    const auto hex = [] (const Bytes& b) { return juce::String::toHexString (b.data(), (int) b.size()); };
    EXPECT_EQ (hex (f.classes[0].cidBytes), hex (component));
    EXPECT_EQ (hex (f.classes[1].cidBytes), hex (controller));
}

TEST (Identity, HostSeesAnAudioEffectWithOneNamedProgram)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    const auto& d = host->description();
    EXPECT_EQ (d.name, "Quillfen");
    EXPECT_EQ (d.manufacturerName, "Copper Lantern Audio");
    EXPECT_EQ (d.version, "2.3.0");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);

    auto& p = host->instance();
    EXPECT_EQ (p.getName(), "Quillfen");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);

    // One stereo bus each way, named as JUCE's default processor names them.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    // A validator rejects a program without a name.
    const auto lists = host->programLists();
    ASSERT_EQ (lists.size(), 1u);
    EXPECT_EQ (lists[0], juce::StringArray { "Default" });
}
