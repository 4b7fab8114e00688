#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvik {

// "Modify Program": name, number, PMT and PCR PIDs, a video PID, up to seven audio PIDs and two ECM
// PIDs of one output program of the built-in multiplexer page. OK closes with result 1 only when
// both the PMT and the PCR PID are present and not 0.
class TAboutBox3 : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kAudioCount = 7;

    explicit TAboutBox3(QWidget *parent = nullptr);

    // Whether the last close came from a successful OK.
    bool Confirmed() const { return m_confirmed; }

    QLabel *lblPrgName = nullptr;
    QLabel *lblPrgNumber = nullptr;
    QLabel *lblVideoPID = nullptr;
    QLineEdit *edtPrgName = nullptr;
    QLineEdit *edtPrgNum = nullptr;
    QLineEdit *edtPmt_Pid = nullptr;
    QLineEdit *edtPcr_Pid = nullptr;
    QLineEdit *edtVideoPid = nullptr;
    QLineEdit *edtAudioPid[kAudioCount] = {}; // edtAudio1Pid .. edtAudio7Pid
    QLabel *lblAudioPid[kAudioCount] = {};
    QLineEdit *edtEcm1Pid = nullptr;
    QLineEdit *edtEcm2Pid = nullptr;
    QPushButton *btnDisplayAll = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnDisplayAllClick();
    void btnOKClick();
    bool checkPid(QLineEdit *edit, const char *emptyMessage, const char *zeroMessage);

    bool m_confirmed = false;
};

} // namespace orvik
