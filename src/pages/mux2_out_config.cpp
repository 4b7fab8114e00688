// The two-output multiplexer's configuration file: the save gathers the device's lists and settings
// through the page's own buttons, the load replays a file to the device and shows it the same way.

#include "editors/programs/fr_pid_filter.h"
#include "editors/programs/program_tree.h"
#include "pages/core/mux2_config_file.h"
#include "pages/core/mux2_programs.h"
#include "pages/core/mux2_settings.h"
#include "pages/mux2_out_page.h"
#include "pages/page_host.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/operator_action.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <array>

namespace orvik::pages {

namespace {

// What the load's job sent: the selection table (answered or not), then the program records and the
// output views.
void mux2CfgWarn(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QString(), QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace

bool TMux2OutPage::SaveMuxConfigFile(const QString &file)
{
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    auto config = std::make_unique<Mux2Config>();
    // The save's reads are one request: a Cancel of the output views' read writes no file and reads
    // nothing more (the runner told it).
    const TJobRequestScope request;
    BitBtn45Click();
    if (request.Ended())
        return false;
    config->lists = *m_programs;
    BitBtn6Click();
    BitBtn8Click();
    BitBtn18Click();
    const bool converted = GuardConversion(
        [&] {
            // A value whose read failed would go into the file as the page showed it.
            RequireFilled({m_bitrate, m_tsId, m_sdt}, selectedUnit(), Edit18, QStringLiteral("Remote Setting"));
            for (int c = 1; c <= kMux2ChannelCount; ++c)
                RequireFilled({m_channelLists[std::size_t(c - 1)]}, {ip, port, QByteArray::number(c)}, TreeView3,
                              QStringLiteral("CH Parameters"));
            config->bitrateMbits = StrToFloat(Edit18->text());
            config->tsId = std::uint32_t(HexTextToInt(Edit19->text()));
        },
        this);
    if (!converted)
        return false;
    config->sdt = RadioButton67->isChecked();
    // The lists are read with the PID tab's time-out: a shorter one loses them, and a file without
    // them would erase the device's lists when loaded.
    // One read a channel and the NIT's: a job, which a Cancel ends without writing the file.
    using Blocks = std::array<QByteArray, kMux2ChannelCount + 1>;
    const std::optional<Blocks> blocks = RunDeviceJob<Blocks>(
        this, QStringLiteral("Reading the PID lists"), [ip, port](TDeviceJobState &job) {
            Blocks read;
            for (int c = 1; c <= kMux2ChannelCount && !job.Cancelled(); ++c) {
                job.Step(c - 1, kMux2ChannelCount + 1);
                read[std::size_t(c - 1)] = ReadMux2PidBlock(ip, port, c, kMux2PidListTimeoutMs);
            }
            job.Step(kMux2ChannelCount, kMux2ChannelCount + 1);
            read[kMux2ChannelCount] = ReadMux2NitBlock(ip, port, kMux2PidListTimeoutMs);
            return read;
        });
    if (!blocks)
        return false;
    for (int c = 1; c <= kMux2ChannelCount; ++c)
        config->pidBlocks[std::size_t(c - 1)] = (*blocks)[std::size_t(c - 1)];
    config->nitBlock = (*blocks)[kMux2ChannelCount];

    QSaveFile out(file);
    const QByteArray image = EncodeMux2Config(*config);
    if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size() || !out.commit()) {
        mux2CfgWarn(this, QStringLiteral("Cannot write the file %1.").arg(file));
        return false;
    }
    return true;
}

bool TMux2OutPage::LoadMuxConfigFile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        mux2CfgWarn(this, QStringLiteral("Cannot open the file %1.").arg(file));
        return false;
    }
    const QByteArray image = in.read(kMux2ConfigBytes + 1);
    in.close();
    Mux2ConfigFault fault = Mux2ConfigFault::None;
    const std::unique_ptr<Mux2Config> config = DecodeMux2Config(image, fault);
    if (fault == Mux2ConfigFault::NotThisKind)
        return false;
    if (!config) {
        mux2CfgWarn(this, fault == Mux2ConfigFault::Short
                              ? QStringLiteral("The file is shorter than a multiplexer configuration; nothing was sent.")
                              : QStringLiteral("The file holds a length or count past its field; nothing was sent."));
        return false;
    }
    // Every program record must fit its datagram before the first one is sent.
    std::vector<QByteArray> records;
    for (const TPrgInfoList &list : config->lists.channels) {
        for (quint32 i = 0; i < list.count; ++i) {
            const auto record = Mux2StoredProgramRecord(list.prg[i], config->lists.outputCa);
            if (!record) {
                mux2CfgWarn(this, QStringLiteral("The file's output CA list has %1 rows; a program record carries %2 "
                                                 "at most. Nothing was sent.")
                                      .arg(config->lists.outputCa.count)
                                      .arg(kMux2RecordMaxCaRows));
                return false;
            }
            records.push_back(*record);
        }
    }

