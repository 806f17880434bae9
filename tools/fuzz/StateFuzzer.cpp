// Fuzzes setStateInformation with arbitrary blocks. After every input the
// parameters must be in range, a saved state must restore to the same bytes,
// and the output must stay finite.
#include "plugin/QuillfenAudioProcessor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
QuillfenAudioProcessor* processor = nullptr;
juce::AudioBuffer<float>* audio = nullptr;

void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "state fuzzer: %s\n", what);
        std::abort();
    }
}

void writeFile (const juce::File& dir, const char* name, const juce::MemoryBlock& block)
{
    dir.createDirectory();
    dir.getChildFile (name).replaceWithData (block.getData(), block.getSize());
}

// A raw envelope around the text, as copyXmlToBinary writes it.
juce::MemoryBlock envelope (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Seeds for an empty corpus: the default state, a state of the old list
// format, and states with markup the reader must survive (declarations,
// entities, comments, character data).
void writeSeeds (const juce::File& dir)
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    writeFile (dir, "default-state", block);

    juce::XmlElement legacy ("QuillfenState");
    legacy.createNewChildElement ("AllUserParam")->addTextElement ("1,3,0.25,0.5,0,0.7,1,2,0.5,0.5,0.25,3,8,0.5,1,0.5,0.01,0.5,0.75");
    block.reset();
    juce::AudioProcessor::copyXmlToBinary (legacy, block);
    writeFile (dir, "legacy-state", block);

    const char* const markup[][2] = {
        { "entity-self-reference", R"(<!DOCTYPE r [<!ENTITY a "x&a;">]><Root SchemaVersion="1"><Params Mix="&a;"/></Root>)" },
        { "entity-value", R"(<?xml version="1.0" encoding="UTF-8"?> <!DOCTYPE r [<!ENTITY b "0.25">]><Root SchemaVersion="1"><Params Mix="&b;" Air="&#48;.5"/></Root>)" },
        { "entity-nested", R"(<!DOCTYPE r [<!ENTITY a "0.1"><!ENTITY b "&a;&a;"><!ENTITY % p "x">]><Old><AllUserParam>&b;,&a;</AllUserParam></Old>)" },
        { "doctype-system", R"(<!DOCTYPE Root SYSTEM "state.dtd"><Root SchemaVersion="1"><Params Vowel1="&v;"/></Root>)" },
        { "comment-cdata", R"(<!-- saved --><Root SchemaVersion="2"><Params Mix="0.25" Vowel2="&amp;3"/><AllUserParam><![CDATA[1,2]]></AllUserParam></Root>)" },
    };

    for (const auto& [name, text] : markup)
        writeFile (dir, name, envelope (juce::String::fromUTF8 (text)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::MessageManager::getInstance();
    processor = new QuillfenAudioProcessor();
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    audio = new juce::AudioBuffer<float> (2, 256);

    if (const char* seeds = std::getenv ("QUILLFEN_FUZZ_WRITE_SEEDS"))
        writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (seeds));

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;

    processor->setStateInformation (data, (int) size);

    for (auto* p : processor->getParameters())
    {
        const auto v = p->getValue();
        check (std::isfinite (v) && v >= 0.0f && v <= 1.0f, "parameter out of range after a restore");
    }

    // Save, restore, save: the same bytes.
    juce::MemoryBlock first, second;
    processor->getStateInformation (first);
    processor->setStateInformation (first.getData(), (int) first.getSize());
    processor->getStateInformation (second);
    check (first == second, "a saved state does not restore to itself");

    // The block applies whatever the state changed.
    juce::MidiBuffer midi;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio->getNumSamples(); ++i)
            audio->setSample (ch, i, std::sin ((float) i * 0.05f) * 0.5f);
    processor->processBlock (*audio, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio->getNumSamples(); ++i)
            check (std::isfinite (audio->getSample (ch, i)), "non-finite output");

    return 0;
}
