#pragma once

#include "editors/core/nit_section.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace orvik {

// The NIT file: magic 'A', network id, name, private descriptor tag and content text, counted
// cable records (40 bytes) and, in the full form, counted satellite records (48 bytes); numbers
// little-endian, frequencies and symbol rates as 64-bit IEEE reals. The cable NIT frame writes and
// reads only the part up to the cable records.
enum class NitFileForm { Full, CableOnly };

struct NitFileResult {
    QString error;   // empty on success
    bool ok() const { return error.isEmpty(); }
};

struct NitFileLoad {
    NitContent content;   // filled on success; lcnDescriptor stays empty
    QString error;
    bool ok() const { return error.isEmpty(); }
};

class NitFile {
public:
    // Checks every field first (as building the section would), then writes a temporary file
    // and renames it over `path`: on any error the old file stays as it was.
    static NitFileResult save(const QString &path, const NitContent &content, NitFileForm form);
    static QByteArray encode(const NitContent &content, NitFileForm form, QString *error);

    // Reads a whole file; nothing is returned when it is not a NIT file or ends inside a part
    // its counts announce. A full read accepts a file that ends right after its cable records.
    static NitFileLoad load(const QString &path, NitFileForm form);
    static NitFileLoad decode(const QByteArray &bytes, NitFileForm form);
};

} // namespace orvik
