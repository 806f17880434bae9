#pragma once

#include "ModulationSource.h"
#include "ParameterDefinition.h"
#include "WaveTables.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace CLCore::Ondular
{
namespace Parameters
{
class WaveParameter : public ParameterDefinition::BaseParameter<int>
{
public:
    using ParameterDefinition::BaseParameter<int>::BaseParameter;

    enum
    {
        SINE = 1,
        SQUARE = 2,
        SAW = 3,
        SIDECHAIN = 4
    };
};

inline const WaveParameter WAVE (1, 4, 1);
inline const ParameterDefinition::RangedParameter<double> DEPTH (0.0, 1.0, 0.5);
inline const ParameterDefinition::RangedParameter<double> FREQ (0.5, 20.0, 2.0);
inline const ParameterDefinition::RangedParameter<double> PHASE (0.0, 360.0, 0.0);
inline const ParameterDefinition::RangedParameter<int> TEMPONUMER (1, 16, 1);
inline const ParameterDefinition::RangedParameter<int> TEMPODENOM (1, 32, 1);
inline const ParameterDefinition::RangedParameter<double> FREQMOD (0.0, 1.0, 0.0);
inline const ParameterDefinition::RangedParameter<double> DEPTHMOD (0.0, 1.0, 0.0);
} // namespace Parameters

// Wavetable LFO: steps through one of the shared tables at a free or
// tempo-synced rate, scaled by depth, optionally inverted, read at an index
// offset that the processor derives from host time and the phase control.
// The table is read at the truncated position, without interpolation.
class OndularLFO : public ModulationSource<double>
{
public:
    static constexpr int tableSize = WaveTables::tableSize;

    OndularLFO() = default;
    ~OndularLFO() override {}

    void setWave (int newWave) noexcept
    {
        wave = Parameters::WAVE.clamp (newWave);
        waveTable = WaveTables::getInstance().table (wave);
    }

    // The real-valued setters ignore non-finite values (the previous one stays).
    void setDepth (double v) noexcept
    {
        Parameters::DEPTH.assignClamped (depth, v);
    }

    void setFrequency (double v) noexcept
    {
        Parameters::FREQ.assignClamped (frequency, v);
    }

    void setPhaseShift (double v) noexcept
    {
        Parameters::PHASE.assignClamped (phaseShift, v);
    }

    void setTempoNumerator (int v) noexcept { tempoNumerator = Parameters::TEMPONUMER.clamp (v); }
    void setTempoDenominator (int v) noexcept { tempoDenominator = Parameters::TEMPODENOM.clamp (v); }
    void setTempoSync (bool v) noexcept { tempoSync = v; }
    void setInvert (bool v) noexcept { invert = v; }
    void setEnabled (bool v) noexcept { enabled = v; }

    // Host tempo, unclamped (the synced rate is clamped instead).
    void setBpm (double v) noexcept
    {
        if (std::isfinite (v))
            bpm = v;
    }

    // Table points added to the read index; any value, the read wraps.
    void setIndexOffset (int v) noexcept { indexOffset = v; }

    // A rate that is not positive and finite is ignored; the phase is kept.
    void setSampleRate (double v) noexcept
    {
        if (std::isfinite (v) && v > 0.0)
            sampleRate = v;
    }

    // Current rate in Hz for a modulation value; synced rates are held within
    // the free range as well.
    double calcFrequency (double modulationValue) const noexcept
    {
        const double f = tempoSync ? (tempoDenominator / tempoNumerator) * (bpm / 60.0)
                                   : frequency + Parameters::FREQ.maxValue * 0.5 * freqMod * modulationValue;
        return Parameters::FREQ.clamp (f);
    }

    int getWave() const noexcept { return wave; }
    int getIndexOffset() const noexcept { return indexOffset; }
    bool isEnabled() const noexcept { return enabled; }
    bool isTempoSync() const noexcept { return tempoSync; }
    bool isInverted() const noexcept { return invert; }
    double getTempoNumerator() const noexcept { return tempoNumerator; }
    double getTempoDenominator() const noexcept { return tempoDenominator; }
    double getFrequency() const noexcept { return frequency; }
    double getFreqMod() const noexcept { return freqMod; }
    double getDepth() const noexcept { return depth; }
    double getDepthMod() const noexcept { return depthMod; }
    double getPhaseShift() const noexcept { return phaseShift; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getBpm() const noexcept { return bpm; }
    double getTablePosition() const noexcept { return tablePosition; }
    const double* getWaveTable() const noexcept { return waveTable; }

protected:
    double getNextOutputImpl (double inSample) override
    {
        const double m = modulationSource != nullptr ? 0.5 * modulationSource->getNextOutput (inSample) : 0.0;

        const double f = calcFrequency (m);
        tablePosition = std::fmod (tableSize / (sampleRate / f) + tablePosition, (double) tableSize);

        if (! enabled)
            return 0.0;

        const double d = Parameters::DEPTH.clamp (Parameters::DEPTH.maxValue * depthMod * m + depth);

        // 64-bit sum so that no offset can overflow; wrapped into 0..tableSize-1.
        const auto s = static_cast<std::int64_t> (tablePosition) + indexOffset;
        auto index = s % tableSize;
        if (index < 0)
            index += tableSize;

        return (invert ? -1.0 : 1.0) * (d * waveTable[index]);
    }

    void resetImpl() override
    {
        needsSeekOffsetCalc = true;
        indexOffset = 0;
        tablePosition = 0.0;
    }

private:
    int wave = Parameters::WAVE.defaultValue;
    int indexOffset = 0;
    bool enabled = false;
    bool tempoSync = false;

public:
    // Read by the processor; it clears needsSeekOffsetCalc once it has
    // aligned the LFO with the host time.
    bool indexOffsetEnabled = true;

private:
    bool invert = false;

public:
    bool needsSeekOffsetCalc = true;

private:
    double tempoNumerator = Parameters::TEMPONUMER.defaultValue;
    double tempoDenominator = Parameters::TEMPODENOM.defaultValue;
    double frequency = Parameters::FREQ.defaultValue;
    double freqMod = Parameters::FREQMOD.defaultValue;
    double depth = Parameters::DEPTH.defaultValue;
    double depthMod = Parameters::DEPTHMOD.defaultValue;

public:
    double phaseShift = Parameters::PHASE.defaultValue;

private:
    double sampleRate = 44100.0;
    double bpm = 0.0;
    double tablePosition = 0.0;
    const double* waveTable = WaveTables::getInstance().table (Parameters::WAVE.defaultValue);
    std::shared_ptr<ModulationSource<double>> modulationSource;
};
} // namespace CLCore::Ondular
