#pragma once

#include "pages/core/mux2_settings.h"

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QWidget;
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

// What a read of the PID remapping lists brought: the rows of the channels that answered and, entry
// c - 1, whether channel c's whole list came.
struct MuxPidListsRead {
    std::vector<Mux2PidRow> rows;
    std::vector<bool> answered;
};
// The lists read channel after channel, each waiting for its answer, as a job of `owner` with the
// progress form and Cancel: `read` runs on the job's worker (a step a channel) and holds only
// copies. Nothing unless the job ended Done for the unit it began with; the runner told any other
// ending.
std::optional<MuxPidListsRead> RunMuxPidListsRead(
    QWidget *owner, const std::function<std::vector<Mux2PidRow>(std::vector<bool> *answered)> &read);

} // namespace orvik::pages
