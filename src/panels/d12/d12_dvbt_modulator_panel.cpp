/*
 * Builds a tabbed panel around one parameter block, with the base class supplying the Get and Set
 * row for the binding handed to it through SetParams. A second tab stays hidden, and its frame is
 * created only when NitFrame is first called. SendNit goes through NitFrame, so it works whether
 * or not the frame exists yet.
 */
#include "panels/d12/d12_dvbt_modulator_panel.h"

#include "editors/nit/dvb_nit_frame.h"
#include "panels/core/d12_blocks.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

constexpr int kD12TreeType = 18;

} // namespace

TfmDvb_t_euro::TfmDvb_t_euro(QWidget *owner)
    : TfmBlockPanel(owner)
{
    setObjectName(QStringLiteral("TfmDvb_t_euro"));
    FDevType = kD12TreeType;

    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    fill->addWidget(PageControl1);

    tabParameters = new QWidget(PageControl1);
    tabParameters->setObjectName(QStringLiteral("tabParameters"));
    // The title is left empty here; InitUI sets it in the current language.
    PageControl1->addTab(tabParameters, QString());
    auto *column = new QVBoxLayout(tabParameters);
    auto *grid = new QGridLayout;
    column->addLayout(grid);
    auto *params = new TBlockBinding(this, panels::kDvbtParamLayout, panels::DvbtParamRequests(),
                                     {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    params->binder().LayOut(grid);
    SetParams(params);

    lblInput_Sel = new QLabel(QStringLiteral("Input Select"), tabParameters);
    lblInput_Sel->setObjectName(QStringLiteral("lblInput_Sel"));
    lblInput_Sel->hide();
    cbInput_Sel = new QComboBox(tabParameters);
    cbInput_Sel->setObjectName(QStringLiteral("cbInput_Sel"));
    cbInput_Sel->hide();

    AddGetSetRow(tabParameters, column);
    column->addStretch();

    // The NIT page is built and its send works, but nothing shows the page.
    tabNit = new QWidget(PageControl1);
    tabNit->setObjectName(QStringLiteral("tabNit"));
    PageControl1->addTab(tabNit, QStringLiteral("Nit"));
    // The layout installs itself on tabNit. NitFrame later fetches it with layout(), which would
    // return null without this line.
    new QVBoxLayout(tabNit);
    // The tab is looked up by its widget, so the call stays right if the order of the tabs
    // changes.
    PageControl1->setTabVisible(PageControl1->indexOf(tabNit), false);
}

void TfmDvb_t_euro::InitUI()
{
    TfmBlockPanel::InitUI();
    PageControl1->setTabText(PageControl1->indexOf(tabParameters), Text(TextId::Parameters));
    PageControl1->setCurrentWidget(tabParameters);
    // A frame that does not exist yet needs no texts here: NitFrame sets them when it creates the
    // frame.
    if (fmNIT1)
        fmNIT1->InitTexts();
}

void TfmDvb_t_euro::BindOnce()
{
    FillStringsTable(cbInput_Sel, panels::DvbtInputChoices());
    cbInput_Sel->setCurrentIndex(0);
}

// The first call creates the frame under tabNit, which owns it, and later calls return the same
// one. Code that needs the frame should come through here, since fmNIT1 is null until then.
TfmNIT *TfmDvb_t_euro::NitFrame()
{
    if (!fmNIT1) {
        fmNIT1 = new TfmNIT(tabNit);
        fmNIT1->setObjectName(QStringLiteral("fmNIT1"));
        tabNit->layout()->addWidget(fmNIT1);
        fmNIT1->rbToCh1->hide();
        fmNIT1->rbToCh2->hide();
        fmNIT1->setSendHandler([this] { SendNit(); });
        fmNIT1->InitTexts();
    }
    return fmNIT1;
}

TfmDev::DeviceProbe TfmDvb_t_euro::IdentityProbe() const
{
    // The lambda captures nothing and works only on the address it is given, so it does not depend
    // on the panel staying alive.
    return [](const QString &ip, int port) { return QueryDeviceType(ip, port) == panels::kDvbtStatusType; };
}

void TfmDvb_t_euro::SendNit()
{
    // The packets are built completely before the first fragment leaves, from what the frame holds
    // at this moment.
    const QByteArray packets = NitFrame()->BuildNitPackets();
    // No reply is read: the fragments go out back to back.
    SendFragmentsTo(FDevIp, FDevPort, panels::DvbtNitHeader(), packets, panels::kDvbtNitBufferSize,
                                panels::kDvbtNitChunk);
}

TfmDev *CreateTfmDvb_t_euro(QWidget *owner)
{
    return new TfmDvb_t_euro(owner);
}

} // namespace orvik
