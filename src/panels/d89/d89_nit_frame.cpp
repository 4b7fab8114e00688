#include "panels/d89/d89_nit_frame.h"

#include "editors/core/nit_isdb_entry.h"
#include "editors/nit/tfrm_d89_nit_add.h"
#include "panels/core/d89_nit.h"
#include "toolbox/psi/isdb_mux_exchange.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

namespace orvik {

using namespace panels;

TfmD89Nit::TfmD89Nit(QWidget *parent) : TIsdbNitFrame(parent, {QStringLiteral("NIT"), QStringLiteral("Del"), 0})
{
    m_edit = [this](TIsdbNitTsEntry &entry) {
        TfrmD89NitAdd dialog(window());
        return dialog.Execute(entry);
    };
}

void TfmD89Nit::InitUI()
{
    lvNit->clear();
}

void TfmD89Nit::btnNit1GetClick()
{
    // Up to 22 pieces, each waiting for its answer: a job with the progress form, whose work holds
    // only the address and the selector. A Cancel (told by the runner) changes nothing, nor does a
    // block that did not arrive whole: a later Set sends nothing of it.
    const TDeviceJobResult<std::optional<TIsdbNitBlock>> job = RunDeviceJob<std::optional<TIsdbNitBlock>>(
        this, QStringLiteral("Reading the NIT"),
        [ip = OnGetIp ? OnGetIp() : QString(), port = OnGetPort ? OnGetPort() : 0,
         nit = quint8(selector)](TDeviceJobState &) -> std::optional<TIsdbNitBlock> {
            TIsdbNitBlock raw{};
            if (!ReadIsdbNitBlock(ip, port, nit, raw))
                return std::nullopt;
            return raw;
        });
    if (!job || !*job)
        return;
    const TD89NitBlock nit = DecodeD89NitBlock(**job);
    showBlock({OnGetIp ? OnGetIp() : QString(), OnGetPort ? OnGetPort() : 0, {}}, nit.version, nit.networkId, nit.inUse, nit.name, nit.entries);
}

void TfmD89Nit::btnNit1SetClick()
{
    if (!requireRead({OnGetIp ? OnGetIp() : QString(), OnGetPort ? OnGetPort() : 0, {}}))
        return;
    TD89NitBlock nit;
    const bool converted = GuardConversion(
        [&] {
            bool ok = false;
            nit.version = edtVersion_number->text().trimmed().toInt(&ok);
            if (!ok)
                throw ConversionError::notInteger(edtVersion_number->text());
            nit.networkId = HexTextToInt(edtNetwork_id->text());
        },
        this);
    if (!converted)
        return;
    nit.inUse = chkNit_enable->isChecked();
    // Encoded with room to spare, so a name past its field is refused rather than cut.
    const DeviceTextBytes name = EncodeDeviceText(edtNetworkName->text(), 4 * kD89NitNameBytes + 4);
    if (!name.ok()) {
        refuse(name.message());
        return;
    }
    nit.name = name.bytes;
    nit.entries = rowEntries();
    QString error;
    const std::optional<TIsdbNitBlock> raw = EncodeD89NitBlock(nit, &error);
    if (!raw) {
        refuse(error);
        return;
    }
    // 22 pieces, each waiting for its echo: a job with the progress form whose Cancel sends nothing
    // more (told by the runner, with what the unit may hold). The write stops at the first piece the
    // unit does not echo and is told once, naming the page and the piece.
    const QString ip = OnGetIp ? OnGetIp() : QString();
    const int port = OnGetPort ? OnGetPort() : 0;
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the NIT"), {ip, port, QString(), QStringLiteral("part of the NIT")},
                              IsdbNitWriteSteps(ip, port, quint8(selector), *raw), QStringLiteral("NIT"));
}

} // namespace orvik
