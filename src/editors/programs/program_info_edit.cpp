/*
 * Shows a program record as rows of a dialog and reads the rows back on OK. The three entry points
 * differ in stream captions, provider row and record layout, and all pass through edit. It reads
 * into a copy and assigns that to the record only when no row was refused, so the record changes
 * as a whole or not at all. Rows are found by position, so they must be read in the order in which
 * they were added.
 */
#include "editors/programs/program_info_edit.h"

#include "editors/core/programs_field_check.h"
#include "editors/programs/about_box13.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

enum class StreamCaptions { Names, Pids };

// Four digits is the least width, not a limit: 0x1F gives "001F", and a value above FFFF keeps all
// its digits.
QString infoHex4(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Column 0 holds the caption, column 1 the stream type of a stream row and column 2 the value. The
// result is false both for Cancel and for a refused row, and the program is then unchanged.
bool edit(TAboutBox13 &dialog, TPrgInfo &program, bool withProvider, StreamCaptions captions)
{
    dialog.lvPrgInfo->clear();
    dialog.addRow(Text(TextId::ProgramName), QString(), DecodeDeviceText(program.nameText()));
    dialog.addRow(Text(TextId::ProgramNum), QString(), infoHex4(program.programNumber));
    dialog.addRow(QStringLiteral("PMT PID"), QString(), infoHex4(program.pmtPid));
    dialog.addRow(QStringLiteral("PcrPid"), QString(), infoHex4(program.pcrPid));
    dialog.addRow(QStringLiteral("service type"), QString(), infoHex4(program.serviceType));
    if (withProvider)
        dialog.addRow(QStringLiteral("service provider"), QString(), DecodeDeviceText(program.providerText()));
    // The count comes from the record and may exceed the arrays, so it is capped. The same capped
    // number drives the reading below, which keeps rows and array entries in step.
    const int streams = qMin<int>(program.esCount, TPrgInfo::kMaxStreams);
    for (int i = 0; i < streams; ++i) {
        const int type = program.esTypes[size_t(i)];
        dialog.addRow(captions == StreamCaptions::Names ? StreamTypeName(type) : PidRowCaption(type), infoHex4(type),
                      infoHex4(program.esPids[size_t(i)]));
    }
    const int ecms = qMin<int>(program.ecmCount, TPrgInfo::kMaxEcm);
    for (int i = 0; i < ecms; ++i)
        dialog.addRow(QStringLiteral("ECM PID"), QString(), infoHex4(program.ecmPids[size_t(i)]));

    if (dialog.exec() != 1)
        return false;

    const auto cell = [&dialog](int row, int column) {
        const QTreeWidgetItem *item = dialog.lvPrgInfo->topLevelItem(row);
        return item ? item->text(column) : QString();
    };
    FieldCheck check;
    // Starting from a copy keeps the fields that have no row, such as the provider when
    // withProvider is false.
    TPrgInfo read = program;
    int row = 0;
    QString textError;
    // A name the operator left as shown keeps the record's bytes; a typed one is encoded and cut
    // between characters to the room before the terminator.
    const auto deviceText = [&textError](const QString &text, const QByteArray &shown, qsizetype room,
                                         auto store) {
        if (text == DecodeDeviceText(shown))
            return;
        const DeviceTextBytes encoded = EncodeDeviceText(text, room);
        // Only the first text error is kept, so a bad provider does not hide the message about a
        // bad name.
        if (!encoded.ok() && textError.isEmpty())
            textError = encoded.error;
        if (encoded.ok())
            store(encoded.bytes);
    };
    deviceText(cell(row++, 2), program.nameText(), TPrgInfo::kNameRoom - 1,
               [&read](const QByteArray &bytes) { read.setName(bytes); });
    // A bad value does not stop the reading: check gathers the outcome and the verdict falls after
    // the last row. 0x1FFF is the highest 13-bit PID.
    read.programNumber = check.hex(cell(row++, 2), 0xFFFF, Text(TextId::ProgramNum));
    read.pmtPid = quint16(check.hex(cell(row++, 2), 0x1FFF, QStringLiteral("PMT PID")));
    read.pcrPid = quint16(check.hex(cell(row++, 2), 0x1FFF, QStringLiteral("PcrPid")));
    read.serviceType = quint8(check.hex(cell(row++, 2), 0xFF, QStringLiteral("service type")));
    if (withProvider)
        deviceText(cell(row++, 2), program.providerText(), TPrgInfo::kProviderRoom - 1,
                   [&read](const QByteArray &bytes) { read.setProvider(bytes); });
    // A stream row gives two cells, so the loop moves the row on instead of row++ in the call.
    // With the provider row, streams start at row 6, and two of them put the first ECM at row 8;
    // without it both move up by one.
    for (int i = 0; i < streams; ++i, ++row) {
        read.esTypes[size_t(i)] = quint8(check.hex(cell(row, 1), 0xFF, QStringLiteral("stream type")));
        read.esPids[size_t(i)] = quint16(check.hex(cell(row, 2), 0x1FFF, QStringLiteral("PID")));
    }
    for (int i = 0; i < ecms; ++i, ++row)
        read.ecmPids[size_t(i)] = quint16(check.hex(cell(row, 2), 0x1FFF, QStringLiteral("ECM PID")));
    // A text error is shown in preference to a number error. The dialog has already closed, so the
    // operator has to open it again to correct the entry.
    if (!check.ok() || !textError.isEmpty()) {
        ShowMessageBox(&dialog, textError.isEmpty() ? check.error() : textError, dialog.windowTitle(),
                       QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    program = read;
    return true;
}

} // namespace

// Stream types without a caption of their own show their number, so 27 gives "type:0x1B".
QString PidRowCaption(int streamType)
{
    switch (streamType) {
    case 1:
    case 2: return QStringLiteral("VideoPid");
    case 3:
    case 4: return QStringLiteral("AudioPid");
    case 5: return QStringLiteral("private sections");
    case 6: return QStringLiteral("pes private");
    default: return QStringLiteral("type:0x") + QStringLiteral("%1").arg(streamType, 2, 16, QLatin1Char('0')).toUpper();
    }
}

bool EditProgramInfo(TAboutBox13 &dialog, TPrgInfo &program)
{
    return edit(dialog, program, true, StreamCaptions::Names);
}

bool EditProgramInfoPids(TAboutBox13 &dialog, TPrgInfo &program)
{
    return edit(dialog, program, false, StreamCaptions::Pids);
}

// Converts the record to a TPrgInfo, edits that and converts it back. A record that is too short
// ends the call before the dialog appears.
bool EditProgramInfoD78(TAboutBox13 &dialog, QByteArray &record)
{
    TPrgInfo program;
    if (!CopyPrgInfoFromD78Layout(program, record))
        return false;
    if (!edit(dialog, program, true, StreamCaptions::Pids))
        return false;
    // The copy into program succeeded, which shows that the record has room for the layout; it
    // must not be resized in between. data() detaches a shared byte array, so other copies of the
    // record are not written over.
    CopyPrgInfoToD78Layout(reinterpret_cast<quint8 *>(record.data()), program);
    return true;
}

} // namespace orvik
