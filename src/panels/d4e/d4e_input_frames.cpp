/*
 * Builds the tuner forms of one input channel, one class per signal type, on a shared base that
 * stacks captioned rows in a grid. Each constructor creates its controls, adds them as rows and
 * calls finish last, because finish binds the block layout once the controls exist. After that,
 * records pass through the binder in both directions. The ASI form has no layout and therefore no
 * binder: it ignores a record shown to it and hands back unchanged the one it is asked to collect.
 */
#include "panels/d4e/d4e_input_frames.h"

#include "panels/core/d4e_blocks.h"
#include "toolbox/widgets/named_widget.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>

namespace orvik {

namespace {

} // namespace

TD4EInputFrame::TD4EInputFrame(const TBlockLayout *layout, QWidget *parent) : QFrame(parent), m_layout(layout)
{
    new QGridLayout(this);
}

TD4EInputFrame::~TD4EInputFrame() = default;

void TD4EInputFrame::addRow(const QString &caption, QWidget *control)
{
    // The constructor installs a QGridLayout and nothing here replaces it, which is what makes
    // this static cast valid. m_rows is the next free row, shared with finish.
    auto *grid = static_cast<QGridLayout *>(layout());
    grid->addWidget(new QLabel(caption, this), m_rows, 0);
    grid->addWidget(control, m_rows, 1);
    ++m_rows;
}

void TD4EInputFrame::finish(bool gauges)
{
    if (gauges) {
        ggeSignalStrenth = Named(new QProgressBar(this), "ggeSignalStrenth");
        ggeSignalQuality = Named(new QProgressBar(this), "ggeSignalQuality");
        // The range is fixed at 0 to 100, so whoever sets a gauge has to keep its value within
        // that.
        for (QProgressBar *gauge : {ggeSignalStrenth, ggeSignalQuality})
            gauge->setRange(0, 100);
        addRow(QStringLiteral("Signal Strength"), ggeSignalStrenth);
        addRow(QStringLiteral("Signal Quality"), ggeSignalQuality);
    }
    // m_rows now points just past the last row, for example 5 after three fields and two gauges.
    // Giving that empty row the stretch keeps the filled rows together at the top.
    static_cast<QGridLayout *>(layout())->setRowStretch(m_rows, 1);
    if (m_layout) {
        m_binder = std::make_unique<TBlockBinder>(this, *m_layout);
        m_binder->Bind();
    }
}

void TD4EInputFrame::ShowRecord(const QByteArray &record)
{
    if (m_binder)
        m_binder->Show(record);
}

QByteArray TD4EInputFrame::CollectRecord(const QByteArray &record) const
{
    return m_binder ? m_binder->Collect(record, record) : record;
}

TfmD4EDvbc::TfmD4EDvbc(QWidget *parent) : TD4EInputFrame(&panels::kD4EDvbcLayout, parent)
{
    setObjectName(QStringLiteral("TfmD4EDvbc"));
    edtdvbcFreq = Named(new QLineEdit(this), "edtdvbcFreq");
    edtdvbcSymbolRate = Named(new QLineEdit(this), "edtdvbcSymbolRate");
    cbdvbcConstellation = Named(new QComboBox(this), "cbdvbcConstellation");
    addRow(QStringLiteral("Frequency"), edtdvbcFreq);
    addRow(QStringLiteral("Symbol Rate"), edtdvbcSymbolRate);
    addRow(QStringLiteral("Constellation"), cbdvbcConstellation);
    finish(true);
}

TfmD4EDvbs::TfmD4EDvbs(QWidget *parent) : TD4EInputFrame(&panels::kD4EDvbsLayout, parent)
{
    setObjectName(QStringLiteral("TfmD4EDvbs"));
    edtdvbsSatFreq = Named(new QLineEdit(this), "edtdvbsSatFreq");
    edtdvbsLNBFreq = Named(new QLineEdit(this), "edtdvbsLNBFreq");
    edtdvbsSymbolRate = Named(new QLineEdit(this), "edtdvbsSymbolRate");
    cbdvbsVolLNB = Named(new QComboBox(this), "cbdvbsVolLNB");
    cbdvbs22KHz = Named(new QComboBox(this), "cbdvbs22KHz");
    addRow(QStringLiteral("Frequency"), edtdvbsSatFreq);
    addRow(QStringLiteral("LNB Frequency"), edtdvbsLNBFreq);
    addRow(QStringLiteral("Symbol Rate"), edtdvbsSymbolRate);
    addRow(QStringLiteral("Polarization"), cbdvbsVolLNB);
    addRow(QStringLiteral("22KHz"), cbdvbs22KHz);
    finish(true);
}

TfmD4EDvbt::TfmD4EDvbt(QWidget *parent) : TD4EInputFrame(&panels::kD4EDvbtLayout, parent)
{
    setObjectName(QStringLiteral("TfmD4EDvbt"));
    edtdvbtFreq = Named(new QLineEdit(this), "edtdvbtFreq");
    cbdvbtBandwidth = Named(new QComboBox(this), "cbdvbtBandwidth");
    cbdvbtTransMode = Named(new QComboBox(this), "cbdvbtTransMode");
    addRow(QStringLiteral("Frequency"), edtdvbtFreq);
    addRow(QStringLiteral("Bandwidth"), cbdvbtBandwidth);
    addRow(QStringLiteral("Transport mode"), cbdvbtTransMode);
    finish(true);
}

TfmD4EAsi::TfmD4EAsi(QWidget *parent) : TD4EInputFrame(nullptr, parent)
{
    setObjectName(QStringLiteral("TfmD4EAsi"));
    addRow(QString(), new QLabel(QStringLiteral("ASI"), this));
    finish(false);
}

} // namespace orvik
