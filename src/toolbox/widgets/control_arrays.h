#pragma once

#include <array>
#include <cstddef>

class QLineEdit;

// Panels gather rows of design-time controls into arrays and loop over them by the count returned.

namespace orvik {

// Stores the items in order into the array and returns their count; the count of items must be
// the array's size.
template <std::size_t Count>
struct ArrayFiller
{
    template <typename T, typename... Items>
    int operator()(std::array<T, Count> &out, Items... items) const
    {
        static_assert(sizeof...(Items) == Count, "this helper stores a different number of items");
        out = {items...};
        return static_cast<int>(Count);
    }
};

// The six byte edits of a MAC address, in the order given.
inline constexpr ArrayFiller<6> InitMacEdits{};
// A row of five values of the four-input QAM panel and the four-output QAM frame.
inline constexpr ArrayFiller<5> FillArray5{};
// The status lamp and label pairs of an IP input row.
inline constexpr ArrayFiller<12> FillArray12{};
// One column (16 channel rows) of the IP input pages and the channel configuration frame.
inline constexpr ArrayFiller<16> FillArray16A{};
inline constexpr ArrayFiller<16> FillArray16B{};
inline constexpr ArrayFiller<16> FillArray16C{};

} // namespace orvik
