/*
 * Fills a main window with its panel tabs and describes the resulting sheets. Panels are first
 * made or looked up and paired with their class names; a walk over the tabs then compares those
 * pointers with what each sheet holds to name it. A sheet from that list can then be shown alone.
 */
#include "every_sheet.h"

#include "panels/base/tfm_dev.h"
#include "panels/panel_registry.h"
#include "shell/app/panel_table.h"
#include "shell/app/t_form1.h"
#include "toolbox/texts/device_types.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>

#include <utility>

namespace orvik::test {

namespace every_sheet {

struct NamedPanel {
    const TfmDev *panel;
    QString name;
};

} // namespace every_sheet

std::vector<TSheetUnderTest> MakeEverySheet(TForm1 &window)
{
    window.MakePendingPanels();
    std::vector<every_sheet::NamedPanel> named;
    for (const TPanelRegistration &row : PanelRegistrations()) {
        TDevInfo *info = g_DevInfos.FindByType(row.type);
        if (info && !info->created) {
            // A type the enabled lists leave out is still made for a hardware subtype.
            const quint16 subtype = IsDevTypeEnabled(row.type) ? 0 : 1;
            CreateRegisteredPanelTab(window, row.type, subtype, info->displayName, info->factory);
            // The check above reads this flag, so a second call on the same records makes no
            // second tab.
            info->created = true;
        }
        named.push_back({FindPanel(row.type), QString::fromUtf8(row.panelClass)});
    }
    for (const TBuiltinPanel &row : BuiltinPanels()) {
        // Keys 17 and 16 are panels the window holds itself. Other rows are looked up in the panel
        // table, a BuiltinTab under its enabledBy type and the rest under their own key.
        TfmDev *panel = row.key == 17   ? window.FE1AdapterPanel
                        : row.key == 16 ? window.FTransMuxPanel
                                        : FindPanel(row.kind == TBuiltinPanelKind::BuiltinTab ? row.enabledBy : row.key);
        if (!panel) {
            QWidget *sheet = nullptr;
            CreatePanelTab(QString::fromUtf8(row.caption), panel, sheet, window, row.factory);
            sheet->setObjectName(QLatin1String(row.sheetName));
        }
        named.push_back({panel, QString::fromUtf8(row.panelClass)});
    }

    std::vector<TSheetUnderTest> sheets;
    QTabWidget *pages = window.PageControl1;
    for (int i = 0; i < pages->count(); ++i) {
        QWidget *sheet = pages->widget(i);
        // Direct children only: a scroll area deeper inside a panel must not be taken for the
        // sheet's own.
        auto *scroll = sheet->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        TSheetUnderTest entry{sheet->objectName(), sheet, scroll ? scroll->widget() : sheet};
        for (const every_sheet::NamedPanel &panel : named) {
            // Both pointers can be null, a failed lookup and an empty scroll area, and must not
            // count as a match. Unmatched sheets keep their object name.
            if (panel.panel && panel.panel == entry.content)
                entry.name = panel.name;
        }
        sheets.push_back(std::move(entry));
    }
    return sheets;
}

void ShowOnlySheet(TForm1 &window, QWidget *sheet)
{
    QTabWidget *pages = window.PageControl1;
    // For a widget that is not a page this is -1, and the loop then hides every tab.
    const int shown = pages->indexOf(sheet);
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabVisible(i, i == shown);
    pages->setCurrentIndex(shown);
    // A layout that grows tells its parent with a new posted request: a few rounds carry it to the top.
    for (int round = 0; round < 12; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
}

} // namespace orvik::test
