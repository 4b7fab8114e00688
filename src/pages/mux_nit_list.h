#pragma once

#include "pages/core/mux_nit.h"

#include <QtCore/QString>

#include <vector>

class QAbstractButton;
class QTreeWidget;
class QWidget;

namespace orvik {
class TAboutBox4;
}

namespace orvik::pages {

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

} // namespace orvik::pages
