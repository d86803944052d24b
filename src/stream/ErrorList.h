#pragma once

#include <algorithm>
#include <initializer_list>

inline bool IsOneOf(int error, std::initializer_list<int> errors)
{
    return std::find(errors.begin(), errors.end(), error) != errors.end();
}
