#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/encoder_mul_exchange.h"
#include "panels/mul/encoder_mul_owner.h"
#include "panels/mul/mul_helper.h"

#include <cstdint>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace orvik {

class TIPEdit;
class TfmMonitor1Out;

// What every encoder panel with a built-in program multiplexer shares (the four-channel H.264
// encoders and the 4-in-1 encoder): the page tabs, the output address rows of the common page,
// the multiplexer page driven by MulHelper, the bit-rate monitor page and the report rows.
// The panel adds its pages in its own order; every request goes to its bound address and port.
class TEncoderMulPanel : public TfmDev, public EncoderMulOwner
{
    Q_OBJECT

public:
    ~TEncoderMulPanel() override;

    MulHelper &mulHelper() { return m_mul; }

    QTabWidget *pgc = nullptr;
    QWidget *tabMul = nullptr;
    QWidget *tabMonitor = nullptr;
    TfmMonitor1Out *fmMonitor = nullptr;
    // Output address rows of the common page.
    QLabel *lblIp = nullptr;
    QWidget *pnlIp = nullptr;
    TIPEdit *ipOutput = nullptr;
    QLabel *lblPort = nullptr;
    QLineEdit *edtPort = nullptr;
    // Multiplexer page.
    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnSelectPrg = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QPushButton *btnModifPrg = nullptr;
    QPushButton *btnRefreshOut = nullptr;
    QLabel *lblTimeout = nullptr;
    QLineEdit *edtTimeout = nullptr;

protected:
    // Makes the panel's column with the page tabs; the multiplexer has `mulChannels` input
    // channels of `programsPerChannel` programs each.
    TEncoderMulPanel(std::uint8_t type, const panels::EncoderMulCommands &commands, int mulChannels,
                     int programsPerChannel, QWidget *owner);

    // The panel's column: the page tabs, then whatever the panel adds below them.
    QVBoxLayout *panelColumn() const { return m_panelColumn; }
    // Adds the IP address and port rows to a page's form.
    void AddOutputAddressRows(QWidget *page, QFormLayout *form);
    // An IP edit filling `panel`.
    static TIPEdit *MakePanelIpEdit(QWidget *panel, const char *name);
    // Adds the multiplexer page and wires its buttons.
    void AddMulPage();
    // Adds the bit-rate monitor page.
    void AddMonitorPage();
    // The multiplexer page's captions.
    void InitMulTexts();
    // Hands the multiplexer trees to MulHelper (once).
    void InitMulHelper();
    // The time-out edit holds a whole number of seconds; otherwise a message and false.
    bool timeoutTyped();
    // One row of the report list.
    void Report(const QString &message);

    virtual void btnModifPrgClick();
    // Refreshes every output channel and opens the output tree.
    virtual void btnRefreshOutClick();

    // EncoderMulOwner.
    QString MulDeviceIp() const override { return GetDeviceIp(); }
    int MulDevicePort() const override { return GetDevicePort(); }
    QTreeWidget *MulInputTree() const override { return tvInputProgram; }
    void MulPressRefreshOutput() override;
    // Select and Cancel Program wait for the unit (the table's read, its write and the channel's
    // notice): a device job.
    PrgOnOffEnd SwitchPrgOnOff(std::uint8_t ch, std::uint8_t prg, int at, std::uint8_t value) override;
    int MulTableTimeoutMs() const override;
    void MulReport(const QString &message) override { Report(message); }

    MulHelper m_mul;

private:
    void btnRefreshInputClick();

    int m_mulChannels;
    int m_programsPerChannel;
    QVBoxLayout *m_panelColumn = nullptr;
};

} // namespace orvik
