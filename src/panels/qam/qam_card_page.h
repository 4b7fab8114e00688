#pragma once

#include "panels/qam/qam_card_subpages.h"
#include "panels/qam/qam_input_page.h"
#include "panels/qam/qam_output_page.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QFrame>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QPushButton;
class QTabBar;
class QTabWidget;

namespace orvik {

class TBlockBinding;
class TKeptItem;
class TYesNoShape;

// What the chosen output channel reads when the device is online.
enum class QamOutChannelReads {
    All,         // multiplex page, scrambler refresh, parameters, pass-through
    RefreshOnly, // multiplex page only
    Nothing,     // card and channel are only passed on
    NoScrambler, // multiplex page, parameters, pass-through
};

// The parameter tab a card page carries.
enum class QamCardParams {
    GatewayAndService, // "Params": IP output gateway and the device's service address
    None,
    ServiceOnly,       // "Parameters": the service address (its PSI/SI button hidden)
};

// Connects the Get and Set buttons of the device's service address (a device-wide block): Set
// writes the address back only when a Get read it from the device `address` names now, otherwise
// it says so and sends nothing, so untouched edits or another device's address never reach it.
// The record of where the service address was read, for a read made elsewhere (ReadBlocksInOneJob).
TKeptItem *OwnQamServiceAddressButtons(TBlockBinding *service, QAbstractButton *get, QAbstractButton *set,
                                       QWidget *form, TAddressGetters address);

// Reads `blocks` of the unit at ip:port in turn as one device job of `owner`, a step a block, each
// with its own request and time-out on copies. Once the job is Done for the unit shown, each block is
// taken as its Get takes it (TBlockBinding::TakeRead): the results, in order. A Cancel takes none.
std::optional<std::vector<BlockExchangeResult>> ReadBlocksInOneJob(QWidget *owner, const QString &caption,
                                                                   const QString &ip, int port,
                                                                   const std::vector<TBlockBinding *> &blocks);

// One copy of the card page: the differences of the types that share it.
struct TQamCardPageProfile
{
    int type = 0x91;
    QamCardParams params = QamCardParams::GatewayAndService;
    const char *outTabPrefix = "OUT";
    int outTabsAtSetup = 4;
    QamOutChannelReads outChannelReads = QamOutChannelReads::All;
    bool muxTickScramblerStatus = true; // the tick reads the scrambler link while Mux is shown
    bool statusLamp = false;            // 0x4C: device status lamp on "In", read on every tick
    bool outputStatusAgain = false;     // the tick ends with one more output status read
    int psiEditorKind = 3;              // the table editor kind of "PSI/SI Editor"
    TQamInputPageProfile input;
    TQamOutputPageProfile output;
    TQamMuxPageMaker makeMux = nullptr;
    TQamMonitorPageMaker makeMonitor = nullptr;
};

// The page of one card of a QAM card panel: tabs In (IP inputs), Mux (the multiplex page and the
// output channel tabs under it), Out (QAM outputs), Monitor and, by copy, a parameter tab. It hands
// card number and address to its sub-pages, reads a sub-page when its tab is shown while the device
// is online, and refreshes the sub-page of the shown tab on the panel's tick.
class TQamCardPage : public QFrame
{
    Q_OBJECT

public:
    TQamCardPage(QWidget *parent, const TQamCardPageProfile &profile);

    // Card number, address and owner panel; then SetupPage once.
    void SetCard(int card, TAddressGetters address, TfmDev *owner);
    virtual void SetupPage();

    // Replaces the output channel tabs: "<prefix>01".. with the values 1..count, then selects the
    // first, which hands output channel 1 to the multiplex page and reads it, unless its reads ran
    // already for this binding of the unit.
    void SetOutputTabs(int count);
    // Runs `change`, a change of the tabs the page offers (a hardware variant's): a tab it brings to
    // the front, because the one in front went, reads nothing this binding of the unit read already.
    void ChangeOfferedTabs(const std::function<void()> &change);
    void RefreshActiveTab();
    virtual void SetImages(TImageList *images);
    // Reads what the parameter tab shows of the card (the service address, the gateway when the
    // page has one, then `more`) as one job (ReadBlocksInOneJob).
    void ReadParamBlocks(const std::vector<TBlockBinding *> &more = {});
    // The output page forgets the hardware variant its parts adapted to; online it reads it again.
    void ResetOutputVariants(bool online);

    // Replaces the multiplex or monitor page (the page that was there is deleted).
    void SetMuxPage(TQamMuxPage *page);
    void SetMonitorPage(TQamMonitorPage *page);

    int card() const { return m_card; }
    TQamInputPage *inputPage() const { return m_input; }
    TQamOutputPage *outputPage() const { return m_output; }
    TQamMuxPage *muxPage() const { return m_mux; }
    TQamMonitorPage *monitorPage() const { return m_monitor; }

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabIp = nullptr;
    QWidget *tabMul = nullptr;
    QWidget *tabCh = nullptr;
    QWidget *tabMonitor = nullptr;
    QWidget *tabParams = nullptr; // "Params" or "Parameters"; nullptr without one
    QTabBar *TabSet1 = nullptr;
    QPushButton *btnGetXX = nullptr;
    QPushButton *btnSetXX = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnPsiEdit = nullptr;
    TYesNoShape *ShaStatus = nullptr;
    QWidget *Panel1 = nullptr; // hosts the status lamp

signals:
    // The parameter tab was shown (the panel of 0x91 reads both groups of card 1 then).
    void paramsShown();

protected:
    bool online() const;
    // Runs after the reads of an output channel chosen while the device is online.
    virtual void afterOutChannelReads() {}
    // True once the reads of the chosen output channel (with afterOutChannelReads) ran for this
    // binding of the unit.
    bool channelReadForBoundUnit() const;
    // True while ChangeOfferedTabs runs its change.
    bool layoutFront() const { return m_layoutFront; }
    // The tabs whose reads the channel read makes (the multiplex page's own; a page whose
    // afterOutChannelReads reads more names those tabs too).
    virtual bool channelReadCovers(const QWidget *tab) const { return tab == tabMul; }
    const TAddressGetters &address() const { return m_address; }

private:
    void buildParams();
    void tabShown(int index);
    void TabSet1Change(int index);
    void refreshStatusLamp();

    TQamCardPageProfile m_profile;
    int m_card = 1;
    TAddressGetters m_address;
    TfmDev *m_owner = nullptr;
    TQamInputPage *m_input = nullptr;
    TQamOutputPage *m_output = nullptr;
    TQamMuxPage *m_mux = nullptr;
    TQamMonitorPage *m_monitor = nullptr;
    TBlockBinding *m_gateway = nullptr;
    TBlockBinding *m_service = nullptr;
    TKeptItem *m_serviceFrom = nullptr;
    std::shared_ptr<bool> m_lampBusy = std::make_shared<bool>(false);
    // The output channel whose reads ran last, and the binding of the unit they ran for.
    std::optional<std::pair<int, TShownUnit>> m_channelRead;
    bool m_layoutFront = false;
};

} // namespace orvik
