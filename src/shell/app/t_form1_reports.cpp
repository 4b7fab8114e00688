// The report list ("Alarm Box"), its log file, its pop-up menu and the status bar's alarm-sound lamp.

#include "shell/app/t_form1.h"
#include "shell/monitor/dev_warring_mange.h"
#include "toolbox/texts/device_types.h"

#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>

namespace orvik {
namespace {

constexpr int kSoundOnImage = 8;
constexpr int kSoundOffImage = 9;
constexpr int kLampPanel = 3;

} // namespace

void TForm1::AppendReport(int imageIndex, const QString &source, int type, quint16 subtype, const QString &message)
{
    if (ListView2->topLevelItemCount() >= TReportList::kMaxRows)
        delete ListView2->takeTopLevelItem(0);
    const QString name = GetDevTypeName(type, subtype);
    const QString time = ReportTimeText(QDateTime::currentDateTime());
    auto *row = new QTreeWidgetItem;
    row->setIcon(0, ImageList1.icon(imageIndex));
    row->setText(0, name);
    row->setText(1, source);
    row->setText(2, name);
    row->setText(3, message);
    row->setText(4, time);
    ListView2->addTopLevelItem(row);
    m_log.Write(FormatLogLine(source, name, message, time));
}

void TForm1::N29Click()
{
    QTreeWidgetItem *selected = ListView2->currentItem();
    if (!selected || !selected->isSelected())
        selected = ListView2->topLevelItem(ListView2->topLevelItemCount() - 1);
    delete selected;
}

void TForm1::N36Click()
{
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
