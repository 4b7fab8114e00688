#include "panels/d4a/d4a_card_page.h"

#include "editors/core/frames_out4qam.h"
#include "editors/frames/tfm_out4qam.h"
#include "panels/qam/qam_card_profiles.h"
#include "panels/qam/qam_output_page.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <optional>

namespace orvik {

namespace {

constexpr std::uint8_t kD4AType = 0x4A;
constexpr int kD4AOut4QamTimeoutMs = 1000;

QPushButton *d4aButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QByteArray d4aHeader(std::uint8_t command)
{
    return QByteArray{"\x47", 1} + char(kD4AType) + char(command);
}

// The four-QAM block read: only an echoed reply that carries the whole block counts.
std::optional<QByteArray> d4aReadOut4Qam(const QString &ip, int port)
{
    QByteArray block(int(frames::kD4AStatusBlockSize), '\0');
    const QByteArray request = d4aHeader(0x53);
    if (ReadDeviceBlock(ip, port,
                        ConstBytes(reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size())),
                        MutableBytes(reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size())),
                        kD4AOut4QamTimeoutMs)
        != BlockExchangeResult::Ok)
        return std::nullopt;
    return block;
}

} // namespace

TfmD4AParam::TfmD4AParam(QWidget *parent) : TQamCardPage(parent, QamCardPanelProfile(kD4AType).card)
{
    setObjectName(QStringLiteral("fmD4AParam"));
    tabOut2 = new QWidget(PageControl1);
    tabOut2->setObjectName(QStringLiteral("tabOut2"));
    PageControl1->insertTab(PageControl1->indexOf(tabCh) + 1, tabOut2, QStringLiteral("OUT"));
    auto *layout = new QVBoxLayout(tabOut2);
    fmOut4Qam1 = new TfmOut4Qam(tabOut2);
    fmOut4Qam1->setObjectName(QStringLiteral("fmOut4Qam1"));
    layout->addWidget(fmOut4Qam1, 1);
    auto *buttons = new QHBoxLayout;
    btnOut4QamGet = d4aButton(tabOut2, "btnOut4QamGet", QStringLiteral("Get"));
    btnOut4QamSet = d4aButton(tabOut2, "btnOut4QamSet", QStringLiteral("Set"));
    btnPsi2Edit = d4aButton(tabOut2, "btnPsi2Edit", QStringLiteral("PSI/SI Editor"));
    buttons->addStretch();
    buttons->addWidget(btnOut4QamGet);
    buttons->addWidget(btnOut4QamSet);
    buttons->addWidget(btnPsi2Edit);
    layout->addLayout(buttons);
    connect(btnOut4QamGet, &QPushButton::clicked, this, &TfmD4AParam::btnOut4QamGetClick);
    connect(btnOut4QamSet, &QPushButton::clicked, this, &TfmD4AParam::btnOut4QamSetClick);
    connect(btnPsi2Edit, &QPushButton::clicked, this, [this] { btnPsiEdit->click(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfmD4AParam::d4aTabShown);
}

void TfmD4AParam::SetupPage()
{
    TQamCardPage::SetupPage();
    fmOut4Qam1->SetAddressGetters(address());
    fmOut4Qam1->InitUI();
    setCaptions();
}

void TfmD4AParam::setCaptions()
{
    auto caption = [this](QWidget *tab, const QString &text) {
        PageControl1->setTabText(PageControl1->indexOf(tab), text);
    };
    caption(tabIp, Text(TextId::In).trimmed());
    caption(tabMul, Text(TextId::Multiplexing).trimmed() + QStringLiteral(" / ") + Text(TextId::Scrambler).trimmed());
    caption(tabCh, Text(TextId::Out).trimmed());
    caption(tabOut2, Text(TextId::Out).trimmed());
    caption(tabMonitor, Text(TextId::Monitor).trimmed());
    caption(tabParams, Text(TextId::System).trimmed());
    for (QPushButton *b : {btnGetXX, btnGet, btnOut4QamGet})
        b->setText(Text(TextId::Get).trimmed());
    for (QPushButton *b : {btnSetXX, btnSet, btnOut4QamSet})
        b->setText(Text(TextId::Set).trimmed());
    btnPsiEdit->setText(Text(TextId::PsiSiEditor).trimmed());
    btnPsi2Edit->setText(Text(TextId::PsiSiEditor).trimmed());
}

void TfmD4AParam::d4aTabShown(int index)
{
    if (PageControl1->widget(index) == tabOut2 && online())
        btnOut4QamGet->click();
}

void TfmD4AParam::btnOut4QamGetClick()
{
    if (!address().isSet())
        return;
    const QString ip = address().ip();
    const int port = address().port();
    const std::optional<QByteArray> block = d4aReadOut4Qam(ip, port);
    // The roll-off byte is asked for whether the block came or not.
    std::uint8_t rollOff = 0;
    const bool rollOffCame = QueryCmd3Byte(ip, port, 0x47, kD4AType, 0x80, rollOff);
    if (!block)
        return;
    m_out4QamKept = *block;
    const std::optional<frames::TOut4QamParams> params = frames::TOut4QamParams::decode(QByteArrayView(*block));
    if (!params)
        return;
    if (!rollOffCame) // keep the roll-off shown
        rollOff = std::uint8_t(SelectedObject(fmOut4Qam1->cbsrrc, frames::kNoByteChoice));
    fmOut4Qam1->SetParams(*params, rollOff);
}

void TfmD4AParam::btnOut4QamSetClick()
{
    if (!address().isSet())
        return;
    if (m_out4QamKept.size() != frames::kD4AStatusBlockSize) {
        ShowMessageBox(this, QStringLiteral("Read the output settings from the device (Get) before setting them."),
                       QStringLiteral("OUT"));
        return;
    }
    std::optional<frames::TOut4QamParams> params = frames::TOut4QamParams::decode(QByteArrayView(m_out4QamKept));
    std::uint8_t rollOff = 0;
    // Every field is converted before the first datagram; a bad number sends nothing.
    if (!params || !GuardConversion([&] { fmOut4Qam1->GetParams(*params, rollOff); }, this))
        return;
    QByteArray block = m_out4QamKept;
    const QByteArray head = params->encode();
    block.replace(0, head.size(), head);
    const QString ip = address().ip();
    const int port = address().port();
    SendCmd3Byte(ip, port, 0x47, kD4AType, 0x81, rollOff);
    const QByteArray header = d4aHeader(0x54);
    WriteDeviceBlock(ip, port,
                     ConstBytes(reinterpret_cast<const std::uint8_t *>(header.constData()), std::size_t(header.size())),
                     ConstBytes(reinterpret_cast<const std::uint8_t *>(block.constData()), std::size_t(block.size())),
                     WriteReply::EchoHeader, 3000);
    btnOut4QamGet->click();
}

void TfmD4AParam::RefreshActiveTab()
{
    TQamCardPage::RefreshActiveTab();
    if (!address().isSet())
        return;
    const QString ip = address().ip();
    const int port = address().port();
    if (!fmOut4Qam1->storedVariant())
        readOut4QamVariant();
    if (PageControl1->currentWidget() == tabOut2 && PageControl1->isTabVisible(PageControl1->indexOf(tabOut2)))
        PollOffGuiThread<std::optional<QByteArray>>(
            this, m_out4QamBusy, [ip, port] { return d4aReadOut4Qam(ip, port); },
            [this](const std::optional<QByteArray> &block) {
                if (block)
                    fmOut4Qam1->ShowOutputStatus(QByteArrayView(*block));
            });
}

void TfmD4AParam::ResetOutputVariants(bool online)
{
    TQamCardPage::ResetOutputVariants(online);
    fmOut4Qam1->ForgetVariant();
    if (online)
        readOut4QamVariant();
}

void TfmD4AParam::readOut4QamVariant()
{
    if (!address().isSet())
        return;
    const QString ip = address().ip();
    const int port = address().port();
    // Only a whole status record changes the frame's lists.
    PollOffGuiThread<std::optional<std::uint16_t>>(
        this, m_variantBusy,
        [ip, port]() -> std::optional<std::uint16_t> {
            TDevStatusReply record;
            int bytes = 0;
            if (!QueryDeviceStatus(ip, port, record, &bytes) || bytes < TDevStatusReply::kSize)
                return std::nullopt;
            return record.hardwareVariant;
        },
        [this](const std::optional<std::uint16_t> &word) {
            if (word)
                fmOut4Qam1->ApplyVariantWord(*word);
        });
}

} // namespace orvik
