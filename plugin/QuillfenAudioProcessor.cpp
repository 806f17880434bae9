/*
 * Runs the vowel-filter effect. The constructor gives the filter its starting vowels and the LFO
 * its starting depth, then registers the 18 parameters. processBlock first clears output channels
 * that have no input. It then reads and applies every parameter in one pass, but only when the
 * broadcaster reports a change. Next it aligns the LFO with the host playhead, runs the one
 * process routine that suits the channel layout, and publishes the modulator's last output for
 * other threads. The last part maps the 19-position list of the older state format onto the
 * current parameters and rescales the normalised entries.
 */
#include "plugin/QuillfenAudioProcessor.h"

#include "editor/QuillfenAudioProcessorEditor.h"

#include <cmath>
#include <limits>

namespace
{
namespace QP = CLCore::Quillfen::Parameters;
namespace OP = CLCore::Ondular::Parameters;
namespace EP = CLCore::AREnv::Parameters;

// Step passed to every float parameter; a stored value is snapped to a multiple of it within its
// range.
constexpr float floatInterval = 0.01f;
// Vowel 2 is registered with this index rather than with the VOWEL definition's own default.
constexpr int registeredVowel2Default = 2;
// The LFO depth set in the constructor and the registered MOD1Depth default both come from this
// constant, so the chain and the parameter start out agreeing.
constexpr float registeredDepthDefault = 0.0f;
// Must equal the number of names returned by getLegacyParameterNames; convertLegacyParameterValues
// rescales only a list of exactly this size.
constexpr int legacyValueCount = 19;
} // namespace

// One stereo input and one stereo output bus, both active from the start so
// that hosts which follow the buses' default activation pass audio through.
QuillfenAudioProcessor::QuillfenAudioProcessor()
    : CoreAudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The chain starts with these vowels and keeps them until a block applies the parameter
    // values.
    dspChain.filterModule.setVowel1 (QP::VowelParameter::VOWEL_A);
    dspChain.filterModule.setVowel2 (QP::VowelParameter::VOWEL_E);

    auto& lfo = dspChain.modulator->lfo;
    // Depth 0 makes the enabled LFO silent until MOD1Depth is raised.
    lfo.setDepth (registeredDepthDefault);
    lfo.setEnabled (true);

    registerIntParameter (vowel1Param, ParameterIDs::Vowel1, &QP::VOWEL, QP::VOWEL.defaultValue);
    registerIntParameter (vowel2Param, ParameterIDs::Vowel2, &QP::VOWEL, registeredVowel2Default);
    registerFloatParameter (positionParam, ParameterIDs::Position, &QP::FILTER_POSITION,
                            (float) QP::FILTER_POSITION.defaultValue, floatInterval);
    registerFloatParameter (mixParam, ParameterIDs::Mix, &QP::MIX, (float) QP::MIX.defaultValue, floatInterval);
    registerBoolParameter (modModeParam, ParameterIDs::ModMode, true);
    registerFloatParameter (airParam, ParameterIDs::Air, &QP::AIR, (float) QP::AIR.defaultValue, floatInterval);
    registerBoolParameter (mod1TempoSyncParam, ParameterIDs::MOD1TempoSync, false);
    registerBoolParameter (mod1InvertParam, ParameterIDs::MOD1Invert, false);
    registerIntParameter (mod1WaveParam, ParameterIDs::MOD1Wave, &OP::WAVE, OP::WAVE.defaultValue);
    registerFloatParameter (mod1DepthParam, ParameterIDs::MOD1Depth, &OP::DEPTH, registeredDepthDefault, floatInterval);
    registerFloatParameter (mod1FrequencyParam, ParameterIDs::MOD1Frequency, &OP::FREQ,
                            (float) OP::FREQ.defaultValue, floatInterval);
    registerFloatParameter (mod1PhaseParam, ParameterIDs::MOD1Phase, &OP::PHASE, (float) OP::PHASE.defaultValue,
                            floatInterval);
    registerIntParameter (mod1TempoNumeratorParam, ParameterIDs::MOD1TempoNumerator, &OP::TEMPONUMER,
                          OP::TEMPONUMER.defaultValue);
    registerIntParameter (mod1TempoDenominatorParam, ParameterIDs::MOD1TempoDenominator, &OP::TEMPODENOM,
                          OP::TEMPODENOM.defaultValue);
    registerFloatParameter (outputGainParam, ParameterIDs::OutputGain, &QP::OUTPUTGAIN,
                            (float) QP::OUTPUTGAIN.defaultValue, floatInterval);
    registerFloatParameter (env1AttackParam, ParameterIDs::ENV1Attack, &EP::ATTACK_MS,
                            (float) EP::ATTACK_MS.defaultValue, floatInterval);
    registerFloatParameter (env1ReleaseParam, ParameterIDs::ENV1Release, &EP::RELEASE_MS,
                            (float) EP::RELEASE_MS.defaultValue, floatInterval);
    registerFloatParameter (env1AmountParam, ParameterIDs::ENV1Amount, &QP::ENV_AMOUNT,
                            (float) QP::ENV_AMOUNT.defaultValue, floatInterval);
}

