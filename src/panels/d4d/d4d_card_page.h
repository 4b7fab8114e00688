#pragma once

#include "panels/qam/qam_card_page.h"

#include <QtCore/QByteArray>

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;

namespace orvik {

class TBlockBinding;
class TKeptItem;
struct TD4DInputFrames;

// The card page of type 0x4D (one card): the common card page with the packet count and the
// data-share setting on its "System" tab, and a "Tuner" tab with six tuner inputs, each shown with
// the frame of its kind, read and written as one 142-byte block (0x25/0x26); the signal gauges
// follow the device on every tick while the Tuner tab is shown.
class TfmD4DParam : public TQamCardPage
{
    Q_OBJECT

public:
    explicit TfmD4DParam(QWidget *parent);
    ~TfmD4DParam() override;

    void SetupPage() override;
    void RefreshActiveTab();

    void btnTunerGetClick();
    void btnTunerSetClick();
    // The tuner block of the last successful read (empty before one).
    const QByteArray &tunerKept() const { return m_tunerKept; }
    bool tunerPollPending() const { return *m_tunerBusy; }
    TBlockBinding *packetCountBinding() const { return m_packetCount; }
    const TD4DInputFrames &tunerFrames(int channel) const;

    static constexpr int kTunerChannels = 6;

    QGroupBox *GroupBox3 = nullptr; // data share
    QCheckBox *chkShareNIT = nullptr;
    QCheckBox *chkShareEMM = nullptr;
    QCheckBox *chkFilterInputCaInfo = nullptr;
    QPushButton *btnGetData_share = nullptr;
    QPushButton *btnSetData_share = nullptr;
    QGroupBox *GroupBox4 = nullptr; // packet count
    QLineEdit *edtPkt_count = nullptr;
    QPushButton *btnPktCountGet = nullptr;
    QPushButton *btnPktCountSet = nullptr;
    QWidget *tabTuner = nullptr;
    QTabWidget *pgcTuner = nullptr;
    QPushButton *btnTunerGet = nullptr;
    QPushButton *btnTunerSet = nullptr;

private:
    void setCaptions();
    void buildTunerTab();
    void ShowTuners();
    void ShowTunerSignals(const QByteArray &block);

    std::unique_ptr<std::array<TD4DInputFrames, kTunerChannels>> m_tuners;
    TBlockBinding *m_dataShare = nullptr;
    TBlockBinding *m_packetCount = nullptr;
    QByteArray m_tunerKept;
    TKeptItem *m_tunerRead = nullptr; // where m_tunerKept was read
    std::shared_ptr<bool> m_tunerBusy = std::make_shared<bool>(false);
};

} // namespace orvik
