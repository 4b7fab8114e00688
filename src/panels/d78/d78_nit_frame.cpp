#include "panels/d78/d78_nit_frame.h"

#include "editors/core/nit_isdb_entry.h"
#include "editors/nit/tfrm_d89_nit_add.h"
#include "panels/core/d78_nit_block.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

namespace orvik {

using namespace panels;

TfmD78Nit::TfmD78Nit(QWidget *parent)
    : TIsdbNitFrame(parent, {QStringLiteral("ISDB NIT"), QStringLiteral("Delete"), kD78NitMaxEntries})
{
    setObjectName(QStringLiteral("fmD78Nit1"));
    DeclareControl(btnNit1Get, DeviceButtonRole::Reads);
    DeclareControl(btnNit1Set, DeviceButtonRole::Writes);
    // The NIT block is read piece by piece: 47 78 5A <selector>, offset and length.
    DeclareReadRequests(this, {{QByteArray("\x47\x78\x5a", 3), kD78NitHeaderSize}});
    m_edit = [this](TIsdbNitTsEntry &entry) {
        TfrmD78NitAdd dialog(window());
        return dialog.Execute(entry);
    };
}

QString TfmD78Nit::ip() const
{
    return m_address.ip ? m_address.ip() : QString();
}

int TfmD78Nit::port() const
{
    return m_address.port ? m_address.port() : 0;
}

void TfmD78Nit::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

void TfmD78Nit::btnNit1GetClick()
{
    // Up to 22 pieces, each waiting for its answer: a job with the progress form, whose work holds
    // only the address and the selector. A Cancel (told by the runner) changes nothing.
    const TDeviceJobResult<D78NitReadResult> job = RunDeviceJob<D78NitReadResult>(
        this, QStringLiteral("Reading the ISDB NIT"),
        [ip = ip(), port = port(), selector = m_selector](TDeviceJobState &) {
            return D78ReadNitBlock(ip, port, selector);
        });
    if (!job)
        return;
    const D78NitReadResult &read = *job;
    int announced = 0;
    const auto block = read.block ? D78NitBlock::decode(*read.block, &announced) : std::nullopt;
    if (!block) {
        report(QStringLiteral("ISDB NIT: the read did not complete (%1); nothing was changed")
                   .arg(read.error.isEmpty() ? QStringLiteral("an entry did not decode") : read.error));
        return;
    }
    if (announced > kD78NitMaxEntries)
        report(QStringLiteral("ISDB NIT: the block counts %1 entries; the first %2 are listed")
                   .arg(announced)
                   .arg(kD78NitMaxEntries));
    showBlock({ip(), port(), {}}, block->version, block->networkId, block->enabled, block->name, block->entries);
}

void TfmD78Nit::btnNit1SetClick()
{
    if (!requireRead({ip(), port(), {}}))
        return;
    D78NitBlock block;
    const auto version = TryStrToInt(edtVersion_number->text());
    if (!version || *version < 0 || *version > 0xFF) {
        refuse(QStringLiteral("Version number: \"%1\" is not a number from 0 to 255").arg(edtVersion_number->text()));
        return;
    }
    int networkId = -1;
    try {
        networkId = HexTextToInt(edtNetwork_id->text());
    } catch (const ConversionError &) {
        networkId = -1;
    }
    if (networkId < 0 || networkId > 0xFFFF) {
        refuse(QStringLiteral("Network id: \"%1\" is not a hexadecimal number from 0 to FFFF").arg(edtNetwork_id->text()));
        return;
    }
    const DeviceTextBytes name = EncodeDeviceText(edtNetworkName->text(), kD78NitNameSize);
    if (!name.ok()) {
        refuse(QStringLiteral("Network name: ") + name.error);
        return;
    }
    block.enabled = chkNit_enable->isChecked();
    block.version = quint8(*version);
    block.networkId = quint16(networkId);
    block.name = name.bytes;
    block.entries = rowEntries();
    // 22 pieces, each waiting for its echo: a job with the progress form whose Cancel sends nothing
    // more (told by the runner, with what the unit may hold). The write stops at the first piece the
    // unit does not echo and is told once, naming the press's page and action and the piece.
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the ISDB NIT"),
                              {ip(), port(), QString(), QStringLiteral("part of the ISDB NIT")},
                              D78NitWriteSteps(ip(), port(), m_selector, block.encode()));
}

} // namespace orvik
