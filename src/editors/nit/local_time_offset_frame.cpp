#include "editors/nit/local_time_offset_frame.h"

#include "toolbox/texts/language.h"
#include "editors/core/nit_time_offset.h"
#include "editors/nit/tfrm_country_region.h"
#include "toolbox/psi/country_tables.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <vector>

namespace orvik {

namespace {
constexpr int kRecordRole = Qt::UserRole + 1;
}

TfmLocal_time_offse_frame::TfmLocal_time_offse_frame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmLocal_time_offse_frame"));
    auto *grid = new QGridLayout(this);
    lvNit = new QTreeWidget(this);
    lvNit->setRootIsDecorated(false);
    grid->addWidget(lvNit, 0, 0, 1, 6);
    btnAdd = new QPushButton(this);
    btnModify = new QPushButton(this);
    btnClear = new QPushButton(this);
    btnDel = new QPushButton(this);
    btnNit1Get = new QPushButton(this);
    btnNit1Set = new QPushButton(this);
    int column = 0;
    for (QPushButton *b : {btnAdd, btnModify, btnClear, btnDel, btnNit1Get, btnNit1Set})
        grid->addWidget(b, 1, column++);
    connect(btnAdd, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnAddClick);
    connect(btnModify, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnModifyClick);
    DeclareControl(btnModify, DeviceButtonRole::None); // edits a row of the list
    connect(btnDel, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnDelClick);
    connect(btnClear, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnClearClick);
    connect(btnNit1Get, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnNit1GetClick);
    connect(btnNit1Set, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnNit1SetClick);
    InitTexts();
    m_kept = new TKeptItem(this, QStringLiteral("local time offsets"), [this] {
        lvNit->clear();
    });
    DeclareControl(btnNit1Get, DeviceButtonRole::Reads);
    DeclareControl(btnNit1Set, DeviceButtonRole::Writes);
}

TUnitPart TfmLocal_time_offse_frame::target() const
{
    return {OnGetIp ? OnGetIp() : QString(), OnGetPort ? OnGetPort() : -1, QByteArray::number(Target.channel & 0xFF)};
}

void TfmLocal_time_offse_frame::InitTexts()
{
    btnAdd->setText(Text(TextId::Add));
    btnModify->setText(Text(TextId::Modify));
    btnClear->setText(Text(TextId::Clear));
    btnDel->setText(Text(TextId::Delete));
    btnNit1Get->setText(Text(TextId::Get));
    btnNit1Set->setText(Text(TextId::Set));
    lvNit->setHeaderLabels({Text(TextId::CountryCode)});
}

TfrmCountry_region *TfmLocal_time_offse_frame::dialog()
{
    if (!m_dialog)
        m_dialog = new TfrmCountry_region(this);
    return m_dialog;
}

void TfmLocal_time_offse_frame::ShowCountryRow(QTreeWidgetItem *row, const TCountryOffsetRecord &record)
{
    const QByteArray code(record.country_code.data(), 3);
    QString caption;
    bool found = false;
    for (int i = 0; i < CountryCount(); ++i) {
        if (code == QByteArray(CountryAt(i).alpha3)) {
            caption = QString::fromLatin1(CountryAt(i).name);
            found = true;
        }
    }
    if (!found) {
        QByteArray shown = code;
        shown.truncate(code.indexOf('\0') < 0 ? 3 : code.indexOf('\0'));
        caption = QString::fromLatin1(shown);
    }
    row->setText(0, caption);
    row->setData(0, kRecordRole, record.encode());
}

TCountryOffsetRecord TfmLocal_time_offse_frame::recordOf(const QTreeWidgetItem *row) const
{
    return TCountryOffsetRecord::decode(row->data(0, kRecordRole).toByteArray()).value_or(TCountryOffsetRecord{});
}

