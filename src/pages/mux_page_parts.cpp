/*
 * Shows monitor readings and moves PID remapping rows between a tree widget and plain structs. The
 * rows live as texts in the tree, so reading them parses the texts again and a bad PID text
 * surfaces as an exception. RunMuxPidListsRead fetches the rows in a device job, and its
 * `answered` flags tell ShowReadMuxPidRows which channels to replace and which to leave.
 */
#include "pages/mux_page_parts.h"

#include "editors/frames/rate_chart.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/widgets/device_job.h"

#include <QtCharts/QValueAxis>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

namespace orvik::pages {

namespace {

std::uint16_t muxPartsPidFromText(const QString &text)
{
    const int value = StrToInt(text);
    // The cast below would drop the upper bits: 0x10000 would turn into PID 0.
    if (value < 0 || value > 0xFFFF)
        throw ConversionError(QStringLiteral("'%1' is out of range (0x0000 to 0xFFFF)").arg(text));
    return std::uint16_t(value);
}

} // namespace

void TMuxMonitorView::Show(const std::optional<Mux2Monitor> &monitor, float &maxRateKbits) const
{
    if (!monitor) {
        chart->Reset();
        return;
    }
    const std::uint32_t kbits = monitor->rateKbits;
    if (float(kbits) > maxRateKbits)
        maxRateKbits = float(kbits);
    const double mbits = kbits * 0.001;
    programs->setText(QStringLiteral("PrgNum:%1").arg(monitor->programs));
    // Format 'g' with 15 digits drops trailing zeros: 4500 kbits shows as 4.5.
    rate->setText(QStringLiteral("BitRate:%1 Mbps").arg(QString::number(mbits, 'g', 15)));
    maxRate->setText(QStringLiteral("MaxBitRate:%1 Mbps").arg(QString::number(double(maxRateKbits) * 0.001, 'g', 15)));
    chart->AddSample({mbits});
    if (chart->made()) {
        // Above 3 Mbps the axis is centred on the reading, so 12.5 gives 2.5 to 22.5; a smaller
        // reading fits the fixed range.
        if (mbits > 3)
            chart->valueAxis()->setRange(mbits - 10, mbits + 10);
        else
            chart->valueAxis()->setRange(-10, 10);
    }
}

std::vector<Mux2PidRow> MuxPidRows(const QTreeWidget *list)
{
    std::vector<Mux2PidRow> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        // A channel text that is no number becomes 0 and the row is kept, while a bad PID text
        // throws.
        const std::optional<int> channel = TryStrToInt(item->text(0));
        rows.push_back({channel.value_or(0), muxPartsPidFromText(item->text(1)), muxPartsPidFromText(item->text(2))});
    }
    return rows;
}

void ShowMuxPidRows(QTreeWidget *list, const std::vector<Mux2PidRow> &rows)
{
    list->clear();
    for (const Mux2PidRow &row : rows)
        new QTreeWidgetItem(list, {QString::number(row.channel), Mux2PidText(row.oldPid), Mux2PidText(row.newPid)});
}

void ShowReadMuxPidRows(QTreeWidget *list, const std::vector<Mux2PidRow> &read, const std::vector<bool> &answered)
{
    const int channels = int(answered.size());
    std::vector<std::vector<QTreeWidgetItem *>> kept(answered.size() + 1); // the last: no channel 1..n
    // takeTopLevelItem hands the item over to this function, so each one must be deleted or added
    // back below. With `answered` {true, false}, a row of channel 1 is deleted, one of channel 2
    // waits in kept[1], and one of channel 5 goes to the last bucket. Taking from the top keeps
    // the order within a bucket.
    while (list->topLevelItemCount() > 0) {
        QTreeWidgetItem *item = list->takeTopLevelItem(0);
        const int channel = TryStrToInt(item->text(0)).value_or(0);
        if (channel < 1 || channel > channels)
            kept.back().push_back(item);
        else if (answered[std::size_t(channel - 1)])
            delete item;
        else
            kept[std::size_t(channel - 1)].push_back(item);
    }
    for (int c = 1; c <= channels; ++c) {
        if (!answered[std::size_t(c - 1)]) {
            for (QTreeWidgetItem *item : kept[std::size_t(c - 1)])
                list->addTopLevelItem(item);
            continue;
        }
        // An answered channel without rows ends up empty. Rows read for a channel that did not
        // answer, or outside 1..n, are not shown.
        for (const Mux2PidRow &row : read)
            if (row.channel == c)
                new QTreeWidgetItem(list, {QString::number(row.channel), Mux2PidText(row.oldPid), Mux2PidText(row.newPid)});
    }
    for (QTreeWidgetItem *item : kept.back())
        list->addTopLevelItem(item);
}

std::optional<MuxPidListsRead> RunMuxPidListsRead(
    QWidget *owner, const std::function<std::vector<Mux2PidRow>(std::vector<bool> *answered)> &read)
{
    // The lambda takes its own copy of `read`, so the job does not depend on the caller's
    // reference.
    TDeviceJobResult<MuxPidListsRead> job = RunDeviceJob<MuxPidListsRead>(
        owner, QStringLiteral("Reading the PID remapping lists"), [read](TDeviceJobState &) {
            MuxPidListsRead got;
            got.rows = read(&got.answered);
            return got;
        });
    if (!job)
        return std::nullopt;
    return std::move(*job);
}

} // namespace orvik::pages
