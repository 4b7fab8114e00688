/*
 * Builds a panel with one parameter block and an alarm lamp fed by a separate status block. Both
 * bindings ask the panel for its address through the same getters. The parameter binding is handed
 * to the base class, while the status binding stays here, is bound in BindOnce and is read by
 * PollStatus.
 */
#include "panels/d14/d14_sfn_adapter_frame.h"

#include "panels/core/d14_blocks.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

TfmSFN_AdapterFrame::TfmSFN_AdapterFrame(QWidget *owner)
    : TfmBlockPanel(owner)
{
    setObjectName(QStringLiteral("TfmSFN_AdapterFrame"));
    FDevType = panels::kSfnDevType;
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};

    auto *column = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    column->addLayout(grid);
    auto *params = new TBlockBinding(this, panels::kSfnParamLayout, panels::SfnParamRequests(), address);
    params->binder().LayOut(grid);
    SetParams(params);

    auto *alarm = new QHBoxLayout;
    lblAlarm = new QLabel(this);
    lblAlarm->setObjectName(QStringLiteral("lblAlarm"));
    shpAlarm = new TYesNoShape(this);
    shpAlarm->setObjectName(QStringLiteral("shpAlarm"));
    shpAlarm->setFixedSize(16, 16);
    // Silver is the colour from construction until something else sets the lamp.
    shpAlarm->setLamp(LampColour::Silver);
    alarm->addWidget(lblAlarm);
    alarm->addWidget(shpAlarm);
    alarm->addStretch();
    column->addLayout(alarm);
    // This binding is not passed to SetParams, so BindOnce has to bind it and PollStatus has to
    // start its reads.
    m_status = new TBlockBinding(this, panels::kSfnStatusLayout, panels::SfnStatusRequests(), address);

    chkInsertNIT = new QCheckBox(this);
    chkInsertNIT->setObjectName(QStringLiteral("chkInsertNIT"));
    chkInsertNIT->setText(QStringLiteral("NIT Insert"));
    chkInsertNIT->hide();

    AddGetSetRow(this, column);
    column->addStretch();
}

void TfmSFN_AdapterFrame::InitUI()
{
    TfmBlockPanel::InitUI();
    lblAlarm->setText(QStringLiteral("Alarm"));
}

void TfmSFN_AdapterFrame::BindOnce()
{
    // The status binder is bound here because this class alone holds that binding.
    m_status->binder().Bind();
}

TfmDev::DeviceProbe TfmSFN_AdapterFrame::IdentityProbe() const
{
    // Nothing of the panel is captured; the address comes in with the call.
    return [](const QString &ip, int port) { return QueryDeviceType(ip, port) == panels::kSfnStatusType; };
}

void TfmSFN_AdapterFrame::PollStatus()
{
    m_status->Poll();
}

TfmDev *CreateTfmSFN_AdapterFrame(QWidget *owner)
{
    return new TfmSFN_AdapterFrame(owner);
}

} // namespace orvik
