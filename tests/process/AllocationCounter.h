#pragma once

namespace QuillfenTest
{
// Counts heap calls (operator new/delete and the malloc family) made on the
// calling thread while a CountedScope is alive on it. The replacements are
// exported by the test executable, so they also see the plug-in's calls.
struct HeapCalls
{
    long allocations = 0;
    long deallocations = 0;
};

class CountedScope
{
public:
    CountedScope();
    ~CountedScope();

    HeapCalls calls() const;

    CountedScope (const CountedScope&) = delete;
    CountedScope& operator= (const CountedScope&) = delete;
};

// Allocates once through each counted function; for proving the counter works.
void allocateThroughEveryCountedFunction();
} // namespace QuillfenTest
