// The random choices of a stress run. Each thread has dice of its own. A seed fixes the rounds and what the
// host's threads choose, but not how the threads interleave.
#pragma once

#include <chrono>
#include <initializer_list>
#include <random>

// Until they are seeded, as on the threads of the library, they start from the clock.
inline std::mt19937& Dice()
{
    thread_local std::mt19937 dice(std::chrono::steady_clock::now().time_since_epoch().count());
    return dice;
}

// From 0 to sides - 1.
inline int Roll(size_t sides)
{
    return static_cast<int>(Dice()() % sides);
}

inline bool OneIn(int times)
{
    return Roll(times) == 0;
}

template <class T>
T AnyOf(std::initializer_list<T> choices)
{
    return choices.begin()[Roll(choices.size())];
}
