#include "every_sheet.h"
#include "main_window_fixture.h"
#include "sheet_layout_check.h"
#include "widest_values.h"

#include "panels/base/tfm_dev.h"
#include "panels/panel_registry.h"
#include "shell/app/operation_area.h"
#include "shell/app/shared_dialogs.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/wheel_guard.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <algorithm>

namespace orvik {
namespace {

constexpr QSize kSmallestScreenWindow(1024, 700);
constexpr QSize kLaptopWindow(1366, 768);

// Every panel and page the window can show, each shown alone in the operation area.
class OperationAreaTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_sheets = test::MakeEverySheet(*m_window);
        ASSERT_GT(m_sheets.size(), PanelRegistrations().size() + BuiltinPanels().size());
    }

    std::vector<test::TSheetUnderTest> m_sheets;
};

// Shown alone in the window, each sheet leaves the window's minimum within an ordinary screen; at
// 1366 x 768 its content keeps its own minimum (the scroll area takes what the window lacks) and no
// two of its controls overlap, stick out or are squashed (on every page of its tab widgets).
TEST_F(OperationAreaTest, EveryPanelAndPageFitsTheWindowAndNoControlsOverlap)
{
    m_window->resize(kLaptopWindow);
    m_window->show();
    for (const test::TSheetUnderTest &sheet : m_sheets) {
        SCOPED_TRACE(sheet.name.toStdString());
        test::ShowOnlySheet(*m_window, sheet.sheet);
        const QSize least = m_window->minimumSizeHint().expandedTo(m_window->minimumSize());
        EXPECT_LE(least.width(), kSmallestScreenWindow.width());
        EXPECT_LE(least.height(), kSmallestScreenWindow.height());
        const QStringList faults = test::LayoutFaults(sheet.content);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        const QSize content = sheet.content->size();
        const QSize contentLeast = sheet.content->minimumSizeHint();
        EXPECT_GE(content.width(), contentLeast.width());
        EXPECT_GE(content.height(), contentLeast.height());
        // Shown the widest values a unit may give them, no edit or list cuts its text and the
        // controls beside them still fit.
        test::ShowWidestValues(sheet.content);
        const QStringList widest = test::LayoutFaults(sheet.content);
        EXPECT_TRUE(widest.isEmpty()) << "widest values:\n" << widest.join(QLatin1Char('\n')).toStdString();
    }
}

// The check finds an edit, a spin box or a list whose text is wider than the room the control
// gives it (a list's text being its note while it shows no row), and nothing once they are wide.
TEST(LayoutCheck, FindsEditsAndListsThatCutTheirText)
{
    QWidget form;
    auto *edit = new QLineEdit(QStringLiteral("6.875"), &form);
    auto *spin = new QSpinBox(&form);
    spin->setRange(0, 99999);
    spin->setValue(12345);
    auto *list = new QComboBox(&form);
    list->addItems({QStringLiteral("6MHz"), QStringLiteral("8MHz")});
    list->setCurrentIndex(-1);
    list->setPlaceholderText(QStringLiteral("7: not one of this list's values"));
    const std::vector<QWidget *> controls{edit, spin, list};
    form.resize(400, 200);
    form.show();
    for (std::size_t i = 0; i < controls.size(); ++i)
        controls[i]->setGeometry(0, int(i) * 30, 30, 24);
    const QStringList narrow = test::LayoutFaults(&form);
    EXPECT_EQ(narrow.filter(QStringLiteral("cuts its text")).size(), 3) << narrow.join(QLatin1Char('\n')).toStdString();
    for (std::size_t i = 0; i < controls.size(); ++i)
        controls[i]->setGeometry(0, int(i) * 30, 300, 24);
    const QStringList wide = test::LayoutFaults(&form);
    EXPECT_TRUE(wide.isEmpty()) << wide.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OperationAreaTest, TheTallestPanelScrollsAndTheTreeAndListsStayInTheirPlaces)
{
    const auto tallest = std::max_element(m_sheets.begin(), m_sheets.end(), [](const auto &a, const auto &b) {
        return a.content->minimumSizeHint().height() < b.content->minimumSizeHint().height();
    });
    m_window->resize(kSmallestScreenWindow);
    m_window->show();
    test::ShowOnlySheet(*m_window, tallest->sheet);
    ASSERT_EQ(m_window->size(), kSmallestScreenWindow);

    auto *scroll = tallest->sheet->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(tallest->content->height(), scroll->viewport()->height()); // the case worth looking at
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), tallest->content->height() - scroll->viewport()->height());
    EXPECT_EQ(SheetOf(m_window->PageControl1, tallest->content), tallest->sheet);

    // The tree, the Info Box and the report list are on the screen, at their own minimum or more,
    // with the tree left of the operation area and the lists below it.
    for (QWidget *part : {static_cast<QWidget *>(m_window->TreeView1), static_cast<QWidget *>(m_window->ListView3),
                          static_cast<QWidget *>(m_window->ListView2)}) {
        SCOPED_TRACE(part->objectName().toStdString());
        EXPECT_TRUE(part->isVisible());
        EXPECT_GE(part->height(), part->minimumSizeHint().height());
        EXPECT_GE(part->width(), part->minimumSizeHint().width());
        const QRect onWindow(part->mapTo(m_window.get(), QPoint(0, 0)), part->size());
        EXPECT_TRUE(m_window->rect().contains(onWindow));
    }
    const QPoint area = m_window->PageControl1->mapTo(m_window.get(), QPoint(0, 0));
    EXPECT_LT(m_window->TreeView1->mapTo(m_window.get(), QPoint(0, 0)).x(), area.x());
    EXPECT_GT(m_window->ListView2->mapTo(m_window.get(), QPoint(0, 0)).y(), area.y() + m_window->PageControl1->height() - 1);
    EXPECT_FALSE(m_window->Splitter1->childrenCollapsible());
}

