/*
 * Checks the shared WaveTables instance: values at listed indices of waves 1 to 4, where the
 * extremes of each shape fall, that every thread gets the same instance, and that the four
 * 2000-entry double tables lie back to back from the object's own address. Tables are read through
 * table(int) and through the named members.
 */
#include "dsp/WaveTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

using CLCore::Ondular::WaveTables;

namespace
{
// One expected value with its own tolerance: 1e-12 where the value is exact, 1e-6 where it is
// given to six decimals.
struct TableCase
{
    int wave;
    int index;
    double expected;
    double tolerance;
};

// maximum chooses between searching for the largest and the smallest entry; index is where that
// extreme is expected.
struct Extreme
{
    int wave;
    bool maximum;
    int index;
    double value;
};
} // namespace

TEST (WaveTables, ValuesAtListedIndices)
{
    const auto& tables = WaveTables::getInstance();
    // Wave 1 is checked at quarter steps of the 2000 entries and at the last index.
    const TableCase cases[] = {
        { 1, 0, 0.0, 1e-12 },          { 1, 500, 1.0, 1e-12 },       { 1, 1000, 0.0, 1e-12 },
        { 1, 1500, -1.0, 1e-12 },      { 1, 1999, -0.0031416, 1e-6 }, { 2, 0, 0.916649, 1e-6 },
        { 2, 500, 0.954728, 1e-6 },    { 2, 1000, -0.916649, 1e-6 }, { 3, 0, 0.0, 1e-12 },
        { 3, 500, -0.520833, 1e-6 },   { 3, 1500, 0.520833, 1e-6 },  { 4, 0, 0.999914, 1e-6 },
        { 4, 143, -0.999998, 1e-6 },   { 4, 144, -0.999973, 1e-6 },  { 4, 1000, 0.973812, 1e-6 },
        { 4, 1999, 0.999849, 1e-6 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (tables.table (c.wave)[c.index], c.expected, c.tolerance) << "wave " << c.wave << " index " << c.index;
}

TEST (WaveTables, ExtremesSitWhereTheShapesPutThem)
{
    const auto& tables = WaveTables::getInstance();
    const Extreme extremes[] = {
        { 2, true, 398, 0.963750 },  { 2, false, 1398, -0.963750 }, { 3, false, 111, -0.993371 },
        { 3, true, 1889, 0.993371 }, { 4, false, 143, -0.999998 },
    };

    for (const auto& e : extremes)
    {
        const double* t = tables.table (e.wave);
        // max_element and min_element return the first of equal extremes, so index is the first
        // position holding that value.
        const double* found = e.maximum ? std::max_element (t, t + WaveTables::tableSize)
                                        : std::min_element (t, t + WaveTables::tableSize);
        EXPECT_EQ (found - t, e.index) << "wave " << e.wave;
        EXPECT_NEAR (*found, e.value, 1e-6) << "wave " << e.wave;
    }

    const double* sc = tables.table (4);
    const double* scMax = std::max_element (sc, sc + WaveTables::tableSize);
    EXPECT_NEAR (*scMax, 1.0, 1e-6);
    // Only the value of wave 4's maximum is pinned tightly; its position need only be within 60
    // entries of 1700.
    EXPECT_NEAR (scMax - sc, 1700, 60);
}

TEST (WaveTables, OneContiguousInstanceSharedByAllThreads)
{
    // Each thread writes only its own slot, so the vector needs no locking, and all threads are
    // joined before the pointers are read.
    std::vector<const WaveTables*> seen (4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &WaveTables::getInstance(); });
    for (auto& t : threads)
        t.join();

    const auto& tables = WaveTables::getInstance();
    for (auto* p : seen)
        EXPECT_EQ (p, &tables);

    // Addresses as numbers: pointer arithmetic past the first table is undefined.
    const auto address = [] (const void* p) { return reinterpret_cast<std::uintptr_t> (p); };
    // 2000 doubles per table, 16000 bytes with 8-byte doubles.
    const auto tableBytes = 2000 * sizeof (double);
    // The object's address equals sineTable's, so that table comes first with nothing before it.
    EXPECT_EQ (address (&tables), address (tables.sineTable));
    EXPECT_EQ (address (tables.squareTable), address (tables.sineTable) + tableBytes);
    EXPECT_EQ (address (tables.sawTable), address (tables.sineTable) + 2 * tableBytes);
    EXPECT_EQ (address (tables.sidechainTable), address (tables.sineTable) + 3 * tableBytes);
}
