/*
 * Adds undo and redo to a remultiplexer panel by keeping configuration files in a history per
 * device address and port. TakeSnapshot downloads a file and pushes it; Undo and Redo share one
 * routine that picks a file from that history, uploads it, notifies the main window and refreshes
 * the panel.
 */
#include "panels/d79/d79_ip_multiplexer_panel.h"

#include "editors/core/backup_transfer.h"
#include "panels/base/t_main_interface.h"

#include <QtCore/QFile>

namespace orvik {

namespace {

constexpr TfmIpMux2Out::Features kD79Features{
    .originalNetworkId = true,
    .nitItemSend = true,
    .reportRefreshInput = true,
    .registryTimeOut = true,
    .hexPassChannel = false,
    .enableAfterIpGet = true,
};

} // namespace

TfmD79::TfmD79(QWidget *owner)
    : TfmIpMux2Out(owner, panels::kD79Profile, kD79Features), m_snapshots(std::make_unique<panels::TD79Snapshots>())
{
    setObjectName(QStringLiteral("TfmD79"));
}

TfmD79::~TfmD79() = default;

void TfmD79::TakeSnapshot()
{
    if (!IsDeviceOnline() || !m_snapshots->Valid())
        return;
    const QString path = m_snapshots->NextPath();
    // The file is removed when the download fails, and it enters the history only after success,
    // so Undo is not offered a partial image.
    if (BackupConfigFile(path, GetDeviceIp(), GetDevicePort()) <= 0) {
        QFile::remove(path);
        return;
    }
    m_snapshots->History(GetDeviceIp(), GetDevicePort()).Push(path);
    if (MainInterface())
        MainInterface()->Notify(this, TMainInterface::kNotifySnapshot, 0);
}

bool TfmD79::CanUndo()
{
    const panels::TUndoRedo *history = m_snapshots->FindHistory(GetDeviceIp(), GetDevicePort());
    // A device without a history gives null, which means there is nothing to undo.
    return history && history->CanUndo();
}

bool TfmD79::CanRedo()
{
    const panels::TUndoRedo *history = m_snapshots->FindHistory(GetDeviceIp(), GetDevicePort());
    return history && history->CanRedo();
}

void TfmD79::restore(bool undo)
{
    if (!IsDeviceOnline())
        return;
    panels::TUndoRedo &history = m_snapshots->History(GetDeviceIp(), GetDevicePort());
    const QString path = undo ? history.Undo() : history.Redo();
    // An empty path means no step in that direction: nothing is uploaded or notified.
    if (path.isEmpty())
        return;
    UploadConfigFromFile(path, GetDeviceIp(), GetDevicePort());
    if (MainInterface())
        MainInterface()->Notify(this, undo ? TMainInterface::kNotifyUndone : TMainInterface::kNotifyRedone, 0);
    RefreshAll();
}

void TfmD79::Undo()
{
    restore(true);
}

void TfmD79::Redo()
{
    restore(false);
}

TfmDev *CreateTfmD79(QWidget *owner)
{
    return new TfmD79(owner);
}

} // namespace orvik
