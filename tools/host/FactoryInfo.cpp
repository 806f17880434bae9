/*
 * Inspects a VST3 module directly. It finds the module's binary inside a bundle, loads it with the
 * platform loader and records which entry points it exports. It then calls the entry function,
 * reads the factory and every class record into a FactoryInfo, calls the exit function and
 * unloads. readFactory works only on a module that has already been entered, and it releases every
 * interface it obtained before returning, which lets the exit call follow. Failures go into the
 * result's error text, and the result keeps whatever was recorded before the failure.
 */
#include "FactoryInfo.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <cstring>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#elif JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#endif

namespace QuillfenHost
{
namespace
{
// strnlen stops at N, so a field filled to the end without a terminator is still read within the
// array.
template <size_t N>
juce::String fromChar8 (const Steinberg::char8 (&text)[N])
{
    return juce::String (juce::CharPointer_UTF8 (text), (size_t) strnlen (text, N));
}

template <size_t N>
juce::String fromChar16 (const Steinberg::char16 (&text)[N])
{
    size_t length = 0;
    while (length < N && text[length] != 0)
        ++length;
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)), length);
}

std::uint32_t readBigEndian (const std::uint8_t* p)
{
    // Bytes 12 34 56 78 give 0x12345678 here and 0x78563412 from readLittleEndian.
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | std::uint32_t (p[3]);
}

std::uint32_t readLittleEndian (const std::uint8_t* p)
{
    return (std::uint32_t (p[3]) << 24) | (std::uint32_t (p[2]) << 16) | (std::uint32_t (p[1]) << 8) | std::uint32_t (p[0]);
}

void setCid (ClassInfo& info, const Steinberg::TUID cid)
{
    // The raw 16 bytes are kept as given; only the four display words depend on the byte-order
    // build setting.
    std::memcpy (info.cidBytes.data(), cid, 16);
    const auto* b = info.cidBytes.data();
   #if COM_COMPATIBLE
    // Word 1 little-endian, word 2 as two little-endian halves, words 3 and 4 big-endian.
    info.cidWords[0] = readLittleEndian (b);
    // Bytes 4..7 as AA BB CC DD give 0xBBAADDCC.
    info.cidWords[1] = (std::uint32_t (b[5]) << 24) | (std::uint32_t (b[4]) << 16) | (std::uint32_t (b[7]) << 8) | b[6];
    info.cidWords[2] = readBigEndian (b + 8);
    info.cidWords[3] = readBigEndian (b + 12);
   #else
    // This branch reads no little-endian word, and the call keeps the helper from being reported
    // as unused.
    juce::ignoreUnused (readLittleEndian);
    for (int i = 0; i < 4; ++i)
        info.cidWords[(size_t) i] = readBigEndian (b + 4 * i);
   #endif
}

// Releases a factory interface pointer when leaving scope.
template <typename Interface>
struct Releaser
{
    // Owns one reference; the destructor gives it back, so an early exit and a normal return from
    // the enclosing scope both release it.
    Interface* ptr = nullptr;
    ~Releaser() { if (ptr != nullptr) ptr->release(); }
};

