#include "panels/base/block_panel.h"

#include "toolbox/widgets/block_binding.h"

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

} // namespace orvik
