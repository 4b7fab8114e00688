#include "panels/scrambler/scrambler_page.h"

#include "panels/base/t_main_interface.h"
#include "panels/base/tfm_dev.h"
#include "panels/core/ac_table.h"
#include "panels/scrambler/ac_table_dialog.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

// The scrambler page's AC table transfer: the get (a job of up to the table's pages), the set and
// the "AC Table" button.

namespace orvik {

namespace {

constexpr int kScramblerPageAcTimeoutMs = 1000;
constexpr int kScramblerPageAcDatagram = 2006;
constexpr int kScramblerPageAcStreamMax = 8005;
constexpr int kScramblerPageAcSendMax = 8048;
constexpr int kScramblerPageAcChunk = 1000;
// The most datagrams a get may announce: the table the page sends back holds at most
// kScramblerPageAcSendMax bytes in chunks of kScramblerPageAcChunk, so it has at most this many pages.
constexpr int kScramblerPageAcMaxDatagrams = kScramblerPageAcSendMax / kScramblerPageAcChunk + 1;

struct ScramblerAcRead
{
    enum class Outcome { Whole, Silent, Short, Garbled, Lost, NotEchoed };
    Outcome outcome = Outcome::Silent;
    LinkOutcome link = LinkOutcome::NoReply; // how the datagram that ended the read was judged
    QByteArray stream;
    int announced = 1; // the datagrams the first one announced
    int received = 0;  // the datagrams that came
    int shortLength = 0;
};

// The get's exchange; only a whole reply is of use, and it runs on a job's worker thread.
ScramblerAcRead scramblerPageReadAc(const QString &ip, int port, const std::array<std::uint8_t, 5> &request,
                                    TDeviceJobState &job)
{
    ScramblerAcRead read;
    TDeviceLink link(ip, port);
    if (!link.Send(request))
        return read;
    std::vector<std::uint8_t> datagram(kScramblerPageAcDatagram);
    for (int attempt = 0; attempt < read.announced; ++attempt) {
        job.Step(attempt, read.announced);
        link.SetTimeout(kScramblerPageAcTimeoutMs);
        const TLinkReply got = link.Receive(datagram, HeaderEcho(request));
        read.link = got.outcome;
        if (got.length < 0) {
            // No reply at all, or a table that lost a page: either way nothing of it is used.
            read.outcome = attempt == 0 ? ScramblerAcRead::Outcome::Silent : ScramblerAcRead::Outcome::Lost;
            return read;
        }
        if (!got) {
            // A reply that does not answer this get (or the unit's refusal) is no page of the table.
            read.outcome = ScramblerAcRead::Outcome::NotEchoed;
            return read;
        }
        const int received = got.length;
        ++read.received;
        if (received == 8)
            break;
        if (received < 8) {
            read.outcome = ScramblerAcRead::Outcome::Short;
            read.shortLength = received;
            return read;
        }
        if (attempt == 0) {
            read.announced = datagram[7];
            if (read.announced > kScramblerPageAcMaxDatagrams) {
                read.outcome = ScramblerAcRead::Outcome::Garbled;
                return read;
            }
        }
        // The stream keeps at most its buffer's worth; once that is full nothing more can be taken.
        const qsizetype room = kScramblerPageAcStreamMax - read.stream.size();
        read.stream.append(reinterpret_cast<const char *>(datagram.data()) + 8,
                           std::min<qsizetype>(received - 8, room));
        if (read.stream.size() == kScramblerPageAcStreamMax)
            break;
    }
    read.outcome = ScramblerAcRead::Outcome::Whole;
    return read;
}

} // namespace

void TfmScramblerPage::reportFailure(const QString &block, const QString &what, ExchangeFailureKind kind)
{
    if (!Owner)
        return;
    // A row that names the unit (as the tree names it), its address, the page, the block and the channel.
    ReportExchangeFailure({ownerIp(), ownerPort(), PageCaptionOf(this), block, kind, what,
                           QStringLiteral("card %1, output %2").arg(m_cardNo).arg(m_outCh)});
}

void TfmScramblerPage::ReadAcTable()
{
    if (!Owner)
        return;
    const QString ip = ownerIp();
    const int port = ownerPort();
    const auto request = header(panels::kScramblerAcGet);
    const std::optional<ScramblerAcRead> read = RunDeviceJob<ScramblerAcRead>(
        this, QStringLiteral("Reading the AC table"),
        [ip, port, request](TDeviceJobState &job) { return scramblerPageReadAc(ip, port, request, job); });
    if (!read)
        return; // cancelled: the lists stay as they were
    // A failed get changes nothing: the list a later Confirm writes back stays the one it was.
    const QString acTable = QStringLiteral("AC table");
    switch (read->outcome) {
    case ScramblerAcRead::Outcome::Silent:
        reportFailure(acTable, QStringLiteral("the AC table read got no reply; the AC table was left as it was."),
                      ExchangeFailureKind::NoReply);
        return;
    case ScramblerAcRead::Outcome::Short:
        reportFailure(acTable, QStringLiteral("the AC table reply is not valid (a datagram of %1 bytes); the AC table was left "
                                     "as it was.")
                          .arg(read->shortLength));
        return;
    case ScramblerAcRead::Outcome::Garbled:
        reportFailure(acTable, QStringLiteral("the AC table reply is not valid (it announces %1 datagrams, a table has at "
                                     "most %2); the AC table was left as it was.")
                          .arg(read->announced)
                          .arg(kScramblerPageAcMaxDatagrams));
        return;
    case ScramblerAcRead::Outcome::Lost:
        reportFailure(acTable, QStringLiteral("the AC table read lost datagrams (%1 of %2 came); the AC table was left as "
                                     "it was.")
                          .arg(read->received)
                          .arg(read->announced));
        return;
    case ScramblerAcRead::Outcome::NotEchoed:
        reportFailure(acTable, QStringLiteral("the AC table reply is not valid (%1); the AC table was left as it was.")
                          .arg(LinkOutcomeText(read->link)));
        return;
    case ScramblerAcRead::Outcome::Whole:
        break;
    }

    for (const ChannelControls &ch : Channels) {
        const QSignalBlocker quiet(ch.acIndex);
        ch.acIndex->clear();
    }
    m_acRows.clear();
    for (const AcTableEntry &entry : ParseAcTableStream(read->stream)) {
        const QString name = DecodeDeviceText(entry.name);
        for (const ChannelControls &ch : Channels) {
            const QSignalBlocker quiet(ch.acIndex);
            ch.acIndex->addItem(name);
        }
        if (!entry.data.isEmpty())
            m_acRows.append(AcTableRowOf(entry));
    }
    m_acRead->Filled(configPart());
    acTableDialog()->SetRows(m_acRows);
    // The rows came: the program shown shows its indexes again.
    showAcIndexes();
}

void TfmScramblerPage::WriteAcTable()
{
    if (!Owner)
        return;
    const QList<AcTableRow> rows = acTableDialog()->Rows();
    // Every row is checked before anything is cleared or sent.
    const AcTableStreamBuild built = BuildAcTableStream(rows, kScramblerPageAcSendMax);
    if (!built.ok()) {
        ShowMessageBox(this, built.error, QStringLiteral("AC Table"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The rows go back only to the card output their table was read from (the refusal names the
    // table, not the tab the button sits on).
    if (!GuardConversion([this] { RequireFilled({m_acRead}, configPart(), nullptr, QStringLiteral("AC Table")); }, this))
        return;
    for (const ChannelControls &ch : Channels) {
        const QSignalBlocker quiet(ch.acIndex);
        ch.acIndex->clear();
        for (const QByteArray &name : built.names)
            ch.acIndex->addItem(DecodeDeviceText(name));
    }
    showAcIndexes();
    // The pages go in order; once one cannot leave, no later one goes without it.
    TDeviceLink link(ownerIp(), ownerPort());
    for (const QByteArray &datagram : AcTableSetDatagrams(header(panels::kScramblerAcSet), built.stream, kScramblerPageAcChunk))
        if (!link.Send(datagram))
            return;
    m_acRows = rows;
}

TAboutBox10 *TfmScramblerPage::acTableDialog()
{
    if (TAboutBox10 *shared = AboutBox10.get())
        return shared;
    if (!m_ownAcDialog)
        m_ownAcDialog = new TAboutBox10(this);
    return m_ownAcDialog;
}

void TfmScramblerPage::btnTableACClick()
{
    TAboutBox10 *dialog = acTableDialog();
    // The dialog shows this output's table as read, never what another scrambler left in it.
    if (dialog->EditTableOf(m_acRead->IsFilledFor(configPart()) ? m_acRows : QList<AcTableRow>()))
        WriteAcTable();
}

} // namespace orvik
