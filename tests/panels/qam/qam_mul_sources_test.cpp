#include "panels/qam/qam_mul_page.h"
#include "panels/qam/qam_test_support.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvik;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;
using orvik::test::QamWords;

namespace {

QByteArray srcBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

class QamMulSources : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        device.onPrefix(QByteArray("G", 1), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r}}; });
        page = std::make_unique<TfmQamMul>(nullptr, QamMulProfile(0x86));
        page->InitUI(nullptr);
        page->SetAddress({[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->SetCard(1);
        page->SetOutCh(2);
    }
    QByteArray h(std::initializer_list<int> tail) const { return srcBytes({0x47, 0x86}) + srcBytes(tail); }
    // The operator picks `text` in the box of row `row` (0-based).
    void choose(int row, const char *text)
    {
        QComboBox *box = page->cbChSel[size_t(row)];
        box->setCurrentIndex(box->findText(QLatin1String(text)));
        emit box->activated(box->currentIndex());
    }
    std::vector<int> commands() const
    {
        std::vector<int> found;
        for (const QByteArray &r : device.requests())
            found.push_back(quint8(r[2]));
        return found;
    }
    QByteArray record(quint32 number) const
    {
        return (QamWords({0, 0, number, 0x100, 0x101}) + QByteArray("P")).leftJustified(TMuxPrgRecord::kSize, '\0');
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmQamMul> page;
};

// Row 2 has no source on the device: the choice binds it (the other rows as read), parses the
// empty source, then reloads the row with its selection marks.
TEST_F(QamMulSources, ChoosingASourceForAnUnboundRowBindsParsesAndReloads)
{
    device.echoWith(h({0x09, 1, 2}), srcBytes({3, 15, 7}));
    device.echoWith(h({0x16, 1, 5}), srcBytes({1}));
    device.replyOnce(h({0x16, 1, 5}), h({0x16, 1, 5}) + srcBytes({0}));
    device.echoWith(h({0x17, 1, 5, 1}), record(0x0001002A));
    device.echoWith(h({0x1A, 1, 2, 2, 1}), srcBytes({1}));
    choose(1, "CH05");
    EXPECT_EQ(commands(), (std::vector<int>{0x09, 0x0A, 0x16, 0x15, 0x16, 0x17, 0x1A}));
    EXPECT_EQ(device.requests()[1], h({0x0A, 1, 2, 3, 5, 7}));
    EXPECT_EQ(device.requests()[3], h({0x15, 1, 5}));
    QTreeWidgetItem *row2 = page->TreeView1->topLevelItem(1);
    ASSERT_EQ(row2->childCount(), 1);
    EXPECT_EQ(row2->child(0)->text(0).trimmed(), QStringLiteral("Program 65578 P ->"));

    // "NO" on an unbound row binds it as no source (15).
    device.clearRequests();
    device.echoWith(h({0x09, 1, 2}), srcBytes({3, 20, 7}));
    choose(1, "NO");
    EXPECT_EQ(device.requests()[1], h({0x0A, 1, 2, 3, 15, 7}));
    EXPECT_EQ(row2->childCount(), 0);

    // A row that has a source keeps it: no 0x0A.
    device.clearRequests();
    device.echoWith(h({0x09, 1, 2}), srcBytes({3, 4, 7}));
    choose(1, "CH06");
    const std::vector<int> sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x0A), 0);
}

