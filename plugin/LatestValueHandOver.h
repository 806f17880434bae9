#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace CLCore::JUCEPlugin
{
// Hands the newest value of a plain struct from one writer thread to one
// reader thread without locks or allocation (a triple buffer). The writer
// fills its own slot and swaps it with the shared middle slot; the reader
// swaps its slot with the middle one only when something new was published.
// Neither side ever touches a slot the other one owns, and the reader always
// ends up with the most recent publication.
template <typename T>
class LatestValueHandOver
{
    static_assert (std::is_trivially_copyable_v<T>, "slots are copied while the other thread runs");

public:
    explicit LatestValueHandOver (const T& initial) noexcept
    {
        slots.fill (initial);
    }

    // Writer thread only.
    void publish (const T& value) noexcept
    {
        slots[writeIndex] = value;
        const auto previous = middle.exchange (static_cast<std::uint8_t> (writeIndex | freshFlag), std::memory_order_acq_rel);
        writeIndex = previous & indexMask;
    }

    // Reader thread only: the newest published value, or nullptr when nothing
    // was published since the last call. The pointer stays valid until the
    // next call.
    const T* fetch() noexcept
    {
        if ((middle.load (std::memory_order_relaxed) & freshFlag) == 0)
            return nullptr;

        const auto previous = middle.exchange (readIndex, std::memory_order_acq_rel);
        readIndex = previous & indexMask;
        return &slots[readIndex];
    }

private:
    static constexpr std::uint8_t indexMask = 0x3;
    static constexpr std::uint8_t freshFlag = 0x4;

    std::array<T, 3> slots;
    std::atomic<std::uint8_t> middle { 1 };
    std::uint8_t writeIndex = 0;
    std::uint8_t readIndex = 2;
};
} // namespace CLCore::JUCEPlugin