// The "not read" line below a panel's sheet comes and goes without moving a control: its room is
// kept while it is hidden.
TEST(ReadStateLine, ShowingAndHidingItMovesNoControl)
{
    QWidget sheet;
    sheet.resize(400, 300);
    auto *panel = new TfmDev;
    new TKeptState(panel, [] {}); // a panel that keeps something shows the line until it reads
    auto *column = new QVBoxLayout(panel);
    column->addStretch();
    auto *get = new QPushButton(QStringLiteral("Get"), panel);
    column->addWidget(get); // anchored to the bottom: it would follow the scroll area's height
    HoldInScrollArea(&sheet, panel);
    sheet.show();
    const auto placeOfGet = [&] {
        sheet.layout()->activate();
        QCoreApplication::processEvents();
        return get->mapTo(&sheet, QPoint(0, 0));
    };
    const QPoint before = placeOfGet();
    ASSERT_TRUE(panel->ReadStateLabel()->isHidden());

    panel->SetDevice(QStringLiteral("127.0.0.1"), 4000); // bound, nothing read: the line shows
    ASSERT_FALSE(panel->ReadStateLabel()->isHidden());
    EXPECT_EQ(placeOfGet(), before);
    panel->NoteDeviceRead();
    ASSERT_TRUE(panel->ReadStateLabel()->isHidden());
    EXPECT_EQ(placeOfGet(), before);
}

// The wheel over a panel's combo box or spin box that has no focus scrolls the sheet and changes
// nothing (nor gives the control the focus); over the focused one it changes the value. A control
// made after the panel was put on its sheet (a lazily built tab) is held the same way.
TEST(WheelOverASheet, ScrollsThePageUnlessTheControlHasTheFocus)
{
    QWidget sheet;
    sheet.resize(300, 200);
    auto *panel = new TfmDev;
    auto *column = new QVBoxLayout(panel);
    auto *combo = new QComboBox(panel);
    combo->addItems({QStringLiteral("2k"), QStringLiteral("4k"), QStringLiteral("8k")});
    auto *spin = new QSpinBox(panel);
    spin->setRange(0, 255);
    spin->setValue(5);
    // A tab bar that chooses what the controls beside it show (a layer, a part).
    auto *layers = new QTabWidget(panel);
    layers->addTab(new QWidget, QStringLiteral("Layer A"));
    layers->addTab(new QWidget, QStringLiteral("Layer B"));
    column->addWidget(combo);
    column->addWidget(spin);
    column->addWidget(layers);
    QScrollArea *scroll = HoldInScrollArea(&sheet, panel);
    auto *later = new QComboBox;
    later->addItems({QStringLiteral("off"), QStringLiteral("on")});
    column->addWidget(later);
    column->addSpacing(1000); // taller than the sheet: the sheet scrolls
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    const auto turnDown = [](QWidget *control) {
        const QPointF at(control->width() / 2.0, control->height() / 2.0);
        QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(control, &wheel);
    };
    for (QWidget *control : std::initializer_list<QWidget *>{combo, spin, later, layers->tabBar()}) {
        SCOPED_TRACE(control->metaObject()->className());
        if (control != layers->tabBar()) {
            EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus);
        }
        bar->setValue(0);
        turnDown(control);
        EXPECT_GT(bar->value(), 0);
        EXPECT_FALSE(control->hasFocus());
    }
    EXPECT_EQ(layers->currentIndex(), 0);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(spin->value(), 5);
    EXPECT_EQ(later->currentIndex(), 0);

    bar->setValue(0);
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    turnDown(combo);
    EXPECT_EQ(combo->currentIndex(), 1);
    spin->setFocus();
    ASSERT_TRUE(spin->hasFocus());
    turnDown(spin);
    EXPECT_EQ(spin->value(), 4);
    EXPECT_EQ(bar->value(), 0);
}

// The shared dialogs (the program and NIT-row editors among them) are covered as panels are: their
// unfocused lists and tab bars leave the wheel alone.
TEST(WheelOverASharedDialog, LeavesItsUnfocusedControlsAlone)
{
    CreateSharedDialogs();
    const auto destroy = qScopeGuard([] { DestroySharedDialogs(); });
    int held = 0;
    for (QDialog *dialog : std::initializer_list<QDialog *>{frmPrgEditing.get(), frmPrgEditingV2.get(), frmNitEditing.get()}) {
        ASSERT_NE(dialog, nullptr);
        SCOPED_TRACE(dialog->objectName().toStdString());
        for (const QWidget *control : dialog->findChildren<QWidget *>()) {
            if (!qobject_cast<const QComboBox *>(control) && !qobject_cast<const QAbstractSpinBox *>(control)
                && !qobject_cast<const QTabBar *>(control))
                continue;
            EXPECT_TRUE(WheelPassesOver(control)) << control->objectName().toStdString();
            ++held;
        }
    }
    EXPECT_GT(held, 0);
}

// Every dialog of the registry says in its title what it is for (none opens as an untitled window).
TEST(SharedDialogTitles, EveryDialogHasATitle)
{
    CreateSharedDialogs();
    const auto destroy = qScopeGuard([] { DestroySharedDialogs(); });
    for (const TSharedDialogRow &row : SharedDialogRows()) {
        QDialog *dialog = row.create();
        ASSERT_NE(dialog, nullptr) << row.className;
        EXPECT_FALSE(dialog->windowTitle().trimmed().isEmpty()) << row.className;
    }
}

} // namespace
} // namespace orvik
