/*
 * Gets NIT packets from one of two sources, a section built here from the frame's content or the
 * frame's own builder, and hands them to a single send call at the end. Either path returns false
 * before that call when its build fails.
 */
#include "panels/transmux/transmux_nit_send.h"

#include "editors/nit/dvb_nit_frame.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

namespace orvik {

bool SendTransmuxNitPage(TfmNIT *frame, const QCheckBox *underFirstLoop, panels::TTransmuxNitVersion &version,
                         const QString &ip, int port, std::uint8_t type, QWidget *parent)
{
    QByteArray packets;
    // A null checkbox counts as unticked and takes the frame's own NIT.
    if (underFirstLoop && underFirstLoop->isChecked()) {
        const NitContent content = frame->content();
        const int next = version.next();
        const NitBuildResult built = panels::BuildTransmuxNitSection(content, next);
        // Written back before the result is checked, so the edit shows the changed text even when
        // the build is refused.
        if (built.privateContent != content.privateContent)
            frame->edtDescriptor_Content->setText(built.privateContent);
        if (!built.ok()) {
            ShowMessageBox(parent, built.error, QStringLiteral("NIT"), QMessageBox::Ok, QMessageBox::Warning);
            return false;
        }
        // Reached only once the section is built. A send that fails afterwards does not take the
        // number back.
        version.commit(next);
        packets = panels::TransmuxNitPackets(built.section);
    } else {
        packets = frame->BuildNitPackets();
        if (packets.isEmpty())
            return false; // the frame has said why
    }
    return panels::SendTransmuxNit(ip, port, type, packets);
}

} // namespace orvik
