#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <array>

// The TS switch (device type 0x9C): eight ASI inputs, one of them (or one chosen automatically)
// passed to the output.
//   'G' 0x9C 0xEF reads the input choice (one byte after the 3-byte echo), 'G' 0x9C 0xEE + the
//   byte sets it: 0..7 ASI1..ASI8, 8 automatic, 255 none chosen.
//   'G' 0x9C 0xED: 16 little-endian 32-bit words after the echo, the effective rates of inputs 1..8
//   then their total rates; 'G' 0x9C 0xEC: one word, the output's total rate.

namespace orvik::panels {

inline constexpr int kD9CDeviceType = 0x9C;

// The input choice: one byte.
extern const TBlockLayout kD9CInputLayout;
// Read 1000 ms; write 3000 ms with the header echoed.
TBlockRequests D9CRequests();

// The chart's views.
enum class D9CView { InputEffective = 0, InputTotal = 1, OutputTotal = 2 };
inline constexpr int kD9CSeries = 10;
inline constexpr int kD9CRateTimeoutMs = 500;
// A value below the chart's axis: the series shows nothing.
inline constexpr double kD9CHidden = -100;

// The rate request of a view.
QByteArray D9CRateRequest(D9CView view);
// The ten series values of a view's reply (each word / 1000): inputs 1..8 in series 1..8, or the
// output in series 1 and nothing in 2..8; series 9 and 10 show nothing. A reply that does not
// answer the request, or lacks a word, gives 0 for that word.
std::array<double, kD9CSeries> D9CSeriesValues(D9CView view, QByteArrayView reply);

} // namespace orvik::panels
