/*
 * Hosts one card page, made by the function given to the constructor, and passes the panel's calls
 * on to it. InitUI has to run first: it binds the page to the device address, and until then
 * SetActive asks the device nothing.
 */
#include "panels/d4f/d4f_panel.h"

#include "panels/d4f/d4f_card_page.h"

#include "toolbox/transport/block_exchange.h"

#include <QtCore/QtEndian>

#include <array>

namespace orvik {

TfmD4F::TfmD4F(QWidget *owner, TD4FCardPageMaker makeCard) : TfmQamSingleCardPanel(owner, 0x4F, "TfmD4F")
{
    fmD4FParam1 = makeCard(this);
    fmD4FParam1->widget()->setObjectName(QStringLiteral("fmD4FParam1"));
    placeCard(fmD4FParam1->widget());
}

void TfmD4F::InitUI()
{
    if (m_initialised)
        return;
    m_initialised = true;
    fmD4FParam1->SetCard(1, address(), this);
    fmD4FParam1->SetupPage();
    // The handler captures the page pointer by value, so it does not go through the panel when it
    // runs.
    TD4FCardPage *card = fmD4FParam1;
    fmD4FParam1->SetSystemShownHandler([card] { card->ReadSystemGroups(); });
}

void TfmD4F::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (!active || !IsDeviceOnline() || !m_initialised)
        return;
    // The multiplex time-out in milliseconds; without an echoed reply the edit keeps its text.
    const std::array<std::uint8_t, 3> request{0x47, 0x4F, 0x33};
    std::array<std::uint8_t, 4> word{};
    // The word is big-endian milliseconds: bytes 00 00 75 30 are 30000 and show as 30. The integer
    // division drops part seconds, so 1500 shows as 1.
    if (ReadDeviceBlock(GetDeviceIp(), GetDevicePort(), request, word, 500) == BlockExchangeResult::Ok)
        fmD4FParam1->ShowMuxTimeout(QString::number(qFromBigEndian<quint32>(word.data()) / 1000));
    fmD4FParam1->LayOutOutputs(queryLayout() != panels::QamVariantOutcome::Default);
    fmD4FParam1->CheckHardwareVariant(true, true);
}

void TfmD4F::PollStatus()
{
    fmD4FParam1->RefreshActiveTab();
}

void TfmD4F::SetImageList(TImageList *images)
{
    fmD4FParam1->SetImages(images);
}

TfmDev *CreateTfmD4F(QWidget *owner)
{
    return new TfmD4F(owner, &MakeD4FCardPage);
}

} // namespace orvik
