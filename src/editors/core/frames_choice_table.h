#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <vector>

namespace orvik::frames {

// One item of a sub-frame's choice list: the text the operator sees and the device value the
// item carries.
struct FrameChoice {
    QString text;
    std::uint32_t value = 0;

    bool operator==(const FrameChoice &) const = default;
};

using FrameChoices = std::vector<FrameChoice>;

// Rows generated over a value range: the row number `row` (0, 1, ...) reads `firstTenths +
// row * stepTenths` tenths as a decimal text ("0", "-0.5", "6", "1.9") and carries the value
// `firstValue + row * valueStep`.
FrameChoices TenthsRows(int count, int firstTenths, int stepTenths, std::uint32_t firstValue, std::uint32_t valueStep);

// "-15.5" for -155, "0" for 0, "2" for 20.
QString TenthsText(int tenths);

} // namespace orvik::frames
