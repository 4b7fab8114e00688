/*
 * Keeps typed settings in an INI file through one QSettings object. The integer and flag getters
 * go through readInt() or readBool(), which put a missing value into the file with its default, so
 * a read can write and emit changed(). Writes go through store(), which drops an unchanged value,
 * syncs the file and calls noteChange(). Between beginBatch() and endBatch() that call only sets a
 * flag, and the outermost endBatch() sends the one signal.
 */
#include "toolbox/settings/settings_store.h"

#include <QtCore/QDebug>
#include <QtCore/QSettings>

namespace orvik {

namespace {

// One integer setting: its key and the value it is created with.
struct IntKey
{
    // Plain Latin-1 text, so that the keys below are constant data; key() makes the QString on
    // each call.
    const char *name;
    int defaultValue;

    QString key() const { return QString::fromLatin1(name); }
};

constexpr const char *kIsRegistrySave = "IsRegistrySave";
constexpr const char *kInfo = "Info";
constexpr const char *kDeviceTextCodec = "DeviceTextCodec";
constexpr const char *kDefaultDeviceTextCodecName = "GB18030";

// The main settings in the order in which a fresh store creates them.
constexpr IntKey kTwoOutMuxTimeout{"g_2outmux_timeout", SettingsStore::kDefaultTimeoutMs};
constexpr IntKey kTwoOutTextMuxTimeout{"g_2outtextmux_timeout", SettingsStore::kDefaultTimeoutMs};
constexpr IntKey kScramblerParseTimeout{"g_ScramblerParseTimeout", SettingsStore::kDefaultTimeoutMs};
constexpr IntKey kFourOutMuxTimeout{"g_4outmux_timeout", SettingsStore::kDefaultTimeoutMs};
constexpr IntKey kTransMuxTimeout{"g_TransMux_Timeout", SettingsStore::kDefaultTimeoutMs};
constexpr IntKey kDecoderFrame59{"DecoderFrame59", SettingsStore::kDefaultTimeoutMs};
// QSettings takes the slash as a group separator: the file holds AttLo in a section
// [AnalogModulator].
constexpr IntKey kAttLo{"AnalogModulator/AttLo", SettingsStore::kDefaultAttLo};
constexpr IntKey kAttHi{"AnalogModulator/AttHi", SettingsStore::kDefaultAttHi};

} // namespace

SettingsStore::SettingsStore(QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quarn"),
                                             QStringLiteral("orvik")))
{
}

