#pragma once

#include <algorithm>
#include <cmath>

// Quantities summed in another order, or of tenths, which binary does not
// hold exactly, are the same within rounding: 30 scans of 0.1 are 3.
inline bool sameQuantity(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}
