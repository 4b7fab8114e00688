#pragma once

#include "panels/base/tfm_dev.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orvik {

class TBlockBinding;
class TKeptItem;
class TD5BPidFilterPage;
class TfmD4FScrambler;
class TfmDvbc;
class TfmLocal_time_offse_frame;
class TfmQamNIT;
class TfmRegionAndDateTime;
class TYesNoShape;

// Panel of the cable QAM modulator (device type 0x5B): modulator parameters with the J.83
// standard and constellation rules, insertion flags and table-insert mode, a once-a-second status
// poll (lamps, rates, input signal), the DVB-C input, the cable NIT, the output date and time with
// its local time offsets, and the SI buttons. Every request goes to the panel's bound address.
class TfmD5B : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmD5B(QWidget *owner = nullptr);
    ~TfmD5B() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;

    // The scrambler page's program callbacks (card 0, output channel 1 from the page): the number
    // of output programs (nothing without an echoing reply), and one 328-byte output program record
    // copied unchanged into `destination` (false, destination untouched, without a whole reply).
    static std::optional<int> GetOutPrgCount(const QString &ip, int port, int card, int outputChannel);
    static bool GetOutPrgRecord(const QString &ip, int port, std::uint8_t *destination, int card, int outputChannel,
                                int index);
    static constexpr int kOutPrgRecordSize = 328;
    // What the scrambler page is to be told: type byte, numbers taken as received.
    static constexpr int kScramblerTypeByte = 0x5B;
    static constexpr bool kScramblerSwapBytes = false;

    TBlockBinding *params() const { return m_params; }

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabParameters = nullptr;
    QWidget *tabDvbc = nullptr;
    QWidget *tabScramble = nullptr;
    TfmD4FScrambler *fmD4FScrambler1 = nullptr; // on tabScramble
    QWidget *tabNitParameters = nullptr;
    QWidget *tabPidFilter = nullptr;
    QWidget *tabTotTdt = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *Button1 = nullptr; // Get on the input page
    QPushButton *Button2 = nullptr; // Set on the input page
    QPushButton *btnParseBatSdt = nullptr;
    QPushButton *btnGetOrgSdt = nullptr;
    QPushButton *btnPsiEdit = nullptr;
    QPushButton *btnTessaly = nullptr;
    QPushButton *btnTotGet = nullptr;
    QPushButton *btnTotSet = nullptr;
    QComboBox *cbStandard = nullptr;
    QComboBox *cbConstellation = nullptr;
    QComboBox *cbTableInsert = nullptr;
    QLineEdit *edtSymbolrate = nullptr;
    QLineEdit *edtTimeout = nullptr;
    QLineEdit *edtBitRate = nullptr;
    QLineEdit *edtMaxOutRate = nullptr;
    QLineEdit *edtCurrentRate = nullptr;
    TYesNoShape *shpTSLock = nullptr;
    TYesNoShape *shpOverflow = nullptr;
    TfmDvbc *fmDvbc1 = nullptr;
    TfmQamNIT *fmQamNIT1 = nullptr;
    TfmRegionAndDateTime *fmRegionAndDateTime1 = nullptr;
    TfmLocal_time_offse_frame *fmLocal_time_offse_frame1 = nullptr;
    TD5BPidFilterPage *pidFilter = nullptr;

private:
    void buildParameters();
    void onGet();
    void onSet();
    void onStandardChange();
    void onConstellationChange();
    void applyTableInsertRule();
    void showStatus(const QByteArray &block);
    void onParseBatSdt();
    void onGetOriginalSi();
    void onNitSend();
    void onDateTimeGet();
    void onDateTimeSet();
    void report(const QString &message);
    void message(const QString &text);

    TBlockBinding *m_params = nullptr;
    // The output date and time: read from the bound unit by Get, or set by the operator for it.
    TKeptItem *m_clock = nullptr;
    // The table-insert mode, as Get read it from the bound unit.
    TKeptItem *m_tableInsert = nullptr;
    int m_tableInsertRead = 255; // the mode m_tableInsert read (cleared with it)
    // The NIT composed on its page for the bound unit.
    bool m_showingClock = false; // the panel, not the operator, is changing the pickers
    std::shared_ptr<bool> m_pollBusy;
};

TfmDev *CreateTfmD5B(QWidget *owner);

} // namespace orvik
