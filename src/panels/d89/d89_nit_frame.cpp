#include "panels/d89/d89_nit_frame.h"

#include "editors/core/nit_isdb_entry.h"
#include "editors/nit/tfrm_d89_nit_add.h"
#include "panels/core/d89_nit.h"
#include "toolbox/psi/isdb_mux_exchange.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/conversion_guard.h"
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
    TIsdbNitBlock raw{};
    // A block that did not arrive whole changes nothing a later Set would send.
    if (!ReadIsdbNitBlock(OnGetIp ? OnGetIp() : QString(), OnGetPort ? OnGetPort() : 0, quint8(selector), raw))
        return;
    const TD89NitBlock nit = DecodeD89NitBlock(raw);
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
    WriteIsdbNitBlock(OnGetIp ? OnGetIp() : QString(), OnGetPort ? OnGetPort() : 0, quint8(selector), *raw);
}

} // namespace orvik
