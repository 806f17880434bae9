#pragma once

#include <cmath>

namespace CLCore::Ondular
{
// Four single-cycle LFO shapes, built once per process and read-only after.
// The tables are laid out back to back: table n (1..4) starts at
// sineTable + (n - 1) * tableSize.
struct WaveTables
{
    static constexpr int tableSize = 2000;

    double sineTable[tableSize];
    double squareTable[tableSize];
    double sawTable[tableSize];
    double sidechainTable[tableSize];

    static const WaveTables& getInstance()
    {
        static const WaveTables instance; // thread-safe one-time construction
        return instance;
    }

    // Start of table number `wave` (1 sine, 2 square, 3 saw, 4 side-chain).
    // Each table is its own array: stepping from one into the next is undefined.
    const double* table (int wave) const noexcept
    {
        switch (wave)
        {
            case 2:  return squareTable;
            case 3:  return sawTable;
            case 4:  return sidechainTable;
            default: return sineTable;
        }
    }

private:
    WaveTables() noexcept
    {
        constexpr double twoPi = 6.283185307179586;
        constexpr double pi = 3.141592653589793;

        for (int i = 0; i < tableSize; ++i)
        {
            const double x = i * twoPi / tableSize;
            sineTable[i] = std::sin (x);
        }

        for (int i = 0; i < tableSize; ++i)
        {
            const double a = i * twoPi / tableSize + 0.32;
            squareTable[i] = (0.3 * std::sin (3.0 * a) + std::sin (a) + 0.15 * std::sin (5.0 * a)
                              + 0.075 * std::sin (7.0 * a) + 0.0375 * std::sin (9.0 * a)
                              + 0.01875 * std::sin (11.0 * a) + 0.009375 * std::sin (13.0 * a))
                             * 1.2;
        }

        for (int i = 0; i < tableSize; ++i)
        {
            const double a = i * twoPi / tableSize + pi;
            sawTable[i] = (std::sin (a) - (1.0 / 2.0) * std::sin (2.0 * a) + (1.0 / 3.0) * std::sin (3.0 * a)
                           - (1.0 / 4.0) * std::sin (4.0 * a) + (1.0 / 6.0) * std::sin (5.0 * a)
                           - (1.0 / 8.0) * std::sin (6.0 * a) + (1.0 / 12.0) * std::sin (7.0 * a)
                           - (1.0 / 16.0) * std::sin (8.0 * a) + (1.0 / 24.0) * std::sin (9.0 * a)
                           - (1.0 / 32.0) * std::sin (10.0 * a) + (1.0 / 48.0) * std::sin (11.0 * a)
                           - (1.0 / 64.0) * std::sin (12.0 * a) + (1.0 / 96.0) * std::sin (13.0 * a)
                           - (1.0 / 128.0) * std::sin (14.0 * a))
                          * (2.0 / 3.0);
        }

        for (int i = 0; i < tableSize; ++i)
        {
            const double x = i * twoPi / tableSize;
            const double y = x < 0.4497 ? 0.2 * x - 0.8245 : 0.15 * x - 0.802;
            sidechainTable[i] = 1.0 - 2.0 * std::sin (10.0 * std::pow (y, 6.0));
        }
    }
};
} // namespace CLCore::Ondular
