#include "editors/programs/fm_program_order.h"

#include "editors/core/programs_field_check.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/selection.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace orvik {

namespace {

QString hexText(quint32 value)
{
    return QString::number(value, 16).toUpper();
}

} // namespace

TfmProgram_order::TfmProgram_order(QWidget *parent) : QWidget(parent)
{
    lvProgram = new QTreeWidget(this);
    lvProgram->setObjectName(QStringLiteral("lvProgram"));
    lvProgram->setRootIsDecorated(false);
    lvProgram->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvProgram->setColumnCount(4);
    lblNewPrgNum = new QLabel(this);
    lblNewOrder = new QLabel(this);
    edtNewPrgNum = new QLineEdit(this);
    edtNewPrgNum->setObjectName(QStringLiteral("edtNewPrgNum"));
    edtOrder = new QLineEdit(this);
    edtOrder->setObjectName(QStringLiteral("edtOrder"));
    btnParse = new QPushButton(this);
    btnParse->setObjectName(QStringLiteral("btnParse"));
    btnGet = new QPushButton(this);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(this);
    btnSet->setObjectName(QStringLiteral("btnSet"));

    auto *edits = new QGridLayout;
    edits->addWidget(lblNewPrgNum, 0, 0);
    edits->addWidget(edtNewPrgNum, 0, 1);
    edits->addWidget(lblNewOrder, 1, 0);
    edits->addWidget(edtOrder, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnParse);
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvProgram);
    layout->addLayout(edits);
    layout->addLayout(buttons);

    // The list and the block behind it belong to the unit they were read from: rebinding the panel
    // (or selecting another node) forgets them, and Set waits for a read of the unit it goes to.
    m_order = new TKeptItem(this, QStringLiteral("program order"), [this] {
        m_lastBlock.reset();
        lvProgram->clear();
        edtNewPrgNum->clear();
        edtOrder->clear();
    });

    connect(lvProgram, &QTreeWidget::itemClicked, this, &TfmProgram_order::lvProgramClick);
    connect(edtNewPrgNum, &QLineEdit::textEdited, this, &TfmProgram_order::edtNewPrgNumChange);
    connect(edtOrder, &QLineEdit::textEdited, this, &TfmProgram_order::edtOrderChange);
    connect(btnParse, &QPushButton::clicked, this, &TfmProgram_order::btnParseClick);
    connect(btnGet, &QPushButton::clicked, this, &TfmProgram_order::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmProgram_order::btnSetClick);
    InitTexts();
}

void TfmProgram_order::InitTexts()
{
    btnParse->setText(Text(TextId::Parse));
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    lvProgram->setHeaderLabels({QStringLiteral("Program Number"), QStringLiteral("Old Index"),
                                QStringLiteral("New Program Number 0x"), QStringLiteral("New Index")});
    lblNewPrgNum->setText(QStringLiteral("New Program Number 0x"));
    lblNewOrder->setText(QStringLiteral("New Index"));
}

int TfmProgram_order::ShowOrder(const TProgramOrderBlock &block)
{
    lvProgram->clear();
    const int count = std::min<int>(block.count, TProgramOrderBlock::kMaxEntries);
    for (int i = 0; i < count; ++i) {
        const auto &entry = block.entries[size_t(i)];
        auto *row = new QTreeWidgetItem(lvProgram);
        row->setText(0, hexText(entry.programNumber));
        row->setText(1, QString::number(entry.position));
        row->setText(2, hexText(entry.newProgramNumber));
        row->setText(3, QString::number(entry.newPosition));
    }
    return count;
}

int TfmProgram_order::BuildOrder(TProgramOrderBlock &block, QString *error)
{
    const int rows = std::min(lvProgram->topLevelItemCount(), TProgramOrderBlock::kMaxEntries);
    FieldCheck check;
    TProgramOrderBlock built = block;
    built.count = std::uint8_t(rows);
    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem *row = lvProgram->topLevelItem(i);
        auto &entry = built.entries[size_t(i)];
        entry.newProgramNumber = std::uint16_t(check.hex(row->text(2), 0xFFFF, QStringLiteral("New Program Number")));
        entry.newPosition = std::uint8_t(check.dec(row->text(3), 0, 0xFF, QStringLiteral("New Index")));
    }
    if (!check.ok()) {
        if (error)
            *error = check.error();
        return -1;
    }
    block = built;
    return rows;
}

void TfmProgram_order::lvProgramClick()
{
    QTreeWidgetItem *row = lvProgram->currentItem();
    if (!row)
        return;
    edtNewPrgNum->setText(row->text(2));
    edtOrder->setText(row->text(3));
}

void TfmProgram_order::edtNewPrgNumChange()
{
    if (QTreeWidgetItem *row = lvProgram->currentItem(); row)
        row->setText(2, edtNewPrgNum->text());
}

void TfmProgram_order::edtOrderChange()
{
    if (QTreeWidgetItem *row = lvProgram->currentItem(); row)
        row->setText(3, edtOrder->text());
}

QString TfmProgram_order::deviceIp() const
{
    return m_address.isSet() ? m_address.ip() : DeviceIp;
}

int TfmProgram_order::devicePort() const
{
    return m_address.isSet() ? m_address.port() : SelectedPort();
}

void TfmProgram_order::useDeviceType(std::uint8_t type)
{
    m_type = type;
}

void TfmProgram_order::btnParseClick()
{
    if (m_type)
        readType(true);
    else
        readOwn(0x02, kParseTimeoutMs);
}

void TfmProgram_order::btnGetClick()
{
    if (m_type)
        readType(false);
    else
        readOwn(0x00, kGetTimeoutMs);
}

