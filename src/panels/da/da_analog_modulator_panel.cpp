/*
 * Reads and sets an analog modulator unit on a serial bus. Timer reads and Sets run as jobs on a
 * one-thread pool; a job notes the outcome of its steps in a Record, and runJob queues that back
 * to the GUI thread, where applyRead or applySet updates the labels. A result is dropped if the
 * panel is gone or shows another unit by then. SetDevice must supply a bus address before a read
 * or Set sends anything. The port resolver and port chooser are hooks shared by all panels of this
 * class.
 */
#include "panels/da/da_analog_modulator_panel.h"

#include "editors/frames/t_about_box7.h"
#include "panels/base/t_main_interface.h"
#include "toolbox/settings/settings_store.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace panels;

namespace {

constexpr int kDaDeviceType = 10;
constexpr int kDaReadIntervalMs = 5000;

// One resolver for the whole process, made on first use. While it is empty, port names resolve to
// an empty path.
DaSerialLink::PathResolver &daPortResolver()
{
    static DaSerialLink::PathResolver resolver;
    return resolver;
}

// One chooser for the whole process; while it is empty the COM button does nothing.
std::function<QString(QWidget *, const QString &)> &daPortChooser()
{
    static std::function<QString(QWidget *, const QString &)> chooser;
    return chooser;
}

// Read-group rows: caption label, caption, value label.
struct DaCaptionRow
{
    // A null caption or value leaves its column empty, but the row still takes a grid line.
    const char *caption;
    const char *text;
    const char *value;
};

constexpr DaCaptionRow kDaCaptionRows[] = {
    {"Label149", "CH Data    ", nullptr},         {"Label116", "Frequency", "Label117"},
    {"Label119", "RF_ATT", "Label120"},           {"Label118", "RF_Output", "Label121"},
    {"Label124", "Audio-DAT", "Label125"},        {"Label122", "A/V - DAT", "Label123"},
    {"Label126", "Video-DAT", "Label127"},        {"Label150", "Equipment    ", "Label132"},
    {nullptr, nullptr, "Label131"},               {nullptr, nullptr, "Label133"},
    {"Label145", "P/N-DAT    ", "Label146"},      {"Label147", "Date Code", "Label148"},
    {"Label153", "SMC Type    ", "Label129"},     {"Label151", "Equipment Infor    ", "Label130"},
    {"Label152", "Version    ", "Label128"},
};

// Each name must belong to a label the constructor makes, since ClearReadings does not test the
// lookup for null.
constexpr const char *kDaClearedLabels[] = {"Label148", "Label146", "Label130", "Label129", "Label128",
                                            "Label127", "Label125", "Label123", "Label121", "Label120",
                                            "Label117", "Label144", "Label143", "Label110", "Label109",
                                            "Label108", "Label107", "Label49",  "Label48",  "Label55"};

QLabel *daLabel(QWidget *parent, const char *name, const char *text = nullptr)
{
    auto *label = new QLabel(text ? QString::fromLatin1(text) : QString(), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

void daWarn(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Analog Modulator"))
{
    ShowMessageBox(parent, text, caption, QMessageBox::Ok, QMessageBox::Warning);
}

// The port is kept as a number, 0 for none, so that it can be read atomically; this turns it back
// into a name, empty for 0.
QString daPortText(int port)
{
    return port == 1 ? QStringLiteral("COM1") : port == 2 ? QStringLiteral("COM2") : QString();
}

} // namespace

TfmAnalogModulator::TfmAnalogModulator(QWidget *owner)
    : TfmDev(owner),
      m_link(std::make_shared<DaSerialLink>([](const QString &name) {
          // Looked up at each call, so a resolver installed after the panel was built is still
          // used.
          const DaSerialLink::PathResolver &resolver = daPortResolver();
          return resolver ? resolver(name) : QString();
      })),
      m_busy(std::make_shared<std::atomic<int>>(0))
{
    setObjectName(QStringLiteral("TfmAnalogModulator"));
    FDevType = kDaDeviceType;
    Timer1->setInterval(kDaReadIntervalMs);
    // One thread keeps jobs off the line while another is running: a Set started during a read
    // waits for it to end.
    m_worker.setMaxThreadCount(1);

    auto *setGroup = new QGroupBox(this);
    setGroup->setObjectName(QStringLiteral("GroupBox29"));
    auto *bar = new QGridLayout(setGroup);
    int column = 0;
    for (const DaSetRow &row : DaSets()) {
        auto *button = new QToolButton(setGroup);
        button->setObjectName(QLatin1String(row.button));
        QLabel *below = daLabel(setGroup, row.label);
        bar->addWidget(button, 0, column);
        bar->addWidget(below, 1, column);
        // A row without a caption gets its widgets all the same, hidden, so that lookups by name
        // still find them.
        if (!row.caption) {
            button->setVisible(false);
            below->setVisible(false);
        }
        // `row` refers to the table's own entry, not to a loop copy, so the DaSets() table must
        // outlive the panel.
        connect(button, &QToolButton::clicked, this, [this, &row] { runSet(row); });
        // Each Set writes the value the operator types into its question, over the serial line.
        DeclareControl(button, DeviceButtonRole::Writes);
        ++column;
    }
    auto *portButton = new QToolButton(setGroup);
    portButton->setObjectName(QStringLiteral("SpeedButton17"));
    bar->addWidget(portButton, 0, column);
    bar->addWidget(daLabel(setGroup, "Label49"), 1, column);
    connect(portButton, &QToolButton::clicked, this, &TfmAnalogModulator::choosePort);
    DeclareControl(portButton, DeviceButtonRole::None); // chooses the serial port, sends nothing

    auto *readGroup = new QGroupBox(this);
    readGroup->setObjectName(QStringLiteral("GroupBox35"));
    auto *grid = new QGridLayout(readGroup);
    int line = 0;
    for (const DaCaptionRow &row : kDaCaptionRows) {
        if (row.caption)
            grid->addWidget(daLabel(readGroup, row.caption, row.text), line, 0);
        if (row.value)
            grid->addWidget(daLabel(readGroup, row.value), line, 1);
        ++line;
    }
    // Hidden but still made, because ClearReadings looks up Label128 by name.
    findChild<QLabel *>(QStringLiteral("Label152"))->setVisible(false);
    findChild<QLabel *>(QStringLiteral("Label128"))->setVisible(false);
    const auto spin = [this](QWidget *parent, const char *name, int value) {
        auto *box = new QSpinBox(parent);
        box->setObjectName(QLatin1String(name));
        // Widens the default range of 0 to 99 before a value goes in; otherwise a negative limit
        // would be clamped to 0.
        box->setRange(-1000, 1000);
        box->setValue(value);
        return box;
    };
    edtAttLo = spin(readGroup, "edtAttLo", 0);
    edtAttHi = spin(readGroup, "edtAttHi", 16);
    auto *limits = new QHBoxLayout;
    limits->addWidget(edtAttLo);
    limits->addWidget(daLabel(readGroup, "Label1", "~"));
    limits->addWidget(edtAttHi);
    grid->addLayout(limits, line, 0, 1, 2);
    // Unlike the attenuation limits, the audio limits are not kept in the settings: they start at
    // 0 and 16 in each new panel.
    edtAudioLo = spin(this, "edtAudioLo", 0);
    edtAudioHi = spin(this, "edtAudioHi", 16);
    auto *audio = new QHBoxLayout;
    audio->addWidget(edtAudioLo);
    audio->addWidget(edtAudioHi);
    audio->addStretch();

    auto *page = new QVBoxLayout(this);
    page->addWidget(setGroup);
    page->addWidget(readGroup);
    page->addLayout(audio);
    page->addStretch();

    // Held as a function so that the question can be replaced. An empty answer means the Set is
    // dropped.
    askValue = [this](const DaSetRow &row) {
        TAboutBox7 dialog(this);
        return TAboutBox7::Execute(&dialog, QString::fromLatin1(row.prompt), row.kind, row.maxLength,
                                   InitialValue(row));
    };
}

TfmAnalogModulator::~TfmAnalogModulator()
{
    // Waits for running and queued jobs, as they use the serial line. They only post their results
    // and do not wait for the GUI thread, so this cannot deadlock; a result delivered later finds
    // the panel gone.
    m_worker.waitForDone();
}

void TfmAnalogModulator::SetPortResolver(DaSerialLink::PathResolver resolver)
{
    // Takes effect for panels that exist already, too, since their links fetch the resolver at
    // each use.
    daPortResolver() = std::move(resolver);
}

void TfmAnalogModulator::SetPortChooser(std::function<QString(QWidget *, const QString &)> chooser)
{
    daPortChooser() = std::move(chooser);
}

QString TfmAnalogModulator::PortName() const
{
    return daPortText(m_port.load());
}

void TfmAnalogModulator::SetPortName(const QString &name)
{
    // Any other name selects no port, and PortName() is then empty.
    m_port = name == QLatin1String("COM1") ? 1 : name == QLatin1String("COM2") ? 2 : 0;
}

QLabel *TfmAnalogModulator::ValueLabel(const char *name) const
{
    return findChild<QLabel *>(QLatin1String(name));
}

bool TfmAnalogModulator::LabelRed(const char *name) const
{
    const QLabel *label = ValueLabel(name);
    return label && label->property("red").toBool();
}

QToolButton *TfmAnalogModulator::SetButton(const char *name) const
{
    return findChild<QToolButton *>(QLatin1String(name));
}

void TfmAnalogModulator::SetDevice(const QString &ip, int)
{
    // The base class keeps the node's text as given and port 0; the port argument plays no part on
    // a serial bus.
    TfmDev::SetDevice(ip, 0);
    bool ok = false;
    // The whole text must be a number: " 12 " gives 12, while "12a" or a dotted IP address gives
    // no bus address.
    const int address = ip.trimmed().toInt(&ok, 10);
    if (!ok || address < 0 || address > 255) {
        // Never the unit left behind: without a bus address the panel addresses nothing, and what
        // it showed of the last unit goes.
        m_address.reset();
        ClearReadings();
        ValueLabel("Label48")->clear();
        daWarn(this, QStringLiteral("'%1' is not a bus address (0 to 255): the panel addresses no unit, and its "
                                    "Sets and reads send nothing until a node with a bus address is bound.")
                         .arg(ip));
        return;
    }
    m_address = address;
}

void TfmAnalogModulator::InitUI()
{
    // Rows without a caption have hidden buttons and keep no text.
    for (const DaSetRow &row : DaSets()) {
        if (row.caption)
            SetButton(row.button)->setText(QString::fromLatin1(row.caption));
    }
    SetButton("SpeedButton17")->setText(QStringLiteral("COM"));
    findChild<QGroupBox *>(QStringLiteral("GroupBox29"))->setTitle(QStringLiteral("Setting Parameters"));
    findChild<QGroupBox *>(QStringLiteral("GroupBox35"))->setTitle(QStringLiteral("Read Parameters"));
    // These three value labels show a name until a reading replaces it; ClearReadings puts the
    // names back.
    ValueLabel("Label132")->setText(QStringLiteral("IF_Str"));
    ValueLabel("Label131")->setText(QStringLiteral("VideoCarrier  "));
    ValueLabel("Label133")->setText(QStringLiteral("AudioCarrier  "));
    SettingsStore &settings = SettingsStore::instance();
    edtAttLo->setValue(settings.analogModulatorAttLo());
    edtAttHi->setValue(settings.analogModulatorAttHi());
}

void TfmAnalogModulator::SaveOnClose()
{
    SettingsStore &settings = SettingsStore::instance();
    settings.setAnalogModulatorAttLo(edtAttLo->value());
    settings.setAnalogModulatorAttHi(edtAttHi->value());
}

bool TfmAnalogModulator::IsMyDevice(const QString &ip, int)
{
    // The leading decimal digits of the node's text; the panel's own address is not touched.
    int address = 0;
    for (QChar c : ip.trimmed()) {
        if (!c.isDigit())
            break;
        address = address * 10 + c.digitValue();
        // Stops before a long run of digits can overflow the int: "6553612" ends at 65536.
        if (address > 0xFFFF)
            break;
    }
    DaStepOutcome outcome;
    // Runs on the calling thread, not as a job, so the caller is blocked until the probe is over.
    m_link->Transaction(daPortText(m_port.load()), [&](DaSerialSession &session) {
        outcome = session.Step(address, kDaStatus, {}, kDaProbeRead);
        return outcome.result;
    });
    return outcome.ok();
}

// Reads spin boxes, so it may be called only on the GUI thread; showRows calls it when a result is
// applied, and limits changed during a read count at once.
DaLimits TfmAnalogModulator::limits() const
{
    return DaLimits{edtAttLo->value(), edtAttHi->value(), edtAudioLo->value(), edtAudioHi->value()};
}

void TfmAnalogModulator::setRed(QLabel *label, bool red)
{
    // LabelRed reads this property; the palette below is only what the operator sees. Both must
    // change together.
    label->setProperty("red", red);
    QPalette palette = label->palette();
    // Back to normal means the panel's own text colour, not a fixed black, so the label follows
    // the theme.
    palette.setColor(QPalette::WindowText, red ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
    label->setPalette(palette);
}

// ---- Worker -------------------------------------------------------------------------------------

void TfmAnalogModulator::runJob(Job job, std::function<void(const Record &)> apply, const QString &action)
{
    // Port and address are copied on the GUI thread, so the job keeps the ones it began with even
    // if the operator changes the port meanwhile.
    const QString port = PortName();
    const int address = m_address.value_or(0); // callers start jobs only with an address
    // The result is applied only while the panel still shows the unit the job began with.
    const TShownUnit unit = ShownUnit();
    // The job holds its own shares of link and counter and only a guarded pointer to the panel, so
    // none of them dangles if the panel is deleted.
    std::shared_ptr<DaSerialLink> link = m_link;
    std::shared_ptr<std::atomic<int>> busy = m_busy;
    QPointer<TfmAnalogModulator> self(this);
    // Counted before the start, so the panel is busy as soon as runJob returns and not only once
    // the thread picks the job up.
    ++*busy;
    m_worker.start([job = std::move(job), apply = std::move(apply), port, address, link, busy, self, unit, action] {
        const Record record = job(*link, port, address);
        QCoreApplication *app = QCoreApplication::instance();
        // With no application object nothing can be queued, so the counter is brought down here.
        if (!app) {
            --*busy;
            return;
        }
        // Posted to the application and not to the panel: Qt drops calls queued to a deleted
        // object, and then the counter would never come down.
        QMetaObject::invokeMethod(
            app,
            [apply, record, busy, self, unit, action] {
                // Comes down before `apply`, so a slot on readApplied or setApplied can start the
                // next job.
                --*busy;
                if (!self)
                    return;
                if (self->ShownUnit() != unit) {
                    // Reads pass no action and are dropped silently, as the next tick reads the
                    // new unit. A Set names itself, because the operator must learn that its
                    // result is not shown.
                    if (!action.isEmpty())
                        TellResultNotApplied(self, unit, action);
                    return;
                }
                apply(record);
            },
            Qt::QueuedConnection);
    });
}

void TfmAnalogModulator::Timer1Timer()
{
    ReadAll();
}

void TfmAnalogModulator::ReadAll()
{
    if (!m_address)
        return; // no unit addressed: the timer ticks idle
    if (Busy())
        return; // the last read or set is still on the line
    runJob(
        [](DaSerialLink &link, const QString &port, int address) {
            Record record;
            // If the port does not open, the steps stay empty, and applyRead takes that as the
            // sign.
            record.result = link.Transaction(port, [&](DaSerialSession &session) {
                for (std::uint8_t command : kDaPeriodicCommands) {
                    const DaStepOutcome outcome = session.Step(address, command, {}, kDaPeriodicRead);
                    record.steps.emplace_back(command, outcome);
                    // Ends the transaction with the purged step as the last one in the record,
                    // where applyRead finds it.
                    if (outcome.result == DaLinkResult::Purged)
                        return outcome.result;
                    // No good status reply means the unit does not answer, so the other commands
                    // are not tried. A failure of one of those costs only its own labels and the
                    // loop goes on.
                    if (command == kDaStatus && !outcome.ok())
                        return outcome.result;
                }
                return DaLinkResult::Ok;
            });
            return record;
        },
        [this](const Record &record) { applyRead(record); });
}

// Writes one reply into the rows that belong to its command; one reply can fill several labels.
// Periodic reads pass both flags as true, the reads after a Set pass both as false.
void TfmAnalogModulator::showRows(std::uint8_t command, const QByteArray &reply, bool colour, bool copy)
{
    const DaLimits bounds = limits();
    for (const DaReadingRow &row : DaReadings()) {
        if (row.command != command)
            continue;
        QLabel *label = ValueLabel(row.label);
        label->setText(DaReadingText(row, reply));
        if (colour)
            setRed(label, DaReadingRed(row, reply, bounds));
        if (copy && row.copyTo)
            ValueLabel(row.copyTo)->setText(label->text());
    }
}

// Runs on the GUI thread and emits readApplied once on each way out, so a listener hears of failed
// reads as well.
void TfmAnalogModulator::applyRead(const Record &record)
{
    if (record.steps.empty()) {
        emit readApplied();
        return; // the port did not open
    }
    // Taken as the status reply, so the status command must stay first in kDaPeriodicCommands.
    const DaStepOutcome &status = record.steps.front().second;
    // A purged read says nothing about the unit: labels and fail count stay as they are.
    if (status.result == DaLinkResult::Purged) {
        emit readApplied();
        return;
    }
    if (!status.ok()) {
        // Cleared once per run of failed reads.
        if (m_failCount == 0)
            ClearReadings();
        ++m_failCount;
        emit readApplied();
        return;
    }
    for (const auto &[command, outcome] : record.steps) {
        // Labels filled by the earlier steps keep their new values; the fail count is not reset.
        if (outcome.result == DaLinkResult::Purged) {
            emit readApplied();
            return;
        }
        if (outcome.ok())
            showRows(command, outcome.reply, true, true);
    }
    ValueLabel("Label49")->setText(PortName());
    ValueLabel("Label48")->setText(QString::number(Address()));
    // Three failed reads in a row clear the labels once and count to 3; this reset lets the next
    // failure clear them again.
    m_failCount = 0;
    emit readApplied();
}

void TfmAnalogModulator::ClearReadings()
{
    for (const char *name : kDaClearedLabels)
        ValueLabel(name)->clear();
    ValueLabel("Label131")->setText(QStringLiteral("VideoCarrier"));
    ValueLabel("Label132")->setText(QStringLiteral("IF_Str"));
    ValueLabel("Label133")->setText(QStringLiteral("AudioCarrier"));
}

// ---- Sets ---------------------------------------------------------------------------------------

QString TfmAnalogModulator::InitialValue(const DaSetRow &row) const
{
    // The video data edit starts with the value last set, without its unit.
    if (row.convert != DaConvert::Video)
        return {};
    QString shown = ValueLabel(row.label)->text();
    // The suffix is four characters long with its space: "1250 KHz" becomes "1250".
    if (shown.endsWith(QStringLiteral(" KHz")))
        shown.chop(4);
    return shown;
}

void TfmAnalogModulator::runSet(const DaSetRow &row)
{
    if (!m_address) {
        daWarn(this, QStringLiteral("%1: the node bound, '%2', has no bus address (0 to 255). Nothing was sent.")
                         .arg(row.caption ? QString::fromLatin1(row.caption) : QStringLiteral("Set"), GetDeviceIp()));
        return;
    }
    // A missing question function counts as a cancelled question.
    const std::optional<QString> entered = askValue ? askValue(row) : std::nullopt;
    if (!entered)
        return;
    // Converted before the port opens: a value that does not fit is refused and nothing is sent.
    const DaConverted converted = DaConvertValue(row.convert, *entered);
    if (!converted.error.isEmpty()) {
        daWarn(this, converted.error);
        return;
    }
    // Shown before the unit has answered; line breaks are taken out. If the unit then refuses the
    // address, applySet clears the row's label.
    if (row.convert == DaConvert::Address)
        ValueLabel("Label48")->setText(QString(*entered).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
    // Written here with its unit, because applySet writes no label text for this kind;
    // InitialValue takes the same suffix off.
    if (row.convert == DaConvert::Video)
        ValueLabel("Label108")->setText(*entered + QStringLiteral(" KHz"));
    // Copied into locals because the job runs on the worker after this function has returned.
    const QByteArray data = converted.data;
    const std::uint8_t command = row.command;
    const DaAfterSet after = row.after;
    const QString text = *entered;
    runJob(
        [data, command, after](DaSerialLink &link, const QString &port, int address) {
            Record record;
            record.result = link.Transaction(port, [&](DaSerialSession &session) {
                // Records the outcome before returning it, so a failed step is in the record too
                // and applySet can tell which one failed.
                const auto step = [&](std::uint8_t which, QByteArrayView bytes, const DaStepRule &rule) {
                    record.steps.emplace_back(which, session.Step(address, which, bytes, rule));
                    return record.steps.back().second.result;
                };
                // The rule is dereferenced untested: a command in the DaSets() table must have an
                // entry in DaSetRule.
                DaLinkResult result = step(command, data, *DaSetRule(command));
                if (result != DaLinkResult::Ok)
                    return result;
                // Follow-up reads run only after an accepted Set, in the same transaction, and the
                // second only if the first succeeded.
                if (after == DaAfterSet::Refresh) {
                    result = step(kDaStatus, {}, kDaRefreshRead);
                    if (result == DaLinkResult::Ok)
                        result = step(kDaCarriers, {}, kDaRefreshRead);
                } else if (after == DaAfterSet::Readback) {
                    result = step(kDaSerialNumber, {}, kDaSerialDateRead);
                    if (result == DaLinkResult::Ok)
                        result = step(kDaDateCode, {}, kDaSerialDateRead);
                }
                return result;
            });
            return record;
        },
        [this, &row, text, data](const Record &record) { applySet(row, text, data, record); }, QStringLiteral("Set"));
}

void TfmAnalogModulator::applySet(const DaSetRow &row, const QString &entered, const QByteArray &data,
                                  const Record &record)
{
    // Emits setApplied when the function is left, whichever return is taken, and after the labels
    // and messages are done.
    struct Done {
        TfmAnalogModulator *panel;
        ~Done() { emit panel->setApplied(); }
    } done{this};
    // No step ran, so nothing was sent; only the caption tells a SetError from other port
    // failures.
    if (record.steps.empty()) {
        const QString caption = record.result == DaLinkResult::SetError ? QStringLiteral("Set Error")
                                                                        : QStringLiteral("Comm Error");
        daWarn(this, QStringLiteral("communication port error!"), caption);
        return;
    }
    const DaStepOutcome &ack = record.steps.front().second;
    if (ack.result == DaLinkResult::Purged)
        return;
    QLabel *label = ValueLabel(row.label);
    if (!ack.ok()) {
        // A refusal is handled by kind: an address clears its label and warns, video data warns
        // and keeps the text, part number and date code stay quiet, and the rest clear the label
        // without a message.
        switch (row.convert) {
        case DaConvert::Address:
            label->clear();
            daWarn(this, QStringLiteral("Setting Error"));
            break;
        case DaConvert::Video:
            daWarn(this, QStringLiteral("Data Error"));
            break;
        case DaConvert::PartNumber:
        case DaConvert::DateCode:
            break;
        default:
            label->clear();
            break;
        }
        return;
    }
    if (row.convert != DaConvert::Video)
        label->setText(DaSetLabelText(row, entered, data));
    if (row.convert == DaConvert::Address) {
        // The unit now answers at the new address, so later jobs must use it. The cast matters
        // where char is signed: address 200 is the byte 0xC8, which would otherwise read as -56.
        m_address = std::uint8_t(data[0]);
        if (FMainInterface)
            FMainInterface->SetInfoBoxIp(label->text());
    }
    // The reads that follow the set, in the order they ran.
    for (auto it = record.steps.begin() + 1; it != record.steps.end(); ++it) {
        const auto &[command, outcome] = *it;
        if (outcome.result == DaLinkResult::Purged)
            return;
        if (!outcome.ok()) {
            // Only the first read of each pair warns; if the carriers or the date code fail after
            // it, the label keeps its old text and no message appears.
            if (command == kDaStatus || command == kDaSerialNumber)
                daWarn(this, QStringLiteral("To Read False."));
            return;
        }
        // Texts only: no colour changes and nothing copied into the set row.
        showRows(command, outcome.reply, false, false);
    }
}

void TfmAnalogModulator::choosePort()
{
    const auto &chooser = daPortChooser();
    if (!chooser)
        return;
    const QString chosen = chooser(this, PortName());
    if (chosen.isEmpty())
        return;
    SetPortName(chosen);
    // Shows the name as accepted, not as chosen: a choice other than COM1 or COM2 leaves the label
    // empty. A job already started keeps its old port.
    ValueLabel("Label49")->setText(PortName());
}

TfmDev *CreateTfmAnalogModulator(QWidget *owner)
{
    return new TfmAnalogModulator(owner);
}

} // namespace orvik
