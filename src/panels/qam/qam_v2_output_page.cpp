#include "panels/qam/qam_v2_output_page.h"

#include "panels/core/qam_card_blocks.h"
#include "panels/qam/qam_output_page.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/operator_action.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvik {

TQamV2OutputPage::TQamV2OutputPage(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fmChannel_cfg_frame_in_one_v2"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 4, 2, 2);
    const char *names[] = {"GroupBox1", "GroupBox2"};
    for (int n = 0; n < 2; ++n) {
        auto *box = new QGroupBox(panels::QamGroupCaption(n), this);
        box->setObjectName(QLatin1String(names[n]));
        new QVBoxLayout(box);
        page->addWidget(box);
        m_groups[std::size_t(n)] = box;
    }
    btnGet = new QPushButton(QStringLiteral("Get"), this);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(QStringLiteral("Set"), this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    page->addLayout(buttons);
    page->addStretch();
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    connect(btnGet, &QPushButton::clicked, this, &TQamV2OutputPage::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TQamV2OutputPage::btnSetClick);
}

void TQamV2OutputPage::SetCard(int card, TAddressGetters address)
{
    m_card = card;
    m_address = std::move(address);
}

void TQamV2OutputPage::InitPage()
{
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    // Card k, part n: the caption of group (k - 1) x 3 + (n - 1) of the card/part table.
    for (int n = 0; n < 2; ++n)
        m_groups[std::size_t(n)]->setTitle(panels::QamGroupCaption((m_card - 1) * 3 + n));
}

void TQamV2OutputPage::EnsureParts()
{
    if (m_parts[0])
        return;
    for (int n = 0; n < 2; ++n) {
        QGroupBox *box = m_groups[std::size_t(n)];
        auto *part = new TQamLargeOutputPart(box, QamV2PartProfile());
        part->setObjectName(QStringLiteral("fmChannel_cfg_frame_in_one_part_v2_%1").arg(n + 1));
        part->InitPart(m_card, n + 1, m_address);
        box->layout()->addWidget(part);
        m_parts[std::size_t(n)] = part;
    }
}

TQamLargeOutputPart *TQamV2OutputPage::part(int index)
{
    EnsureParts();
    return m_parts.at(std::size_t(index));
}

void TQamV2OutputPage::showEvent(QShowEvent *event)
{
    EnsureParts();
    QFrame::showEvent(event);
}

void TQamV2OutputPage::btnGetClick()
{
    EnsureParts();
    if (!m_address.isSet())
        return;
    // Each part's block, then the variant again: one job whose work holds only copies. What came is
    // taken only once the job is Done for this unit; a Cancel leaves both parts as they were.
    std::vector<std::function<TQamPartRead()>> reads;
    for (TQamLargeOutputPart *p : m_parts)
        reads.push_back(p->Reader());
    const TDeviceJobResult<std::vector<TQamPartRead>> job = RunDeviceJob<std::vector<TQamPartRead>>(
        this, QStringLiteral("Reading the output parts"), [reads](TDeviceJobState &state) {
            std::vector<TQamPartRead> got;
            for (std::size_t n = 0; n < reads.size() && !state.Cancelled(); ++n) {
                state.Step(int(n), int(reads.size()));
                got.push_back(reads[n]());
            }
            return got;
        });
    if (!job)
        return;
    for (std::size_t n = 0; n < job->size() && n < m_parts.size(); ++n)
        m_parts[n]->TakeRead((*job)[n]);
}

void TQamV2OutputPage::btnSetClick()
{
    EnsureParts();
    GuardConversion(
        [this] {
            // Both parts convert before the first datagram; only then do the gain edits show the
            // rows they were snapped to.
            std::array<TQamLargePartSet, 2> sets;
            for (std::size_t n = 0; n < m_parts.size(); ++n) {
                m_parts[n]->MapAnnexToRollOff();
                sets[n] = m_parts[n]->Collect();
            }
            for (std::size_t n = 0; n < m_parts.size(); ++n)
                m_parts[n]->ShowGainTexts(sets[n]);
            // Each part twice, in turn, each only once the unit answered the one before (and its
            // read-back after it): one job on copies. A part keeps as the unit's only the block that
            // went, and what it read back, once the job is over (also before a Cancel).
            TWriteSteps steps;
            for (int pass = 0; pass < 2; ++pass)
                for (std::size_t n = 0; n < m_parts.size(); ++n) {
                    auto back = std::make_shared<std::optional<TQamPartRead>>();
                    steps.push_back({QStringLiteral("part %1%2").arg(n + 1).arg(pass ? QStringLiteral(" again") : QString()),
                                     m_parts[n]->Sender(sets[n].block, back),
                                     [part = m_parts[n], block = sets[n].block, back] { part->TakeWritten(block, *back); }});
                }
            RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the output parts"),
                                      {m_address.ip(), m_address.port(), QString(), QStringLiteral("part of the output parts")},
                                      steps, PageCaptionOf(this));
        },
        this);
}

void TQamV2OutputPage::RefreshStatus()
{
    EnsureParts();
    if (!m_address.isSet())
        return;
    const int card = m_card;
    const QString ip = m_address.ip();
    const int port = m_address.port();
    using Status = std::pair<std::optional<unsigned>, std::optional<QByteArray>>;
    PollOffGuiThread<Status>(
        this, m_statusBusy,
        [card, ip, port] {
            return Status{QueryQamPartVariant(ip, port, false), QueryOutputStatus(0x4F, card, ip, port)};
        },
        [this](const Status &status) {
            // Part 2 takes a new variant at its next Get.
            if (status.first)
                m_parts[0]->TakeVariant(*status.first);
            if (!status.second)
                return;
            const QByteArray &records = *status.second;
            const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(records.constData()),
                                         std::size_t(records.size()));
            const std::size_t recordSize = std::size_t(panels::kQamOutputStatusLayout.size);
            for (std::size_t p = 0; p < m_parts.size(); ++p) {
                for (std::size_t c = 0; c < 4; ++c) {
                    const std::size_t offset = (p * 4 + c) * recordSize;
                    // A record the reply did not carry in full leaves its channel as it was.
                    if (offset + recordSize > bytes.size())
                        return;
                    m_parts[p]->ShowStatus(int(c), bytes.subspan(offset, recordSize));
                }
            }
        });
}

} // namespace orvik
