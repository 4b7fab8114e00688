/*
 * Moves device names between grid rows and an INI file, with the type byte as the link between
 * row, catalogue and section. Both load() and save() read through readIni(). save() lays its
 * values over what the file already holds and writes the whole text back, so the read has to come
 * first.
 */
#include "shell/core/device_name_file.h"

#include "shell/core/ini_text.h"
#include "shell/core/protected_file.h"
#include "toolbox/texts/device_types.h"

#include <QtCore/QFile>

namespace orvik {

namespace {

const QString kSystem = QStringLiteral("SYSTEM");
const QString kSoftwareName = QStringLiteral("SOFTWARENAME");
const QString kDisplay = QStringLiteral("DISPLAY");
const QString kName = QStringLiteral("NAME");
constexpr int kTypeCount = 255; // 0x00 to 0xFE

QString hexByte(int type)
{
    // Pads to two digits before upper-casing: 10 gives "0a", then "0A".
    return QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
}

// The file as text, or an empty text when it does not exist yet.
bool readIni(const QString &path, IniText &ini, QString *error)
{
    QString readError;
    const std::optional<QByteArray> bytes = ProtectedFile(path).readAll(&readError);
    // No bytes and no message means the file is not there yet, which counts as an empty text so
    // that save() can create it.
    if (!bytes && !readError.isEmpty()) {
        if (error)
            *error = readError;
        return false;
    }
    ini = IniText::parse(bytes.value_or(QByteArray()));
    return true;
}

} // namespace

std::optional<QString> DeviceNameFile::sectionOf(const QString &devId)
{
    const QString text = devId.trimmed();
    // The length test turns away "4", which would otherwise parse as a number.
    if (text.size() != 2)
        return std::nullopt;
    bool ok = false;
    const int type = text.toInt(&ok, 16);
    // The lower bound matters because "-1" has two characters and parses as -1; "FF" is 255 and
    // fails the upper bound.
    if (!ok || type < 0 || type >= kTypeCount)
        return std::nullopt;
    return hexByte(type);
}

QList<TDevNameRow> DeviceNameFile::catalogueRows()
{
    QList<TDevNameRow> rows;
    for (int type = 0; type < kTypeCount; ++type) {
        const QString name = DevClassNameOrEmpty(type, 0);
        if (!name.isEmpty())
            rows.append(TDevNameRow{hexByte(type), QStringLiteral("1"), name, name});
    }
    return rows;
}

bool DeviceNameFile::save(const QString &path, const TDevNameFileContent &content, QStringList *skipped,
                          QString *error)
{
    IniText ini;
    // Going on after a failed read would write a file without its other sections and keys.
    if (!readIni(path, ini, error))
        return false;
    ini.setValue(kSystem, kSoftwareName, content.softwareName);
    for (const TDevNameRow &row : content.rows) {
        const std::optional<QString> section = sectionOf(row.devId);
        if (!section) {
            // Ids are appended, so whatever the caller's list already held stays in it.
            if (skipped)
                skipped->append(row.devId);
            continue;
        }
        ini.setValue(*section, kDisplay, row.display);
        ini.setValue(*section, kName, row.newName);
    }
    ProtectedFile file(path);
    if (file.write(ini.toBytes()) != ProtectedFile::WriteResult::Written) {
        if (error)
            *error = file.lastError();
        return false;
    }
    return true;
}

bool DeviceNameFile::load(const QString &path, TDevNameFileContent &out, QString *error)
{
    // readIni() accepts a missing file as empty, so without this test load() would succeed with
    // the default name and no rows.
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("The file %1 does not exist").arg(path);
        return false;
    }
    IniText ini;
    if (!readIni(path, ini, error))
        return false;
    TDevNameFileContent content;
    content.softwareName = ini.value(kSystem, kSoftwareName).value_or(QString::fromLatin1(kDefaultSoftwareName));
    // Walking the type numbers instead of the file's sections gives rows in type order and keeps
    // SYSTEM out of them.
    for (int type = 0; type < kTypeCount; ++type) {
        const QString section = hexByte(type);
        const std::optional<QString> name = ini.value(section, kName);
        if (!name)
            continue;
        content.rows.append(
            TDevNameRow{section, ini.value(section, kDisplay).value_or(QStringLiteral("1")), *name, *name});
    }
    // Assigned only at the end, so a failed load leaves the caller's content as it was.
    out = content;
    return true;
}

} // namespace orvik