    // The file keeps the TS ID's decimal digits read as hexadecimal digits (1000 as 0x1000): its
    // hexadecimal digits are the decimal text the page shows. Both settings convert from the file's
    // own texts, before the edits show them: an edit keeps at most its length, and a text it would cut
    // is refused, never sent cut.
    const QString bitrateText = QString::number(config->bitrateMbits, 'g', 15);
    const QString tsIdText = QStringLiteral("%1").arg(config->tsId, 4, 16, QLatin1Char('0')).toUpper();
    std::uint32_t kbits = 0;
    int tsId = 0;
    if (!GuardConversion(
            [&] {
                kbits = Mux2BitrateFromText(bitrateText);
                tsId = StrToInt(tsIdText);
            },
            this))
        return false;
    if (tsId < 0 || tsId > 65535 || tsIdText.size() > Edit19->maxLength()) {
        ShowMessageBox(this, QStringLiteral("Input Value MAX=65535"), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    if (bitrateText.size() > Edit18->maxLength()) {
        mux2CfgWarn(this, QStringLiteral("The file's output bitrate %1 is longer than its field (%2 characters); "
                                         "nothing was sent.")
                              .arg(bitrateText)
                              .arg(Edit18->maxLength()));
        return false;
    }
    Edit18->setText(bitrateText);
    Edit19->setText(tsIdText);
    (config->sdt ? RadioButton67 : RadioButton68)->setChecked(true);
    for (TKeptItem *item : {m_bitrate, m_tsId, m_sdt})
        item->FilledFromFile();
    if (kbits > kMux2BitrateWarnKbits)
        ShowMessageBox(this, QStringLiteral("Input Value MAX=107."), QString(), QMessageBox::Ok, QMessageBox::Warning);
    const bool sdt = RadioButton67->isChecked();

    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    // The whole load goes in turn and stops at the first datagram the unit does not answer (those it
    // never answers count once they left); one row names what went and what did not. The settings,
    // the selection, the program records and the output views wait up to their time-out each: a job
    // with the progress form, which a Cancel stops before its next datagram.
    const TJobWrites loading{ip, port, QString(), QStringLiteral("part of the file")};
    // The jobs of the load, the reads between its writes too, are one request: a Cancel of any of
    // them ends the load there, told once by the runner as leaving part of the file in the unit, and
    // nothing more is read or written.
    const TJobRequestScope load;
    const TJobRequestNaming naming(QStringLiteral("Local Load"), QStringLiteral("the unit may hold part of the file"));
    const std::optional<TWritesInTurn> sending = RunDeviceJob<TWritesInTurn>(
        this, QStringLiteral("Sending the configuration file"), loading,
        [ip, port, kbits, tsId, sdt, table = BuildMux2SelectionTable(config->lists), records,
         selectionMs = SelectionTimeoutMs, replyMs = ConfigReplyTimeoutMs](TDeviceJobState &job) {
            const int total = 4 + int(records.size()) + kMux2ChannelCount;
            TWriteSteps steps{{QStringLiteral("bitrate"), [ip, port, kbits] { return SetMux2Bitrate(ip, port, kbits); }},
                              {QStringLiteral("TS ID"),
                               [ip, port, tsId] { return SetMux2TsId(ip, port, std::uint16_t(tsId)); }},
                              {QStringLiteral("SDT"), [ip, port, sdt] { return SetMux2Sdt(ip, port, sdt); }},
                              {QStringLiteral("program selection"), [&job, ip, port, table, selectionMs, total] {
                                   job.Step(3, total);
                                   return WriteMux2Selection(ip, port, table, selectionMs);
                               }}};
            const auto send = [&](const QString &name, const QByteArray &request) {
                steps.push_back({name, [&job, ip, port, request, replyMs, done = int(steps.size()), total] {
                                     job.Step(done, total);
                                     return SendMux2Unexamined(ip, port, request, replyMs);
                                 }});
            };
            for (const QByteArray &record : records)
                send(QStringLiteral("program record %1 of CH%2").arg(quint8(record[3])).arg(quint8(record[2])), record);
            for (int c = 1; c <= kMux2ChannelCount; ++c)
                send(QStringLiteral("output view of CH%1").arg(c), QByteArray("\x47\x08", 2) + char(c) + char(0) + char(0));
            return WriteInTurn(steps);
        });
    if (!sending)
        return false; // the runner told how the job ended (a cancelled one gives nothing back)
    // The PID lists and the NIT go after the output views were read again; the unit does not answer
    // them, so each counts once it left. A block stored empty was never read: the device's own list
    // stays.
    TWriteSteps pidSteps;
    for (int c = 1; c <= kMux2ChannelCount; ++c) {
        const QByteArray &block = config->pidBlocks[std::size_t(c - 1)];
        if (!block.isEmpty())
            pidSteps.push_back({QStringLiteral("PID list of CH%1").arg(c),
                                [ip, port, c, block] { return WriteMux2PidBlock(ip, port, c, block, kRecordEchoTimeoutMs); }});
    }
    TWriteSteps nitSteps;
    if (!config->nitBlock.isEmpty())
        nitSteps.push_back({QStringLiteral("NIT block"), [ip, port, nit = config->nitBlock] {
                                return WriteMux2NitBlock(ip, port, nit, kRecordEchoTimeoutMs);
                            }});
    // A write that stopped is told once, with what went before it and every datagram after it.
    const auto stopped = [&](TWritesInTurn part, const QStringList &before, const TWriteSteps &after) {
        part.went = before + part.went;
        for (const TWriteStep &step : after)
            part.notSent << step.name;
        TellWritesInTurn(part, ip, port, PageCaptionOf(this), QStringLiteral("Local Load"));
        return false;
    };
    if (!sending->complete()) {
        TWriteSteps after = pidSteps;
        after.insert(after.end(), nitSteps.begin(), nitSteps.end());
        return stopped(*sending, {}, after);
    }
    for (int c = 1; c <= kMux2ChannelCount; ++c) {
        ClearNodeChildren(ChNodeByNumber(TreeView3, c));
        ClearNodeChildren(ChNodeByNumber(TreeView2, c));
    }
    BitBtn45Click();
    if (load.Ended())
        return false;
    // A list a channel, each waiting up to its time-out: a job of its own, which a Cancel stops
    // before the next list (the runner tells it, saying what the unit may hold).
    TWritesInTurn lists;
    if (!pidSteps.empty()) {
        const TDeviceJobResult<TWritesInTurn> sent =
            RunWritesInTurnJob(this, QStringLiteral("Sending the PID lists"), loading, pidSteps);
        if (!sent)
            return false;
        lists = *sent;
    }
    if (!lists.complete())
        return stopped(lists, sending->went, nitSteps);
    BitBtn16Click();
    if (load.Ended())
        return false;
    const TWritesInTurn nit = WriteInTurn(nitSteps);
    if (!nit.complete())
        return stopped(nit, sending->went + lists.went, {});
    if (frPidFilter1)
        frPidFilter1->btnGetPidFilterTable->click();
    return true;
}

} // namespace orvik::pages
