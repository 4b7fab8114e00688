// The report list ("Alarm Box"), its log file, its pop-up menu and the status bar's alarm-sound lamp.

#include "shell/app/t_form1.h"
#include "shell/monitor/dev_warring_mange.h"
#include "shell/tree/dev_tree_item.h"
#include "toolbox/texts/device_types.h"

#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtCore/QThread>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

namespace orvik {
namespace {

constexpr int kSoundOnImage = 8;
constexpr int kSoundOffImage = 9;
constexpr int kLampPanel = 3;

} // namespace

// The rows live in m_reports, which keeps the limit, the log line and the delete rule; ListView2 shows
// them row for row.
void TForm1::AppendReport(int imageIndex, const QString &source, int type, quint16 subtype, const QString &message)
{
    const bool full = m_reports.count() >= TReportList::kMaxRows;
    const TReportRow &added = m_reports.Append(imageIndex, source, GetDevTypeName(type, subtype), message,
                                               QDateTime::currentDateTime(), &m_log);
    if (full)
        delete ListView2->takeTopLevelItem(0);
    auto *row = new QTreeWidgetItem;
    row->setIcon(0, ImageList1.icon(added.image));
    row->setText(0, added.name);
    row->setText(1, added.source);
    row->setText(2, added.name);
    row->setText(3, added.message);
    row->setText(4, added.time);
    // A message wider than its column can still be read whole where the operator points.
    for (int column = 0; column < 5; ++column)
        row->setToolTip(column, added.message);
    ListView2->addTopLevelItem(row);
    ListView2->resizeColumnToContents(3);
    ListView2->scrollToItem(row);
}

// A failed exchange the panel did not tell otherwise: one row naming the device as the tree names it,
// its address, the page and what failed.
void TForm1::ReportExchangeFailureRow(const TExchangeFailure &failure)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, failure] { ReportExchangeFailureRow(failure); }, Qt::QueuedConnection);
        return;
    }
    const TDevNodeRecord *node = NodeAt(failure.ip, failure.port);
    AppendReport(kImageOffline, failure.ip, node ? node->type : 0, node ? quint16(node->subtype) : quint16(0),
                 ExchangeFailureMessage(failure, node ? node->nameText() : QString()));
}

const TDevNodeRecord *TForm1::NodeAt(const QString &ip, int port) const
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        const TDevNodeRecord *record = NodeRecord(*it);
        if (record && !record->isFreqPoint() && record->ipString() == ip && record->port == port)
            return record;
    }
    return nullptr;
}

// A panel's own row names the unit as its node in the tree does: its type and subtype (a QAM card
// of one subtype is not named after its family).
void TForm1::AppendUnitReport(int imageIndex, const QString &ip, int port, int type, const QString &message)
{
    const TDevNodeRecord *node = NodeAt(ip, port);
    AppendReport(imageIndex, ip, node ? node->type : type, node ? quint16(node->subtype) : quint16(0), message);
}

void TForm1::N29Click()
{
    QTreeWidgetItem *selected = ListView2->currentItem();
    const int index = selected && selected->isSelected() ? ListView2->indexOfTopLevelItem(selected) : -1;
    if (!m_reports.DeleteSelectedOrLast(index))
        return;
    delete ListView2->takeTopLevelItem(index >= 0 ? index : ListView2->topLevelItemCount() - 1);
}

void TForm1::N36Click()
{
    m_reports.Clear();
    ListView2->clear();
}

void TForm1::N37Click()
{
    ClearAlarmHistory();
}

void TForm1::SetAlarmSound(bool on)
{
    m_alarmSound.store(on);
    paintAlarmLamp();
}

void TForm1::StatusBar1Click()
{
    SetAlarmSound(!AlarmSoundOn());
}

void TForm1::paintAlarmLamp()
{
    QLabel *lamp = StatusPanels[kLampPanel];
    lamp->setPixmap(ImageList2.icon(AlarmSoundOn() ? kSoundOnImage : kSoundOffImage).pixmap(16, 16));
    lamp->setToolTip(AlarmSoundOn() ? QStringLiteral("Alarm sound on") : QStringLiteral("Alarm sound off"));
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StatusPanels[kLampPanel] && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        StatusBar1Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace orvik