// Reads the factory and every class record of a module that is ready to use.
void readFactory (GetFactoryProc getFactory, FactoryInfo& result)
{
    // The factory reference returned by the module is owned here and released when readFactory
    // returns.
    Releaser<Steinberg::IPluginFactory> factory { getFactory() };

    if (factory.ptr == nullptr)
    {
        result.error = "GetPluginFactory returned no factory";
    }
    else
    {
        Steinberg::PFactoryInfo info {};
        // The return code is not checked; the zero-initialised struct leaves the strings empty if
        // the call writes nothing.
        factory.ptr->getFactoryInfo (&info);
        result.vendor = fromChar8 (info.vendor);
        result.url = fromChar8 (info.url);
        result.email = fromChar8 (info.email);
        result.flags = info.flags;

        Releaser<Steinberg::IPluginFactory2> factory2;
        Releaser<Steinberg::IPluginFactory3> factory3;
        // A successful query fills the pointer with a new reference that its Releaser drops later;
        // a failed one leaves it null, which steers the per-class branch below.
        result.hasFactory2 = factory.ptr->queryInterface (Steinberg::IPluginFactory2_iid, (void**) &factory2.ptr) == Steinberg::kResultOk;
        result.hasFactory3 = factory.ptr->queryInterface (Steinberg::IPluginFactory3_iid, (void**) &factory3.ptr) == Steinberg::kResultOk;

        const auto count = factory.ptr->countClasses();
        for (Steinberg::int32 i = 0; i < count; ++i)
        {
            ClassInfo c;
            Steinberg::PClassInfo basic {};
            // The basic record is read for every class first; a richer record below overwrites its
            // fields, and the basic ones stay when that call fails.
            factory.ptr->getClassInfo (i, &basic);
            setCid (c, basic.cid);
            c.category = fromChar8 (basic.category);
            c.name = fromChar8 (basic.name);
            c.cardinality = basic.cardinality;

            // Version 3 is preferred over version 2 because it gives 16-bit name, vendor and
            // version strings; only one of the two is consulted per class.
            if (factory3.ptr != nullptr)
            {
                Steinberg::PClassInfoW w {};
                if (factory3.ptr->getClassInfoUnicode (i, &w) == Steinberg::kResultOk)
                {
                    c.name = fromChar16 (w.name);
                    c.vendor = fromChar16 (w.vendor);
                    c.version = fromChar16 (w.version);
                    c.sdkVersion = fromChar16 (w.sdkVersion);
                    c.subCategories = fromChar8 (w.subCategories);
                    c.classFlags = w.classFlags;
                }
            }
            else if (factory2.ptr != nullptr)
            {
                Steinberg::PClassInfo2 w {};
                if (factory2.ptr->getClassInfo2 (i, &w) == Steinberg::kResultOk)
                {
                    c.name = fromChar8 (w.name);
                    c.vendor = fromChar8 (w.vendor);
                    c.version = fromChar8 (w.version);
                    c.sdkVersion = fromChar8 (w.sdkVersion);
                    c.subCategories = fromChar8 (w.subCategories);
                    c.classFlags = w.classFlags;
                }
            }

            result.classes.push_back (c);
        }

        // Set only when a factory came back; the error branch leaves it false.
        result.loaded = true;
    }
}

#if JUCE_WINDOWS
// The module's own name as its export table records it.
juce::String exportTableName (HMODULE module)
{
    // A module handle is the base address of the mapped image, so header offsets are added to it
    // directly; a module with no export directory yields an empty name.
    const auto* base = reinterpret_cast<const std::uint8_t*> (module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir.VirtualAddress == 0 || dir.Size == 0)
        return {};
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*> (base + dir.VirtualAddress);
    return juce::String (juce::CharPointer_ASCII (reinterpret_cast<const char*> (base + exports->Name)));
}
#endif
} // namespace

juce::File moduleBinaryOf (const juce::File& bundle)
{
   #if JUCE_LINUX || JUCE_BSD
    #if JUCE_INTEL && JUCE_64BIT
     const char* arch = "x86_64-linux";
    #elif JUCE_ARM && JUCE_64BIT
     const char* arch = "aarch64-linux";
    #else
     const char* arch = "i386-linux";
    #endif
    // For example, a bundle Quillfen.vst3 on 64-bit Intel maps to
    // Contents/x86_64-linux/Quillfen.so.
    return bundle.getChildFile ("Contents").getChildFile (arch).getChildFile (bundle.getFileNameWithoutExtension() + ".so");
   #elif JUCE_WINDOWS
    // A bundle folder holds Contents/<arch>-win/<name>.vst3; a single-file module is its own binary.
    if (! bundle.isDirectory())
        return bundle;
    #if JUCE_ARM && JUCE_64BIT
     const char* arch = "arm64-win";
    #elif JUCE_64BIT
     const char* arch = "x86_64-win";
    #else
     const char* arch = "x86-win";
    #endif
    // getFileName keeps the .vst3 extension, so Quillfen.vst3 maps to
    // Contents/x86_64-win/Quillfen.vst3 on 64-bit Intel.
    return bundle.getChildFile ("Contents").getChildFile (arch).getChildFile (bundle.getFileName());
   #else
    return bundle;
   #endif
}

