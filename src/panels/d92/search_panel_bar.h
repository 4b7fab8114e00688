#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/d92_blocks.h"

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <QtWidgets/QPushButton>

#include <array>
#include <functional>
#include <optional>
#include <span>

class QHBoxLayout;

namespace orvik {

class TYesNoShape;

// The bottom bar of the panels that search for programs (the transcoders 0x92 and 0xA0, the decoder
// 0x78): Get, Set, Search, Reset and Save, the line lamp and the four search-state lamps.
struct TSearchPanelBarControls {
    QHBoxLayout *layout = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnsearch = nullptr;
    QPushButton *btnreset = nullptr;
    QPushButton *btnSave = nullptr;
    TYesNoShape *shpLine = nullptr;
    std::array<TYesNoShape *, 4> shpSearchState{};
};

// Makes the bar's controls, children of `owner`, in one row.
TSearchPanelBarControls MakeSearchPanelBarControls(QWidget *owner);

// Makes the bar into the panel's members of the same names and binds its buttons to the panel's
// handlers (Save is the panel's SaveToFlash). Returns the row for the panel to lay out.
template <class Panel>
struct TSearchPanelHandlers {
    void (Panel::*get)();
    void (Panel::*set)();
    void (Panel::*reset)();
    void (Panel::*search)();
};

template <class Panel>
QHBoxLayout *MakeSearchPanelBar(Panel *panel, TSearchPanelHandlers<Panel> handlers)
{
    const TSearchPanelBarControls bar = MakeSearchPanelBarControls(panel);
    panel->btnGet = bar.btnGet;
    panel->btnSet = bar.btnSet;
    panel->btnsearch = bar.btnsearch;
    panel->btnreset = bar.btnreset;
    panel->btnSave = bar.btnSave;
    panel->shpLine = bar.shpLine;
    for (std::size_t i = 0; i < bar.shpSearchState.size(); ++i)
        panel->shpSearchState[i] = bar.shpSearchState[i];
    QObject::connect(bar.btnGet, &QPushButton::clicked, panel, [panel, handlers] { (panel->*handlers.get)(); });
    QObject::connect(bar.btnSet, &QPushButton::clicked, panel, [panel, handlers] { (panel->*handlers.set)(); });
    QObject::connect(bar.btnreset, &QPushButton::clicked, panel, [panel, handlers] { (panel->*handlers.reset)(); });
    QObject::connect(bar.btnsearch, &QPushButton::clicked, panel, [panel, handlers] { (panel->*handlers.search)(); });
    QObject::connect(bar.btnSave, &QPushButton::clicked, panel, [panel] { panel->SaveToFlash(); });
    return bar.layout;
}

// How a program search that ran to its end came out: the last status read (nothing when the last
// request failed) and the messages it has for the operator.
struct TProgramSearchEnd
{
    std::optional<panels::ProgramSearchStatus> last;
    QStringList messages;
};

// Runs the program search as a device job with the bar's lamps: while it runs the line lamp shows
// and Search is disabled, the search-state lamps and the job's bar show its steps; Cancel ends it.
// The job polls only the unit the search began on: `readStatus` reads the raw search status block
// and holds copies (address, port), never the panel; `nowMs` and `wait` run on the job's worker.
// At the end the lamps are hidden and Search enabled again, and the search's messages are told.
// Nothing when the operator cancelled or the panel shows another unit by then (nothing is applied).
// The panel has written the search's settings before: a Cancel is told as leaving the unit with
// them, searching, and only the waiting stopped.
std::optional<TProgramSearchEnd> RunSearchOnBar(QWidget *panel, TYesNoShape *line, QPushButton *search,
                                                std::span<TYesNoShape *const> states, std::function<qint64()> nowMs,
                                                std::function<void(int)> wait,
                                                std::function<std::optional<QByteArray>()> readStatus);

template <class Panel>
std::optional<TProgramSearchEnd> RunSearchOnBar(Panel *panel, std::function<qint64()> nowMs, std::function<void(int)> wait,
                                                std::function<std::optional<QByteArray>()> readStatus)
{
    return RunSearchOnBar(panel, panel->shpLine, panel->btnsearch, panel->shpSearchState, std::move(nowMs),
                          std::move(wait), std::move(readStatus));
}

// The search loop's clock (ms since the first call) and wait on the real time. The wait sleeps on
// the job's worker and ends at once when the job is cancelled.
qint64 SearchClockMs();
void SearchWaitMs(int ms);

} // namespace orvik
