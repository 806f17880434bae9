#pragma once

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
