#pragma once

#include "panels/core/da0_mux.h"
#include "panels/da0/pid_pass_page.h"
#include "toolbox/transport/address_getters.h"
#include "toolbox/widgets/kept_item.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <utility>
#include <optional>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TfmIsdbTransparentTransmit;
struct TTransparentTransmitItem;

// The decoder's "PID Pass" page: PIDs of input channels 1 to 3 passed to output A, B or both,
// optionally under a new PID. Get reads the three channel tables (0x4B), Set sends them (0x4A).
class TfmD78PidPass : public TPidPassPage
{
public:
    static constexpr int kChannels = 3;

    explicit TfmD78PidPass(QWidget *parent = nullptr);
};

// The decoder's "Transparent" page: the ISDB pass-through list (input channel, output layer, output
// channel, old and new PID), moved entry by entry with 0x58.
class TfmD78IsdbPass : public QWidget
{
public:
    using Report = std::function<void(const QString &)>;

    static constexpr int kMaxEntries = 2340;

    explicit TfmD78IsdbPass(QWidget *parent = nullptr);

    void setAddress(TAddressGetters getters) { m_address = std::move(getters); }
    void setReport(Report report) { m_report = std::move(report); }
    // How long each 0x58 request waits for its reply (10 s unless set).
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    // Texts of the frame, then the edit callback.
    void InitTexts();

    // The edit callback the frame calls for Add and Modify.
    bool D78EditIsdbPassItem(TTransparentTransmitItem &item);
    void btnGetClick();
    void btnSetClick();

    TfmIsdbTransparentTransmit *fmIsdbTransparentTransmit1 = nullptr;

private:
    QString ip() const;
    int port() const;
    void report(const QString &message) const;

    TAddressGetters m_address;
    Report m_report;
    int m_timeoutMs = 10000;
    // The device whose whole list the rows hold: Set restarts only that device's table.
    TKeptItem *m_readFrom = nullptr;
};

} // namespace orvik
