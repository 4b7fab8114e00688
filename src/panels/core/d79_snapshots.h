#pragma once

// Configuration snapshots of the two-output remultiplexer: after every change it makes, the panel
// downloads the device's whole configuration image into a file and records the file in a bounded
// history; undo and redo upload an earlier or later image again.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>

namespace orvik::panels {

// A bounded history of snapshot files, oldest first. The cursor counts the entries up to and
// including the current state: entry cursor - 1 is the state the device was last brought to,
// entries from cursor on can be redone. Files of entries dropped from the history are deleted.
class TUndoRedo
{
public:
    static constexpr int kMaxEntries = 10;

    TUndoRedo() = default;
    ~TUndoRedo();
    TUndoRedo(const TUndoRedo &) = delete;
    TUndoRedo &operator=(const TUndoRedo &) = delete;

    // Drops the entries that could be redone; drops the oldest entry when the history is full;
    // appends the path as the current state.
    void Push(const QString &path);
    // Steps back: the path of the state before the current one, or empty when there is none.
    QString Undo();
    // Steps forward: the path of the next state, or empty when there is none.
    QString Redo();
    bool CanUndo() const { return m_cursor > 1; }
    bool CanRedo() const { return m_cursor < m_paths.size(); }

    const QStringList &paths() const { return m_paths; }
    int cursor() const { return m_cursor; }

private:
    void dropAt(qsizetype index);

    QStringList m_paths;
    int m_cursor = 0;
};

// The histories of every device (keyed by IP and port) and their files, in an owner-only folder
// of its own that is removed with this object.
class TD79Snapshots
{
public:
    TD79Snapshots();

    // A fresh file name in the folder (never one a history lists).
    QString NextPath();
    // The history of one device; made on first use.
    TUndoRedo &History(const QString &ip, int port);
    const TUndoRedo *FindHistory(const QString &ip, int port) const;
    QString Folder() const;
    bool Valid() const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QHash<QString, std::shared_ptr<TUndoRedo>> m_histories;
    quint64 m_counter = 0;
};

} // namespace orvik::panels
