/*
 * Completes the cable-only NIT frame: adds a version edit to the base frame's parameter box,
 * titles the cable list and supplies the version number to the base class through nextVersion and
 * versionUsed.
 */
#include "editors/nit/tfm_qam_nit.h"

#include "toolbox/texts/language.h"
#include "editors/core/nit_text.h"
#include "editors/nit/nit_entry_list.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace orvik {

TfmQamNIT::TfmQamNIT(QWidget *parent) : NitFrameBase(parent)
{
    setObjectName(QStringLiteral("fmQamNIT"));
    lblVersion = new QLabel(QStringLiteral("Version"), gbNitParameters);
    edtD43Version_number = new QLineEdit(QStringLiteral("1"), gbNitParameters);
    m_params->addWidget(lblVersion, 1, 2);
    m_params->addWidget(edtD43Version_number, 1, 3);
    InitTexts();
}

void TfmQamNIT::InitTexts()
{
    setCommonTexts();
    chkDesc->setText(Text(TextId::PrivateDescription));
    lvCable->setColumnTitles({Text(TextId::TsId), Text(TextId::OriginalNetworkId),
                              Text(TextId::FrequencyMHz), Text(TextId::SymbolRate),
                              Text(TextId::Modulation)});
}

void TfmQamNIT::ForgetChoices()
{
    NitFrameBase::ForgetChoices();
    edtD43Version_number->setText(QStringLiteral("1"));
}

std::optional<int> TfmQamNIT::nextVersion()
{
    const auto v = nit_text::ParseInt(edtD43Version_number->text());
    if (!v) {
        showError(QStringLiteral("Version \"%1\" is not valid.").arg(edtD43Version_number->text()));
        return std::nullopt;
    }
    // Only the low 8 bits count: after 255 has been used the edit shows 256, which is read here as
    // 0.
    return static_cast<int>(*v & 0xFF);
}

// Puts the successor into the edit, so the edit holds the next version and the operator may
// overwrite it: using 1 leaves 2.
void TfmQamNIT::versionUsed(int version)
{
    edtD43Version_number->setText(QString::number(version + 1));
}

} // namespace orvik
