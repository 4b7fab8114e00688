/*
 * Maps the names COM1 and COM2 to serial-port paths kept in the settings, and shows the dialog in
 * which one of them is picked. The dialog yields only a name; SerialPortPath turns it into a path
 * and stores a default on the first request.
 */
#include "shell/dialogs/about_box6.h"

#include <QtCore/QSettings>
#include <QtSerialPort/QSerialPortInfo>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik {
namespace {

QString SettingKey(const QString &comName)
{
    return QStringLiteral("SerialPorts/") + comName;
}

QString DefaultPath(const QString &comName)
{
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append(info.systemLocation());
    // Sorting makes the choice independent of enumeration order. It compares text, so /dev/ttyS10
    // comes before /dev/ttyS2.
    std::sort(ports.begin(), ports.end());
    // A name other than COM2 is treated as COM1. With a single port present, COM1 gets it and COM2
    // falls through to /dev/ttyS1.
    const int index = comName == QLatin1String("COM2") ? 1 : 0;
    if (index < ports.size())
        return ports.at(index);
    return index == 0 ? QStringLiteral("/dev/ttyS0") : QStringLiteral("/dev/ttyS1");
}

} // namespace

QString SerialPortPath(const QString &comName)
{
    QSettings settings(QStringLiteral("quarn"), QStringLiteral("orvik"));
    const QString key = SettingKey(comName);
    // The default is written once and then kept, so ports plugged in later do not change what a
    // name means; SetSerialPortPath does.
    if (!settings.contains(key))
        settings.setValue(key, DefaultPath(comName));
    return settings.value(key).toString();
}

void SetSerialPortPath(const QString &comName, const QString &path)
{
    QSettings settings(QStringLiteral("quarn"), QStringLiteral("orvik"));
    settings.setValue(SettingKey(comName), path);
}

TAboutBox6::TAboutBox6(QWidget *parent)
    : QDialog(parent)
    , m_com1(new QRadioButton(QStringLiteral("COM1   "), this))
    , m_com2(new QRadioButton(QStringLiteral("COM2   "), this))
{
    setWindowTitle(QStringLiteral("COM"));
    auto *layout = new QVBoxLayout(this);
    for (const char *text : {"BitRate    9600     ", "CRC         None     ", "Data         8     ",
                             "Begin        1     ", "Stop          1     "})
        layout->addWidget(new QLabel(QString::fromLatin1(text), this));
    layout->addWidget(m_com1);
    layout->addWidget(m_com2);
    // Radio buttons under one parent exclude each other, so with COM1 checked at the start
    // ChosenPortName can test COM2 alone.
    m_com1->setChecked(true);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString TAboutBox6::ChosenPortName() const
{
    return m_com2->isChecked() ? QStringLiteral("COM2") : QStringLiteral("COM1");
}

} // namespace orvik
