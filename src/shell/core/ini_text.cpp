/*
 * Holds an INI text as a list of lines, each tagged by parse with its section and key, so that
 * lookups compare the tags and toBytes writes the stored text back. Comments and blank lines thus
 * survive an edit. The line ends do not: toBytes closes each line with CR LF, whatever was read.
 */
#include "shell/core/ini_text.h"

#include <QtCore/QStringList>

namespace orvik {

namespace {

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniText IniText::parse(const QByteArray &bytes)
{
    IniText ini;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A closing line break leaves an empty last piece; if kept, it would add a blank line with
    // each load and save. Empty input ends up with no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString section;
    for (const QString &raw : lines) {
        Line line;
        line.text = raw;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            line.header = true;
        } else if (!trimmed.startsWith(QLatin1Char(';')) && trimmed.contains(QLatin1Char('='))) {
            // The first '=' ends the key, so "a=b=c" has the key "a". A line that starts with '='
            // gets an empty key, which findKey passes over.
            line.key = trimmed.left(trimmed.indexOf(QLatin1Char('='))).trimmed();
        }
        line.section = section;
        ini.m_lines.append(line);
    }
    return ini;
}

QByteArray IniText::toBytes() const
{
    QString text;
    for (const Line &line : m_lines)
        text += line.text + QStringLiteral("\r\n");
    return text.toUtf8();
}

int IniText::findKey(const QString &section, const QString &key) const
{
    for (int k = 0; k < m_lines.size(); ++k) {
        const Line &line = m_lines[k];
        if (!line.header && !line.key.isEmpty() && same(line.section, section) && same(line.key, key))
            return k;
    }
    return -1;
}

// Lines count from the section's first header on, and a section that appears twice ends after its
// last part. For the lines "[A]", "x=1", "[B]" the end of A is 2, the index where setValue inserts
// a new key.
int IniText::sectionEnd(const QString &section) const
{
    int end = -1;
    for (int k = 0; k < m_lines.size(); ++k) {
        if (same(m_lines[k].section, section) && (m_lines[k].header || end >= 0))
            end = k + 1;
    }
    return end;
}

std::optional<QString> IniText::value(const QString &section, const QString &key) const
{
    const int index = findKey(section, key);
    if (index < 0)
        return std::nullopt;
    const QString &text = m_lines[index].text;
    return text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
}

void IniText::setValue(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    // A line break left in the value would split the entry into two lines at the next parse.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Line line;
    line.text = key + QLatin1Char('=') + clean;
    line.key = key;
    line.section = section;
    const int index = findKey(section, key);
    if (index >= 0) {
        line.section = m_lines[index].section;
        m_lines[index] = line;
        return;
    }
    int end = sectionEnd(section);
    if (end < 0) {
        Line header;
        header.text = QLatin1Char('[') + section + QLatin1Char(']');
        header.section = section;
        header.header = true;
        m_lines.append(header);
        end = int(m_lines.size());
    }
    m_lines.insert(end, line);
}

QStringList IniText::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        if (line.header)
            names << line.section;
    }
    return names;
}

} // namespace orvik