QuillfenAudioProcessor::~QuillfenAudioProcessor() = default;

//==============================================================================
QuillfenAudioProcessor::QuillfenSettings QuillfenAudioProcessor::readSettingsFromParameters() const noexcept
{
    QuillfenSettings s;
    // Each value is clamped once more through its definition, so the settings stay within range
    // even if a parameter's own range is wider. Every get() is an atomic read, which lets the
    // audio thread call this during a block.
    s.vowel1 = QP::VOWEL.clamp (vowel1Param->get());
    s.vowel2 = QP::VOWEL.clamp (vowel2Param->get());
    s.position = QP::FILTER_POSITION.clamp (positionParam->get());
    s.mix = QP::MIX.clamp (mixParam->get());
    s.modMode = modModeParam->get();
    s.air = QP::AIR.clamp (airParam->get());
    s.outputGain = QP::OUTPUTGAIN.clamp (outputGainParam->get());
    s.tempoSync = mod1TempoSyncParam->get();
    s.invert = mod1InvertParam->get();
    s.wave = OP::WAVE.clamp (mod1WaveParam->get());
    s.depth = OP::DEPTH.clamp (mod1DepthParam->get());
    s.frequency = OP::FREQ.clamp (mod1FrequencyParam->get());
    s.phase = OP::PHASE.clamp (mod1PhaseParam->get());
    s.tempoNumerator = OP::TEMPONUMER.clamp (mod1TempoNumeratorParam->get());
    s.tempoDenominator = OP::TEMPODENOM.clamp (mod1TempoDenominatorParam->get());
    s.attackMs = EP::ATTACK_MS.clamp (env1AttackParam->get());
    s.releaseMs = EP::RELEASE_MS.clamp (env1ReleaseParam->get());
    s.envAmount = QP::ENV_AMOUNT.clamp (env1AmountParam->get());
    return s;
}

// Applying the values again here, at a moment of its own, would reload the
// vowels in the middle of playback and make two renders differ.
void QuillfenAudioProcessor::onParameterUpdate() {}

// Always every setting, in this order: the vowels are reloaded on every
// refresh, which also puts vowel 1 back into its filters after FREQ mode.
void QuillfenAudioProcessor::applySettings (const QuillfenSettings& s) noexcept
{
    auto& filter = dspChain.filterModule;
    auto& lfo = dspChain.modulator->lfo;
    auto& envelope = dspChain.modulator->envelope;

    filter.setVowel1 (s.vowel1);
    filter.setVowel2 (s.vowel2);
    filter.setPosition (s.position);
    filter.setMix (s.mix);
    filter.setModMode (s.modMode);
    filter.setAir (s.air);
    filter.setOutputGain (s.outputGain);
    // The LFO and envelope are set separately, and the envelope amount goes to the modulator
    // itself, which mixes the two into one output.
    lfo.setTempoSync (s.tempoSync);
    lfo.setInvert (s.invert);
    lfo.setWave (s.wave);
    lfo.setDepth (s.depth);
    lfo.setFrequency (s.frequency);
    lfo.setPhaseShift (s.phase);
    lfo.setTempoNumerator (s.tempoNumerator);
    lfo.setTempoDenominator (s.tempoDenominator);
    envelope.setAttackTimeMs (s.attackMs);
    envelope.setReleaseTimeMs (s.releaseMs);
    dspChain.modulator->setEnvAmount (s.envAmount);
}