void TfmLocal_time_offse_frame::btnAddClick()
{
    if (lvNit->topLevelItemCount() >= kMaxCountries) {
        ShowMessageBox(this, QStringLiteral("A channel holds at most %1 countries.").arg(kMaxCountries),
                       QStringLiteral("Local Time Offset"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    TCountryOffsetRecord record;
    if (dialog()->Execute(record))
        ShowCountryRow(new QTreeWidgetItem(lvNit), record);
}

void TfmLocal_time_offse_frame::btnModifyClick()
{
    QTreeWidgetItem *row = lvNit->currentItem();
    if (!row || !row->isSelected())
        return;
    TCountryOffsetRecord record = recordOf(row);
    if (!dialog()->Execute(record))
        return;
    ShowCountryRow(row, record);
}

void TfmLocal_time_offse_frame::btnDelClick()
{
    QTreeWidgetItem *row = lvNit->currentItem();
    if (row && row->isSelected())
        delete row;
}

void TfmLocal_time_offse_frame::btnClearClick()
{
    lvNit->clear();
}

void TfmLocal_time_offse_frame::btnNit1GetClick()
{
    // The countries are collected first and replace the list only when the read ended as the device
    // meant it to: a missing or short reply keeps the list, so the next Set writes back what was
    // there and never erases the device's table.
    const TUnitPart unit = target();
    // A country a request, each waiting for its answer: a job with a step a country, whose work holds
    // only copies. The countries are taken once the job is Done (a Cancel keeps the list).
    struct Countries
    {
        std::vector<TCountryOffsetRecord> records;
        bool whole = false;
    };
    const TDeviceJobResult<Countries> read = RunDeviceJob<Countries>(
        this, QStringLiteral("Reading the local time offsets"),
        [ip = unit.ip, port = unit.port, type = Target.type,
         channel = static_cast<std::uint8_t>(Target.channel & 0xFF)](TDeviceJobState &job) {
            Countries got;
            std::vector<std::uint8_t> reply(32768);
            for (int index = 0; index < kMaxCountries && !got.whole && !job.Cancelled(); ++index) {
                job.Step(index, kMaxCountries);
                std::fill(reply.begin(), reply.end(), 0);
                const std::uint8_t request[5] = {0x47, type, 0x2C, channel, static_cast<std::uint8_t>(index)};
                int length = -1;
                const bool echoed = SendRequestCheckEcho(ip, port, request, reply, kTimeoutMs, &length);
                // "No country with this index": the echo with 0xFF in place of the index.
                if (length >= 5 && std::equal(request, request + 4, reply.begin()) && reply[4] == 0xFF) {
                    got.whole = true;
                    break;
                }
                if (!echoed || length < 6 + TCountryOffsetRecord::kSize)
                    break;
                const auto record = TCountryOffsetRecord::decode(
                    QByteArrayView(reinterpret_cast<const char *>(reply.data()) + 6, TCountryOffsetRecord::kSize));
                got.records.push_back(*record);
                got.whole = index + 1 >= reply[5];
            }
            return got;
        });
    if (!read)
        return;
    const bool whole = read->whole;
    const std::vector<TCountryOffsetRecord> &records = read->records;
    if (!whole) {
        ShowMessageBox(this,
                       QStringLiteral("The local time offsets could not be read from the device; the list is "
                                      "unchanged."),
                       QStringLiteral("Local Time Offset"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    lvNit->clear();
    for (const TCountryOffsetRecord &record : records)
        ShowCountryRow(new QTreeWidgetItem(lvNit), record);
    m_kept->Filled(unit);
    NoteDeviceRead(this);
}

void TfmLocal_time_offse_frame::btnNit1SetClick()
{
    SetList();
}

TWriteSteps TfmLocal_time_offse_frame::CountrySteps(const QString &named) const
{
    // One country per datagram, each only once the one before was echoed; an empty list is one
    // empty record. Each datagram holds copies only: it may go from a job's worker.
    const TUnitPart unit = target();
    const int count = std::min(lvNit->topLevelItemCount(), kMaxCountries);
    TWriteSteps steps;
    const auto send = [&](int index, const TCountryOffsetRecord &record) {
        QByteArray request;
        request.append(char(0x47));
        request.append(static_cast<char>(Target.type));
        request.append(char(0x2D));
        request.append(static_cast<char>(Target.channel & 0xFF));
        request.append(static_cast<char>(index));
        request.append(static_cast<char>(count));
        request += record.encode();
        const QString country = QStringLiteral("country %1 of %2").arg(index + 1).arg(std::max(count, 1));
        steps.push_back({named.isEmpty() ? country : named + QStringLiteral(": ") + country, [unit, request] {
                             std::vector<std::uint8_t> reply(32768);
                             return SendRequestCheckEcho(
                                 unit.ip, unit.port,
                                 std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(request.constData()),
                                                               static_cast<size_t>(request.size())),
                                 reply, kTimeoutMs);
                         }});
    };
    if (count == 0)
        send(0, TCountryOffsetRecord{});
    for (int i = 0; i < count; ++i)
        send(i, recordOf(lvNit->topLevelItem(i)));
    return steps;
}

std::optional<TWriteSteps> TfmLocal_time_offse_frame::ListWrites()
{
    // The list replaces the channel's table: it goes only once that table was read whole from this
    // unit (the rows edited since are the operator's changes to it). A list edited without a read
    // would empty or overwrite a table nobody saw.
    const TUnitPart unit = target();
    if (!GuardConversion([&] { RequireFilled({m_kept}, unit, btnNit1Set, QStringLiteral("Local Time Offset")); }, this))
        return std::nullopt;
    return CountrySteps();
}

bool TfmLocal_time_offse_frame::SetList()
{
    const std::optional<TWriteSteps> steps = ListWrites();
    if (!steps)
        return false;
    // A country a datagram, each waiting for its echo: a job with the progress form and Cancel.
    const TUnitPart unit = target();
    return RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the local time offsets"),
                                     {unit.ip, unit.port, QString(), QStringLiteral("part of the list")}, *steps,
                                     QStringLiteral("Local Time Offset"));
}

} // namespace orvik
