/*
 * Builds the form for one encoder channel and moves its record between bytes and controls. The
 * constructor puts the level bars on a scrolled page first, then lets a binder lay out and bind
 * the layout's rows on that same page. From then on showing and collecting both go through the
 * binder, and collecting ends with a PID check before the bytes are handed back.
 */
#include "panels/d9a/d9a_channel_frame.h"

#include "panels/core/d9a_blocks.h"
#include "toolbox/widgets/extr_scroll_bar.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <cstring>

namespace orvik {

namespace {

// Compares the text of the names, not their addresses, as equal literals need not be one object.
bool d9aFrameHasRow(const TBlockLayout &layout, const char *control)
{
    for (const TFieldRow &row : layout.rows)
        if (std::strcmp(row.control, control) == 0)
            return true;
    return false;
}

TExtrScrollBar *d9aFrameBar(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *bar = new TExtrScrollBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->SetMin(minimum);
    bar->SetMax(maximum);
    return bar;
}

} // namespace

TD99Params::TD99Params(const TBlockLayout &layout, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TD99Params"));
    auto *outer = new QVBoxLayout(this);
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    outer->addWidget(PageControl2);
    auto *scroll = new QScrollArea(PageControl2);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("TabSheet11"));
    scroll->setWidget(page);
    PageControl2->addTab(scroll, QStringLiteral("Parameters"));

    // The bars are made here; the binder makes the other controls of the rows.
    scbVideoBrightness = d9aFrameBar(page, "scbVideoBrightness", 0, 255);
    scbVideoContrast = d9aFrameBar(page, "scbVideoContrast", 0, 255);
    scbVideoSaturation = d9aFrameBar(page, "scbVideoSaturation", 0, 255);
    scbVideoHue = d9aFrameBar(page, "scbVideoHue", 0, 255);
    // Without the row no bar is made and scbAudio_gain stays null, so code shared by both kinds of
    // frame must test it.
    if (d9aFrameHasRow(layout, "scbAudio_gain"))
        scbAudio_gain = d9aFrameBar(page, "scbAudio_gain", -20, 12);
    // Child of the frame and in no layout: it only holds a state.
    chkAuto = new QCheckBox(QStringLiteral("Auto"), this);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    chkAuto->setVisible(false);

    auto *grid = new QGridLayout(page);
    // Made after the bars, since the binder makes just the controls that are not there yet.
    m_binder = std::make_unique<TBlockBinder>(page, layout);
    m_binder->LayOut(grid);
    m_binder->Bind();
}

TD99Params::~TD99Params() = default;

void TD99Params::ShowRecord(const QByteArray &record)
{
    m_binder->Show(record);
}

QByteArray TD99Params::CollectRecord(const QByteArray &record) const
{
    QByteArray collected = m_binder->Collect(record, record);
    // Runs on the finished copy, so it judges the PIDs as edited; `record` is const and stays as
    // it was if this raises.
    panels::D9APidCheck(m_binder->layout(), collected);
    return collected;
}

} // namespace orvik
