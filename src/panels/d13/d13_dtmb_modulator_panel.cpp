/*
 * Builds a panel around one parameter block, laid out by its binding and handed to the base class,
 * and adds a list of presets with a Submit button. Submit joins the binding's steps into one
 * sequence: read, change the kept block, show it, send it. The preset therefore passes through the
 * same controls as a manual Set.
 */
#include "panels/d13/d13_dtmb_modulator_panel.h"

#include "panels/core/d13_blocks.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

constexpr int kD13TreeType = 19;

} // namespace

TfmDvb_t_china::TfmDvb_t_china(QWidget *owner)
    : TfmBlockPanel(owner)
{
    setObjectName(QStringLiteral("TfmDvb_t_china"));
    FDevType = kD13TreeType;

    auto *column = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    column->addLayout(grid);
    auto *params = new TBlockBinding(this, panels::kDtmbParamLayout, panels::DtmbParamRequests(),
                                     {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    params->binder().LayOut(grid);
    SetParams(params);

    AddGetSetRow(this, column);

    gbRecommend = new QGroupBox(this);
    gbRecommend->setObjectName(QStringLiteral("gbRecommend"));
    auto *recommend = new QHBoxLayout(gbRecommend);
    cbRecommend = new QComboBox(gbRecommend);
    cbRecommend->setObjectName(QStringLiteral("cbRecommend"));
    btnSubmit = new QPushButton(gbRecommend);
    btnSubmit->setObjectName(QStringLiteral("btnSubmit"));
    recommend->addWidget(cbRecommend, 1);
    recommend->addWidget(btnSubmit);
    column->addWidget(gbRecommend);
    column->addStretch();

    connect(btnSubmit, &QPushButton::clicked, this, &TfmDvb_t_china::btnSubmitClick);
    DeclareControl(btnSubmit, DeviceButtonRole::Writes);
}

void TfmDvb_t_china::InitUI()
{
    TfmBlockPanel::InitUI();
    gbRecommend->setTitle(QStringLiteral("Recommend"));
    btnSubmit->setText(Text(TextId::Submit));
}

void TfmDvb_t_china::BindOnce()
{
    FillStringsTable(cbRecommend, panels::DtmbPresetChoices());
    // The first entry is selected so that Submit has a preset to look up before the operator has
    // chosen one.
    cbRecommend->setCurrentIndex(0);
}

TfmDev::DeviceProbe TfmDvb_t_china::IdentityProbe() const
{
    // The probe uses only its arguments and captures nothing of the panel.
    return [](const QString &ip, int port) { return QueryDeviceType(ip, port) == panels::kDtmbStatusType; };
}

void TfmDvb_t_china::btnSubmitClick()
{
    GuardConversion(
        [this] {
            // A failed read leaves the block last read from this unit, and the preset goes over it;
            // Set refuses when this unit was never read.
            Params()->Get();
            // This is a copy, so the kept block stays as it is until setKept below.
            QByteArray block = Params()->kept();
            // The preset is found by the text shown in the list, so the entries must stay the ones
            // ApplyDtmbPreset knows. If it refuses, the kept block is not replaced and nothing is
            // sent.
            if (!panels::ApplyDtmbPreset(block, cbRecommend->currentText()))
                return;
            Params()->setKept(block);
            // Show must come before Set, because Set takes the fields from the controls: without
            // it the old values would be sent over the preset.
            Params()->Show();
            Params()->Set();
        },
        this);
}

TfmDev *CreateTfmDvb_t_china(QWidget *owner)
{
    return new TfmDvb_t_china(owner);
}

} // namespace orvik
