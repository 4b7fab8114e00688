/*
 * Runs the output page of one card: a Get gathers the parts' reads into one job, a Set converts
 * the controls and then writes the blocks in turn, and a status poll fills the live displays.
 * SetCard has to come before the parts are made, because EnsureParts hands card and address to
 * each part just once. From then on slot n is filled in either m_parts or m_large, and the loops
 * skip the null one. Device work runs on values copied beforehand, and its answers are applied in
 * a separate step afterwards. m_variant links these paths: takeVariant stores it and passes it to
 * the large parts, and EnsureParts gives it to parts built later.
 */
#include "panels/qam/qam_output_page.h"

#include "panels/core/qam_card_blocks.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/operator_action.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <vector>

namespace orvik {

using panels::kQamOutputStatus;
using panels::kQamOutputStatusLayout;
using panels::QamGroupCaption;

// Waits for the device's answer, so the pages call it from inside a poll and not on the GUI
// thread. The size of the returned array tells the caller how many records came; a short reply is
// still a result.
std::optional<QByteArray> QueryOutputStatus(int type, int card, const QString &ip, int port)
{
    // Type and card go out as one byte each, so values above 255 would lose their high bits.
    const std::array<std::uint8_t, 4> request{0x47, std::uint8_t(type), kQamOutputStatus, std::uint8_t(card)};
    // Room for a reply of 1216 bytes less the 4 echoed ones, which leaves 1212.
    std::array<std::uint8_t, 1216 - 4> records{};
    int carried = 0;
    if (!QueryPayloadEcho(ip, port, request, records, 500, &carried) || carried <= 0)
        return std::nullopt;
    // This constructor copies the bytes, which is needed because the buffer ends with the
    // function; just the carried part is taken, not the unused rest.
    return QByteArray(reinterpret_cast<const char *>(records.data()), carried);
}

TQamOutputPage::TQamOutputPage(QWidget *parent, const TQamOutputPageProfile &profile)
    : QFrame(parent)
    , m_profile(profile)
{
    setObjectName(QStringLiteral("fmchannel_cfg_frame_InOne"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 4, 2, 2);
    const char *names[] = {"GroupBox1", "GroupBox2", "GroupBox3"};
    for (int n = 0; n < 3; ++n) {
        // These captions are those of card 1 (groups 0 to 2) until InitPage sets the ones for the
        // real card.
        auto *box = new QGroupBox(QamGroupCaption(n), this);
        box->setObjectName(QLatin1String(names[n]));
        // The box gets its layout now because EnsureParts later adds the part through
        // box->layout() without testing for null.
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
    // The variant kept for parts made later is the bound unit's: binding another forgets it (the
    // parts forget theirs with it).
    new TKeptState(this, [this] { m_variant.reset(); });
    connect(btnGet, &QPushButton::clicked, this, &TQamOutputPage::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TQamOutputPage::btnSetClick);
    // The parts' bindings read and write; their Set refuses what was not read.
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
}

// Stores the values only. Parts that already exist keep the card and address they were given when
// they were made.
void TQamOutputPage::SetCard(int card, TAddressGetters address)
{
    m_card = card;
    m_address = std::move(address);
}

void TQamOutputPage::InitPage()
{
    if (m_profile.bilingualButtons) {
        btnGet->setText(Text(TextId::Get));
        btnSet->setText(Text(TextId::Set));
    }
    // Each card takes three captions and cards count from 1, so card 2 shows groups 3, 4 and 5.
    for (int n = 0; n < 3; ++n)
        m_groups[std::size_t(n)]->setTitle(QamGroupCaption((m_card - 1) * 3 + n));
}

void TQamOutputPage::EnsureParts()
{
    if (m_partsMade)
        return;
    // The flag goes up before the loop, so a call that comes back here while a part is being built
    // does not build a second set.
    m_partsMade = true;
    for (int n = 0; n < 3; ++n) {
        QGroupBox *box = m_groups[std::size_t(n)];
        if (m_profile.kind == QamPartKind::Large) {
            auto *large = new TQamLargeOutputPart(box, m_profile.large);
            large->setObjectName(QStringLiteral("fmChannel_cfg_frame_InOne_Part%1").arg(n + 1));
            // Slots count from 0 but the device's parts count from 1: slot 0 is part 1.
            large->InitPart(m_card, n + 1, m_address);
            // A variant that came before the parts existed, for instance through SetOutputMode,
            // met only null slots in takeVariant; the part gets it here instead.
            if (m_variant)
                large->TakeVariant(*m_variant);
            box->layout()->addWidget(large);
            m_large[std::size_t(n)] = large;
            continue;
        }
        auto *part = new TQamOutputPart(box, m_profile.part);
        part->setObjectName(QStringLiteral("fmChannel_cfg_frame_InOne_Part%1").arg(n + 1));
        part->InitPart(m_card, n + 1, m_address);
        box->layout()->addWidget(part);
        m_parts[std::size_t(n)] = part;
    }
}

// Gives null on a page of large parts, whose small slots stay empty. An index outside 0 to 2
// throws std::out_of_range.
TQamOutputPart *TQamOutputPage::part(int index)
{
    EnsureParts();
    return m_parts.at(std::size_t(index));
}

// The counterpart of part(): null on a page of small parts, with the same index check.
TQamLargeOutputPart *TQamOutputPage::largePart(int index)
{
    EnsureParts();
    return m_large.at(std::size_t(index));
}

void TQamOutputPage::takeVariant(std::optional<unsigned> variant)
{
    // A read without an answer is no variant: the parts keep their lists and their mode.
    if (!variant)
        return;
    // Stored even when no large part exists yet, so that EnsureParts can pass it on.
    m_variant = variant;
    for (TQamLargeOutputPart *p : m_large)
        if (p)
            p->TakeVariant(*variant);
}

void TQamOutputPage::SetOutputMode(unsigned mode)
{
    // Keeps the low 16 bits, so 0x12345 becomes 0x2345. The mode then takes the same way as a
    // hardware variant, and the last of either to arrive replaces the other.
    takeVariant(mode & 0xFFFF);
}

void TQamOutputPage::ResetVariants()
{
    if (!m_profile.refreshesVariants || !m_address.isSet())
        return;
    // Address and port are read here, before the poll starts, so the work running off the GUI
    // thread does not touch the page.
    const QString ip = m_address.ip();
    const int port = m_address.port();
    const bool swapped = m_profile.large.source == QamVariantSource::StatusWordSwapped;
    // This poll has its own busy flag, apart from the status poll's, so neither holds the other
    // back.
    PollOffGuiThread<std::optional<unsigned>>(
        this, m_variantBusy, [ip, port, swapped] { return QueryQamPartVariant(ip, port, swapped); },
        [this](const std::optional<unsigned> &variant) { takeVariant(variant); });
}

void TQamOutputPage::showEvent(QShowEvent *event)
{
    // The parts are made before the base class handles the event, so the first showing already has
    // them in the group boxes.
    EnsureParts();
    QFrame::showEvent(event);
}

// Works in three steps: collect the requests, run them in one job, then give each answer to the
// part that asked. Entry n of reads and entry n of takes belong to the same part, so both lists
// have to grow together.
void TQamOutputPage::btnGetClick()
{
    EnsureParts();
    if (!m_address.isSet())
        return;
    const QString ip = m_address.ip();
    const int port = m_address.port();
    // The lists the blocks are shown through are those of the bound unit's variant (or output
    // mode): while a part has none read from it, the Get asks for it first (a status query).
    TOutputModeRead modeRead;
    std::function<std::optional<unsigned>()> variantRead;
    // One large part without a variant is enough to ask. On a page of small parts the slots are
    // null, the test is false and no query is added.
    if (std::any_of(m_large.begin(), m_large.end(), [](const TQamLargeOutputPart *p) { return p && !p->variantKnown(); })) {
        if (m_profile.large.source == QamVariantSource::OutputMode) {
            // Without a hook modeRead stays empty, and the job then goes straight to the blocks.
            if (OutputModeRead)
                modeRead = OutputModeRead();
        } else {
            const bool swapped = m_profile.large.source == QamVariantSource::StatusWordSwapped;
            variantRead = [ip, port, swapped] { return QueryQamPartVariant(ip, port, swapped); };
        }
    }
    // A part a read, each waiting for its answer: one job whose work holds only the address and the
    // requests. A part that fails does not stop the next; what came is taken only once the job is
    // Done for this unit, and a Cancel leaves every part as it was.
    std::vector<std::function<TQamPartRead()>> reads;
    std::vector<std::function<BlockExchangeResult(const TQamPartRead &)>> takes;
    for (TQamOutputPart *p : m_parts) {
        if (!p)
            continue;
        TBlockBinding *binding = p->binding();
        // The requests and the block size are copied into the closure so that the job does not
        // reach into the binding while it runs.
        reads.push_back([ip, port, requests = binding->requests(), size = binding->layout().size] {
            TQamPartRead read;
            read.block = QByteArray(size, '\0');
            read.result = ReadDeviceBlock(ip, port, requests, read.block);
            return read;
        });
        takes.push_back([binding](const TQamPartRead &read) { return binding->TakeRead(read.result, read.block); });
    }
    for (TQamLargeOutputPart *p : m_large) {
        if (!p)
            continue;
        reads.push_back(p->Reader());
        takes.push_back([p](const TQamPartRead &read) { return p->TakeRead(read); });
    }
    struct Reads
    {
        std::optional<QByteArray> mode;
        std::optional<unsigned> variant;
        std::vector<TQamPartRead> parts;
    };
    const TDeviceJobResult<Reads> job = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the output parts"), [modeRead = modeRead.read, variantRead, reads](TDeviceJobState &state) {
            Reads got;
            // Three parts and a mode or variant query make 4 steps, numbered 0 to 3; without the
            // query there are 3.
            const int total = int(reads.size()) + (modeRead || variantRead ? 1 : 0);
            int step = 0;
            if (modeRead || variantRead) {
                state.Step(step++, total);
                if (modeRead)
                    got.mode = modeRead();
                else
                    got.variant = variantRead();
            }
            for (const auto &read : reads) {
                // Cancel is looked at between reads, so a read under way is finished first and
                // got.parts may end up shorter than reads.
                if (state.Cancelled())
                    break;
                state.Step(step++, total);
                got.parts.push_back(read());
            }
            return got;
        });
    if (!job)
        return;
    // Mode or variant goes in before the blocks, since the lists the blocks are shown through
    // depend on it.
    if (job->mode && modeRead.take)
        modeRead.take(*job->mode);
    // After a mode read job->variant is empty, so this call returns at once and leaves what
    // modeRead.take set.
    takeVariant(job->variant);
    for (std::size_t n = 0; n < job->parts.size() && n < takes.size(); ++n)
        takes[n](job->parts[n]);
}

void TQamOutputPage::btnSetClick()
{
    EnsureParts();
    GuardConversion(
        [this] {
            // Every part converts before the first datagram goes out.
            std::array<QByteArray, 3> blocks;
            for (std::size_t n = 0; n < m_parts.size(); ++n)
                if (m_parts[n])
                    blocks[n] = m_parts[n]->Collect();
            std::array<TQamLargePartSet, 3> sets;
            for (std::size_t n = 0; n < m_large.size(); ++n) {
                if (!m_large[n])
                    continue;
                // Has to come before Collect, so that the block is built from the controls as they
                // stand after the mapping.
                m_large[n]->MapAnnexToRollOff();
                sets[n] = m_large[n]->Collect();
            }
            // Only then do the gain edits show the table rows they were snapped to.
            for (std::size_t n = 0; n < m_large.size(); ++n)
                if (m_large[n])
                    m_large[n]->ShowGainTexts(sets[n]);
            // Every part, then every part again, each only once the unit answered the one before
            // (and a large part's read-back after it); a part keeps as the unit's only the block that
            // went, and what it read back, once the job is over (also before a Cancel).
            const QString ip = m_address.ip();
            const int port = m_address.port();
            TWriteSteps steps;
            // Both passes send the blocks collected above, so edits made meanwhile do not get in.
            // Three parts give six steps, from "part 1" to "part 3 again".
            for (int pass = 0; pass < 2; ++pass) {
                for (std::size_t n = 0; n < m_parts.size(); ++n) {
                    if (!m_parts[n] && !m_large[n])
                        continue;
                    const QString name = QStringLiteral("part %1%2").arg(n + 1).arg(pass ? QStringLiteral(" again") : QString());
                    if (m_parts[n]) {
                        TBlockBinding *binding = m_parts[n]->binding();
                        // The sending and the keeping closure each hold a copy of the same bytes,
                        // so what setKept stores is what was sent, whatever the controls show by
                        // then.
                        steps.push_back({name,
                                         [ip, port, requests = binding->requests(), block = blocks[n]] {
                                             return panels::SendQamPartBlock(ip, port, requests, block);
                                         },
                                         [binding, block = blocks[n]] { binding->setKept(block); }});
                    } else {
                        // The sender puts its read-back here and TakeWritten gets it afterwards;
                        // the shared pointer lets both closures see one slot. Each step has a slot
                        // of its own, so the second pass does not overwrite the first one's
                        // read-back.
                        auto back = std::make_shared<std::optional<TQamPartRead>>();
                        steps.push_back({name, m_large[n]->Sender(sets[n].block, back),
                                         [part = m_large[n], block = sets[n].block, back] { part->TakeWritten(block, *back); }});
                    }
                }
            }
            RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the output parts"),
                                      {ip, port, QString(), QStringLiteral("part of the output parts")}, steps,
                                      PageCaptionOf(this));
        },
        this);
}

