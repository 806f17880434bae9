// Renders of a fixed case table, compared with the hashes in render-hashes.txt.
// The Linux and the Windows bundles must agree with the same table: the same
// input and settings give bit-identical output on both.
// QUILLFEN_UPDATE_RENDER_HASHES=1 rewrites the table from this build's renders.
#include "HostTestSupport.h"

#include <cstring>
#include <set>

using namespace HostTests;

namespace
{
struct RenderCase
{
    const char* name;
    double sampleRate;
    int blockSize;
    std::vector<std::pair<const char*, const char*>> settings; // parameter name, text
};

const std::vector<RenderCase>& renderCases()
{
    static const std::vector<RenderCase> cases {
        { "defaults",         44100.0,  64, {} },
        { "lfo_and_envelope", 44100.0, 333, { { "MOD1Depth", "0.7" }, { "MOD1Frequency", "5" }, { "ENV1Amount", "1" } } },
        { "lfo_and_envelope", 48000.0, 512, { { "MOD1Depth", "0.7" }, { "MOD1Frequency", "5" }, { "ENV1Amount", "1" } } },
        { "blend_e_to_o",     48000.0, 333, { { "ModMode", "Off" }, { "Vowel1", "2" }, { "Vowel2", "4" }, { "Position", "0.3" },
                                              { "MOD1Depth", "0.5" } } },
        { "synced_square",    48000.0,  64, { { "MOD1TempoSync", "On" }, { "MOD1Wave", "2" }, { "MOD1Invert", "On" },
                                              { "MOD1Phase", "90" }, { "MOD1TempoDenominator", "4" }, { "MOD1Depth", "1" } } },
        { "air_mix_gain",     96000.0, 512, { { "Air", "1" }, { "Mix", "0.5" }, { "OutputGain", "1.8" }, { "Vowel1", "3" } } },
        { "envelope_only",    96000.0,  64, { { "ENV1Attack", "2" }, { "ENV1Release", "50" }, { "ENV1Amount", "-3" }, { "Vowel2", "5" } } },
        { "fast_saw_lfo",     96000.0, 333, { { "MOD1Wave", "3" }, { "MOD1Depth", "1" }, { "MOD1Frequency", "20" } } },
    };
    return cases;
}

juce::String caseKey (const RenderCase& c)
{
    return juce::String (c.name) + "_" + juce::String ((int) c.sampleRate) + "_" + juce::String (c.blockSize);
}

// FNV-1a (64 bit) over the bit patterns of every sample, channel by channel.
juce::String hashOf (const juce::AudioBuffer<float>& buffer)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const auto sample = buffer.getSample (ch, i);
            std::memcpy (&bits, &sample, sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                hash ^= (bits >> (8 * b)) & 0xffu;
                hash *= 0x100000001b3ull;
            }
        }
    return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

juce::File tableFile() { return juce::File (QUILLFEN_RENDER_HASHES); }

std::map<juce::String, juce::String> readTable()
{
    std::map<juce::String, juce::String> table;
    for (auto line : juce::StringArray::fromLines (tableFile().loadFileAsString()))
    {
        line = line.trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        const auto tokens = juce::StringArray::fromTokens (line, false);
        if (tokens.size() == 2)
            table[tokens[0]] = tokens[1];
    }
    return table;
}

juce::String renderHash (const RenderCase& c)
{
    auto host = loadPlugin (c.sampleRate, c.blockSize);
    if (host == nullptr)
        return {};

    for (const auto& [name, text] : c.settings)
        EXPECT_TRUE (host->setFromText (name, text)) << name;
    host->applyParameterChanges();

    // A quarter of a second of the saw chord, then another at a lower level (the envelope falls).
    const auto n = (int) (c.sampleRate * 0.25);
    auto input = makeSawChord (c.sampleRate, 2, 2 * n);
    input.applyGain (n, n, 0.3f);
    const auto out = renderFresh (*host, input, c.sampleRate, Layout::stereo, { c.blockSize });
    EXPECT_EQ (inspect (out).nonFinite, 0);
    return hashOf (out);
}
} // namespace

TEST (RenderTable, OutputMatchesTheCommittedHashes)
{
    std::map<juce::String, juce::String> rendered;
    for (const auto& c : renderCases())
        rendered[caseKey (c)] = renderHash (c);

    // Every setting changes the sound: a table of equal hashes would show that
    // the settings never reached the signal chain.
    std::set<juce::String> distinct;
    for (const auto& [key, hash] : rendered)
        distinct.insert (hash);
    EXPECT_EQ (distinct.size(), rendered.size());

    if (juce::SystemStats::getEnvironmentVariable ("QUILLFEN_UPDATE_RENDER_HASHES", {}) == "1")
    {
        juce::String text ("# Hashes (FNV-1a, 64 bit, of the float output's bits) of the renders in\n"
                           "# tests/host/RenderTableTests.cpp. Every platform's bundle must match them.\n"
                           "# Rewrite with QUILLFEN_UPDATE_RENDER_HASHES=1 when the sound changes on purpose.\n");
        for (const auto& [key, hash] : rendered)
            text << key << " " << hash << "\n";
        ASSERT_TRUE (tableFile().replaceWithText (text)) << tableFile().getFullPathName();
        return;
    }

    const auto table = readTable();
    ASSERT_EQ (table.size(), rendered.size()) << "cases in " << tableFile().getFullPathName();
    for (const auto& [key, hash] : rendered)
    {
        const auto entry = table.find (key);
        ASSERT_NE (entry, table.end()) << key;
        EXPECT_EQ (hash, entry->second) << key;
    }
}
