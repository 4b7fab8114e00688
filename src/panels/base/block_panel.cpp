/*
 * Ties the reading of a parameter block to panel activation and factory reset, both of which skip
 * the read until SetParams has supplied a binding. AddGetSetRow must come after SetParams and
 * before InitUI, because InitUI writes captions on the buttons that it creates.
 */
#include "panels/base/block_panel.h"

#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>

namespace orvik {

TfmBlockPanel::TfmBlockPanel(QWidget *owner)
    : TfmDev(owner)
{
}

void TfmBlockPanel::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (m_params && IsBoundToMyDevice() && FActive)
        m_params->Get();
}

void TfmBlockPanel::FactorySetting()
{
    if (m_params)
        m_params->Get();
}

void TfmBlockPanel::InitUI()
{
    // InitUI can run again to refresh the captions; the flag keeps the controls from being bound a
    // second time.
    if (!m_bound) {
        m_params->binder().Bind();
        m_params->Show();
        BindOnce();
        m_bound = true;
    }
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
}

void TfmBlockPanel::AddGetSetRow(QWidget *parent, QBoxLayout *column)
{
    auto *buttons = new QHBoxLayout;
    btnGet = new QPushButton(parent);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(parent);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    column->addLayout(buttons);
    m_params->OwnButtons(btnGet, btnSet);
}

} // namespace orvik
