#pragma once

#include "toolbox/transport/address_getters.h"

#include <QtCore/QString>

class QWidget;

namespace orvik {

class TImageList;
class TfmDev;

// What a card page asks of its multiplex page (the "Mux" tab). The multiplex pages are frames of
// their own; a card page reaches them only through these operations.
class TQamMuxPage
{
public:
    virtual ~TQamMuxPage() = default;
    virtual QWidget *widget() = 0;
    // Set-up: the owner panel, then the address.
    virtual void InitUI(TfmDev *owner) = 0;
    virtual void SetAddress(TAddressGetters address) = 0;
    // The card and output channel every later request of the page carries.
    virtual void SetCard(int card) = 0;
    virtual void SetOutCh(int outCh) = 0;
    // Reads of an output channel chosen while the device is online: the PID mapping switch and both
    // program trees, the scrambler page's refresh, the transport-stream parameters, the
    // pass-through table.
    virtual void Refresh() = 0;
    virtual void RefreshScrambler() = 0;
    virtual void GetParams() = 0;
    virtual void GetPassThrough() = 0;
    // The scrambler link status, on the panel's tick while the Mux tab is shown.
    virtual void RefreshScramblerStatus() = 0;
    virtual void SetImages(TImageList *images) = 0;

    // Pages whose card page adapts them to the device's hardware variant (0x4F); the others ignore
    // these. The IP input tree of the chosen output channel, read before Refresh.
    virtual void BuildSelectedInputTree() {}
    // The page's own tick while the Mux tab is shown (rates and overflow lamp).
    virtual void RefreshStatus() {}
    // The parse time-out edit, in seconds.
    virtual void ShowTimeout(const QString &seconds) { static_cast<void>(seconds); }
    // Controls and tabs the variant shows or hides.
    struct TVariantControls
    {
        bool tvct = false;          // the virtual channel table button
        bool ipScrambled = true;
        bool isBatChannel = false;
        bool outputStream2 = false; // the second output stream edit, its label and the Mbps label
        bool sdt = true;
        bool transparentIp = true;
        bool nitInsert = true;
        bool nitTab = true;
        bool scramblerTab = true;
    };
    virtual void ShowVariantControls(const TVariantControls &shown) { static_cast<void>(shown); }
};

// What a card page asks of its monitor page (the "Monitor" tab).
class TQamMonitorPage
{
public:
    virtual ~TQamMonitorPage() = default;
    virtual QWidget *widget() = 0;
    // Card and address; then Init restarts the chart (no request).
    virtual void SetCard(int card, TAddressGetters address) = 0;
    virtual void Init() = 0;
    // One sample, on the panel's tick while the Monitor tab is shown.
    virtual void AddSample() = 0;
};

// Makers of the pages; every card profile names both.
using TQamMuxPageMaker = TQamMuxPage *(*)(QWidget *parent);
using TQamMonitorPageMaker = TQamMonitorPage *(*)(QWidget *parent);

} // namespace orvik