SettingsStore::SettingsStore(const QString &iniFile, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete class to delete it.
SettingsStore::~SettingsStore() = default;

SettingsStore &SettingsStore::instance()
{
    static SettingsStore store;
    return store;
}

QSettings &SettingsStore::settings() const
{
    return *m_settings;
}

bool SettingsStore::contains(const QString &name) const
{
    return settings().contains(name);
}

int SettingsStore::readInt(const QString &name, int defaultValue)
{
    const QVariant value = settings().value(name);
    if (!value.isValid()) {
        store(name, defaultValue);
        return defaultValue;
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    if (ok)
        return number;
    // The key stays in the set for the life of this store, so repeated reads of a bad value don't
    // flood the log; a key repaired and spoiled again is not reported a second time.
    if (!m_reportedBadKeys.contains(name)) {
        m_reportedBadKeys.insert(name);
        qWarning() << "Setting" << name << "is not an integer:" << value.toString() << "- using" << defaultValue;
    }
    return defaultValue;
}

int SettingsStore::readRegInt(const QString &name)
{
    return readInt(name, kDefaultTimeoutMs);
}

void SettingsStore::writeRegInt(const QString &name, int value)
{
    store(name, value);
}

bool SettingsStore::readBool(const QString &name, bool defaultValue)
{
    const QVariant value = settings().value(name);
    if (!value.isValid()) {
        store(name, defaultValue);
        return defaultValue;
    }
    // Text from the file counts as false when it is empty, "0" or "false" in upper or lower case,
    // and as true otherwise.
    return value.toBool();
}

bool SettingsStore::store(const QString &key, const QVariant &value)
{
    const QVariant old = settings().value(key);
    // A missing key skips the comparison, so even an empty value is written the first time. Byte
    // arrays are compared as bytes, since turning an image into text could make different invalid
    // sequences look equal.
    if (old.isValid()) {
        // INI files hold text: 10000 and "10000" are the same stored value.
        const bool same = value.typeId() == QMetaType::QByteArray ? old.toByteArray() == value.toByteArray()
                                                                   : old.toString() == value.toString();
        if (same)
            return false;
    }
    settings().setValue(key, value);
    // Writes the file at once instead of at a later event-loop turn, and before the notice, so a
    // slot that reads the file itself finds the new value.
    settings().sync();
    noteChange();
    return true;
}

void SettingsStore::noteChange()
{
    if (m_batchDepth > 0)
        m_batchChanged = true;
    else
        Q_EMIT changed();
}

void SettingsStore::beginBatch()
{
    ++m_batchDepth;
}

void SettingsStore::endBatch()
{
    // Batches may nest: an inner end leaves the flag set, so the outermost end still reports the
    // change.
    if (--m_batchDepth > 0 || !m_batchChanged)
        return;
    // Cleared before the signal: a slot that runs its own batch without changes would otherwise
    // find the flag set and emit again.
    m_batchChanged = false;
    Q_EMIT changed();
}

bool SettingsStore::isRegistrySave()
{
    return readBool(QString::fromLatin1(kIsRegistrySave), false);
}

void SettingsStore::setIsRegistrySave(bool on)
{
    store(QString::fromLatin1(kIsRegistrySave), on);
}

int SettingsStore::twoOutMuxTimeout()
{
    return readInt(kTwoOutMuxTimeout.key(), kTwoOutMuxTimeout.defaultValue);
}

void SettingsStore::setTwoOutMuxTimeout(int ms)
{
    store(kTwoOutMuxTimeout.key(), ms);
}

int SettingsStore::twoOutTextMuxTimeout()
{
    return readInt(kTwoOutTextMuxTimeout.key(), kTwoOutTextMuxTimeout.defaultValue);
}

void SettingsStore::setTwoOutTextMuxTimeout(int ms)
{
    store(kTwoOutTextMuxTimeout.key(), ms);
}

int SettingsStore::scramblerParseTimeout()
{
    return readInt(kScramblerParseTimeout.key(), kScramblerParseTimeout.defaultValue);
}

void SettingsStore::setScramblerParseTimeout(int ms)
{
    store(kScramblerParseTimeout.key(), ms);
}

int SettingsStore::fourOutMuxTimeout()
{
    return readInt(kFourOutMuxTimeout.key(), kFourOutMuxTimeout.defaultValue);
}

void SettingsStore::setFourOutMuxTimeout(int ms)
{
    store(kFourOutMuxTimeout.key(), ms);
}

int SettingsStore::transMuxTimeout()
{
    return readInt(kTransMuxTimeout.key(), kTransMuxTimeout.defaultValue);
}

void SettingsStore::setTransMuxTimeout(int ms)
{
    store(kTransMuxTimeout.key(), ms);
}

int SettingsStore::decoderFrame59Timeout()
{
    return readInt(kDecoderFrame59.key(), kDecoderFrame59.defaultValue);
}

void SettingsStore::setDecoderFrame59Timeout(int ms)
{
    store(kDecoderFrame59.key(), ms);
}

int SettingsStore::analogModulatorAttLo()
{
    return readInt(kAttLo.key(), kAttLo.defaultValue);
}

void SettingsStore::setAnalogModulatorAttLo(int value)
{
    store(kAttLo.key(), value);
}

int SettingsStore::analogModulatorAttHi()
{
    return readInt(kAttHi.key(), kAttHi.defaultValue);
}

void SettingsStore::setAnalogModulatorAttHi(int value)
{
    store(kAttHi.key(), value);
}

QString SettingsStore::deviceTextCodec()
{
    const QString key = QString::fromLatin1(kDeviceTextCodec);
    const QVariant value = settings().value(key);
    // A blank value counts as missing and is overwritten with the default; blanks around a real
    // name are removed from the result but stay in the file.
    if (!value.isValid() || value.toString().trimmed().isEmpty()) {
        const QString name = QString::fromLatin1(kDefaultDeviceTextCodecName);
        store(key, name);
        return name;
    }
    return value.toString().trimmed();
}

void SettingsStore::setDeviceTextCodec(const QString &name)
{
    store(QString::fromLatin1(kDeviceTextCodec), name.trimmed());
}

void SettingsStore::createMissingDefaults()
{
    // The getters are called only for their side effect of creating what is missing. On a fresh
    // file the six writes give one changed(). DecoderFrame59, the attenuation limits and the codec
    // wait for their own first read.
    batch([this] {
        isRegistrySave();
        twoOutMuxTimeout();
        twoOutTextMuxTimeout();
        scramblerParseTimeout();
        fourOutMuxTimeout();
        transMuxTimeout();
    });
}

std::optional<QByteArray> SettingsStore::info() const
{
    const QVariant value = settings().value(QString::fromLatin1(kInfo));
    // Tells an absent image from a stored empty one, which comes back as an empty array.
    if (!value.isValid())
        return std::nullopt;
    return value.toByteArray();
}

void SettingsStore::setInfo(const QByteArray &image)
{
    store(QString::fromLatin1(kInfo), image);
}

int ReadRegInt(const QString &name)
{
    return SettingsStore::instance().readRegInt(name);
}

void WriteRegInt(const QString &name, int value)
{
    SettingsStore::instance().writeRegInt(name, value);
}

} // namespace orvik
