#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace orvik {

// A small INI text in the platform's plain form: "[section]" lines and "key=value" lines, no
// quoting or escapes. Lines it does not change are kept as they were; section and key names are
// compared without regard to case. Text is UTF-8.
class IniText {
public:
    static IniText parse(const QByteArray &bytes);
    QByteArray toBytes() const;

    std::optional<QString> value(const QString &section, const QString &key) const;
    // Replaces the key's value, or appends the key to its section (the section at the end when it
    // is new). Line breaks in the value are replaced by blanks.
    void setValue(const QString &section, const QString &key, const QString &value);
    QStringList sections() const;

private:
    struct Line {
        QString text;
        QString section; // the section the line belongs to (for a header line: its own)
        QString key;     // empty unless a key line
        bool header = false;
    };
    int findKey(const QString &section, const QString &key) const;
    int sectionEnd(const QString &section) const; // index after its last line, -1 when absent

    QList<Line> m_lines;
};

} // namespace orvik
