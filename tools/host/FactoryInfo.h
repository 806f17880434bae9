#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace QuillfenHost
{
// One class record of a VST 3 factory, as the SDK's extended records give it.
struct ClassInfo
{
    std::array<std::uint8_t, 16> cidBytes {};   // as stored by the module
    std::array<std::uint32_t, 4> cidWords {};   // decoded with this platform's byte order
    juce::String category, name, subCategories, vendor, version, sdkVersion;
    std::int32_t cardinality = 0;
    std::uint32_t classFlags = 0;
};

// What a host learns from a bundle's factory before it creates anything.
struct FactoryInfo
{
    bool loaded = false;
    juce::String error;
    juce::File binary;

    bool exportsGetPluginFactory = false;
    bool exportsModuleEntry = false;
    bool exportsModuleExit = false;
    bool exportsInitDll = false;
    bool exportsExitDll = false;
    juce::String exportName;   // the module's name in its export table (Windows)

    juce::String vendor, url, email;
    std::int32_t flags = 0;
    bool hasFactory2 = false;
    bool hasFactory3 = false;
    std::vector<ClassInfo> classes;
};

// The library inside a bundle: Contents/<arch>-linux/<name>.so on Linux,
// Contents/<arch>-win/<name>.vst3 on Windows.
juce::File moduleBinaryOf (const juce::File& bundle);

// Opens the module itself (ModuleEntry/InitDll, GetPluginFactory,
// ModuleExit/ExitDll) and reads the factory and every class record.
FactoryInfo readFactoryInfo (const juce::File& bundle);

// Text of the 16 bytes of a class ID, e.g. "ABCDEF01 9182FAEB 434C616E 516C666E".
juce::String cidToString (const ClassInfo& info);
} // namespace QuillfenHost
