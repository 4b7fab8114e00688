/*
 * Shows a virtual channel table in edits and a grid and turns the typed text back into a record.
 * ExecuteDeviceVct converts the device form to the dialog form and back around RunVctDialog, which
 * fills the controls with ShowVct, runs the dialog and reads them with ReadVct. The controls are
 * the only working copy while it is open. done uses ReadVct too, as the check that has to pass
 * before the dialog closes.
 */
#include "editors/nit/tfrm_usa.h"

#include "editors/core/nit_text.h"
#include "toolbox/psi/byte_order.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

namespace orvik {

namespace {

// A cell nobody has filled has no item, as in a row fresh from insertRow, and reads as an empty
// string.
QString cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    grid->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

Tfrm_USA::Tfrm_USA(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_USA"));
    setWindowTitle(QStringLiteral("VCT"));
    auto *grid = new QGridLayout(this);
    const auto field = [&](int row, const QString &label, QLineEdit *&edit) -> QLabel * {
        auto *l = new QLabel(label, this);
        edit = new QLineEdit(this);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
        return l;
    };
    lblTransportStreamID = field(0, QStringLiteral("Transport Stream ID"), edtTransportStreamID);
    // Hidden, yet still in use: ShowVct stores the transport stream id in this edit and ReadVct
    // parses it back, so the value survives the dialog without being shown.
    lblTransportStreamID->hide();
    edtTransportStreamID->hide();
    field(1, QStringLiteral("Modulation Mode"), edtModulationMode);
    field(2, QStringLiteral("Carrier Frequency"), edtCarrierFrequency);
    field(3, QStringLiteral("Channel TS ID(Hex)"), edtChannelTSID);
    sgDevNameManage = new QTableWidget(0, 5, this);
    sgDevNameManage->verticalHeader()->hide();
    grid->addWidget(sgDevNameManage, 4, 0, 1, 3);
    btnAddIpAndPort = new QPushButton(QStringLiteral("+"), this);
    btnDelIp = new QPushButton(QStringLiteral("-"), this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAddIpAndPort, btnDelIp, OKBtn, CancelBtn})
        buttons->addWidget(b);
    // OK is the dialog's default: Enter confirms the table (and adds no row).
    OKBtn->setDefault(true);
    grid->addLayout(buttons, 5, 0, 1, 3);
    connect(btnAddIpAndPort, &QPushButton::clicked, this, &Tfrm_USA::btnAddIpAndPortClick);
    connect(btnDelIp, &QPushButton::clicked, this, &Tfrm_USA::btnDelIpClick);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

int Tfrm_USA::ExecuteDeviceVct(TVctRecord &record)
{
    TVctDialogRecord d = TVctDialogRecord::fromDevice(record);
    const int result = RunVctDialog(d);
    // The write-back does not depend on the result, so after Cancel the record can hold edited
    // values too; 1 alone marks them as confirmed.
    d.toDevice(record);
    return result;
}

int Tfrm_USA::RunVctDialog(TVctDialogRecord &record)
{
    sgDevNameManage->setColumnCount(5);
    sgDevNameManage->setHorizontalHeaderLabels({QStringLiteral("Program Number(Hex)"), QStringLiteral("Short Name"),
                                                QStringLiteral("Major Channel Number"),
                                                QStringLiteral("Minor Channel Number"), QStringLiteral("Source ID")});
    ShowVct(record);
    const int result = exec();
    // done() let the dialog close only when everything converts.
    if (const auto read = ReadVct(nullptr))
        record = *read;
    return result;
}

void Tfrm_USA::ShowVct(const TVctDialogRecord &record)
{
    edtTransportStreamID->setText(QString::number(record.transportStreamId));
    edtModulationMode->setText(QString::number(record.modulationMode));
    edtCarrierFrequency->setText(QString::number(record.carrierFrequency));
    // The prefix is joined on after toUpper so that its x stays small: 26 becomes 001A and then
    // 0x001A. Four digits is the least width, not a limit.
    edtChannelTSID->setText(QStringLiteral("0x")
                            + QStringLiteral("%1").arg(record.channelTsId, 4, 16, QLatin1Char('0')).toUpper());
    // Dropping to zero rows first deletes the old items, so no text from an earlier record is left
    // in a row that is reused.
    sgDevNameManage->setRowCount(0);
    // An empty table still gets one blank row to type into; ReadVct skips it if it stays blank.
    const int n = std::max<int>(1, static_cast<int>(record.channels.size()));
    sgDevNameManage->setRowCount(n);
    for (int i = 0; i < static_cast<int>(record.channels.size()); ++i) {
        const TVctDialogChannel &c = record.channels[i];
        setCell(sgDevNameManage, i, 0,
                QStringLiteral("0x") + QStringLiteral("%1").arg(c.programNumber, 4, 16, QLatin1Char('0')).toUpper());
        setCell(sgDevNameManage, i, 1, c.shortName);
        setCell(sgDevNameManage, i, 2, QString::number(c.majorChannelNumber));
        setCell(sgDevNameManage, i, 3, QString::number(c.minorChannelNumber));
        setCell(sgDevNameManage, i, 4, QString::number(c.sourceId));
    }
}

// Reads the edits first and then the rows, and stops at the first text that does not convert. The
// result is built in a fresh record, so a failure leaves nothing half filled.
std::optional<TVctDialogRecord> Tfrm_USA::ReadVct(QString *error) const
{
    const auto fail = [&](const QString &text) -> std::optional<TVctDialogRecord> {
        if (error)
            *error = QStringLiteral("'%1' is not a valid integer value").arg(text);
        return std::nullopt;
    };
    TVctDialogRecord r;
    const auto integer = [](const QString &text) { return nit_text::ParseInt(text); };
    const auto ts = integer(edtTransportStreamID->text());
    if (!ts)
        return fail(edtTransportStreamID->text());
    const auto mod = integer(edtModulationMode->text());
    if (!mod)
        return fail(edtModulationMode->text());
    const auto carrier = integer(edtCarrierFrequency->text());
    if (!carrier)
        return fail(edtCarrierFrequency->text());
    const auto tsid = nit_text::ParseHex(edtChannelTSID->text());
    if (!tsid)
        return fail(edtChannelTSID->text());
    r.transportStreamId = static_cast<quint16>(*ts);
    r.modulationMode = static_cast<quint16>(*mod);
    r.carrierFrequency = static_cast<quint32>(*carrier);
    r.channelTsId = static_cast<quint16>(*tsid);
    for (int row = 0; row < sgDevNameManage->rowCount(); ++row) {
        QString joined;
        for (int c = 0; c < 5; ++c)
            joined += cell(sgDevNameManage, row, c);
        // A row counts as blank only if all five cells together hold nothing but white space. One
        // filled cell is enough to have the whole row checked, and skipped rows leave no gap in
        // channels.
        if (joined.trimmed().isEmpty())
            continue;
        TVctDialogChannel ch;
        const auto program = nit_text::ParseHex(cell(sgDevNameManage, row, 0));
        if (!program)
            return fail(cell(sgDevNameManage, row, 0));
        ch.programNumber = static_cast<quint32>(*program);
        ch.shortName = cell(sgDevNameManage, row, 1).left(64);
        // The name is encoded only to see whether that works: the bytes are dropped and the text
        // is kept. The message comes from the encoder, as the integer wording of fail would not
        // fit.
        if (const DeviceTextBytes name = EncodeDeviceText(ch.shortName, 7); !name.ok()) {
            if (error)
                *error = name.error;
            return std::nullopt;
        }
        // In column order: column 2 goes to targets[0], the major number, and column 4 to
        // targets[2], the source id. Moving a grid column means changing this list and ShowVct
        // together.
        quint32 *targets[] = {&ch.majorChannelNumber, &ch.minorChannelNumber, &ch.sourceId};
        for (int c = 2; c < 5; ++c) {
            const auto v = integer(cell(sgDevNameManage, row, c));
            if (!v)
                return fail(cell(sgDevNameManage, row, c));
            *targets[c - 2] = static_cast<quint32>(*v);
        }
        r.channels.append(ch);
    }
    return r;
}

void Tfrm_USA::done(int result)
{
    QString error;
    if (!ReadVct(&error)) {
        ShowMessageBox(this, error, windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return; // stays open until every number converts
    }
    QDialog::done(result);
}

void Tfrm_USA::btnAddIpAndPortClick()
{
    // Blank rows count towards the limit too, although ReadVct would skip them.
    if (sgDevNameManage->rowCount() >= TVctDialogRecord::kMaxChannels) {
        ShowMessageBox(this, QStringLiteral("The table holds at most %1 virtual channels.")
                                 .arg(TVctDialogRecord::kMaxChannels),
                       windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const int row = sgDevNameManage->rowCount();
    sgDevNameManage->insertRow(row);
    sgDevNameManage->setCurrentCell(row, 0);
    sgDevNameManage->setFocus();
}

// Takes the last row, whichever cell is current. Even the final row can go, and ReadVct then finds
// no channels.
void Tfrm_USA::btnDelIpClick()
{
    if (sgDevNameManage->rowCount() > 0)
        sgDevNameManage->removeRow(sgDevNameManage->rowCount() - 1);
}

} // namespace orvik
