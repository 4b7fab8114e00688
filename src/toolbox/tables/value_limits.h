#pragma once

namespace orvik {

// The limits of a decimal value: {minimum, maximum, step} in the unit the operator types (MHz, dB).
// The data of an edit's exit clamp (TExit_Value10_Limit in the widgets adds the binding), also used
// where no edit is involved: a loaded settings file is checked against the same limits.
struct TValueLimits
{
    double minimum;
    double maximum;
    double step;

    bool operator==(const TValueLimits &) const = default;
};

// The limits of a port edit: a whole number from 0 to 65535.
inline constexpr TValueLimits kPortLimits{0, 65535, 1};

} // namespace orvik
