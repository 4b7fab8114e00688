#pragma once

#include "panels/base/dtv_dev_gui.h"
#include "toolbox/widgets/block_binder.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace orvik {

class TRateChart;
class TfmNIT;
class TfrPidFilter;
class TKeptItem;

// The frame of the first-generation QPSK modulator (device-tree type 4), living inline in the main
// window's QPSK tab. Get and Set read and write its 17-byte parameter block (Set also by Enter in a
// parameter control), the NIT page sends a NIT, the monitor page charts the output rate every
// second while the device is online. Requests go to the device IP the main window hands over and to
// the port of the node selected in the tree.
class TfmQpsk : public QWidget, public DTV_DEV_GUI
{
    Q_OBJECT

public:
    explicit TfmQpsk(QWidget *parent = nullptr);
    ~TfmQpsk() override;

    // Captions and lists (the main window calls it when it is shown).
    void Init();
    void SetDeviceIp(const QString &ip) { m_deviceIp = ip.left(16); }
    QString DeviceIp() const { return m_deviceIp; }
    // The main window's Factory Setting: sends the reset once, then reads the block again once the
    // device has had its time (FactoryResetWaitMs) to restart; the window is never held meanwhile.
    void FactoryReset();
    int FactoryResetWaitMs;

    void DevOnline(const QString &ip, int type) override;
    void DevOffline(const QString &ip, int type) override;
    bool Online() const { return m_online; }

    // The largest rate the monitor has shown in this run of the program.
    static double MaxRate();
    static void ResetMaxRateForTest();

    QTabWidget *pgcQpsk = nullptr;
    QWidget *tabParams = nullptr;
    QWidget *tabNit = nullptr;
    QWidget *tabPID_Filter = nullptr;
    QWidget *tabMonitor = nullptr;
    QLineEdit *edtFreq = nullptr;
    QLineEdit *edtSymbol_rate = nullptr;
    QCheckBox *chkNit = nullptr;
    QComboBox *cbFreq_Convolute = nullptr;
    QComboBox *cbRf = nullptr;
    QComboBox *cbRoll_off = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnSiEdit = nullptr;
    TfmNIT *fmNIT1 = nullptr;
    TfrPidFilter *frPidFilter1 = nullptr;
    QLineEdit *edtCurStream = nullptr;
    QLineEdit *edtMaxStream = nullptr;
    TRateChart *Chart1 = nullptr; // the monitor page's bit rate
    QTimer *Timer1 = nullptr;

    void btnGetClick();
    void btnSetClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildParamsPage();
    QWidget *buildMonitorPage();
    void showBlock(const QByteArray &block);
    void sendNit();
    void pageChanged();
    void Timer1Timer();
    void showRate(double mbps);
    int port() const;

    TBlockBinder m_binder;
    // The block last read from the unit (empty before a read) and where it came from: a Set writes
    // only over a block read from the unit it goes to.
    QByteArray m_readBlock;
    TKeptItem *m_params = nullptr;
    QString m_deviceIp;
    std::atomic<bool> m_online{false};
    std::shared_ptr<bool> m_rateBusy;
};

} // namespace orvik