// A row reloads program after program, each record and selection waiting for its answer: a job with
// the progress form, whose Cancel ends it at once: nothing more is sent, the row keeps what it
// showed, and the Cancel is told once. Refresh Input reloads the rows so too.
TEST_F(QamMulSources, ReloadingARowIsAJobThatCancelEnds)
{
    device.echoWith(h({0x09, 1, 2}), srcBytes({5, 15, 15}));
    device.echoWith(h({0x16, 1, 5}), srcBytes({2}));
    device.echoWith(h({0x17, 1, 5}), record(0x0001002A));
    device.echoWith(h({0x1A, 1, 2, 1}), srcBytes({0}));
    choose(0, "CH05");
    QTreeWidgetItem *row1 = page->TreeView1->topLevelItem(0);
    ASSERT_EQ(row1->childCount(), 2);

    const orvik::test::QamShowsUnit host(device, page.get());
    for (const char *press : {"choice", "Refresh Input"}) {
        SCOPED_TRACE(press);
        orvik::test::ExchangeFailureRecorder told;
        device.clearRequests();
        orvik::test::JobCancelled seen;
        {
            // Cancel while the unit holds program 2's record.
            const orvik::test::HeldSilence held(device, h({0x17, 1, 5, 2}));
            seen = orvik::test::PressAndCancelTheJob(device, [&] {
                if (press[0] == 'c')
                    choose(0, "CH05");
                else
                    page->btnRefreashInput->click();
            }, QStringLiteral("Reading the source programs"), [&held] { return held.holding(); });
        }
        orvik::test::ExpectCancelToldOnce(seen, device, told.rows, orvik::test::ReadJobCancelText());
        const std::vector<int> sent = commands();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x1A), 1) << "program 2's selection is not asked";
        EXPECT_EQ(row1->childCount(), 2) << "the row keeps what it showed";
    }
}

// A choice writes the binding of the other rows only as the bound unit gave it just now: a unit whose
// binding does not come (never read, or silent since the panel was rebound) gets nothing, and the
// operator is told once, naming the row.
TEST_F(QamMulSources, AChoiceBindsNothingWithoutTheBindingOfTheBoundUnit)
{
    test::ExchangeFailureRecorder failures;
    device.onPrefix(h({0x09}), [](const QByteArray &) { return std::vector<FakeDatagram>{}; }); // silent
    choose(1, "CH05");
    const std::vector<int> sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x0A), 0);
    ASSERT_EQ(failures.rows.size(), 1u);
    EXPECT_EQ(failures.rows.front().action, QStringLiteral("IN2 source"));
    EXPECT_TRUE(failures.rows.front().detail.contains(QStringLiteral("not bound")));

    // Its own binding read, the unit gets its rows back and the operator's choice.
    device.clearRequests();
    device.clearScript();
    device.onPrefix(QByteArray("G", 1), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r}}; });
    device.echoWith(h({0x09, 1, 2}), srcBytes({9, 15, 11}));
    choose(1, "CH05");
    EXPECT_EQ(device.requests().at(1), h({0x0A, 1, 2, 9, 5, 11}));
    EXPECT_EQ(failures.rows.size(), 1u);
}

TEST_F(QamMulSources, BindAndSelectWriteTheBoxesWithNoSourceAsFifteen)
{
    device.echoWith(h({0x09, 1, 2}), srcBytes({1, 1, 1})); // the binding, read by the refresh
    page->Refresh();
    ASSERT_EQ(page->cbChSel[0]->currentText(), QStringLiteral("CH01"));
    page->cbChSel[0]->setCurrentIndex(0);
    page->cbChSel[1]->setCurrentIndex(3);
    page->cbChSel[2]->setCurrentIndex(14);
    page->Button1->click();
    EXPECT_EQ(device.lastRequest(), h({0x0A, 1, 2, 15, 3, 14}));

    // "-->" on a detail line of the second program of row 3.
    device.echoWith(h({0x16, 1, 14}), srcBytes({2}));
    page->btnRefreashInput->click();
    QTreeWidgetItem *row3 = page->TreeView1->topLevelItem(2);
    ASSERT_EQ(row3->childCount(), 2);
    page->TreeView1->setCurrentItem(row3->child(1)->child(0));
    device.clearRequests();
    page->btnSel->click();
    ASSERT_GE(device.requestCount(), 2u);
    EXPECT_EQ(device.requests()[0], h({0x0A, 1, 2, 15, 3, 14}));
    EXPECT_EQ(device.requests()[1], h({0x0C, 1, 2, 3, 2}));
    EXPECT_TRUE(row3->child(1)->text(0).endsWith(QStringLiteral(" ->")));
    EXPECT_EQ(page->TreeView1->currentItem(), row3->child(0)); // the last program wraps to the first

    // A row node carries no record.
    device.clearRequests();
    page->TreeView1->setCurrentItem(row3);
    page->btnSel->click();
    EXPECT_EQ(device.requestCount(), 0u);
}