//==============================================================================
void QuillfenAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // Hosts set the processor's rate before preparing; the argument only
    // stands in when nothing has been set.
    const double fs = getSampleRate() > 0.0 ? getSampleRate() : sampleRate;

    // The reset comes before the rate change and also sets the LFO's needsSeekOffsetCalc, so the
    // first block afterwards recomputes the seek offset from host time.
    dspChain.reset();
    dspChain.setSampleRate (fs);
    // Publishing here makes getModulationOutput report the state after the reset instead of the
    // last value from before preparing.
    modulationOutput.store (dspChain.modulator->getLastOutput(), std::memory_order_relaxed);
}

// Nothing is allocated in prepareToPlay, so there is nothing to release.
void QuillfenAudioProcessor::releaseResources() {}

// Sets the host tempo and, on the first block after a reset, the seek offset
// that puts the LFO at the phase the host time has within one LFO period.
void QuillfenAudioProcessor::alignLfoWithHost() noexcept
{
    // Fallbacks for when there is no playhead, no position, or the host leaves the tempo or time
    // out of the position.
    double bpm = 120.0;
    double timeInSeconds = 0.0;

    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            if (const auto hostBpm = position->getBpm())
                bpm = *hostBpm;

            if (const auto hostTime = position->getTimeInSeconds())
                timeInSeconds = *hostTime;
        }
    }

    auto& lfo = dspChain.modulator->lfo;
    lfo.setBpm (bpm);

    // Held as a double so the phase fractions below are computed in floating point before
    // truncation.
    constexpr double tableSize = CLCore::Ondular::OndularLFO::tableSize;

    if (lfo.needsSeekOffsetCalc)
    {
        // The period comes from the LFO's current frequency. For example, if calcFrequency returns
        // 5, the period is 0.2 s; a host time of 1.05 s leaves 0.05 s, a quarter of the period, so
        // the offset becomes 0.25 * tableSize table points. A non-finite time gives offset 0.
        const double period = 1.0 / lfo.calcFrequency (0.0);
        lfoSeekOffset = std::isfinite (timeInSeconds)
                            ? static_cast<int> (std::fmod (timeInSeconds, period) / period * tableSize)
                            : 0;
        // Cleared so that the offset is computed only once after each reset, not at every block.
        lfo.needsSeekOffsetCalc = false;
    }

    // The phase shift is added as a share of the table. A shift of half of PHASE.maxValue adds
    // tableSize / 2 points to the host-derived offset. With the offset disabled, the LFO runs from
    // index 0.
    if (lfo.indexOffsetEnabled)
        lfo.setIndexOffset (lfoSeekOffset + static_cast<int> (lfo.phaseShift / OP::PHASE.maxValue * tableSize));
    else
        lfo.setIndexOffset (0);
}

void QuillfenAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const int totalIn = getTotalNumInputChannels();
    const int totalOut = getTotalNumOutputChannels();

    // Output channels with no matching input would otherwise keep whatever data the host left in
    // the buffer.
    for (int ch = totalIn; ch < juce::jmin (totalOut, numChannels); ++ch)
        buffer.clear (ch, 0, numSamples);

    // Parameters are atomics: reading all 18 takes no lock and allocates nothing.
    if (parameterBroadcaster.takeChange())
        applySettings (readSettingsFromParameters());

    // Runs after the settings have been applied, so the tempo, frequency and phase shift used for
    // the offset are the ones this block will play with.
    alignLfoWithHost();

    // Only the channels the buffer really has are touched: a buffer with one
    // channel where two are expected is processed as mono.
    if (numChannels == 1 || (numChannels >= 2 && totalOut == 1))
        dspChain.process1in1out (buffer.getWritePointer (0), numSamples);
    else if (numChannels >= 2 && totalIn == 1 && totalOut == 2)
        dspChain.process1in2out (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    else if (numChannels >= 2)
        dspChain.process2in2out (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);

    // Stored after processing so that the editor, on any thread, reads the modulator's value at
    // the end of this block. A relaxed store is enough for a single value with no other data
    // depending on it.
    modulationOutput.store (dspChain.modulator->getLastOutput(), std::memory_order_relaxed);
}

