/*
 * Tracks which snapshot file stands for each device's current state and names new files. Nothing
 * here writes or uploads an image: callers fill the path from NextPath, then Push it. Undo and
 * Redo only move a cursor and return a path, while entries leaving a history take their files with
 * them.
 */
#include "panels/core/d79_snapshots.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace orvik::panels {

TUndoRedo::~TUndoRedo()
{
    while (!m_paths.isEmpty())
        dropAt(m_paths.size() - 1);
}

void TUndoRedo::dropAt(qsizetype index)
{
    QFile::remove(m_paths.at(index));
    m_paths.removeAt(index);
}

void TUndoRedo::Push(const QString &path)
{
    while (m_paths.size() > m_cursor)
        dropAt(m_paths.size() - 1);
    // Size equals the cursor here, since the redo tail is gone. Removing the oldest entry shifts
    // the rest down, so the cursor follows: 10 and 10 become 9 and 9, then 10 again after the
    // append.
    if (m_paths.size() > kMaxEntries - 1) {
        dropAt(0);
        --m_cursor;
    }
    m_paths.append(path);
    ++m_cursor;
}

QString TUndoRedo::Undo()
{
    if (m_cursor < 2)
        return {};
    --m_cursor;
    return m_paths.at(m_cursor - 1);
}

QString TUndoRedo::Redo()
{
    if (m_cursor >= m_paths.size())
        return {};
    // With three entries and the cursor at 2, this returns index 2 and leaves the cursor at 3.
    return m_paths.at(m_cursor++);
}

TD79Snapshots::TD79Snapshots()
    : m_folder(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvik-snapshots-XXXXXX")))
{
    // QTemporaryDir makes the folder readable by its owner only.
    if (m_folder->isValid())
        QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString TD79Snapshots::NextPath()
{
    return m_folder->filePath(QStringLiteral("config_%1.img").arg(++m_counter));
}

TUndoRedo &TD79Snapshots::History(const QString &ip, int port)
{
    const QString key = ip + QLatin1Char(':') + QString::number(port);
    // The hash holds pointers, so a returned reference survives later insertions that move the
    // slots.
    auto &slot = m_histories[key];
    if (!slot)
        slot = std::make_shared<TUndoRedo>();
    return *slot;
}

const TUndoRedo *TD79Snapshots::FindHistory(const QString &ip, int port) const
{
    const auto found = m_histories.constFind(ip + QLatin1Char(':') + QString::number(port));
    return found == m_histories.constEnd() ? nullptr : found->get();
}

QString TD79Snapshots::Folder() const
{
    return m_folder->path();
}

bool TD79Snapshots::Valid() const
{
    return m_folder->isValid();
}

} // namespace orvik::panels
