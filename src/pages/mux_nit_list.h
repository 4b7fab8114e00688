#pragma once

#include "pages/core/mux_nit.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QTreeWidget;
class QWidget;

namespace orvik {
class TAboutBox4;
}

namespace orvik::pages {

class TMuxSharedState;

// The NIT entry list of the multiplexer pages (two-output and teletext): one transport stream per
// row (TS id, then network id, frequency, symbol rate and mode), edited through the NIT Operate
// dialog; the page's Send button is enabled while the list has rows.
struct TMuxNitList {
    QWidget *page = nullptr;
    QTreeWidget *list = nullptr;
    QAbstractButton *send = nullptr;
    TAboutBox4 *dialog = nullptr;

    // What the operator is told when an edit is incomplete or nothing is selected.
    struct Texts {
        QString addIncomplete;
        QString modifyNoSelection;
        QString modifyIncomplete;
        QString deleteNoSelection;
    };

    std::vector<MuxNitRow> Rows() const;
    void SetRows(const std::vector<MuxNitRow> &rows) const;
    // Add: a new row started from the page's network id; Modify: the selected row.
    void Add(const QString &networkId, const Texts &texts) const;
    void Modify(const Texts &texts) const;
    void Delete(const Texts &texts) const;
    void Clear() const;
};

// What a page's NIT send takes: the network id and name as typed, the caption of the TS id column
// (named in a refused row's message), and what the page adds to the table after the name (the
// teletext page's private descriptor; false refuses the send, the page having said why).
struct TMuxNitSend {
    QString networkIdText;
    QString networkName;
    QString tsIdCaption;
    std::function<bool(MuxNitTable &)> addToTable;
};

// Builds the NIT of the list's rows and sends it to the device in one datagram. Every field is
// checked before anything is sent; each refusal and the outcome are told. The next version number
// is taken only for a NIT that is sent.
void SendMuxNit(QWidget *page, const std::vector<MuxNitRow> &rows, const TMuxNitSend &send,
                const MuxNitVariant &variant, TMuxSharedState &shared, const QString &ip, int port, int timeoutMs);

// The list file to save to or read from ("*.bin"); empty when the operator cancelled.
QString ChooseMuxNitFile(QWidget *page, bool save);

} // namespace orvik::pages