//==============================================================================
const juce::String QuillfenAudioProcessor::getName() const { return "Quillfen"; }
// The chain carries nothing past the input, so the host is told there is no tail.
double QuillfenAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuillfenAudioProcessor::acceptsMidi() const { return false; }
bool QuillfenAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* QuillfenAudioProcessor::createEditor()
{
    // The host takes ownership of the returned editor.
    return new QuillfenAudioProcessorEditor (*this);
}

bool QuillfenAudioProcessor::hasEditor() const { return true; }

// One program. VST 3 hosts list it and reject a program without a name.
int QuillfenAudioProcessor::getNumPrograms() { return 1; }
int QuillfenAudioProcessor::getCurrentProgram() { return 0; }
void QuillfenAudioProcessor::setCurrentProgram (int) {}
// Any index other than 0 gets an empty name, matching the single program.
const juce::String QuillfenAudioProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void QuillfenAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
std::vector<juce::String> QuillfenAudioProcessor::getLegacyParameterNames()
{
    // The order gives the meaning of each position in the legacy comma-separated list. Position 5
    // holds a value that no current parameter takes; its entry keeps the later positions aligned.
    return { ParameterIDs::Vowel1,        ParameterIDs::Vowel2,
             ParameterIDs::Position,      ParameterIDs::Mix,
             ParameterIDs::ModMode,       "REMOVED",
             ParameterIDs::MOD1TempoSync, ParameterIDs::MOD1Wave,
             ParameterIDs::MOD1Depth,     ParameterIDs::MOD1Frequency,
             ParameterIDs::MOD1Phase,     ParameterIDs::MOD1TempoNumerator,
             ParameterIDs::MOD1TempoDenominator, ParameterIDs::OutputGain,
             ParameterIDs::MOD1Invert,    ParameterIDs::ENV1Attack,
             ParameterIDs::ENV1Release,   ParameterIDs::ENV1Amount,
             ParameterIDs::Air };
}

// The old format stored continuous values normalised to 0..1; the switches,
// vowels, wave and tempo fraction were stored as they are. Only a complete
// list is rescaled.
void QuillfenAudioProcessor::convertLegacyParameterValues (std::vector<float>& values)
{
    // A list that is shorter or longer than expected is left exactly as parsed.
    if (values.size() != legacyValueCount)
        return;

    // Maps a normalised value x to min + (max - min) * x in double precision. For a range of
    // 0..100, an x of 0.25 becomes 25.
    const auto rescale = [&values] (size_t position, const ParameterDefinition::RangedParameter<double>& definition)
    {
        constexpr double largest = std::numeric_limits<float>::max();
        double v = (definition.maxValue - definition.minValue) * static_cast<double> (values[position]) + definition.minValue;

        // Finite results are clamped to the float range so the cast cannot overflow. A NaN or
        // infinite value passes through unchanged.
        if (std::isfinite (v))
            v = juce::jlimit (-largest, largest, v);

        values[position] = static_cast<float> (v);
    };

    // The positions follow getLegacyParameterNames. Vowels, switches, wave and tempo fraction
    // (positions 0, 1, 4, 6, 7, 11, 12 and 14) keep their stored values, and position 5 is
    // ignored.
    rescale (2, QP::FILTER_POSITION);
    rescale (3, QP::MIX);
    rescale (8, OP::DEPTH);
    rescale (9, OP::FREQ);
    rescale (10, OP::PHASE);
    rescale (13, QP::OUTPUTGAIN);
    rescale (15, EP::ATTACK_MS);
    rescale (16, EP::RELEASE_MS);
    rescale (17, QP::ENV_AMOUNT);
    rescale (18, QP::AIR);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE's entry point; the wrapper for the plugin format owns the returned processor.
    return new QuillfenAudioProcessor();
}