// A source read that no item carries (anything above CH14 means no source) shows no row, loads no
// programs, and goes back as read with the binding; a source an item carries shows that item, and
// the operator's pick goes out in its place.
TEST_F(QamMulSources, ASourceNoItemCarriesShowsNoRowAndGoesBackAsRead)
{
    device.echoWith(h({0x09, 1, 2}), srcBytes({3, 15, 200}));
    device.echoWith(h({0x16, 1, 3}), srcBytes({0}));
    page->Refresh();
    EXPECT_EQ(page->cbChSel[0]->currentText(), QStringLiteral("CH03"));
    for (int row : {1, 2}) {
        EXPECT_EQ(page->cbChSel[size_t(row)]->currentIndex(), -1) << row;
        EXPECT_EQ(page->TreeView1->topLevelItem(row)->childCount(), 0) << row;
    }
    device.clearRequests();
    page->btnRefreashInput->click();
    EXPECT_EQ(commands(), (std::vector<int>{0x16})); // row 1's source only

    device.clearRequests();
    page->Button1->click();
    EXPECT_EQ(device.lastRequest(), h({0x0A, 1, 2, 3, 15, 200}));
    page->cbChSel[2]->setCurrentIndex(5);
    page->Button1->click();
    EXPECT_EQ(device.lastRequest(), h({0x0A, 1, 2, 3, 15, 5}));
}

// The boxes say nothing of the device's binding until it was read for this unit and output
// channel: Bind and Select then write nothing and say why.
TEST_F(QamMulSources, BindAndSelectWaitForAReadOfTheBindingOfThisOutput)
{
    device.echoWith(h({0x16, 1, 14}), srcBytes({1}));
    page->btnRefreashInput->click(); // the rows' programs, not the binding
    QTreeWidgetItem *row3 = page->TreeView1->topLevelItem(2);
    const auto refused = [&](const char *when) {
        SCOPED_TRACE(when);
        boxes.clear();
        device.clearRequests();
        page->Button1->click();
        if (row3->childCount() > 0) {
            page->TreeView1->setCurrentItem(row3->child(0));
            page->btnSel->click();
        }
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_GE(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    };
    refused("never read");

    device.echoWith(h({0x09, 1, 2}), srcBytes({3, 4, 5}));
    page->Refresh();
    EXPECT_EQ(page->cbChSel[1]->currentText(), QStringLiteral("CH04"));
    page->SetOutCh(3); // read for output 2 only
    refused("read for another output");
    page->SetOutCh(2);
    ForgetKeptState(page.get()); // bound to another unit
    EXPECT_EQ(page->cbChSel[1]->currentText(), QStringLiteral("NO"));
    refused("read before rebinding");
}

// The boxes ride over their rows' captions and hide while a row is not wholly in view.
TEST_F(QamMulSources, ABoxFollowsItsRowAndHidesOutOfView)
{
    page->resize(600, 300);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    device.echoWith(h({0x16, 1, 1}), srcBytes({40}));
    page->cbChSel[0]->setCurrentIndex(1);
    page->cbChSel[1]->setCurrentIndex(1);
    page->btnRefreashInput->click();
    QTreeWidget *tree = page->TreeView1;
    QComboBox *box2 = page->cbChSel[1];
    const auto showsOverCaption = [&] {
        const QRect caption = tree->visualItemRect(tree->topLevelItem(1));
        return !box2->isHidden() && box2->pos() == tree->viewport()->geometry().topLeft() + caption.topLeft();
    };
    page->TreeView1CustomDraw();
    EXPECT_TRUE(box2->isHidden()); // row 2 lies below forty programs
    tree->scrollToItem(tree->topLevelItem(1), QAbstractItemView::PositionAtTop);
    EXPECT_TRUE(showsOverCaption());
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    ASSERT_LT(tree->visualItemRect(tree->topLevelItem(1)).top(), 0);
    EXPECT_TRUE(box2->isHidden()); // scrolled out upwards
    tree->scrollToItem(tree->topLevelItem(1), QAbstractItemView::PositionAtTop);
    EXPECT_TRUE(showsOverCaption());
}

} // namespace
