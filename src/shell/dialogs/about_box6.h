#pragma once

#include <QtWidgets/QDialog>

class QRadioButton;

namespace orvik {

// The serial-port name a choice stands for ("COM1" or "COM2"): held in the settings under
// "SerialPorts/COM1" and "SerialPorts/COM2", by default the machine's first two serial ports.
QString SerialPortPath(const QString &comName);
void SetSerialPortPath(const QString &comName, const QString &path);

// The serial communication dialog of the analog modulator: the fixed line settings and the choice
// of COM1 or COM2.
class TAboutBox6 : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox6(QWidget *parent = nullptr);

    QRadioButton *RadioButton1() const { return m_com1; }
    QRadioButton *RadioButton2() const { return m_com2; }
    // "COM1" or "COM2" as chosen.
    QString ChosenPortName() const;
    // The serial-port path of the choice.
    QString ChosenPortPath() const { return SerialPortPath(ChosenPortName()); }

private:
    QRadioButton *m_com1;
    QRadioButton *m_com2;
};

} // namespace orvik