void TQamOutputPage::RefreshStatus(int rounds)
{
    EnsureParts();
    if (!m_address.isSet())
        return;
    // The type is taken from the small part's profile even when the page holds large parts, so
    // that field matters for either kind.
    const int type = m_profile.part.type;
    const int card = m_card;
    const QString ip = m_address.ip();
    const int port = m_address.port();
    // 0x4A, 0x90: the hardware variant first, then the output status, in one read off the GUI thread.
    const bool variants = m_profile.refreshesVariants;
    const bool swapped = m_profile.large.source == QamVariantSource::StatusWordSwapped;
    using Status = std::pair<std::optional<unsigned>, std::optional<QByteArray>>;
    PollOffGuiThread<Status>(
        this, m_statusBusy,
        [type, card, ip, port, variants, swapped, rounds] {
            Status status;
            // A round without an answer keeps what an earlier round brought: with 3 rounds and the
            // last one silent, the second round's records are shown. With 0 rounds both values
            // stay empty and nothing changes.
            for (int round = 0; round < rounds; ++round) {
                if (variants)
                    if (auto v = QueryQamPartVariant(ip, port, swapped))
                        status.first = v;
                if (auto records = QueryOutputStatus(type, card, ip, port))
                    status.second = records;
            }
            return status;
        },
        [this](const Status &status) {
            takeVariant(status.first);
            if (status.second)
                showStatus(*status.second);
        });
}

void TQamOutputPage::showStatus(const QByteArray &records)
{
    // The span only borrows the bytes of records, so it must not outlive this call.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(records.constData()),
                                 std::size_t(records.size()));
    const std::size_t recordSize = std::size_t(kQamOutputStatusLayout.size);
    for (std::size_t p = 0; p < m_parts.size(); ++p) {
        if (!m_parts[p] && !m_large[p])
            continue;
        for (std::size_t c = 0; c < 4; ++c) {
            // Records follow each other by part, four to a part: the third channel of part 2 (p =
            // 1, c = 2) is record 6 and starts at 6 x recordSize. Offsets only grow, so after the
            // first record that does not fit none of the later ones can.
            const std::size_t offset = (p * 4 + c) * recordSize;
            // A record the reply did not carry in full leaves its channel as it was.
            if (offset + recordSize > bytes.size())
                return;
            if (m_parts[p])
                m_parts[p]->ShowStatus(int(c), bytes.subspan(offset, recordSize));
            else
                m_large[p]->ShowStatus(int(c), bytes.subspan(offset, recordSize));
        }
    }
}

} // namespace orvik
