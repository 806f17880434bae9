#pragma once

#include <cmath>

// Constant definitions of a quantity's range and default. Every setter in the
// signal path clamps through one of these; the processor and the editor read
// the same objects for their ranges.

namespace ParameterDefinition
{
template <typename T>
class BaseParameter
{
public:
    constexpr BaseParameter (T minimum, T maximum, T defaultVal) noexcept
        : minValue (minimum), maxValue (maximum), defaultValue (defaultVal)
    {
    }

    virtual ~BaseParameter() {}

    // Both bounds inclusive; no rounding, no wrapping.
    T clamp (T value) const noexcept
    {
        const T lower = value < minValue ? minValue : value;
        return lower > maxValue ? maxValue : lower;
    }

    // Stores the clamped value in `field`. A value that is not finite is
    // ignored (the field keeps its setting) and false is returned.
    bool assignClamped (T& field, T value) const noexcept
    {
        if (! std::isfinite (static_cast<double> (value)))
            return false;
        field = clamp (value);
        return true;
    }

    const T minValue;
    const T maxValue;
    const T defaultValue;
};

template <typename T>
class RangedParameter : public BaseParameter<T>
{
public:
    using BaseParameter<T>::BaseParameter;
};
} // namespace ParameterDefinition
