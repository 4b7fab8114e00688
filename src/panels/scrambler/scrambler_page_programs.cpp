/*
 * Shows the programs of the current output as a tree of check boxes and links it to the
 * per-program part of the scrambler configuration. BuildProgramTree reads the list from the
 * device; checkMarksFromMasks turns mask bits into ticks, noteMarksShown remembers them, and
 * masksFromCheckMarks writes back the bits whose ticks have changed since. Selecting a program
 * fills the channel fields from m_config, and the change and exit handlers store entries there.
 * Apart from this, a link poll on a worker drives the two lamps and the root caption.
 */
#include "panels/scrambler/scrambler_page.h"

#include "panels/base/tfm_dev.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/row_position.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

// The scrambler page's program tree, per-program entries and link status.

namespace orvik {

namespace {

constexpr int kScramblerPageLinkTimeoutMs = 1000;
// Bit k of a program's mask therefore belongs to child 3 + k: bit 0 to child 3, bit 31 to child
// 34.
constexpr int kScramblerPageFirstComponent = 3; // program number, PMT PID and PCR PID come first

// The role that marks a program node with its position.
constexpr int kScramblerPagePositionRole = Qt::UserRole + 1;

const QColor kScramblerPageLampUp(0, 128, 0);
const QColor kScramblerPageLampDown(255, 0, 0);

// Pads to at least four digits and cuts nothing: 0x1F gives 001F, 0x12345 gives 12345.
QString scramblerPageHex4(unsigned value)
{
    return QString::number(value, 16).toUpper().rightJustified(4, u'0');
}

} // namespace

// ---- Program tree --------------------------------------------------------------------------------

void TfmScramblerPage::BuildProgramTree()
{
    // The count and one record per program: a job of one exchange per program, off the window's
    // thread. Only a list read whole replaces the tree: after a count or a record that did not come
    // (or a Cancel) the tree keeps what it showed of this output, and empties one of another.
    using Records = std::vector<panels::OutputProgramRecord>;
    // What the job needs is copied here, because its body runs off the window's thread and must
    // not touch the page.
    const QString ip = ownerIp();
    const int port = ownerPort();
    const int card = int(m_cardNo);
    const int outCh = int(m_outCh);
    // Two optionals are nested: the outer one is empty when the runner hands back no result, the
    // inner one when the count or a record failed to arrive or the job saw a Cancel.
    const std::optional<std::optional<Records>> done = RunDeviceJob<std::optional<Records>>(
        this, QStringLiteral("Reading the program list"),
        [ip, port, card, outCh, count = GetPrgCount, info = GetPrgInfo](TDeviceJobState &job) -> std::optional<Records> {
            // Without a count function the list counts as read and empty, not as failed, so the
            // tree is emptied.
            const std::optional<int> programs = count ? count(ip, port, card, outCh) : std::optional<int>(0);
            if (!programs)
                return std::nullopt;
            Records records;
            for (int p = 0; p < *programs; ++p) {
                // Cancel is looked at between exchanges; one already running is finished first.
                if (job.Cancelled())
                    return std::nullopt;
                job.Step(p, *programs);
                std::array<std::uint8_t, panels::kOutputProgramRecordSize> record{};
                // Without an info function the zeroed record is decoded as it stands.
                if (info && !info(ip, port, record, card, outCh, p))
                    return std::nullopt;
                records.push_back(panels::DecodeOutputProgramRecord(record));
            }
            return records;
        });
    const std::optional<Records> read = done ? *done : std::nullopt;
    if (!read && m_treeSource == currentSource())
        return;

    // Replacing nodes and setting boxes would otherwise run the selection and change handlers on a
    // half-built tree. Both guards undo themselves when the function ends, on an early exit too.
    const QSignalBlocker quiet(PrgTree);
    const QScopedValueRollback updating(m_updatingTree, true);
    QTreeWidgetItem *rootItem = root();
    // The nodes are detached before they are deleted. Pointers to old program or component nodes
    // are dead from here on.
    qDeleteAll(rootItem->takeChildren());
    m_programs.clear();
    // Stays unset after a failed read, so the emptied tree does not count as showing an output.
    m_treeSource.reset();
    if (read)
        m_treeSource = currentSource();
    const int count = read ? int(read->size()) : 0;
    for (int p = 0; p < count; ++p) {
        m_programs.push_back((*read)[std::size_t(p)]);
        // This reference holds until the next push_back, which may move the records; it is used
        // within this pass only.
        const panels::OutputProgramRecord &program = m_programs.back();

        auto *node = new QTreeWidgetItem(rootItem, QStringList{QStringLiteral("Prg Name: ") + program.name});
        node->setData(0, kScramblerPagePositionRole, p);
        // A program without a slot in the configuration is still listed, but neither it nor its
        // components get a box, as there is no mask to keep their ticks.
        const bool hasSlot = panels::ScramblerConfig::HasSlot(p);
        if (hasSlot)
            node->setCheckState(0, Qt::Unchecked);
        else
            node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
        if (p == 0) {
            Edit45->setText(program.name);
            rootItem->setExpanded(true);
        }
        // Exactly these three rows must precede the streams. Adding or removing one means changing
        // kScramblerPageFirstComponent, or ticks would land on the wrong mask bits.
        for (const QString &detail : {QStringLiteral("Program Number:") + scramblerPageHex4(program.number),
                                      QStringLiteral("PMT PID: 0x") + scramblerPageHex4(program.pmtPid),
                                      QStringLiteral("PCR PID:0x") + scramblerPageHex4(program.pcrPid)}) {
            auto *item = new QTreeWidgetItem(node, QStringList{detail});
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
        for (const panels::OutputProgramStream &stream : program.streams) {
            const QString caption = StreamTypeName(int(stream.type)) + QStringLiteral(": 0x")
                                    + QString::number(stream.pid, 16).toUpper().rightJustified(2, u'0');
            auto *component = new QTreeWidgetItem(node, QStringList{caption});
            if (hasSlot)
                component->setCheckState(0, Qt::Unchecked);
            else
                component->setFlags(component->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
    // The boxes are all unticked now, so this sets the remembered marks to zero and fits their
    // number to the new tree.
    noteMarksShown();
    PrgTree->viewport()->update();
}

// Needs both the tree and m_config in place. With three components, mask 5 ticks the first and
// third; the program's own box stays clear because the second is off.
void TfmScramblerPage::checkMarksFromMasks()
{
    const QSignalBlocker quiet(PrgTree);
    QTreeWidgetItem *rootItem = root();
    for (int p = 0; p < rootItem->childCount() && panels::ScramblerConfig::HasSlot(p); ++p) {
        QTreeWidgetItem *node = rootItem->child(p);
        const std::uint32_t mask = m_config.mask(p);
        bool all = true;
        // A mask has 32 bits, so components past the 32nd keep the box they have.
        for (int k = 0; k < 32 && kScramblerPageFirstComponent + k < node->childCount(); ++k) {
            const bool set = (mask >> k & 1u) != 0;
            node->child(kScramblerPageFirstComponent + k)->setCheckState(0, set ? Qt::Checked : Qt::Unchecked);
            all = all && set;
        }
        node->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    }
    noteMarksShown();
}

// Compares the ticks with those last set by code and changes only bits that differ, so bits
// without a row survive. With mask 0xF1 and three components, ticking the second sets bit 1 and
// gives 0xF3; bits 4 to 7 are left as read.
void TfmScramblerPage::masksFromCheckMarks(panels::ScramblerConfig &config) const
{
    QTreeWidgetItem *rootItem = root();
    for (int p = 0; p < rootItem->childCount() && panels::ScramblerConfig::HasSlot(p); ++p) {
        QTreeWidgetItem *node = rootItem->child(p);
        // A program with no remembered marks is compared against all boxes clear.
        const std::uint32_t shown = std::size_t(p) < m_marksShown.size() ? m_marksShown[std::size_t(p)] : 0u;
        std::uint32_t mask = config.mask(p);
        for (int k = 0; k < 32 && kScramblerPageFirstComponent + k < node->childCount(); ++k) {
            const bool checked = node->child(kScramblerPageFirstComponent + k)->checkState(0) == Qt::Checked;
            if (checked == ((shown >> k & 1u) != 0))
                continue; // not clicked: the bit as read
            // The unsigned 1u keeps the shift defined up to k = 31.
            mask = checked ? mask | 1u << k : mask & ~(1u << k);
        }
        config.setMask(p, mask);
    }
}

// Takes the ticks now in the tree as the base for masksFromCheckMarks. It has to run after code
// has set ticks, or those would later pass for the user's clicks; PrgTreeItemChanged leaves the
// base alone for the same reason.
void TfmScramblerPage::noteMarksShown()
{
    QTreeWidgetItem *rootItem = root();
    m_marksShown.assign(std::size_t(rootItem->childCount()), 0u);
    for (int p = 0; p < rootItem->childCount(); ++p) {
        QTreeWidgetItem *node = rootItem->child(p);
        for (int k = 0; k < 32 && kScramblerPageFirstComponent + k < node->childCount(); ++k)
            if (node->child(kScramblerPageFirstComponent + k)->checkState(0) == Qt::Checked)
                m_marksShown[std::size_t(p)] |= 1u << k;
    }
}

// Keeps a program's box and its component boxes in step after a click. m_config is not touched
// here; the change reaches a configuration through masksFromCheckMarks.
void TfmScramblerPage::PrgTreeItemChanged(QTreeWidgetItem *item)
{
    // The flag turns away changes made by code, and the parent test turns away the root, which has
    // no box to follow.
    if (m_updatingTree || !item || !item->parent())
        return;
    const QScopedValueRollback updating(m_updatingTree, true);
    const QSignalBlocker quiet(PrgTree);
    if (item->parent() == root()) {
        // The program's box: every component follows it.
        for (int k = kScramblerPageFirstComponent; k < item->childCount(); ++k)
            item->child(k)->setCheckState(0, item->checkState(0));
    } else {
        QTreeWidgetItem *program = item->parent();
        // The program's box is ticked as soon as one component is, and clears when the last one is
        // unticked.
        bool any = false;
        for (int k = kScramblerPageFirstComponent; k < program->childCount(); ++k)
            any = any || program->child(k)->checkState(0) == Qt::Checked;
        program->setCheckState(0, any ? Qt::Checked : Qt::Unchecked);
    }
    PrgTree->viewport()->update();
}

// Gives the position of the program that owns the current row: a component of the third program
// gives 2. The root counts as the first program, and no selection gives -1.
int TfmScramblerPage::CurrentProgramIndex() const
{
    const QTreeWidgetItem *item = PrgTree->currentItem();
    if (!item)
        return -1;
    if (item == root())
        return 0;
    while (item->parent() && item->parent() != root())
        item = item->parent();
    // indexOfChild takes a non-const pointer but only compares it.
    return root()->indexOfChild(const_cast<QTreeWidgetItem *>(item));
}

void TfmScramblerPage::PrgTreeChange()
{
    const QTreeWidgetItem *item = PrgTree->currentItem();
    // Done for any selection, since the fields also depend on the position; they are refilled only
    // when a program node itself is selected.
    for (int c = 0; c < panels::kScramblerChannels; ++c)
        channelEnableClick(c);
    if (!item || item->parent() != root())
        return;
    showProgramFields();
    const int p = root()->indexOfChild(const_cast<QTreeWidgetItem *>(item));
    // m_programs runs parallel to the children of the root, so the position serves for both.
    if (p >= 0 && std::size_t(p) < m_programs.size())
        Edit45->setText(m_programs[std::size_t(p)].name);
    PrgTree->setFocus();
}

// Each channel's AC index of the program shown, by position in the AC table's rows (a table read
// apart): one the rows do not reach shows no row and is told; the configuration keeps it.
void TfmScramblerPage::showAcIndexes()
{
    const QTreeWidgetItem *item = PrgTree->currentItem();
    // The root gives -1 here, although CurrentProgramIndex takes it as program 0.
    const int p = item && item != root() ? CurrentProgramIndex() : -1;
    const bool hasSlot = panels::ScramblerConfig::HasSlot(p);
    for (int c = 0; c < panels::kScramblerChannels; ++c) {
        QComboBox *list = Channels[std::size_t(c)].acIndex;
        if (hasSlot) {
            SelectRowOrTell(list, m_config.acIndex(c, p), panels::kScramblerNoAcIndex);
        } else {
            // Showing no row must not pass for a choice by the user, which acIndexChange would
            // store.
            const QSignalBlocker quiet(list);
            ShowNoRow(list);
        }
    }
}

void TfmScramblerPage::showProgramFields()
{
    const int p = CurrentProgramIndex();
    const bool hasSlot = panels::ScramblerConfig::HasSlot(p);
    showAcIndexes();
    for (int c = 0; c < panels::kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        // Without a slot the fields are emptied, so values of the program shown before do not stay
        // behind.
        if (hasSlot) {
            ch.ecmPid->setText(scramblerPageHex4(m_config.ecmPid(c, p)));
            ch.ecmId->setText(scramblerPageHex4(m_config.ecmId(c, p)));
        } else {
            ch.ecmPid->clear();
            ch.ecmId->clear();
        }
        channelEnableClick(c);
    }
}

// ---- Per-program fields --------------------------------------------------------------------------

void TfmScramblerPage::channelEnableClick(int channel)
{
    // The three fields need both a ticked channel and a position below the slot count. With no
    // selection the position is -1, which passes, so the channel's box alone decides.
    const ChannelControls &ch = Channels[std::size_t(channel)];
    // Positions past the block's 32 have no per-program entries.
    const bool on = ch.enable->isChecked() && CurrentProgramIndex() < panels::kScramblerProgramSlots;
    ch.acIndex->setEnabled(on);
    ch.ecmPid->setEnabled(on);
    ch.ecmId->setEnabled(on);
}

void TfmScramblerPage::acIndexChange(int channel)
{
    const int p = CurrentProgramIndex();
    if (!panels::ScramblerConfig::HasSlot(p))
        return;
    const int index = Channels[std::size_t(channel)].acIndex->currentIndex();
    // The entry is one byte. Row 254 is the last one stored as itself; no row, or row 255 and up,
    // is stored as the no-index mark instead of wrapping.
    m_config.setAcIndex(channel, p, index < 0 || index > 254 ? panels::kScramblerNoAcIndex : std::uint8_t(index));
}

void TfmScramblerPage::ecmIdExit(int channel)
{
    const int p = CurrentProgramIndex();
    if (!panels::ScramblerConfig::HasSlot(p))
        return;
    const QString text = Channels[std::size_t(channel)].ecmId->text();
    GuardConversion(
        [&] {
            // An empty field is refused before the conversion, so it cannot be stored as a number.
            if (text.trimmed().isEmpty())
                throw ConversionError::notNumber(text);
            const int value = HexTextToInt(text);
            // Tested before the cast, which would turn 10000 into 0. A throw leaves the stored id
            // as it was.
            if (value < 0 || value > 0xFFFF)
                throw ConversionError(QStringLiteral("'%1' is out of range (0 to FFFF)").arg(text));
            m_config.setEcmId(channel, p, std::uint16_t(value));
        },
        this);
}

void TfmScramblerPage::ecmPidExit(int channel)
{
    const int p = CurrentProgramIndex();
    applyExit(Channels[std::size_t(channel)].ecmPid, [this, channel, p](const QString &text) {
        panels::ScramblerExit result = panels::ScramblerEcmPidExit(channel, text);
        // The PID is stored inside the check, before applyExit rewrites the edit or shows a
        // message. A result without a value stores nothing.
        if (result.value && panels::ScramblerConfig::HasSlot(p))
            m_config.setEcmPid(channel, p, *result.value);
        return result;
    });
}

// ---- Colours, view reset and link status -----------------------------------------------------------

void TfmScramblerPage::pgcChange()
{
    const int selected = pgc->currentIndex();
    for (int c = 0; c < panels::kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        // The open tab's channel gets the normal edit background and the others the button colour,
        // which marks the fields that belong to the tab.
        const QColor colour = palette().color(c == selected ? QPalette::Base : QPalette::Button);
        for (QWidget *w : std::initializer_list<QWidget *>{ch.acIndex, ch.ecmPid, ch.ecmId}) {
            // A copy of the widget's own palette is changed, so its other colours stay.
            QPalette shade = w->palette();
            shade.setColor(QPalette::Base, colour);
            w->setPalette(shade);
        }
    }
}

QString TfmScramblerPage::rootPrefix() const
{
    return m_profile.inputRootCaption ? Text(TextId::Input).trimmed() : QStringLiteral("ASI IN");
}

bool TfmScramblerPage::rootCaptionRefreshes() const
{
    // A hidden root is left alone. In the WhileNotScrolledAbove mode the caption changes only
    // while the scroll bar stands at 0; otherwise it follows each good poll.
    if (root()->isHidden())
        return false;
    if (m_profile.rootRefresh == panels::ScramblerRootRefresh::WhileNotScrolledAbove)
        return PrgTree->verticalScrollBar()->value() == 0;
    return true;
}

// A negative channel sets the lamps but leaves their captions, for callers with no channel to
// name.
void TfmScramblerPage::setLamps(int channel, bool ecmgUp, bool emmgUp)
{
    shpEcmg1->setBrushColor(ecmgUp ? kScramblerPageLampUp : kScramblerPageLampDown);
    shpEmmg1->setBrushColor(emmgUp ? kScramblerPageLampUp : kScramblerPageLampDown);
    if (channel >= 0) {
        Label155->setText(QStringLiteral("ECMG%1").arg(channel + 1));
        Label258->setText(QStringLiteral("EMMG%1").arg(channel + 1));
    }
}

void TfmScramblerPage::ResetView(bool full)
{
    setLamps(-1, false, false);
    if (!full)
        return;
    QTreeWidgetItem *rootItem = root();
    // An empty value removes the box altogether; Qt::Unchecked would still draw an empty one.
    rootItem->setData(0, Qt::CheckStateRole, QVariant());
    rootItem->setFlags(rootItem->flags() & ~Qt::ItemIsUserCheckable);
    rootItem->setText(0, rootPrefix() + QStringLiteral(" (0 Mbps)"));
}

void TfmScramblerPage::PollLinkStatus()
{
    if (!Owner)
        return;
    // The read runs on a worker; the window never waits on the device. A poll while one is out is
    // skipped.
    const auto request = header(panels::kScramblerLinkStatus);
    // Address, port and byte order are taken on the window's thread, as the worker must not reach
    // into the page.
    const QString ip = ownerIp();
    const int port = ownerPort();
    const WireOrder wireOrder = order();
    PollOffGuiThread<std::optional<panels::ScramblerLinkStatus>>(
        this, m_linkPollBusy,
        [request, ip, port, wireOrder]() -> std::optional<panels::ScramblerLinkStatus> {
            std::vector<std::uint8_t> reply(1024);
            const TLinkReply got =
                ExchangeOnce(ip, port, request, reply, kScramblerPageLinkTimeoutMs, HeaderEcho(request));
            if (!got)
                return std::nullopt;
            // Only the bytes that arrived are decoded; the rest of the 1024 is zero fill.
            return panels::DecodeScramblerLinkStatus(
                QByteArrayView(reinterpret_cast<const char *>(reply.data()), got.length), wireOrder);
        },
        [this](const std::optional<panels::ScramblerLinkStatus> &status) { showLinkStatus(status); });
}

void TfmScramblerPage::showLinkStatus(const std::optional<panels::ScramblerLinkStatus> &status)
{
    // A poll without an answer turns both lamps to the down colour and leaves the captions and the
    // last rate standing.
    if (!status) {
        setLamps(-1, false, false);
        return;
    }
    if (rootCaptionRefreshes())
        root()->setText(0, rootPrefix() + QStringLiteral(" (") + panels::ScramblerRateText(status->inputRateKbps)
                               + QStringLiteral(" Mbps)"));
    // The lamps follow the tab open when the reply arrives, not when the poll was sent. The clamp
    // turns the -1 of a tab widget without pages into channel 0.
    const int c = std::clamp(pgc->currentIndex(), 0, panels::kScramblerChannels - 1);
    setLamps(c, status->ecmg[std::size_t(c)], status->emmg[std::size_t(c)]);
}

} // namespace orvik