FactoryInfo readFactoryInfo (const juce::File& bundle)
{
    FactoryInfo result;
    result.binary = moduleBinaryOf (bundle);

   #if JUCE_LINUX || JUCE_BSD
    if (! result.binary.existsAsFile())
    {
        result.error = "no module binary at " + result.binary.getFullPathName();
        return result;
    }

    // RTLD_NOW makes unresolved symbols fail here rather than on first call; RTLD_LOCAL keeps the
    // module's symbols from resolving later loads.
    void* handle = dlopen (result.binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        result.error = "dlopen failed: " + juce::String (dlerror());
        return result;
    }

    using EntryFn = bool (*) (void*);
    using ExitFn = bool (*)();
    auto* entry = reinterpret_cast<EntryFn> (dlsym (handle, "ModuleEntry"));
    auto* exit = reinterpret_cast<ExitFn> (dlsym (handle, "ModuleExit"));
    auto* getFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));
    // Exports are recorded before any check, so the report lists them even when loading stops
    // below; the Windows entry names are looked up too.
    result.exportsModuleEntry = entry != nullptr;
    result.exportsModuleExit = exit != nullptr;
    result.exportsGetPluginFactory = getFactory != nullptr;
    result.exportsInitDll = dlsym (handle, "InitDll") != nullptr;
    result.exportsExitDll = dlsym (handle, "ExitDll") != nullptr;

    // On this platform all three entry points are required.
    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
    {
        result.error = "module lacks ModuleEntry, ModuleExit or GetPluginFactory";
        dlclose (handle);
        return result;
    }

    if (! entry (handle))
    {
        result.error = "ModuleEntry failed";
        dlclose (handle);
        return result;
    }

    // readFactory has released every interface before ModuleExit runs, and dlclose comes last so
    // no module code is unmapped while still in use.
    readFactory (getFactory, result);
    exit();
    dlclose (handle);
   #elif JUCE_WINDOWS
    if (! result.binary.existsAsFile())
    {
        result.error = "no module binary at " + result.binary.getFullPathName();
        return result;
    }

    auto* handle = LoadLibraryW (result.binary.getFullPathName().toWideCharPointer());
    if (handle == nullptr)
    {
        result.error = "LoadLibraryW failed with error " + juce::String ((int) GetLastError());
        return result;
    }

    using InitFn = bool (PLUGIN_API*)();
    using ExitFn = bool (PLUGIN_API*)();
    // GetProcAddress returns a generic procedure type, so each pointer goes through void* before
    // becoming the typed function pointer.
    auto* init = reinterpret_cast<InitFn> (reinterpret_cast<void*> (GetProcAddress (handle, "InitDll")));
    auto* exit = reinterpret_cast<ExitFn> (reinterpret_cast<void*> (GetProcAddress (handle, "ExitDll")));
    auto* getFactory = reinterpret_cast<GetFactoryProc> (reinterpret_cast<void*> (GetProcAddress (handle, "GetPluginFactory")));
    result.exportsInitDll = init != nullptr;
    result.exportsExitDll = exit != nullptr;
    result.exportsGetPluginFactory = getFactory != nullptr;
    result.exportsModuleEntry = GetProcAddress (handle, "ModuleEntry") != nullptr;
    result.exportsModuleExit = GetProcAddress (handle, "ModuleExit") != nullptr;
    // Read before the checks below, so a failing module still reports its export name.
    result.exportName = exportTableName (handle);

    if (getFactory == nullptr)
    {
        result.error = "module lacks GetPluginFactory";
        FreeLibrary (handle);
        return result;
    }

    // InitDll and ExitDll are optional for a host; call them when they are there.
    if (init != nullptr && ! init())
    {
        result.error = "InitDll failed";
        FreeLibrary (handle);
        return result;
    }

    // ExitDll runs only after readFactory has released its interfaces, and FreeLibrary comes last.
    readFactory (getFactory, result);

    if (exit != nullptr)
        exit();
    FreeLibrary (handle);
   #else
    // On other platforms the result carries only the binary path and this error.
    result.error = "reading the factory directly is implemented for Linux and Windows only";
   #endif
    return result;
}

juce::String cidToString (const ClassInfo& info)
{
    juce::StringArray words;
    for (auto w : info.cidWords)
        words.add (juce::String::toHexString ((juce::int64) w).paddedLeft ('0', 8).toUpperCase());
    return words.joinIntoString (" ");
}
} // namespace QuillfenHost
