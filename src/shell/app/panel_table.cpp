/*
 * Builds device panels on tab sheets and records them in a fixed-size table that is searched by
 * type key. The two public creators check whether the type may be shown, then share
 * makePanelSheet, which has CreatePanelTab build the panel and afterwards enters it in the table
 * and hides its tab. Until that entry is made, FindPanel cannot return the new panel.
 */
#include "shell/app/panel_table.h"

#include "toolbox/texts/device_types.h"
#include "shell/app/t_form1.h"
#include "panels/base/tfm_dev.h"
#include "shell/app/operation_area.h"
#include "toolbox/transport/receive_wait.h"

#include <QtWidgets/QTabWidget>

namespace orvik {

std::array<TPanelEntry, kPanelTableSize> g_PanelTable{};
int g_PanelCount = 0;
QList<TfmDev *> g_CloseList;

void AddPanelEntry(TfmDev *panel, int typeKey)
{
    if (g_PanelCount >= kPanelTableSize)
        return;
    g_PanelTable[std::size_t(g_PanelCount)] = TPanelEntry{panel, typeKey};
    ++g_PanelCount;
}

TfmDev *FindPanel(int typeKey)
{
    // Scans only the filled part, in creation order, so with duplicate keys the earliest panel
    // wins and a key of 0 does not match unused slots.
    for (int i = 0; i < g_PanelCount; ++i)
        if (g_PanelTable[std::size_t(i)].typeKey == typeKey)
            return g_PanelTable[std::size_t(i)].panel;
    return nullptr;
}

TfmDev *SelectedPanel()
{
    return Form1 ? FindPanel(Form1->SelectedType()) : nullptr;
}

void ClearPanelTable()
{
    g_PanelTable.fill(TPanelEntry{});
    g_PanelCount = 0;
}

void CreatePanelTab(const QString &caption, TfmDev *&panel, QWidget *&sheet, TForm1 &main,
                    TPanelFactory factory, bool eventsBetweenSteps)
{
    // The panel is built on a sheet the page control does not show: nothing is laid out or painted
    // before the panel is shown (hiding the whole page control meanwhile would repaint the window).
    QTabWidget *pages = main.PageControl1;
    sheet = new QWidget(pages);
    pages->addTab(sheet, caption);
    const auto step = [&] {
        if (eventsBetweenSteps)
            RunWaitHooksNow();
    };
    // Must come before the first step(), since the events run there could otherwise show the
    // half-built sheet.
    if (eventsBetweenSteps)
        pages->setTabVisible(pages->indexOf(sheet), false);

    panel = factory(sheet);
    step();

    // Parked, the panel asks its device nothing while the window's events run.
    TfmDev::Park(panel);
    panel->InitUI();
    panel->SetActive(false);
    TfmDev::HandImageList(panel, &main.ImageList2);
    step();

    // Last, because it moves the finished panel from the sheet into the scroll area's viewport.
    HoldInScrollArea(sheet, panel);
}

namespace {

void makePanelSheet(TForm1 &main, int type, const QString &caption, TPanelFactory factory,
                    bool eventsBetweenSteps = false)
{
    TfmDev *panel = nullptr;
    QWidget *sheet = nullptr;
    CreatePanelTab(caption, panel, sheet, main, factory, eventsBetweenSteps);
    QTabWidget *pages = main.PageControl1;
    const int index = pages->indexOf(sheet);
    pages->setTabText(index, caption);
    // Only the low byte is used. Type 0x1A gives "TabDev1A": toUpper raises the hex digits but
    // also the prefix, which the replace then restores.
    sheet->setObjectName(QStringLiteral("TabDev%1").arg(type & 0xFF, 2, 16, QLatin1Char('0')).toUpper()
                             .replace(QStringLiteral("TABDEV"), QStringLiteral("TabDev")));
    AddPanelEntry(panel, type);
    pages->setTabVisible(index, false);
}

} // namespace

void CreateBuiltinPanelTab(TForm1 &main, int type, quint16, const QString &caption, TPanelFactory factory)
{
    if (!IsDevTypeEnabled(type))
        return;
    makePanelSheet(main, type, caption, factory);
    AddDevListEntry(type);
}

void CreateRegisteredPanelTab(TForm1 &main, int type, quint16 subtype, const QString &caption,
                              TPanelFactory factory, bool eventsBetweenSteps)
{
    // A non-zero subtype gets its panel even when the type is disabled.
    if (!IsDevTypeEnabled(type) && subtype == 0)
        return;
    makePanelSheet(main, type, caption, factory, eventsBetweenSteps);
}

} // namespace orvik
