#pragma once

#include "pages/core/mux2_settings.h"

#include <optional>
#include <vector>

class QLineEdit;
class QTreeWidget;

namespace orvik {
class TRateChart;
}

namespace orvik::pages {

// What the two-output and teletext multiplexer pages share besides their NIT list.

// The monitor's texts and chart for one reading; no reading empties the chart. `maxRateKbits` is
// the pages' shared maximum, raised here.
struct TMuxMonitorView {
    QLineEdit *programs = nullptr;
    QLineEdit *rate = nullptr;
    QLineEdit *maxRate = nullptr;
    TRateChart *chart = nullptr;
    void Show(const std::optional<Mux2Monitor> &monitor, float &maxRateKbits) const;
};

// The PID remapping list (channel, old PID, new PID, the PIDs in hexadecimal). Reading it raises
// ConversionError for a PID past 16 bits.
std::vector<Mux2PidRow> MuxPidRows(const QTreeWidget *list);
void ShowMuxPidRows(QTreeWidget *list, const std::vector<Mux2PidRow> &rows);
// Shows what a list read brought for the channels that answered (`answered` entry c - 1); the rows of
// every other channel stay as they were. Rows go in channel order, rows of no channel 1..n last.
void ShowReadMuxPidRows(QTreeWidget *list, const std::vector<Mux2PidRow> &read, const std::vector<bool> &answered);

} // namespace orvik::pages
