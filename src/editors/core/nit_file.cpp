/*
 * Turns NIT content into the bytes of a NIT file and back, and moves those bytes to and from disk.
 * Saving runs encode first, which checks the header fields and then each row it writes, so the
 * disk is touched only once the bytes are complete. Loading hands the whole file to decode, which
 * checks the remaining length before it takes bytes. The first error ends either direction, and
 * the result then carries no bytes or content.
 */
#include "editors/core/nit_file.h"

#include "editors/core/nit_text.h"
#include "toolbox/texts/device_text.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QtEndian>

#include <cstring>

namespace orvik {

namespace {

constexpr int kCableRecord = 40;
constexpr int kSatelliteRecord = 48;

void putLe16(char *at, quint16 v) { qToLittleEndian(v, at); }
void putLeDouble(char *at, double v)
{
    quint64 bits;
    // Copying the bits into an integer lets the byte order be set for any host without reading a
    // double through a pointer of another type.
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian(bits, at);
}
double getLeDouble(const char *at)
{
    // Records start at whatever offset the variable-length name and text leave, so the value is
    // read bytewise and needs no alignment.
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Validates one row like the section builder and returns its numbers for the record.
bool rowNumbers(const NitEntryRow &row, bool satellite, quint16 &tsId, quint16 &onid, double &freq,
                double &sr, QString &error)
{
    // The entry is built only for its error text; its bytes are not used in the file.
    const NitEntryBytes e = satellite ? BuildSatelliteEntry(row) : BuildCableEntry(row);
    if (!e.error.isEmpty()) {
        error = e.error;
        return false;
    }
    // The parse results are dereferenced unchecked, so these lines must stay behind the build
    // above, which has to refuse ids that ParseInt cannot read.
    tsId = static_cast<quint16>(*nit_text::ParseInt(row.tsId));
    onid = static_cast<quint16>(*nit_text::ParseInt(row.originalNetworkId));
    freq = row.frequency.trimmed().toDouble();
    sr = row.symbolRate.trimmed().toDouble();
    return true;
}

// A forward cursor over a buffer it does not own: the buffer must outlive the reader and the
// pointers it hands out. take() checks nothing, so each call needs a has() that covers it.
class Reader {
public:
    explicit Reader(const QByteArray &b) : m_b(b) {}
    // Written as a subtraction so that a huge n cannot overflow the sum of position and length.
    bool has(qsizetype n) const { return n >= 0 && m_b.size() - m_pos >= n; }
    const char *take(qsizetype n)
    {
        const char *p = m_b.constData() + m_pos;
        m_pos += n;
        return p;
    }
    bool atEnd() const { return m_pos == m_b.size(); }

private:
    const QByteArray &m_b;
    qsizetype m_pos = 0;
};

NitEntryRow rowFrom(const char *rec, double freq, double sr, quint8 choice)
{
    NitEntryRow row;
    // Upper-casing applies to the digits alone, so the prefix stays "0x": 255 becomes "0xFF",
    // without padding.
    row.tsId = QStringLiteral("0x") + QString::number(qFromLittleEndian<quint16>(rec), 16).toUpper();
    row.originalNetworkId =
        QStringLiteral("0x") + QString::number(qFromLittleEndian<quint16>(rec + 2), 16).toUpper();
    row.frequency = nit_text::ShortestDecimal(freq);
    row.symbolRate = nit_text::ShortestDecimal(sr);
    row.choice = choice;
    return row;
}

} // namespace

QByteArray NitFile::encode(const NitContent &content, NitFileForm form, QString *error)
{
    QString err;
    const auto networkId = nit_text::ParseInt(content.networkId);
    const auto tag = nit_text::ParseHex(content.privateTag);
    // 255 is the most that the one-byte length in front of the name can state; a name that had to
    // be cut is refused below instead of being saved shortened.
    const DeviceTextBytes encodedName = EncodeDeviceText(content.networkName, 255);
    const QByteArray &name = encodedName.bytes;
    const QByteArray text = content.privateContent.toLatin1();
    if (!networkId)
        err = QStringLiteral("Network ID \"%1\" is not valid.").arg(content.networkId);
    else if (!tag)
        err = QStringLiteral("Descriptor tag \"%1\" is not valid.").arg(content.privateTag);
    else if (!encodedName.ok())
        err = encodedName.error;
    else if (encodedName.cut)
        err = QStringLiteral("The network name is longer than 255 bytes.");
    else if (text.size() > 255)
        err = QStringLiteral("The descriptor data is longer than 255 characters.");

    QByteArray out;
    if (err.isEmpty()) {
        out.append('A');
        char w[2];
        putLe16(w, static_cast<quint16>(*networkId));
        out.append(w, 2);
        out.append(static_cast<char>(name.size()));
        out += name;
        out.append(static_cast<char>(*tag & 0xFF));
        out.append(static_cast<char>(text.size()));
        out += text;
    }
    // Does nothing once err is set, so the header checks and both lists can run in sequence and
    // the first message survives.
    const auto writeRows = [&](const QList<NitEntryRow> &rows, bool satellite) {
        if (!err.isEmpty())
            return;
        char count[4];
        qToLittleEndian<qint32>(static_cast<qint32>(rows.size()), count);
        out.append(count, 4);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            quint16 tsId = 0, onid = 0;
            double freq = 0, sr = 0;
            if (!rowNumbers(rows[i], satellite, tsId, onid, freq, sr, err)) {
                // Rows are numbered from 1 for the user. The row's own message goes in last, so a
                // "%1" inside it is not taken for a place marker.
                err = QStringLiteral("%1 row %2: %3")
                          .arg(satellite ? QStringLiteral("Satellite") : QStringLiteral("Cable"))
                          .arg(i + 1)
                          .arg(err);
                return;
            }
            // Zero-filled, so bytes not set below are the same in every file. The offsets must
            // match those in decode: ids at 0 and 2, frequency at 8, then choice and symbol rate
            // at 17 and 24 for cable, 25 and 32 for satellite.
            QByteArray rec(satellite ? kSatelliteRecord : kCableRecord, '\0');
            putLe16(rec.data(), tsId);
            putLe16(rec.data() + 2, onid);
            putLeDouble(rec.data() + 8, freq);
            if (satellite) {
                // This real and the byte at 26 are fixed values that decode does not read back.
                putLeDouble(rec.data() + 16, 0.0);
                rec[25] = static_cast<char>(rows[i].choice);
                rec[26] = 1;
                putLeDouble(rec.data() + 32, sr);
            } else {
                rec[17] = static_cast<char>(rows[i].choice);
                putLeDouble(rec.data() + 24, sr);
            }
            out += rec;
        }
    };
    writeRows(content.cable, false);
    if (form == NitFileForm::Full)
        writeRows(content.satellite, true);
    // Written on success too, which clears any older text in the caller's string.
    if (error)
        *error = err;
    // A failing row leaves the header and earlier rows in out, so the partial result is dropped
    // here.
    return err.isEmpty() ? out : QByteArray();
}

NitFileResult NitFile::save(const QString &path, const NitContent &content, NitFileForm form)
{
    NitFileResult r;
    const QByteArray bytes = encode(content, form, &r.error);
    if (!r.ok())
        return r;
    QSaveFile file(path);
    // The order matters: commit() runs only after a full write. Without it QSaveFile discards its
    // temporary file and the target keeps its old bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        r.error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return r;
}

NitFileLoad NitFile::decode(const QByteArray &bytes, NitFileForm form)
{
    NitFileLoad r;
    const QString truncated = QStringLiteral("The NIT file ends before its content is complete.");
    Reader in(bytes);
    if (!in.has(1) || *in.take(1) != 'A') {
        r.error = QStringLiteral("This is not a NIT file (it does not begin with 'A').");
        return r;
    }
    // Two bytes of network id and the name's length byte.
    if (!in.has(3)) {
        r.error = truncated;
        return r;
    }
    NitContent c;
    c.networkId = QString::number(qFromLittleEndian<quint16>(in.take(2)));
    const int n = static_cast<unsigned char>(*in.take(1));
    // The extra two are the tag and the text's length byte, so a name of 5 bytes needs 7 more.
    if (!in.has(n + 2)) {
        r.error = truncated;
        return r;
    }
    c.networkName = DecodeDeviceText(QByteArrayView(in.take(n), n));
    c.privateTag = QString::number(static_cast<unsigned char>(*in.take(1)), 16).toUpper();
    const int m = static_cast<unsigned char>(*in.take(1));
    if (!in.has(m)) {
        r.error = truncated;
        return r;
    }
    c.privateContent = QString::fromLatin1(in.take(m), m);

    const auto readRows = [&](QList<NitEntryRow> &rows, bool satellite) -> bool {
        if (!in.has(4))
            return false;
        const qint32 count = qFromLittleEndian<qint32>(in.take(4));
        const int size = satellite ? kSatelliteRecord : kCableRecord;
        // The whole list is checked before the first row is added, so the loop can take records
        // freely and an absurd count fails at once. Three cable records need 3 * 40 = 120 bytes;
        // the count is widened before it is multiplied.
        if (count < 0 || !in.has(static_cast<qsizetype>(count) * size))
            return false;
        for (qint32 i = 0; i < count; ++i) {
            const char *rec = in.take(size);
            if (satellite)
                rows.append(rowFrom(rec, getLeDouble(rec + 8), getLeDouble(rec + 32),
                                    static_cast<quint8>(rec[25])));
            else
                rows.append(rowFrom(rec, getLeDouble(rec + 8), getLeDouble(rec + 24),
                                    static_cast<quint8>(rec[17])));
        }
        return true;
    };
    // The content is gathered in a local and handed over only at the end, so a file that breaks
    // off here returns none of the fields already read.
    if (!readRows(c.cable, false)) {
        r.error = truncated;
        return r;
    }
    // A file of the cable NIT frame ends after its cable records.
    if (form == NitFileForm::Full && !in.atEnd() && !readRows(c.satellite, true)) {
        r.error = truncated;
        return r;
    }
    r.content = c;
    return r;
}

NitFileLoad NitFile::load(const QString &path, NitFileForm form)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        NitFileLoad r;
        r.error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return r;
    }
    // A NIT file is small; anything far larger is not one.
    if (file.size() > 16 * 1024 * 1024) {
        NitFileLoad r;
        r.error = QStringLiteral("%1 is too large to be a NIT file.").arg(path);
        return r;
    }
    return decode(file.readAll(), form);
}

} // namespace orvik
