#pragma once

#include "panels/base/tfm_dev.h"

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QTabWidget;

namespace orvik {

class TBlockBinding;
class TRateChart;
class TSptsChannelFrame;
struct TBlockLayout;

// What the four-channel SPTS encoder panels (types 0x71 and 0x73) share: a common page with the ASI
// output choice and the null-packet filter, four channel pages, the real-time bit-rate monitor
// (five series: the four channels and the total or ASI rate) and the Get / Set buttons. Every
// request goes to the panel's bound address and port; the status poll runs off the GUI thread.
//
// The main block is a block binding (its layout holds the rows outside the channel records): Get
// keeps it only from a whole echoed reply, rebinding brings it back to zeros, and a Set checks that
// it was read from the bound device, with every other kept value of the panel, before its first
// datagram.
class TSptsEncoderPanel : public TfmDev
{
    Q_OBJECT

public:
    using FrameFactory = std::function<TSptsChannelFrame *(QWidget *page)>;

    TSptsEncoderPanel(int type, const TBlockLayout &mainLayout, const FrameFactory &makeFrame, QWidget *owner);
    ~TSptsEncoderPanel() override;

    void InitUI() override;
    void FactorySetting() override;

    TSptsChannelFrame *frame(int index) const { return m_frames[std::size_t(index)]; }
    // The main block as read (zeros until a Get of the bound device).
    const QByteArray &kept() const;
    // A status poll is running on a worker thread (its result not applied yet).
    bool pollBusy() const { return *m_pollBusy; }

    QTabWidget *pgc = nullptr;
    QWidget *tabCommon = nullptr;
    std::array<QWidget *, 4> tabCH{};
    QWidget *tabMonitor = nullptr;
    TRateChart *Chart1 = nullptr;
    std::array<QLabel *, 4> lblCh{};
    QLabel *lblTotal = nullptr;
    QLabel *lblAsiNumber = nullptr;
    QComboBox *cbAsiNumber = nullptr;
    QCheckBox *chkFilterNullPkt = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

    // Starts the monitor afresh (the monitor page's show).
    void tabMonitorShow();

protected:
    virtual void btnGetClick() = 0;
    virtual void btnSetClick() = 0;
    // Starts a poll off the GUI thread: the status word when asked, the rates while the monitor page
    // shows. A poll asked for while one runs is skipped.
    void StartPoll(bool withStatusWord);
    virtual void ApplyStatusWord(std::uint16_t) {}

    // The channel records of the main block, and the block with a record put back.
    static QByteArray Record(const QByteArray &block, int channel);
    static void PutRecord(QByteArray &block, int channel, const QByteArray &record);

    QFormLayout *commonForm() const { return m_commonForm; }
    int type() const { return m_type; }
    // The page name a refused Set gives.
    static QString setPage();

    TBlockBinding *m_main = nullptr;
    QString m_fifthRateCaption; // "Total " or "ASI "

private:
    void showRates(const std::optional<std::array<std::uint32_t, 5>> &rates);

    int m_type;
    std::array<TSptsChannelFrame *, 4> m_frames{};
    QFormLayout *m_commonForm = nullptr;
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
    bool m_ready = false;
};

} // namespace orvik
