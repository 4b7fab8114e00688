#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/da_readings.h"
#include "panels/core/da_serial_link.h"

#include <QtCore/QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QSpinBox;
class QToolButton;

namespace orvik {

// The panel of the analog modulator on a serial line (tree type 10, bound to the node's bus address).
// While active it reads the modulator every 5 seconds; the set buttons send one value each through
// the one-value input dialog. The reads and sets run on a worker of the panel's own, one at a time,
// and hand what they found to the GUI thread, which never waits on the line; the presence monitor's
// probe (IsMyDevice) takes the same port lock from its own thread.
class TfmAnalogModulator : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmAnalogModulator(QWidget *owner = nullptr);
    ~TfmAnalogModulator() override;

    // The node's address text is the bus address; the node's port is not kept.
    void SetDevice(const QString &ip, int port) override;
    void InitUI() override;
    bool IsMyDevice(const QString &ip, int port) override;
    void SaveOnClose() override;

    // Where "COM1" and "COM2" lead (the main window installs the settings' paths), and how the port
    // button asks for a port ("COM1", "COM2", or empty when cancelled).
    static void SetPortResolver(panels::DaSerialLink::PathResolver resolver);
    static void SetPortChooser(std::function<QString(QWidget *parent, const QString &current)> chooser);

    // The set buttons' input: the entered text, nothing when cancelled. By default the shared
    // one-value dialog.
    std::function<std::optional<QString>(const panels::DaSetRow &row)> askValue;
    // What the set dialog's edit starts with: the video data's value last set, else nothing.
    QString InitialValue(const panels::DaSetRow &row) const;

    // The bus address the panel's Sets and reads go to; -1 when the node bound has none (then the
    // panel addresses no unit: Sets are refused, saying why, and the periodic read sends nothing).
    int Address() const { return m_address.value_or(-1); }
    QString PortName() const;
    void SetPortName(const QString &name);
    int FailCount() const { return m_failCount; }
    // The periodic read (also the timer's tick): started on the worker unless one is still out.
    void ReadAll();
    bool Busy() const { return *m_busy > 0; }
    QLabel *ValueLabel(const char *name) const;
    bool LabelRed(const char *name) const;
    QToolButton *SetButton(const char *name) const;

    QSpinBox *edtAttLo = nullptr;
    QSpinBox *edtAttHi = nullptr;
    QSpinBox *edtAudioLo = nullptr;
    QSpinBox *edtAudioHi = nullptr;

signals:
    // A periodic read or a set has been applied to the labels.
    void readApplied();
    void setApplied();

protected:
    void Timer1Timer() override;

private:
    struct Record
    {
        panels::DaLinkResult result = panels::DaLinkResult::Ok;
        std::vector<std::pair<std::uint8_t, panels::DaStepOutcome>> steps;
    };
    using Job = std::function<Record(panels::DaSerialLink &link, const QString &port, int address)>;

    // `action` names a job whose dropped result is told (empty: the periodic read, dropped silently).
    void runJob(Job job, std::function<void(const Record &)> apply, const QString &action = QString());
    void applyRead(const Record &record);
    void runSet(const panels::DaSetRow &row);
    void applySet(const panels::DaSetRow &row, const QString &entered, const QByteArray &data, const Record &record);
    void showRows(std::uint8_t command, const QByteArray &reply, bool colour, bool copy);
    void ClearReadings();
    void choosePort();
    panels::DaLimits limits() const;
    void setRed(QLabel *label, bool red);

    std::shared_ptr<panels::DaSerialLink> m_link;
    std::atomic<int> m_port{1}; // 1 COM1, 2 COM2, 0 none
    std::optional<int> m_address;
    int m_failCount = 0;
    std::shared_ptr<std::atomic<int>> m_busy;
    QThreadPool m_worker;
};

TfmDev *CreateTfmAnalogModulator(QWidget *owner);

} // namespace orvik
