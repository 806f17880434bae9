// quillfen-host: loads a VST 3 bundle the way a DAW does and describes it or
// renders audio through it.
#include "Demo.h"
#include "FactoryInfo.h"
#include "PluginHost.h"

#include <iostream>

namespace
{
using namespace QuillfenHost;

// Prints the command syntax to stderr and returns 2. Every argument error in this file exits with
// 2, while load, render and write failures exit with 1.
int usage()
{
    std::cerr << "usage:\n"
                 "  quillfen-host info <bundle.vst3>\n"
                 "  quillfen-host params <bundle.vst3>\n"
                 "  quillfen-host render <bundle.vst3> <out.wav> [--seconds S] [--rate HZ] [--block N]\n"
                 "                [--bpm BPM] [--plain] [--set NAME=VALUE]...\n"
                 "render plays a saw chord through the plug-in; unless --plain is given the LFO\n"
                 "sweeps between two vowels in time with the tempo. VALUE is in the parameter's\n"
                 "own units (e.g. --set Mix=0.5 --set ENV1Attack=50 --set ModMode=0).\n";
    return 2;
}

// std::endl flushes each line, so the output appears in order even if a later step fails.
void print (const juce::String& text) { std::cout << text << std::endl; }

// Reads the bundle's factory information first, without creating the plug-in, and only then loads
// it through PluginHost. A failure at either stage prints the error and returns 1.
int info (const juce::File& bundle)
{
    const auto factory = readFactoryInfo (bundle);
    if (! factory.loaded)
    {
        std::cerr << "error: " << factory.error << std::endl;
        return 1;
    }

    print ("bundle:   " + bundle.getFullPathName());
    print ("module:   " + factory.binary.getFullPathName());
    if (factory.exportName.isNotEmpty())
        print ("exported as: " + factory.exportName);
    // Each flag that is set appends its export name followed by a space. If none are set, the line
    // ends after the label.
    print (juce::String ("exports:  ") + (factory.exportsGetPluginFactory ? "GetPluginFactory " : "")
           + (factory.exportsModuleEntry ? "ModuleEntry " : "") + (factory.exportsModuleExit ? "ModuleExit " : "")
           + (factory.exportsInitDll ? "InitDll " : "") + (factory.exportsExitDll ? "ExitDll" : ""));
    print ("vendor:   " + factory.vendor);
    print ("url:      " + factory.url);
    print ("e-mail:   " + factory.email);
    print ("flags:    " + juce::String (factory.flags));
    print ("classes:  " + juce::String ((int) factory.classes.size()));

    for (const auto& c : factory.classes)
    {
        print ("  class " + cidToString (c));
        // Prints the class ID bytes as one unbroken uppercase hex string, next to the formatted
        // form on the line above.
        print ("    cid bytes:    " + juce::String::toHexString (c.cidBytes.data(), (int) c.cidBytes.size()).toUpperCase());
        print ("    category:     " + c.category);
        print ("    name:         " + c.name);
        print ("    vendor:       " + c.vendor);
        print ("    version:      " + c.version);
        print ("    subcategory:  " + c.subCategories);
        print ("    sdk version:  " + c.sdkVersion);
        print ("    cardinality:  0x" + juce::String::toHexString (c.cardinality).toUpperCase());
        print ("    class flags:  " + juce::String (c.classFlags));
    }

    juce::String error;
    auto host = PluginHost::load (bundle, error);
    if (host == nullptr)
    {
        std::cerr << "error: " << error << std::endl;
        return 1;
    }

    auto& p = host->instance();
    print ("plug-in:  " + p.getName() + " " + host->description().version + " by "
           + host->description().manufacturerName + ", category " + host->description().category);
    // Lists the input buses first, then the output buses. A null bus is skipped rather than
    // printed.
    for (auto isInput : { true, false })
        for (int b = 0; b < p.getBusCount (isInput); ++b)
            if (auto* bus = p.getBus (isInput, b))
                print (juce::String (isInput ? "input:    " : "output:   ") + bus->getName() + ", "
                       + bus->getDefaultLayout().getDescription() + (bus->isEnabledByDefault() ? "" : ", off by default"));

    // Prints one line per program list, with each program name quoted.
    for (const auto& list : host->programLists())
        print ("programs: \"" + list.joinIntoString ("\", \"") + "\"");
    print ("parameters: " + juce::String (host->numParameters()));
    return 0;
}

// Prints one row per parameter: the index padded to 2 columns, the name to 22, and the step count
// to 10. The texts at minimum, maximum and default follow in the plug-in's own units.
int params (const juce::File& bundle)
{
    juce::String error;
    auto host = PluginHost::load (bundle, error);
    if (host == nullptr)
    {
        std::cerr << "error: " << error << std::endl;
        return 1;
    }

    for (const auto& p : host->parameters())
        print (juce::String (p.index).paddedLeft (' ', 2) + "  " + p.name.paddedRight (' ', 22)
               + (p.discrete ? "discrete " : "continuous ") + juce::String (p.numSteps).paddedLeft (' ', 10) + " steps  "
               + p.textAtMin + " .. " + p.textAtMax + "  default " + p.textAtDefault);
    return 0;
}

int render (const juce::File& bundle, const juce::File& out, const juce::StringArray& args)
{
    RenderOptions options;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // next() consumes the following argument and advances i so the loop skips it. At the end
        // of args it returns an empty string. For a numeric option that parses as 0 and fails the
        // range check below. For --set it lacks "=" and leads to usage.
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (a == "--seconds")      options.seconds = next().getDoubleValue();
        else if (a == "--rate")    options.sampleRate = next().getDoubleValue();
        else if (a == "--block")   options.blockSize = next().getIntValue();
        else if (a == "--bpm")     options.bpm = next().getDoubleValue();
        else if (a == "--plain")   options.demoSettings = false;
        else if (a == "--set")
        {
            const auto setting = next();
            if (! setting.contains ("="))
                return usage();
            // Splits at the first "=" only, so "Name=a=b" gives the name "Name" and the value
            // "a=b". Both sides are trimmed.
            options.settings.set (setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                  setting.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else
            return usage();
    }

    // Accepted ranges are seconds in (0, 3600], rate 8000 to 384000 Hz, block 1 to 65536 samples,
    // and any positive tempo.
    if (options.seconds <= 0.0 || options.seconds > 3600.0 || options.sampleRate < 8000.0 || options.sampleRate > 384000.0
        || options.blockSize < 1 || options.blockSize > 65536 || options.bpm <= 0.0)
    {
        std::cerr << "error: option out of range" << std::endl;
        return 2;
    }

    juce::String error;
    // The plug-in is loaded at the render's own rate and block size.
    auto host = PluginHost::load (bundle, error, options.sampleRate, options.blockSize);
    if (host == nullptr)
    {
        std::cerr << "error: " << error << std::endl;
        return 1;
    }

    // An empty buffer is how a render failure is reported, with the reason left in error.
    const auto audio = renderDemo (*host, options, error);
    if (audio.getNumSamples() == 0)
    {
        std::cerr << "error: " << error << std::endl;
        return 1;
    }

    const auto report = inspect (audio);
    // Any NaN or infinity aborts before writing, so no file is produced from broken output.
    if (report.nonFinite > 0)
    {
        std::cerr << "error: the plug-in produced " << report.nonFinite << " non-finite samples" << std::endl;
        return 1;
    }

    if (! writeWav (out, audio, options.sampleRate))
    {
        std::cerr << "error: cannot write " << out.getFullPathName() << std::endl;
        return 1;
    }

    // The peak gain is reported in dBFS. For example, a peak of 0.5 prints as -6.0.
    print ("wrote " + out.getFullPathName() + ": " + juce::String (options.seconds, 2) + " s, "
           + juce::String (options.sampleRate, 0) + " Hz stereo, peak "
           + juce::String (juce::Decibels::gainToDecibels (report.peak), 1) + " dBFS");
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Keeps JUCE's message manager and GUI support alive for the whole run, which hosting and
    // loading need.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // Every command needs at least the command word and a bundle path.
    if (args.size() < 2)
        return usage();

    const auto command = args[0];
    // Relative paths resolve against the working directory, and absolute paths are used as given.
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

    // info and params take exactly two arguments, so any extra argument falls through to usage.
    if (command == "info" && args.size() == 2)
        return info (bundle);
    if (command == "params" && args.size() == 2)
        return params (bundle);
    if (command == "render" && args.size() >= 3)
        return render (bundle, juce::File::getCurrentWorkingDirectory().getChildFile (args[2]), juce::StringArray (args.strings.getRawDataPointer() + 3, args.size() - 3));

    return usage();
}
