#pragma once

#include "toolbox/transport/address_getters.h"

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

// Makers of the real pages (nullptr: the card page shows that the page is not built yet).
using TQamMuxPageMaker = TQamMuxPage *(*)(QWidget *parent);
using TQamMonitorPageMaker = TQamMonitorPage *(*)(QWidget *parent);

} // namespace orvik