void TfmProgram_order::btnSetClick()
{
    // The order goes back only to the unit it was read from, checked before anything is sent.
    if (!GuardConversion(
            [this] {
                RequireFilledToWrite({{m_order, target()}}, btnSet, QStringLiteral("Program Order"),
                                     btnSet->text().remove(QLatin1Char('&')).trimmed());
            },
            this))
        return;
    if (m_type)
        setType();
    else if (m_lastBlock && lvProgram->topLevelItemCount() > 0) {
        TProgramOrderBlock block = *m_lastBlock;
        if (!buildForSend(block))
            return;
        block.flag = 1;
        const auto bytes = block.encode();
        std::array<std::uint8_t, 3 + TProgramOrderBlock::kSize> request{0x47, 'D', 0x0A};
        std::copy(bytes.begin(), bytes.end(), request.begin() + 3);
        const size_t length = 3 + 2 + 6 * size_t(block.count);
        // The device does not answer a Set: the datagram goes out and the socket closes at once.
        const bool ok = SendDatagram(deviceIp(), devicePort(), std::span(request).first(length));
        m_lastBlock = block;
        emit sent(ok);
    }
}

TUnitPart TfmProgram_order::target() const
{
    // The part names the exchange: the frame's own ('D') or the device type's.
    return {deviceIp(), devicePort(), QByteArray(1, m_type ? char(*m_type) : 'D')};
}

bool TfmProgram_order::buildForSend(TProgramOrderBlock &block)
{
    QString error;
    if (BuildOrder(block, &error) >= 0)
        return true;
    ShowMessageBox(this, error, QString(), QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

void TfmProgram_order::readOwn(std::uint8_t subCommand, int timeoutMs)
{
    // The read may wait for up to half a minute: a device job on copies of the address, its block
    // taken only once the job is Done for the unit it began with. After a Cancel the list stays.
    const TUnitPart from = target();
    const TDeviceJobResult<std::optional<TProgramOrderBlock>> read = RunDeviceJob<std::optional<TProgramOrderBlock>>(
        this, QStringLiteral("Reading the program order"),
        [ip = from.ip, port = from.port, subCommand, timeoutMs](TDeviceJobState &) -> std::optional<TProgramOrderBlock> {
            const std::array<std::uint8_t, 4> request{0x47, 'D', 0x0A, subCommand};
            // Room for a reply padded past the block: the bytes after it are not looked at.
            std::vector<std::uint8_t> buffer(kReplySize, 0);
            std::copy(request.begin(), request.end(), buffer.begin());
            const int received = SendRequest(ip, port, buffer, int(request.size()), timeoutMs);
            // The block starts at reply byte 3 (its byte 0 is the echoed sub-command); a reply that
            // does not echo the request or stops inside its entries leaves the list and the last
            // block as they were.
            if (received < 5 || !EchoMatches(std::span(buffer).first(size_t(received)), request))
                return std::nullopt;
            const int count = buffer[4];
            if (count > TProgramOrderBlock::kMaxEntries || received < 5 + 6 * count)
                return std::nullopt;
            std::array<std::uint8_t, TProgramOrderBlock::kSize> bytes{};
            std::copy_n(buffer.begin() + 3, std::min<int>(received - 3, TProgramOrderBlock::kSize), bytes.begin());
            return TProgramOrderBlock::decode(bytes);
        });
    if (read.ending != TDeviceJobEnding::Done)
        return;
    takeRead(from, *read);
}

void TfmProgram_order::readType(bool parse)
{
    // Parse and Get wait up to ten seconds each: a job as readOwn.
    const TUnitPart from = target();
    const TDeviceJobResult<std::optional<TProgramOrderBlock>> read = RunDeviceJob<std::optional<TProgramOrderBlock>>(
        this, parse ? QStringLiteral("Parsing the program order") : QStringLiteral("Reading the program order"),
        [ip = from.ip, port = from.port, type = *m_type, parse](TDeviceJobState &) -> std::optional<TProgramOrderBlock> {
            TProgramOrderBlock block;
            const bool ok = parse ? ParseProgramOrder(ip, port, type, block, kOwnerTimeoutMs)
                                  : GetProgramOrder(ip, port, type, block, kOwnerTimeoutMs);
            if (!ok || block.count > TProgramOrderBlock::kMaxEntries)
                return std::nullopt;
            return block;
        });
    if (read.ending != TDeviceJobEnding::Done)
        return;
    takeRead(from, *read);
}

void TfmProgram_order::takeRead(const TUnitPart &from, const std::optional<TProgramOrderBlock> &block)
{
    if (block) {
        m_lastBlock = *block;
        m_order->Filled(from);
        ShowOrder(*block);
    }
    emit read(block.has_value());
}

void TfmProgram_order::setType()
{
    if (!m_lastBlock)
        return;
    TProgramOrderBlock block = *m_lastBlock;
    if (!buildForSend(block))
        return;
    // The write waits for its echo for seconds: a job that writes, on copies. After a Cancel the
    // order shown stays the one read; the runner says the unit may hold the new one.
    const TUnitPart to = target();
    const TDeviceJobResult<bool> sentOk = RunDeviceJob<bool>(
        this, QStringLiteral("Writing the program order"),
        TJobWrites{to.ip, to.port, btnSet->text().remove(QLatin1Char('&')).trimmed(), QStringLiteral("the new program order")},
        [ip = to.ip, port = to.port, type = *m_type, block](TDeviceJobState &) {
            return SetProgramOrder(ip, port, type, block);
        });
    if (!sentOk)
        return;
    m_lastBlock = block;
    emit sent(*sentOk);
}

} // namespace orvik
