#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace orvik {

// One row of the device-name grid: the type byte as two upper-case hexadecimal digits, the display
// flag, the catalogue's name and the new name.
struct TDevNameRow {
    QString devId;
    QString display;
    QString oldName;
    QString newName;

    bool operator==(const TDevNameRow &) const = default;
};

struct TDevNameFileContent {
    QString softwareName;
    QList<TDevNameRow> rows; // in type order

    bool operator==(const TDevNameFileContent &) const = default;
};

// The device-name file: an INI text file with the section SYSTEM (SOFTWARENAME) and one section per
// device type byte, named by its two upper-case hexadecimal digits "00" to "FE", holding DISPLAY and
// NAME. Writing keeps the file's other sections and keys; reading takes only sections named by a
// type byte (names compared without regard to case, as the platform's INI files are).
class DeviceNameFile {
public:
    static constexpr char kDefaultSoftwareName[] = "ORVIK";

    // The section name of a type byte 0..254, or nothing for anything else (an edited cell that
    // names no type byte: "4A" and "4a" name 0x4A; "FF", "4", "x1" name none).
    static std::optional<QString> sectionOf(const QString &devId);

    // The rows that the catalogue gives: each type 0 to 254 with a name for subtype 0 (the
    // catalogue of the program), {type, "1", name, name}.
    static QList<TDevNameRow> catalogueRows();

    // Writes SOFTWARENAME and, for every row whose Dev Id names a type byte, DISPLAY and NAME (the
    // old name is not written). Rows naming no type byte are not written; their Dev Ids are
    // returned in `skipped`. False with `error` set when the file cannot be read or written.
    static bool save(const QString &path, const TDevNameFileContent &content, QStringList *skipped, QString *error);

    // Reads the file: the software name (default "ORVIK") and a row {section, DISPLAY (default "1"),
    // NAME, NAME} for every type section 00..FE that holds a NAME. False with `error` when the file
    // cannot be read.
    static bool load(const QString &path, TDevNameFileContent &out, QString *error);
};

} // namespace orvik
