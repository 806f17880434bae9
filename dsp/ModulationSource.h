#pragma once

namespace CLCore
{
// Anything that produces one modulation value per audio sample.
template <typename T>
class ModulationSource
{
public:
    virtual ~ModulationSource() {}

    T getNextOutput (T inSample)
    {
        cachedOutput = getNextOutputImpl (inSample);
        return cachedOutput;
    }

    void reset()
    {
        resetImpl();
        cachedOutput = 0;
    }

    T getLastOutput() const { return cachedOutput; }

protected:
    virtual T getNextOutputImpl (T inSample) = 0;
    virtual void resetImpl() = 0;

    T cachedOutput = 0;
};
} // namespace CLCore
