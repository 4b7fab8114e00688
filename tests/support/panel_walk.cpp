#include "support/panel_walk.h"

#include "support/sets_as_given.h"

#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/file_choice.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTabBar>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QAction>
#include <QtTest/QTest>

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace orvik::test {

const WalkPattern kWalkPatternA({0x03, 0x11, 0x05, 0x13, 0x02, 0x17, 0x01, 0x19, 0x04, 0x1B, 0x06, 0x1D, 0x07, 0x12,
                                 0x08, 0x14});
// B's odd bytes are none of A's (so no run of four of one is the other's), and like A's below 0x20: a
// PID read from either in either byte order is in range, so a panel that checks its PIDs writes to B
// what B answered as it writes to A what A answered.
const WalkPattern kWalkPatternB({0x02, 0x15, 0x04, 0x16, 0x01, 0x18, 0x03, 0x1A, 0x05, 0x1C, 0x06, 0x1E, 0x07, 0x1F,
                                 0x08, 0x10},
                                true);

QByteArray WalkPattern::Pad(int length) const
{
    QByteArray pad(length, '\0');
    for (int i = 0; i < length; ++i)
        pad[i] = char(m_bytes[std::size_t(i) % m_bytes.size()]);
    return pad;
}

bool WalkPattern::CarriedBy(const QByteArray &datagram) const
{
    constexpr int kRun = 4;
    for (std::size_t phase = 0; phase < m_bytes.size(); ++phase) {
        QByteArray run(kRun, '\0');
        for (int k = 0; k < kRun; ++k)
            run[k] = char(m_bytes[(phase + std::size_t(k)) % m_bytes.size()]);
        if (datagram.contains(run))
            return true;
    }
    return false;
}

QStringList WalkPattern::Carriers(const std::vector<QByteArray> &sent) const
{
    QStringList found;
    for (const QByteArray &datagram : sent)
        if (CarriedBy(datagram))
            found << QString::fromLatin1(datagram.left(48).toHex(' '));
    return found;
}

std::vector<QByteArray> WalkReply::Datagrams(const WalkPattern &pattern) const
{
    QByteArray data = pattern.Pad(length);
    for (const WalkChoice &choice : choices) {
        const QByteArray &bytes = pattern.ofB() ? choice.ofB : choice.ofA;
        if (choice.offset >= 0 && choice.offset + bytes.size() <= data.size())
            data.replace(choice.offset, bytes.size(), bytes);
    }
    for (const auto &[offset, bytes] : values)
        if (offset >= 0 && offset + bytes.size() <= data.size())
            data.replace(offset, bytes.size(), bytes);
    if (chunk <= 0)
        return {echo ? request + data : data};
    const int count = std::max<int>(1, int((data.size() + chunk - 1) / chunk));
    std::vector<QByteArray> datagrams;
    for (int i = 0; i < count; ++i) {
        QByteArray head = request;
        head.append(char(marker)).append(char(firstIndex + i)).append(char(count));
        datagrams.push_back(head + data.mid(qsizetype(i) * chunk, chunk));
    }
    return datagrams;
}

std::vector<WalkChoice> ChoicesOfLayout(const TBlockLayout &layout)
{
    std::vector<WalkChoice> choices;
    for (const TFieldRow &row : layout.rows) {
        if (row.kind != FieldKind::Choice || row.readOnly || row.choices.empty())
            continue;
        // What the control shows for a block of zeros: the row of value 0, else no row.
        std::optional<std::int64_t> start;
        for (const TTextValue &choice : row.choices)
            if (choice.value == 0)
                start = 0;
        std::vector<std::int64_t> others;
        for (const TTextValue &choice : row.choices)
            if ((!start || choice.value != *start) && FieldFits(row, choice.value)
                && std::find(others.begin(), others.end(), std::int64_t(choice.value)) == others.end())
                others.push_back(choice.value);
        if (others.empty())
            continue;
        const std::int64_t ofA = others[0];
        const std::optional<std::int64_t> ofB = others.size() > 1 ? std::optional<std::int64_t>(others[1]) : start;
        if (!ofB)
            continue;
        const auto bytes = [&row](std::int64_t value) {
            QByteArray block(row.offset + row.width, '\0');
            WriteFieldValue(std::span(reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size())), row,
                            value);
            return block.mid(row.offset);
        };
        choices.push_back({row.offset, bytes(ofA), bytes(*ofB)});
    }
    return choices;
}

std::vector<WalkReply> ChunkedReadReplies(const QByteArray &request, const QByteArray &id, int length,
                                          std::vector<std::pair<int, QByteArray>> values)
{
    constexpr int kChunk = 600;
    const auto be = [](quint32 value, int bytes) {
        QByteArray out;
        for (int k = bytes - 1; k >= 0; --k)
            out.append(char((value >> (8 * k)) & 0xFF));
        return out;
    };
    // The first reply: any byte, the transfer id, the body's length.
    std::vector<WalkReply> replies{{request, 9, {{0, QByteArray(1, '\1') + id + be(quint32(length), 4)}}}};
    replies.back().echo = false;
    int index = 0;
    for (int at = 0; at < length; at += kChunk, ++index) {
        // A chunk: any byte, the id, the body's next bytes (the pattern's bytes put in the body
        // shift by the 5 bytes before them).
        const int size = std::min(kChunk, length - at);
        WalkReply chunk{be(quint32(index), 2) + id, 5 + size, {{0, QByteArray(1, '\1') + id}}};
        for (const auto &[offset, bytes] : values) {
            const int from = std::max(offset, at), to = std::min<int>(offset + int(bytes.size()), at + size);
            if (from < to)
                chunk.values.emplace_back(5 + from - at, bytes.mid(from - offset, to - from));
        }
        chunk.echo = false;
        replies.push_back(chunk);
    }
    WalkReply end{be(quint32(index), 2) + id, 1, {{0, QByteArray(1, '\2')}}};
    end.echo = false;
    replies.push_back(end);
    return replies;
}

namespace {

// How long a pressed control that turned itself off is waited for to come on again (the longest
// hold-off of a page's own, a Confirm's read-back second, with room for a busy machine).
constexpr int kSelfHeldOffMs = 5000;

// The choices of `more` over those of `learnt`: one at an offset `more` has is replaced.
std::vector<WalkChoice> mergedChoices(std::vector<WalkChoice> learnt, const std::vector<WalkChoice> &more)
{
    for (const WalkChoice &choice : more) {
        std::erase_if(learnt, [&choice](const WalkChoice &was) { return was.offset == choice.offset; });
        learnt.push_back(choice);
    }
    return learnt;
}

} // namespace

namespace {

// The program's windows that are shown or were shown (each has its platform window): what a press
// may have opened. Asked of the platform's window list, which stays short however many widgets
// the console holds (QApplication::topLevelWidgets walks every widget of the program).
QWidgetList shownWindows()
{
    QWidgetList windows;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (QWidget *widget = QWidget::find(window->winId()); widget && widget->isWindow())
            windows << widget;
    return windows;
}

} // namespace

namespace {

std::mutex g_neverAnsweredMutex;
std::vector<QByteArray> g_neverAnswered;

bool neverAnswered(const QByteArray &request)
{
    std::lock_guard lock(g_neverAnsweredMutex);
    return std::find(g_neverAnswered.begin(), g_neverAnswered.end(), request) != g_neverAnswered.end();
}

} // namespace

WalkDevice::NeverAnswered::NeverAnswered(std::vector<QByteArray> requests)
{
    std::lock_guard lock(g_neverAnsweredMutex);
    m_before = std::exchange(g_neverAnswered, std::move(requests));
}

WalkDevice::NeverAnswered::~NeverAnswered()
{
    std::lock_guard lock(g_neverAnsweredMutex);
    g_neverAnswered = std::move(m_before);
}

// What the device thread reads: guarded, since the test changes it between presses.
struct WalkDevice::State {
    std::mutex mutex;
    enum class Mode { Answer, Silent, Some } mode = Mode::Answer;
    std::function<bool(const QByteArray &)> answers;
    std::function<bool(const QByteArray &)> asItsKind; // empty: every request
    std::function<void(const QByteArray &)> hold;      // empty: none
    std::map<QByteArray, WalkReply> replies; // read request -> how it is answered
    std::vector<QByteArray> echoedWrites;     // heads of the writes echoed alone (WalkReply::echoesWrites)
    int padLength = 256;

    // How `request` is answered now (the mutex held).
    WalkReply replyTo(const QByteArray &request) const
    {
        if (const auto known = replies.find(request); known != replies.end())
            return known->second;
        for (const QByteArray &head : echoedWrites)
            if (request.startsWith(head))
                return WalkReply{request, 0};
        return WalkReply{request, padLength};
    }
};

WalkDevice::WalkDevice(const WalkPattern &pattern)
    : m_pattern(pattern)
    , m_state(std::make_shared<State>())
{
    m_device.onPrefix(QByteArray(), [state = m_state, pad = m_pattern](const QByteArray &request) {
        std::function<void(const QByteArray &)> hold;
        {
            std::lock_guard lock(state->mutex);
            hold = state->hold;
        }
        if (hold)
            hold(request);
        std::lock_guard lock(state->mutex);
        if (state->mode == State::Mode::Silent || (state->mode == State::Mode::Some && !state->answers(request))
            || (state->asItsKind && !state->asItsKind(request)) || neverAnswered(request))
            return std::vector<FakeDatagram>{};
        const WalkReply reply = state->replyTo(request);
        std::vector<FakeDatagram> datagrams;
        for (const QByteArray &datagram : reply.Datagrams(pad))
            datagrams.emplace_back(datagram);
        return datagrams;
    });
    SetReceiveTimeoutCapForTesting(kWalkAnsweredCapMs);
}

WalkDevice::~WalkDevice()
{
    SetReceiveTimeoutCapForTesting(0);
}

void WalkDevice::LearnBlocks(const QWidget *root)
{
    std::lock_guard lock(m_state->mutex);
    for (const TBlockBinding *binding : root->findChildren<TBlockBinding *>())
        if (!binding->requests().readRequest.isEmpty()) {
            // Several views of one block (the rows of its pages apart) answer the choices of each.
            const auto learnt = m_state->replies.find(binding->requests().readRequest);
            WalkReply reply{binding->requests().readRequest, binding->layout().size};
            reply.choices = mergedChoices(learnt != m_state->replies.end() ? learnt->second.choices
                                                                           : std::vector<WalkChoice>{},
                                          ChoicesOfLayout(binding->layout()));
            m_state->replies[binding->requests().readRequest] = reply;
        }
}

void WalkDevice::LearnReply(const QByteArray &request, int padLength)
{
    LearnReply(WalkReply{request, padLength});
}

void WalkDevice::LearnReply(const WalkReply &reply)
{
    std::lock_guard lock(m_state->mutex);
    if (reply.echoesWrites) {
        if (std::find(m_state->echoedWrites.begin(), m_state->echoedWrites.end(), reply.request)
            == m_state->echoedWrites.end())
            m_state->echoedWrites.push_back(reply.request);
        return;
    }
    WalkReply &learnt = m_state->replies[reply.request];
    // A reply learnt again (its size, its values, choices of its own) keeps the other choices its
    // block declared.
    std::vector<WalkChoice> choices =
        reply.chunk <= 0 && reply.echo ? mergedChoices(learnt.choices, reply.choices) : reply.choices;
    learnt = reply;
    learnt.choices = std::move(choices);
}

void WalkDevice::AnswerEverything()
{
    std::lock_guard lock(m_state->mutex);
    m_state->mode = State::Mode::Answer;
    SetReceiveTimeoutCapForTesting(kWalkAnsweredCapMs);
}

void WalkDevice::BeSilent()
{
    std::lock_guard lock(m_state->mutex);
    m_state->mode = State::Mode::Silent;
    SetReceiveTimeoutCapForTesting(kWalkSilentCapMs);
}

void WalkDevice::AnswerOnly(std::function<bool(const QByteArray &request)> answers)
{
    std::lock_guard lock(m_state->mutex);
    m_state->mode = State::Mode::Some;
    m_state->answers = std::move(answers);
    SetReceiveTimeoutCapForTesting(kWalkSilentCapMs);
}

void WalkDevice::AnswerAsItsKind(std::function<bool(const QByteArray &request)> asItsKind)
{
    std::lock_guard lock(m_state->mutex);
    m_state->asItsKind = std::move(asItsKind);
}

void WalkDevice::HoldAnswers(std::function<void(const QByteArray &request)> hold)
{
    std::lock_guard lock(m_state->mutex);
    m_state->hold = std::move(hold);
}

void WalkDevice::SetPadLength(int length)
{
    std::lock_guard lock(m_state->mutex);
    m_state->padLength = length;
}

void WalkDevice::ReadRounds(const std::function<void()> &press)
{
    for (const int length : {256}) {
        SetPadLength(length);
        press();
    }
}

QByteArray WalkDevice::AnsweredBytes(const QByteArray &request) const
{
    WalkReply reply;
    {
        std::lock_guard lock(m_state->mutex);
        reply = m_state->replyTo(request);
    }
    QByteArray bytes;
    for (const QByteArray &datagram : reply.Datagrams(m_pattern)) {
        if (reply.chunk > 0)
            bytes += datagram.mid(request.size() + 3); // past the marker, index and count
        else
            bytes += reply.echo ? datagram.mid(request.size()) : datagram;
    }
    return bytes;
}

WalkSeams::WalkSeams()
{
    const MessageBoxAnswerer previous = InstallMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        m_messages << request.text;
        const QMessageBox::StandardButtons no = QMessageBox::No | QMessageBox::Cancel;
        if ((request.buttons & no) && (request.buttons & ~no))
            ++m_questions;
        if (m_answer == Answer::Cancel) {
            if (request.buttons & QMessageBox::No)
                return QMessageBox::No;
            if (request.buttons & QMessageBox::Cancel)
                return QMessageBox::Cancel;
        }
        if (request.buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        return QMessageBox::Ok;
    });
    // The console's file choices are answered at once, as its file dialogs would be: a save gets a
    // fresh file in the folder unless the answer is Cancel; an open is cancelled. No dialog is built,
    // so nothing waits on a window to be shown and answered.
    const FileChoiceAnswerer previousFiles = InstallFileChoiceAnswerer([this](const FileChoiceRequest &request) {
        ++m_questions;
        if (!request.save || m_answer == Answer::Cancel)
            return QString();
        return QDir(m_folder.path()).filePath(QStringLiteral("walk-%1.bin").arg(++m_fileCount));
    });
    m_restoreBoxes = [previous, previousFiles] {
        InstallMessageBoxAnswerer(previous);
        InstallFileChoiceAnswerer(previousFiles);
    };
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { answerModal(); });
    m_timer.start();
}

WalkSeams::~WalkSeams()
{
    m_timer.stop();
    m_restoreBoxes();
}

void WalkSeams::answerModal()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (!modal->property("orvikWalkAsked").isValid()) {
        modal->setProperty("orvikWalkAsked", true);
        ++m_questions;
    }
    if (auto *files = qobject_cast<QFileDialog *>(modal)) {
        if (files->acceptMode() == QFileDialog::AcceptSave && m_answer != Answer::Cancel) {
            // One fresh name for the dialog. selectFile leaves the name edit as it is once that edit
            // has the focus (the dialog was activated first, as on a crowded machine), so the name is
            // typed into the edit too. The dialog's own accept checks the name and may leave the
            // dialog open while it is still being set up: then it is tried again on the next tick,
            // for as long as a condition wait lasts.
            if (!files->property("orvikWalkFile").isValid())
                files->setProperty("orvikWalkFile",
                                   QDir(m_folder.path()).filePath(QStringLiteral("walk-%1.bin").arg(++m_fileCount)));
            const int tries = files->property("orvikWalkTries").toInt();
            files->setProperty("orvikWalkTries", tries + 1);
            const QString name = files->property("orvikWalkFile").toString();
            files->selectFile(name);
            if (auto *edit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(name);
            static_cast<QDialog *>(files)->accept();
            if (!files->isVisible() || tries * m_timer.interval() < kConditionWaitMs)
                return;
        }
        files->reject();
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        const int tries = dialog->property("orvikWalkTries").toInt();
        dialog->setProperty("orvikWalkTries", tries + 1);
        if (m_answer != Answer::Ok || tries >= 3) {
            dialog->reject();
            return;
        }
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
            if (view->model() && view->model()->rowCount() > 0 && !view->currentIndex().isValid())
                view->setCurrentIndex(view->model()->index(0, 0));
        QAbstractButton *ok = nullptr;
        for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
            for (QAbstractButton *button : box->buttons())
                if (!ok && (box->buttonRole(button) == QDialogButtonBox::AcceptRole
                            || box->buttonRole(button) == QDialogButtonBox::YesRole))
                    ok = button;
        // A button captioned OK, Yes or Confirm before the default one (which may edit a row in place).
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            const QString caption = button->text().remove(QLatin1Char('&')).trimmed().toLower();
            if (!ok && (caption == QLatin1String("ok") || caption == QLatin1String("yes") || caption == QLatin1String("confirm")))
                ok = button;
        }
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (!ok && button->isDefault())
                ok = button;
        if (ok && ok->isEnabled())
            ok->click();
        else
            dialog->accept();
        return;
    }
    modal->close();
}

void WalkSeams::AskAfresh(QObject *dialog)
{
    dialog->setProperty("orvikWalkAsked", QVariant());
    dialog->setProperty("orvikWalkTries", QVariant());
}

std::vector<std::pair<QString, QByteArray>> WalkSeams::TakeSavedFiles()
{
    std::vector<std::pair<QString, QByteArray>> saved;
    QDir folder(m_folder.path());
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            saved.emplace_back(name, file.readAll());
        file.close();
        file.remove();
    }
    return saved;
}

QString StillUnderWay()
{
    QStringList busy;
    if (DeviceJobRunning())
        busy << QStringLiteral("a device job");
    if (const int workers = DeviceWorkPool().activeThreadCount(); workers > 0)
        busy << QStringLiteral("%1 worker task(s)").arg(workers);
    if (FakeDevice::AnyAnswering())
        busy << QStringLiteral("a datagram the fake device has not answered yet");
    return busy.join(QStringLiteral(", "));
}

bool WaitUntilSettled(int boundMs, QString *pending)
{
    const QDeadlineTimer bound(boundMs);
    for (;;) {
        QCoreApplication::processEvents();
        if (StillUnderWay().isEmpty()) {
            QCoreApplication::processEvents();
            if (StillUnderWay().isEmpty())
                return true;
        }
        if (bound.hasExpired()) {
            if (pending)
                *pending = StillUnderWay();
            return false;
        }
        QThread::msleep(1); // one slice of the condition wait
    }
}

bool WaitForSingleShotTimers(int boundMs)
{
    // A single-shot timer of a functor is an object of the event dispatcher until it fires.
    const auto pending = [] {
        const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher)
            return false;
        const QObjectList timers = dispatcher->children();
        return std::any_of(timers.begin(), timers.end(), [](const QObject *timer) {
            return qstrcmp(timer->metaObject()->className(), "QSingleShotTimer") == 0;
        });
    };
    const QDeadlineTimer bound(boundMs);
    while (pending()) {
        if (bound.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1); // one slice of the condition wait
    }
    return WaitUntilSettled();
}

bool PressButtons(const QList<QAbstractButton *> &buttons)
{
    bool settled = true;
    for (QAbstractButton *button : buttons) {
        if (!button || !button->isEnabled())
            continue;
        const QWidgetList before = shownWindows();
        const QPointer<QAbstractButton> pressed(button);
        QWidget *const own = button->window();
        ClickButton(button);
        settled = WaitUntilSettled() && settled;
        // A button that holds itself off while its work ends (a read-back after a write) is waited
        // for as a press of the walk is: else the next copy's press of it would find it off.
        const QDeadlineTimer heldOff(kSelfHeldOffMs);
        while (pressed && !pressed->isEnabled() && !heldOff.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        settled = WaitUntilSettled() && settled;
        for (QWidget *window : shownWindows())
            if (window->isVisible() && !before.contains(window) && window != own)
                window->close();
    }
    return settled;
}

QList<QAbstractButton *> DeviceButtonsUnder(const QWidget *root, DeviceButtonRole role)
{
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (DeviceButtonRoleOf(button) == role)
            buttons << button;
    return buttons;
}

namespace {

int rowsBelow(const QAbstractItemModel *model, const QModelIndex &parent)
{
    int rows = model->rowCount(parent);
    const int count = rows;
    for (int r = 0; r < count && rows < 100000; ++r)
        rows += rowsBelow(model, model->index(r, 0, parent));
    return rows;
}

} // namespace

std::vector<std::pair<QString, int>> ItemRowCounts(const QWidget *root)
{
    std::vector<std::pair<QString, int>> counts;
    for (const QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        bool inCombo = false;
        for (const QObject *o = view->parent(); o && o != root && !inCombo; o = o->parent())
            inCombo = qobject_cast<const QComboBox *>(o) != nullptr;
        if (!view->model() || inCombo)
            continue; // a choice list's rows follow the hardware variant, not the device's lists
        QString path = view->objectName();
        for (const QWidget *w = view->parentWidget(); w && w != root; w = w->parentWidget())
            if (!w->objectName().isEmpty())
                path.prepend(w->objectName() + QLatin1Char('/'));
        counts.emplace_back(path, rowsBelow(view->model(), QModelIndex()));
    }
    return counts;
}

std::string FindingsOfA(const WalkDevice &b, WalkSeams &seams, const char *when)
{
    std::string found;
    const QStringList carriers = kWalkPatternA.Carriers(b.device().requests());
    if (!carriers.isEmpty())
        found += std::string(when) + ": device B received A's bytes:\n  "
                 + carriers.join(QStringLiteral("\n  ")).toStdString() + "\n";
    for (const auto &[name, bytes] : seams.TakeSavedFiles())
        if (kWalkPatternA.CarriedBy(bytes))
            found += std::string(when) + ": the saved file " + name.toStdString() + " carries A's bytes\n";
    return found;
}

std::string LostRows(const std::vector<std::pair<QString, int>> &full,
                     const std::vector<std::pair<QString, int>> &partial)
{
    std::string found;
    for (std::size_t i = 0; i < std::min(full.size(), partial.size()); ++i)
        if (partial[i].second < full[i].second)
            found += "B partly silent: " + partial[i].first.toStdString() + " lost rows (" +
                     std::to_string(full[i].second) + " -> " + std::to_string(partial[i].second) + ")\n";
    return found;
}

// --- The walk of every control --------------------------------------------------------------------

namespace {

bool insideOf(const QObject *object, const QObject *root, auto isKind)
{
    for (const QObject *o = object->parent(); o && o != root; o = o->parent())
        if (isKind(o))
            return true;
    return false;
}

QString hexLine(const QByteArray &datagram)
{
    return QString::fromLatin1(datagram.toHex(' '));
}

bool isInsideCombo(const QObject *object, const QObject *root)
{
    return insideOf(object, root, [](const QObject *o) { return qobject_cast<const QComboBox *>(o) != nullptr; });
}

// The tabs above `widget` (up to `root`) turned to the pages that hold it, so that it can be shown.
void reveal(QWidget *widget, const QWidget *root)
{
    for (QWidget *page = widget; page && page != root; page = page->parentWidget()) {
        QWidget *stack = page->parentWidget();
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0 && tabs->currentIndex() != tabs->indexOf(page))
            tabs->setCurrentIndex(tabs->indexOf(page));
    }
}

QString tabName(const QTabWidget *tabs, int index)
{
    const QString name = tabs->objectName().isEmpty() ? QStringLiteral("QTabWidget") : tabs->objectName();
    return QStringLiteral("tab %1 \"%2\"").arg(name, tabs->tabText(index).remove(QLatin1Char('&')));
}

// The choices of a combo box the walk makes: every one, or sixteen spread over a longer list (its
// first and last among them).
std::vector<int> choicesOf(int count)
{
    constexpr int kMost = 16;
    std::vector<int> choices;
    for (int k = 0; k < std::min(count, kMost); ++k)
        choices.push_back(count <= kMost ? k : int((qint64(k) * (count - 1)) / (kMost - 1)));
    return choices;
}

void selectFirstRows(const QList<QWidget *> &roots)
{
    for (const QWidget *root : roots)
        for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
            if (isInsideCombo(view, root))
                continue;
            if (!view->model() || view->model()->rowCount() == 0 || view->currentIndex().isValid())
                continue;
            // A program of a tree of inputs and their programs: the first row one level down.
            const QModelIndex first = view->model()->index(0, 0);
            view->setCurrentIndex(view->model()->rowCount(first) > 0 ? view->model()->index(0, 0, first) : first);
        }
}

// The first row `depth` levels below `parent`, in the order the rows show; invalid when none is.
QModelIndex firstRowAt(const QAbstractItemModel *model, const QModelIndex &parent, int depth)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex row = model->index(r, 0, parent);
        const QModelIndex found = depth == 0 ? row : firstRowAt(model, row, depth - 1);
        if (found.isValid())
            return found;
    }
    return {};
}

// Down the first rows of `model`, at most `depth` levels: the deepest row reached.
QModelIndex deepestFirstRow(const QAbstractItemModel *model, int depth)
{
    QModelIndex row = model->rowCount() > 0 ? model->index(0, 0) : QModelIndex();
    for (int level = 0; row.isValid() && level < depth && model->rowCount(row) > 0; ++level)
        row = model->index(0, 0, row);
    return row;
}

// Down the first rows of `model`, `depth` levels: that row, or none where a first row has no rows.
QModelIndex firstRowsDown(const QAbstractItemModel *model, int depth)
{
    const QModelIndex row = deepestFirstRow(model, depth);
    int level = 0;
    for (QModelIndex up = row; up.parent().isValid(); up = up.parent())
        ++level;
    return level == depth ? row : QModelIndex();
}

} // namespace

namespace {

bool g_platformClicks = false;

// Where an operator's click would land on `button`: the middle of a push or tool button, the middle
// of the box and caption of a check box or radio button (their own hit area), inside what shows.
QPoint clickPoint(const QAbstractButton *button)
{
    QPoint at = button->rect().center();
    const bool check = qobject_cast<const QCheckBox *>(button) != nullptr;
    const bool radio = qobject_cast<const QRadioButton *>(button) != nullptr;
    if (check || radio) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect hit = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &option, button);
        if (hit.isValid())
            at = hit.center();
    }
    const QRegion shown = button->visibleRegion();
    if (!shown.isEmpty() && !shown.contains(at))
        at = shown.boundingRect().center();
    return at;
}

} // namespace

PlatformClicks::PlatformClicks()
    : m_before(g_platformClicks)
{
    g_platformClicks = true;
}

PlatformClicks::~PlatformClicks()
{
    g_platformClicks = m_before;
}

bool PlatformClicks::On()
{
    return g_platformClicks;
}

bool RevealToClick(QAbstractButton *button)
{
    if (!g_platformClicks || !button)
        return false;
    QWidget *window = button->window();
    QList<QPair<QTabWidget *, int>> before;
    for (QWidget *page = button; page && page != window; page = page->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(page))
            before.append({tabs, tabs->currentIndex()});
    reveal(button, window);
    bool turned = false;
    for (const auto &[tabs, index] : before)
        turned = turned || tabs->currentIndex() != index;
    QCoreApplication::processEvents(); // the pages turned to are laid out before the scroll
    // Innermost first: each scroll area above the button brings it into its own sight.
    for (QWidget *above = button->parentWidget(); above; above = above->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(above); scroll && scroll->widget()
                                                                 && scroll->widget()->isAncestorOf(button))
            scroll->ensureWidgetVisible(button);
    return turned;
}

void ClickButton(QAbstractButton *button)
{
    if (!g_platformClicks) {
        button->click();
        return;
    }
    RevealToClick(button);
    if (!button->isVisible() || !button->isEnabled()) {
        button->click(); // hidden by its panel: no click of an operator's reaches it
        return;
    }
    QWidget *window = button->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        // A window the platform does not activate (another one of the program's stays up) is
        // clicked as it is after a short wait.
        const QDeadlineTimer bound(2000);
        while (QApplication::activeWindow() != window && !bound.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(1); // one slice of the condition wait
        }
    }
    // The press as the platform delivers it: a spontaneous press and release at the point, the
    // focus moved by the press before the button's handler runs on the release.
    const QPointer<QAbstractButton> pressed(button);
    bool reached = false;
    const QMetaObject::Connection watch =
        QObject::connect(button, &QAbstractButton::pressed, button, [&reached] { reached = true; });
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, clickPoint(button));
    if (pressed)
        QObject::disconnect(watch);
    // A point that missed the button's hit area (a style's own geometry) is the walk's, not the
    // operator's: the press still reaches it.
    if (!reached && pressed && pressed->isEnabled())
        pressed->click();
}

QList<QObject *> ControlsUnder(const QWidget *root)
{
    QList<QObject *> controls;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        // A tab bar's scroll arrows, a scroll bar's and a combo box's own buttons move the view only.
        const bool own = insideOf(button, root, [](const QObject *o) {
            return qobject_cast<const QTabBar *>(o) || qobject_cast<const QScrollBar *>(o)
                   || qobject_cast<const QComboBox *>(o);
        });
        if (!own)
            controls << button;
    }
    for (QAction *action : root->findChildren<QAction *>()) {
        if (action->isSeparator() || action->menu())
            continue;
        bool inMenu = false;
        for (const QObject *user : action->associatedObjects())
            inMenu = inMenu || qobject_cast<const QMenu *>(user) != nullptr;
        if (inMenu)
            controls << action;
    }
    return controls;
}

QList<QWidget *> ValueControlsUnder(const QWidget *root)
{
    QList<QWidget *> controls;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const bool value = qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractItemView *>(widget)
                           || qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget);
        // A combo box's list and edit, and a spin box's edit, are its own.
        const bool own = insideOf(widget, root, [](const QObject *o) {
            return qobject_cast<const QComboBox *>(o) || qobject_cast<const QAbstractSpinBox *>(o);
        });
        if (value && !own)
            controls << widget;
    }
    return controls;
}

QString ControlName(const QObject *control)
{
    QString name = control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                   : control->objectName();
    QString caption;
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        caption = button->text();
    else if (const auto *action = qobject_cast<const QAction *>(control))
        caption = action->text();
    caption.remove(QLatin1Char('&'));
    return caption.isEmpty() ? name : name + QStringLiteral(" \"") + caption + QLatin1Char('"');
}

ControlPresser::ControlPresser(WalkSeams &seams, std::vector<const WalkDevice *> watched)
    : m_seams(seams)
    , m_watched(std::move(watched))
{
}

PressRecord ControlPresser::record(const QString &what, const QObject *control, WalkSeams::Answer answer,
                                   const std::function<void()> &action)
{
    PressRecord record;
    record.control = what;
    record.declared = control ? DeclaredRoleOf(control) : std::nullopt;
    record.answeredOk = answer == WalkSeams::Answer::Ok;
    record.object = const_cast<QObject *>(control);
    if (m_beforePress) {
        m_beforePress();
        QString pending;
        if (!WaitUntilSettled(kConditionWaitMs, &pending) && m_unsettled.isEmpty())
            m_unsettled = QStringLiteral("before ") + record.control + QStringLiteral(": ") + pending;
    }
    std::vector<size_t> before;
    for (const WalkDevice *device : m_watched)
        before.push_back(device->device().requestCount());
    m_seams.SetAnswer(answer);
    const QWidgetList windows = shownWindows();
    const auto *widget = qobject_cast<const QWidget *>(control);
    QWidget *own = widget ? widget->window() : nullptr;
    const bool enabledBefore = widget && widget->isEnabled();
    action();
    QString pending;
    if (!WaitUntilSettled(kConditionWaitMs, &pending) && m_unsettled.isEmpty())
        m_unsettled = record.control + QStringLiteral(": ") + pending;
    // A control that holds itself off while its work ends (a read-back after a Confirm) has settled
    // once it is on again; one that stays off is left as it is.
    if (enabledBefore && widget && !widget->isEnabled()) {
        const QPointer<const QWidget> pressed(widget);
        const QDeadlineTimer heldOff(kSelfHeldOffMs);
        while (pressed && !pressed->isEnabled() && !heldOff.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        WaitUntilSettled(kConditionWaitMs);
    }
    for (QWidget *window : shownWindows())
        if (window->isVisible() && !windows.contains(window) && window != own)
            window->close();
    for (size_t d = 0; d < m_watched.size(); ++d) {
        const std::vector<QByteArray> sent = m_watched[d]->device().requests();
        for (size_t i = std::min(before[d], sent.size()); i < sent.size(); ++i)
            record.sent.emplace_back(int(d), sent[i]);
    }
    record.saved = m_seams.TakeSavedFiles();
    m_seams.SetAnswer(WalkSeams::Answer::Mixed);
    return record;
}

PressRecord ControlPresser::press(QObject *control, WalkSeams::Answer answer)
{
    if (m_pressWatch)
        m_pressWatch(control, false);
    PressRecord pressed = record(ControlName(control), control, answer, [control] {
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            ClickButton(button);
        else if (auto *action = qobject_cast<QAction *>(control))
            action->trigger();
    });
    if (m_pressWatch)
        m_pressWatch(control, true);
    return pressed;
}

PressRecord ControlPresser::Record(const QString &what, PressRecord::Kind kind, const std::function<void()> &action)
{
    PressRecord done = record(what, nullptr, WalkSeams::Answer::Mixed, action);
    done.kind = kind;
    return done;
}

std::vector<PressRecord> ControlPresser::ShowEveryTab(const QList<QWidget *> &roots)
{
    std::vector<PressRecord> records;
    const auto show = [&](QTabWidget *tabs, int index, const QWidget *root) {
        records.push_back(record(tabName(tabs, index), tabs, WalkSeams::Answer::Mixed, [tabs, index, root] {
            reveal(tabs, root);
            tabs->setCurrentIndex(index);
        }));
        records.back().kind = PressRecord::Kind::Shown;
    };
    for (int round = 0; round < m_tabRounds; ++round) {
        QSet<const QTabWidget *> shown;
        for (bool more = true; more;) {
            more = false;
            for (const QWidget *root : roots) {
                QList<QPointer<QTabWidget>> found;
                QList<QTabWidget *> under = root->findChildren<QTabWidget *>();
                if (auto *own = qobject_cast<QTabWidget *>(const_cast<QWidget *>(root)))
                    under.prepend(own);
                for (QTabWidget *tabs : under)
                    if (!shown.contains(tabs))
                        found << tabs;
                for (const QPointer<QTabWidget> &tabs : found) {
                    if (!tabs || shown.contains(tabs))
                        continue;
                    shown.insert(tabs);
                    more = true;
                    const int start = tabs->currentIndex();
                    for (int i = 0; tabs && i < tabs->count(); ++i)
                        if (tabs->isTabEnabled(i) && tabs->isTabVisible(i))
                            show(tabs, i, root);
                    if (tabs && start >= 0 && start < tabs->count())
                        show(tabs, start, root);
                }
            }
        }
    }
    return records;
}

std::vector<PressRecord> ControlPresser::ChangeEveryValue(const QList<QWidget *> &roots)
{
    std::vector<PressRecord> records;
    const auto change = [&](QWidget *control, const QString &what, const std::function<void()> &action) {
        records.push_back(record(ControlName(control) + QLatin1Char(' ') + what, control, WalkSeams::Answer::Mixed, action));
        records.back().kind = PressRecord::Kind::Changed;
    };
    for (const QWidget *root : roots) {
        QList<QPointer<QWidget>> controls;
        for (QWidget *control : ValueControlsUnder(root))
            controls << control;
        for (const QPointer<QWidget> &control : controls) {
            if (!control || !control->isEnabled())
                continue;
            if (auto *combo = qobject_cast<QComboBox *>(control.data())) {
                const int start = combo->currentIndex();
                for (const int i : choicesOf(combo->count())) {
                    if (!control || i >= combo->count())
                        break;
                    change(combo, QStringLiteral("choice %1 \"%2\"").arg(i).arg(combo->itemText(i)), [combo, i] {
                        combo->setCurrentIndex(i);
                        Q_EMIT combo->activated(i);
                        Q_EMIT combo->textActivated(combo->itemText(i));
                    });
                }
                if (control && start >= 0 && start < combo->count() && combo->currentIndex() != start)
                    change(combo, QStringLiteral("choice %1 again").arg(start), [combo, start] {
                        combo->setCurrentIndex(start);
                        Q_EMIT combo->activated(start);
                    });
            } else if (auto *view = qobject_cast<QAbstractItemView *>(control.data())) {
                constexpr int kMostRows = 8;
                for (int r = 0; control && view->model() && r < std::min(view->model()->rowCount(), kMostRows); ++r)
                    change(view, QStringLiteral("row %1").arg(r), [view, r] {
                        view->setCurrentIndex(view->model()->index(r, 0));
                    });
            } else if (auto *edit = qobject_cast<QLineEdit *>(control.data())) {
                change(edit, QStringLiteral("left with Tab"), [edit] { Q_EMIT edit->editingFinished(); });
            } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control.data())) {
                change(spin, QStringLiteral("left with Tab"), [spin] { Q_EMIT spin->editingFinished(); });
            }
        }
    }
    return records;
}

PressRecord ControlPresser::rowChange(QAbstractItemView *view, const QPersistentModelIndex &row, const QString &what,
                                     bool focus)
{
    PressRecord done = record(ControlName(view) + what, view, WalkSeams::Answer::Mixed, [view, row, focus] {
        if (row.isValid())
            view->setCurrentIndex(row);
        if (!focus)
            return;
        // The window's activation comes as an event (after a dialog closed, the window it left is
        // activated again meanwhile): the picked view has the focus once both have run.
        const QDeadlineTimer bound(kConditionWaitMs);
        for (;;) {
            view->window()->activateWindow();
            view->setFocus();
            QApplication::processEvents();
            if (QApplication::focusWidget() == view || bound.hasExpired())
                break;
            QThread::msleep(1); // one slice of the condition wait
        }
    });
    done.kind = PressRecord::Kind::Changed;
    return done;
}

std::function<void(std::vector<PressRecord> &)>
ControlPresser::pickRows(const QList<QWidget *> &roots, const QObject *control, std::vector<PressRecord> &records)
{
    const QString name = control ? ControlName(control) : QString();
    // The rows picked for this press alone, with what was current before: put back after it.
    std::vector<std::pair<QPointer<QAbstractItemView>, QPersistentModelIndex>> own;
    const auto inside = [](const QObject *object, const QString &within) {
        if (within.isEmpty())
            return true;
        for (const QObject *o = object; o; o = o->parent())
            if (o->objectName() == within)
                return true;
        return false;
    };
    for (const RowPick &pick : m_picks) {
        if (!pick.before.isEmpty() && pick.before != name)
            continue;
        if (control && !inside(control, pick.within))
            continue;
        for (const QWidget *root : roots)
            for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>(pick.view)) {
                if (!view->model() || !inside(view, pick.within))
                    continue;
                QModelIndex row = m_firstRowsOnly ? firstRowsDown(view->model(), pick.depth)
                                                  : firstRowAt(view->model(), {}, pick.depth);
                if (!row.isValid() && pick.deepestIfNone)
                    row = deepestFirstRow(view->model(), pick.depth);
                if (!row.isValid() || (view->currentIndex() == row && (pick.before.isEmpty() || view->hasFocus())))
                    continue;
                if (!pick.before.isEmpty())
                    own.emplace_back(view, QPersistentModelIndex(view->currentIndex()));
                records.push_back(rowChange(view, row, QStringLiteral(" pick"), true));
            }
    }
    return [this, own](std::vector<PressRecord> &into) {
        for (auto it = own.rbegin(); it != own.rend(); ++it) {
            QAbstractItemView *view = it->first;
            const QPersistentModelIndex kept = it->second;
            if (view && kept.isValid() && view->currentIndex() != kept)
                into.push_back(rowChange(view, kept, QStringLiteral(" put back"), false));
        }
    };
}

void ControlPresser::askAfresh() const
{
    if (!m_askAfresh)
        return;
    // A dialog is a window of its own, whatever its parent.
    for (QWidget *window : shownWindows())
        if (qobject_cast<QDialog *>(window) && !window->isVisible())
            WalkSeams::AskAfresh(window);
}

std::vector<PressRecord> ControlPresser::PressAll(const QList<QWidget *> &roots, const QList<QObject *> &extra)
{
    std::vector<PressRecord> records = ShowEveryTab(roots);
    for (PressRecord &changed : ChangeEveryValue(roots))
        records.push_back(std::move(changed));
    pressEach(roots, extra, false, records);
    return records;
}

std::vector<PressRecord> ControlPresser::PressDeclared(const QList<QWidget *> &roots, const QList<QObject *> &extra)
{
    std::vector<PressRecord> records;
    pressEach(roots, extra, true, records);
    return records;
}

void ControlPresser::pressEach(const QList<QWidget *> &roots, const QList<QObject *> &extra, bool declaredOnly,
                               std::vector<PressRecord> &records)
{
    QList<QPointer<QObject>> controls;
    for (const QWidget *root : roots)
        for (QObject *control : ControlsUnder(root))
            controls << control;
    for (QObject *control : extra)
        controls << control;
    if (declaredOnly)
        controls.removeIf([this](const QPointer<QObject> &control) {
            const std::optional<DeviceButtonRole> role = control ? DeclaredRoleOf(control) : std::nullopt;
            return role != DeviceButtonRole::Writes && role != DeviceButtonRole::Reads
                   && !(control && m_alsoPressed.contains(ControlName(control)));
        });
    for (const auto &[first, then] : m_pressedBefore) {
        const auto named = [&controls](const QString &name) {
            return std::find_if(controls.begin(), controls.end(),
                                [&name](const QPointer<QObject> &control) { return ControlName(control) == name; })
                   - controls.begin();
        };
        const qsizetype from = named(first), to = named(then);
        if (from < controls.size() && to < controls.size() && from > to)
            controls.move(from, to);
    }
    for (const QPointer<QObject> &control : controls) {
        if (!control)
            continue; // a press before took it away
        auto putBack = pickRows(roots, control, records);
        if (!control)
            continue;
        const auto *widget = qobject_cast<const QWidget *>(control.data());
        const auto *action = qobject_cast<const QAction *>(control.data());
        if ((widget && !widget->isEnabled()) || (action && !action->isEnabled())) {
            putBack(records);
            continue;
        }
        // Clicked where it lives: the tabs that hold it are turned to it first, and what showing them
        // sends is judged as a tab's.
        if (auto *button = qobject_cast<QAbstractButton *>(control.data()); button && PlatformClicks::On()) {
            PressRecord shown = record(QStringLiteral("the page of ") + ControlName(button), nullptr,
                                       WalkSeams::Answer::Mixed, [button] { RevealToClick(button); });
            shown.kind = PressRecord::Kind::Shown;
            if (!shown.sent.empty() || !shown.saved.empty())
                records.push_back(std::move(shown));
            if (!control)
                continue;
        }
        selectFirstRows(roots);
        askAfresh();
        const int asked = m_seams.Questions();
        records.push_back(press(control, WalkSeams::Answer::Cancel));
        if (control && m_seams.Questions() != asked) {
            putBack(records);
            putBack = pickRows(roots, control, records);
            selectFirstRows(roots);
            askAfresh();
            records.push_back(press(control, WalkSeams::Answer::Ok));
        }
        putBack(records);
    }
}

std::vector<TReadRequest> ReadRequestsUnder(const QList<QWidget *> &roots)
{
    std::vector<TReadRequest> reads;
    for (const QWidget *root : roots)
        for (const TReadRequest &request : DeclaredReadRequestsUnder(root))
            reads.push_back(request);
    return reads;
}

std::string UndeclaredSenders(const std::vector<PressRecord> &records, const char *when,
                              const std::vector<std::string> &expected, const std::vector<TReadRequest> &reads)
{
    std::string found;
    QStringList named;
    for (const PressRecord &record : records) {
        if (record.declared == DeviceButtonRole::Writes || named.contains(record.control))
            continue;
        // A button or action that declared nothing sends nothing; a tab, a value or a binding sends
        // only declared reads (and commands without data).
        const bool pressed = record.kind == PressRecord::Kind::Press;
        const auto sending = pressed ? record.sent.begin()
                                     : std::find_if(record.sent.begin(), record.sent.end(), [&](const auto &sent) {
                                           return !IsReadOrDataFree(sent.second, reads);
                                       });
        if ((pressed && record.declared) || sending == record.sent.end())
            continue;
        named << record.control;
        const std::string line = "the undeclared control " + record.control.toStdString() + " sent "
                                 + hexLine(sending->second.left(3)).toStdString();
        if (std::find(expected.begin(), expected.end(), line) == expected.end())
            found += std::string(when) + ": " + line + "\n";
    }
    return found;
}

std::string WritesToUnread(const std::vector<PressRecord> &records, int device,
                           const std::vector<TReadRequest> &reads, const char *when,
                           const std::vector<std::string> &expected)
{
    std::string found;
    const auto add = [&](const std::string &line) {
        if (std::find(expected.begin(), expected.end(), line) == expected.end())
            found += std::string(when) + ": " + line + "\n";
    };
    for (const PressRecord &record : records) {
        const std::string control = record.control.toStdString() + (record.answeredOk ? " (answered OK)" : "");
        for (const auto &[to, datagram] : record.sent)
            if (to == device && !IsReadOrDataFree(datagram, reads))
                add(control + " sent " + hexLine(datagram).toStdString());
        if (!record.saved.empty())
            add(control + " saved a file");
    }
    return found;
}

std::string AnythingSentTo(const std::vector<PressRecord> &records, int device, const char *when)
{
    std::string found;
    for (const PressRecord &record : records)
        for (const auto &[to, datagram] : record.sent)
            if (to == device)
                found += std::string(when) + ": " + record.control.toStdString() + " sent "
                         + hexLine(datagram).toStdString() + "\n";
    return found;
}

std::string CarriersOf(const std::vector<PressRecord> &records, int device, const WalkPattern &pattern, const char *when)
{
    const std::string unit = pattern.ofB() ? "B" : "A";
    std::string found;
    for (const PressRecord &record : records) {
        for (const auto &[to, datagram] : record.sent)
            if (to == device && pattern.CarriedBy(datagram))
                found += std::string(when) + ": " + record.control.toStdString() + " sent " + unit + "'s bytes\n";
        for (const auto &[name, bytes] : record.saved)
            if (pattern.CarriedBy(bytes))
                found += std::string(when) + ": " + record.control.toStdString() + " saved " + unit + "'s bytes\n";
    }
    return found;
}

int WritesCarrying(const std::vector<PressRecord> &records, int device, const WalkPattern &pattern,
                   const std::vector<TReadRequest> &reads)
{
    int writes = 0;
    for (const PressRecord &record : records)
        for (const auto &[to, datagram] : record.sent)
            if (to == device && !IsReadOrDataFree(datagram, reads) && pattern.CarriedBy(datagram))
                ++writes;
    return writes;
}

int WritesTo(const std::vector<PressRecord> &records, int device, const std::vector<TReadRequest> &reads)
{
    int writes = 0;
    for (const PressRecord &record : records)
        for (const auto &[to, datagram] : record.sent)
            if (to == device && !IsReadOrDataFree(datagram, reads))
                ++writes;
    return writes;
}

int DeclaredWriters(const std::vector<PressRecord> &records)
{
    QStringList writers;
    for (const PressRecord &record : records)
        if (record.declared == DeviceButtonRole::Writes && !writers.contains(record.control))
            writers << record.control;
    return int(writers.size());
}

int DeclaredWritersUnder(const QList<QWidget *> &roots, const QList<QObject *> &extra)
{
    QList<QObject *> controls = extra;
    for (const QWidget *root : roots)
        controls << ControlsUnder(root);
    int writers = 0;
    for (const QObject *control : controls)
        if (DeclaredRoleOf(control) == DeviceButtonRole::Writes)
            ++writers;
    return writers;
}

QList<QObject *> DeclaredWriterControls(const std::vector<PressRecord> &records, const QList<QWidget *> &roots,
                                        const QList<QObject *> &extra)
{
    QList<QObject *> controls = extra;
    for (const QWidget *root : roots) {
        controls << ControlsUnder(root);
        for (QWidget *value : ValueControlsUnder(root))
            controls << value;
    }
    for (const PressRecord &record : records)
        if (record.object)
            controls << record.object.data();
    QList<QObject *> writers;
    for (QObject *control : controls)
        if (DeclaredRoleOf(control) == DeviceButtonRole::Writes && !writers.contains(control))
            writers << control;
    return writers;
}

std::string WritersThatWroteNothing(const std::vector<PressRecord> &records, int device,
                                    const std::vector<TReadRequest> &reads, const QList<QObject *> &writers,
                                    const std::map<QString, std::string> &excused)
{
    std::string found;
    for (const QObject *writer : writers) {
        const QString name = ControlName(writer);
        if (excused.count(name) > 0)
            continue;
        const bool wrote = std::any_of(records.begin(), records.end(), [&](const PressRecord &record) {
            return record.object == writer
                   && (!record.saved.empty()
                       || std::any_of(record.sent.begin(), record.sent.end(), [&](const auto &sent) {
                              return sent.first == device && sent.second.size() > 3
                                     && std::none_of(reads.begin(), reads.end(), [&](const TReadRequest &read) {
                                            return read.Matches(sent.second);
                                        });
                          }));
        });
        const auto *widget = qobject_cast<const QWidget *>(writer);
        const auto *action = qobject_cast<const QAction *>(writer);
        const bool enabled = (!widget || widget->isEnabled()) && (!action || action->isEnabled());
        if (!wrote)
            found += "the writer " + name.toStdString() + (enabled ? "" : " (disabled)")
                     + " wrote nothing to the unit it had read whole\n";
    }
    return found;
}

std::string WithoutExcused(const std::string &findings, const std::vector<std::string> &excused)
{
    std::string kept;
    std::size_t start = 0;
    while (start < findings.size()) {
        const std::size_t end = std::min(findings.find('\n', start), findings.size());
        const std::string line = findings.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        const std::string what = colon == std::string::npos ? line : line.substr(colon + 2);
        if (std::find(excused.begin(), excused.end(), what) == excused.end())
            kept += line + "\n";
        start = end + 1;
    }
    return kept;
}

bool AnsweredInSplit(const QByteArray &request, int split, int splits)
{
    std::uint32_t hash = 2166136261u; // FNV-1a: the same split in every run
    for (const char byte : request)
        hash = (hash ^ std::uint8_t(byte)) * 16777619u;
    return int(hash % std::uint32_t(splits)) != split;
}

std::string DifferencesBetween(const std::vector<QByteArray> &afterA, const std::vector<QByteArray> &fresh,
                               const char *when)
{
    std::vector<QByteArray> one = afterA, other = fresh;
    // Which datagrams, not how often: a poll or a retry may run once more in one copy than the other.
    for (std::vector<QByteArray> *sent : {&one, &other}) {
        std::sort(sent->begin(), sent->end());
        sent->erase(std::unique(sent->begin(), sent->end()), sent->end());
    }
    std::vector<QByteArray> onlyAfterA, onlyFresh;
    std::set_difference(one.begin(), one.end(), other.begin(), other.end(), std::back_inserter(onlyAfterA));
    std::set_difference(other.begin(), other.end(), one.begin(), one.end(), std::back_inserter(onlyFresh));
    std::string found;
    for (const QByteArray &datagram : onlyAfterA)
        found += std::string(when) + ": only the copy that read A sent " + hexLine(datagram).toStdString() + "\n";
    // A copy that read A and sent less is a finding too: what it left out it took as done or as read
    // from A (a write it took as sent already, a refusal of B for a state of A's, a row of A's list).
    for (const QByteArray &datagram : onlyFresh)
        found += std::string(when) + ": only the fresh copy sent " + hexLine(datagram).toStdString() + "\n";
    return found;
}

std::vector<QByteArray> LeftOutOneByOne(const std::vector<QByteArray> &asked, const std::vector<TReadRequest> &reads)
{
    std::vector<QByteArray> left;
    QSet<QByteArray> commands;
    for (const QByteArray &request : asked) {
        if (!IsReadOrDataFree(request, reads))
            continue;
        const QByteArray command = request.left(3);
        if (!commands.contains(command)) {
            commands.insert(command);
            left.push_back(request);
        }
    }
    return left;
}

std::string DifferencesOfACopyThatReadA(const WalkCopy &readA, const WalkCopy &fresh, WalkDevice &a, WalkDevice &b,
                                        WalkDevice &away, const std::vector<TReadRequest> &reads, int splits,
                                        const TrialWatch &watch)
{
    std::string found;
    std::vector<QByteArray> asked; // the requests B was sent, in the order it first got them
    const auto note = [&asked](const std::vector<QByteArray> &requests) {
        for (const QByteArray &request : requests)
            if (std::find(asked.begin(), asked.end(), request) == asked.end())
                asked.push_back(request);
    };
    // A read request or a command without data carries nothing of a unit (and a poll of its own
    // rhythm may send one more or less in one copy): the writes, whole, are what both copies compare.
    const auto writesOf = [&reads](std::vector<QByteArray> sent) {
        std::erase_if(sent, [&reads](const QByteArray &datagram) { return IsReadOrDataFree(datagram, reads); });
        return sent;
    };
    // One trial: the first copy reads A whole; then each copy in turn is bound to B answering as
    // told, reads it, writes to it and saves, and goes away.
    const auto trial = [&](const std::function<bool(const QByteArray &)> &answers, const std::string &when) {
        a.AnswerEverything();
        readA.bind(a);
        a.ReadRounds(readA.pressReads);
        const auto turn = [&](const WalkCopy &copy, std::vector<QByteArray> &saved) {
            b.device().clearRequests();
            b.AnswerOnly(answers);
            copy.bind(b);
            copy.pressReads();
            saved = copy.writeAndSave();
            away.BeSilent();
            copy.bind(away);
            note(b.device().requests());
            return b.device().requests();
        };
        std::vector<QByteArray> savedAfterA, savedFresh;
        const std::vector<QByteArray> afterA = turn(readA, savedAfterA);
        const std::vector<QByteArray> ofFresh = turn(fresh, savedFresh);
        found += DifferencesBetween(writesOf(afterA), writesOf(ofFresh), when.c_str());
        if (watch)
            watch(when, writesOf(afterA), writesOf(ofFresh));
        if (savedAfterA != savedFresh)
            found += when + ": the two copies saved different configuration files\n";
    };
    for (int split = 0; split < splits; ++split)
        trial([split, splits](const QByteArray &request) { return AnsweredInSplit(request, split, splits); },
              "B answering split " + std::to_string(split + 1) + " of " + std::to_string(splits));
    // Leave one out: a write guarded by many reads goes only when all of them but the one left out
    // are answered, and then carries what the copy that read A kept of that one.
    for (const QByteArray &left : LeftOutOneByOne(asked, reads))
        trial([left](const QByteArray &request) { return request != left; },
              "B answering all but " + QString::fromLatin1(left.toHex(' ')).toStdString());
    return found;
}

bool WholeReadWrites::Holds(const QByteArray &datagram) const
{
    return std::binary_search(sent.begin(), sent.end(), datagram)
           || unstable.count({datagram.left(3), datagram.size()}) > 0;
}

namespace {

// One run of the own-read oracle: `copy` reads A whole (and, `writeA`, presses its writers on A), is
// bound to B answering as told, reads it, writes to it and saves, and goes away. Its writes to B
// (sorted, each once), and the reads its writers made themselves (read requests and commands without
// data B was sent while the writers were pressed and not while the copy read it, in the order sent).
struct OwnReadRun {
    std::vector<QByteArray> writes, writersReads;
};
OwnReadRun RunOnB(const WalkCopy &copy, WalkDevice &a, WalkDevice &b, WalkDevice &away,
                  const std::vector<TReadRequest> &reads, const std::function<bool(const QByteArray &)> &answers,
                  bool writeA)
{
    a.AnswerEverything();
    copy.bind(a);
    a.ReadRounds(copy.pressReads);
    if (writeA)
        copy.writeAndSave();
    b.device().clearRequests();
    if (answers)
        b.AnswerOnly(answers);
    else
        b.AnswerEverything();
    copy.bind(b);
    copy.pressReads();
    const std::vector<QByteArray> whileReading = b.device().requests();
    copy.writeAndSave();
    away.BeSilent();
    copy.bind(away);
    const std::vector<QByteArray> sent = b.device().requests();
    OwnReadRun run;
    for (std::size_t i = std::min(whileReading.size(), sent.size()); i < sent.size(); ++i) {
        const QByteArray &request = sent[i];
        if (!IsReadOrDataFree(request, reads))
            run.writes.push_back(request);
        else if (std::find(whileReading.begin(), whileReading.end(), request) == whileReading.end())
            run.writersReads.push_back(request);
    }
    std::sort(run.writes.begin(), run.writes.end());
    run.writes.erase(std::unique(run.writes.begin(), run.writes.end()), run.writes.end());
    return run;
}

} // namespace

std::vector<QByteArray> BeforeAnyReadOfA(const WalkCopy &fresh, WalkDevice &b, WalkDevice &away)
{
    b.device().clearRequests();
    b.AnswerEverything();
    fresh.bind(b);
    b.ReadRounds(fresh.pressReads);
    fresh.writeAndSave();
    away.BeSilent();
    fresh.bind(away);
    return b.device().requests();
}

std::vector<QByteArray> WritesOnly(std::vector<QByteArray> sent, const std::vector<TReadRequest> &reads)
{
    std::erase_if(sent, [&reads](const QByteArray &datagram) { return IsReadOrDataFree(datagram, reads); });
    std::sort(sent.begin(), sent.end());
    sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
    return sent;
}

std::vector<QByteArray> WritesAfterAWholeReadOfB(const WalkCopy &copy, WalkDevice &a, WalkDevice &b, WalkDevice &away,
                                                 const std::vector<TReadRequest> &reads)
{
    return RunOnB(copy, a, b, away, reads, {}, false).writes;
}

TrialFindings DifferencesOfACopyAndOfItsOwnRead(const WalkCopy &readA, const WalkCopy &fresh, WalkDevice &a,
                                                WalkDevice &b, WalkDevice &away, const std::vector<TReadRequest> &reads,
                                                const std::map<QString, std::string> &excused, int splits,
                                                const std::vector<QByteArray> *beforeA)
{
    TrialFindings found;
    QElapsedTimer clock;
    clock.start();
    WholeReadWrites whole;
    const OwnReadRun wholeRun = RunOnB(readA, a, b, away, reads, {}, false);
    whole.sent = wholeRun.writes;
    found.wholeReadMs = clock.elapsed();
    found.runs = 1;
    // The writes a partial read sent that the whole read did not: the first trial and copy that sent
    // each, and how many trials sent it.
    struct Beyond {
        std::string first;
        int trials = 0;
    };
    std::map<QByteArray, Beyond> beyond;
    const auto judge = [&](const std::string &when, const std::vector<QByteArray> &afterA,
                           const std::vector<QByteArray> &ofFresh) {
        std::set<QByteArray> seen;
        for (const auto &[sent, copy] : {std::pair{&afterA, "the copy that read A"}, std::pair{&ofFresh, "the fresh copy"}})
            for (const QByteArray &datagram : *sent) {
                if (whole.Holds(datagram) || !seen.insert(datagram).second)
                    continue;
                Beyond &at = beyond[datagram];
                if (at.trials++ == 0)
                    at.first = when + ", " + copy;
            }
    };
    found.differential = DifferencesOfACopyThatReadA(readA, fresh, a, b, away, reads, splits, judge);
    // The reads a writer makes itself (a list or flags it reads before it writes them back) are not
    // the copies' reads, which follow a read of A only: a value such a read keeps outside the panel
    // is A's only once A's writers ran. So, once for each of them (the first of each command, as
    // LeftOutOneByOne), the copy that read A presses its writers on A too, then reads B with that one
    // read silent and writes to it.
    // (In the order the writers sent them, while they have taken no longer than four whole runs, or
    // 20 s: a panel whose writers read much, 0x78, would otherwise double its walk.)
    const qint64 budgetMs = std::max<qint64>(20000, 4 * found.wholeReadMs);
    clock.restart();
    for (const QByteArray &left : LeftOutOneByOne(wholeRun.writersReads, reads)) {
        if (clock.elapsed() > budgetMs) {
            found.runsLeftOut += 1;
            continue;
        }
        const std::string when = "A written, B answering all but " + hexLine(left).toStdString();
        ++found.runs;
        judge(when, RunOnB(readA, a, b, away, reads, [left](const QByteArray &request) { return request != left; }, true)
                        .writes,
              {});
    }
    found.wholeReadMs += clock.elapsed();
    std::vector<QByteArray> notBeforeA; // what B read whole after A was sent and before A was not, or back
    if (beforeA) {
        const std::vector<QByteArray> before = WritesOnly(*beforeA, reads);
        std::set_symmetric_difference(whole.sent.begin(), whole.sent.end(), before.begin(), before.end(),
                                      std::back_inserter(notBeforeA));
    }
    found.whole = whole;
    if (beyond.empty() && notBeforeA.empty())
        return found;
    ++found.runs;
    // A second whole read: what the two disagree on (a clock, a counter) tells nothing of the trials.
    clock.restart();
    const std::vector<QByteArray> again = WritesAfterAWholeReadOfB(readA, a, b, away, reads);
    found.wholeReadMs += clock.elapsed();
    std::vector<QByteArray> disagree;
    std::set_symmetric_difference(whole.sent.begin(), whole.sent.end(), again.begin(), again.end(),
                                  std::back_inserter(disagree));
    for (const QByteArray &datagram : disagree)
        whole.unstable.insert({datagram.left(3), datagram.size()});
    found.whole = whole;
    std::erase_if(notBeforeA, [&whole](const QByteArray &datagram) {
        return whole.unstable.count({datagram.left(3), datagram.size()}) > 0;
    });
    if (!notBeforeA.empty()) {
        // The copy that read A may differ by what the walk typed into it; the fresh copy, typed nothing
        // and never bound to A, differs from its own run before A only by what the process kept of A.
        ++found.runs;
        clock.restart();
        const std::vector<QByteArray> before = WritesOnly(*beforeA, reads);
        const std::vector<QByteArray> after = WritesOnly(BeforeAnyReadOfA(fresh, b, away), reads);
        found.wholeReadMs += clock.elapsed();
        std::vector<QByteArray> kept, lost;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(kept));
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
        for (const QByteArray &datagram : kept)
            if (whole.unstable.count({datagram.left(3), datagram.size()}) == 0)
                found.keptFromA += "B read whole after A: the fresh copy sent " + hexLine(datagram).toStdString()
                                   + ", which it did not send B read whole before any copy read A\n";
        for (const QByteArray &datagram : lost)
            if (whole.unstable.count({datagram.left(3), datagram.size()}) == 0)
                found.keptFromA += "B read whole after A: the fresh copy no longer sent " + hexLine(datagram).toStdString()
                                   + ", which it sent B read whole before any copy read A\n";
    }
    for (const auto &[datagram, at] : beyond) {
        const QString line = hexLine(datagram);
        if (whole.Holds(datagram) || excused.count(line) > 0)
            continue;
        found.ownRead += at.first + " (and " + std::to_string(at.trials - 1) + " more trials): sent B, read in part, "
                         + line.toStdString() + ", which it does not send B read whole\n";
    }
    return found;
}

std::string KindsNotSentToB(const std::vector<PressRecord> &onA, int devA, const std::vector<PressRecord> &onB,
                            int devB, const std::vector<TReadRequest> &reads, const QList<QObject *> &writers,
                            const std::map<QString, std::string> &excused)
{
    const auto writes = [&reads](const std::vector<PressRecord> &records, const QObject *writer, int device) {
        std::vector<QByteArray> of;
        for (const PressRecord &record : records)
            if (record.object == writer)
                for (const auto &[to, datagram] : record.sent)
                    if (to == device && !IsReadOrDataFree(datagram, reads))
                        of.push_back(datagram);
        return of;
    };
    // A 'G' datagram's kind is its header and command (a command of one byte followed by data, e.g.
    // 47 05 <TS ID>, is known by its length too); another datagram (an encoder's block) has its first
    // byte and its length.
    const auto kindOf = [](const QByteArray &datagram) {
        return datagram.startsWith('G') ? datagram.left(3) : datagram.left(1);
    };
    const auto sameKind = [](const QByteArray &x, const QByteArray &y) {
        if (!x.startsWith('G'))
            return x.left(1) == y.left(1) && x.size() == y.size();
        return x.left(2) == y.left(2) && (x.left(3) == y.left(3) || x.size() == y.size());
    };
    std::string found;
    for (const QObject *writer : writers) {
        const QString name = ControlName(writer);
        if (excused.count(name) > 0)
            continue;
        const std::vector<QByteArray> toB = writes(onB, writer, devB);
        std::set<QByteArray> told;
        for (const QByteArray &datagram : writes(onA, writer, devA)) {
            const QByteArray kind = kindOf(datagram);
            const QString named = name + QLatin1Char(' ') + hexLine(kind);
            if (told.count(kind) > 0 || excused.count(named) > 0)
                continue;
            if (std::none_of(toB.begin(), toB.end(), [&](const QByteArray &other) { return sameKind(datagram, other); })) {
                told.insert(kind);
                found += "the writer " + named.toStdString()
                         + " sent A that kind of datagram after A's whole read, and B none after B's\n";
            }
        }
    }
    return found;
}

// --- Side reads late or lost -----------------------------------------------------------------------

bool IsStatusQuery(const QByteArray &request)
{
    return request.size() >= 2 && request[0] == 'G' && request[1] == '\x0f';
}

std::vector<ReadWritePair> ReadWritePairs(const QList<QWidget *> &roots, const std::vector<QByteArray> &asked)
{
    std::vector<ReadWritePair> pairs;
    const auto add = [&pairs](const QByteArray &read, const QByteArray &header) {
        if (read.isEmpty() || header.isEmpty())
            return;
        if (std::none_of(pairs.begin(), pairs.end(), [&](const ReadWritePair &pair) {
                return pair.read == read && pair.writeHeader == header;
            }))
            pairs.push_back({read, header});
    };
    for (const QWidget *root : roots)
        for (const TBlockBinding *binding : root->findChildren<TBlockBinding *>())
            add(binding->requests().readRequest, binding->requests().writeHeader);
    for (const QByteArray &request : asked) {
        if (request.size() < 3 || request[0] != 'G' || IsStatusQuery(request))
            continue;
        QByteArray header = request;
        header[2] = char(std::uint8_t(request[2]) + 1);
        add(request, header);
    }
    return pairs;
}

std::vector<ReadWritePair> PairsByContent(const std::vector<PressRecord> &written, int device, const WalkDevice &unit,
                                          const std::vector<QByteArray> &asked, const std::vector<TReadRequest> &reads,
                                          const std::function<bool(const QByteArray &)> &skip)
{
    constexpr qsizetype kLeast = 4, kMost = 8;
    // Each block read once, with what the unit answers it.
    std::vector<std::pair<QByteArray, QByteArray>> answers;
    for (const QByteArray &request : asked) {
        if (request.size() < 3 || request[0] != 'G' || IsStatusQuery(request) || (skip && skip(request)))
            continue;
        if (std::any_of(answers.begin(), answers.end(), [&](const auto &known) { return known.first == request; }))
            continue;
        const QByteArray given = unit.AnsweredBytes(request);
        if (given.size() >= kLeast)
            answers.emplace_back(request, given);
    }
    std::vector<ReadWritePair> pairs;
    for (const PressRecord &record : written)
        for (const auto &[to, datagram] : record.sent) {
            if (to != device || IsReadOrDataFree(datagram, reads))
                continue;
            const std::pair<QByteArray, QByteArray> *best = nullptr;
            qsizetype bestRun = 0, bestHeader = 0;
            for (qsizetype header = 3; header <= 5; ++header)
                for (const auto &answer : answers) {
                    const QByteArray body = datagram.mid(header);
                    qsizetype run = 0;
                    while (run < std::min({body.size(), answer.second.size()}) && body[run] == answer.second[run])
                        ++run;
                    if (run < std::min(kMost, answer.second.size()))
                        continue;
                    if (run > bestRun) {
                        best = &answer;
                        bestRun = run;
                        bestHeader = header;
                    }
                }
            if (!best)
                continue;
            const ReadWritePair pair{best->first, datagram.left(bestHeader)};
            if (std::none_of(pairs.begin(), pairs.end(), [&](const ReadWritePair &known) {
                    return known.read == pair.read && known.writeHeader == pair.writeHeader;
                }))
                pairs.push_back(pair);
        }
    return pairs;
}

std::string SetsNotAsRead(const std::vector<PressRecord> &trial, const std::vector<PressRecord> &baseline, int device,
                          const WalkDevice &unit, const std::vector<ReadWritePair> &pairs,
                          const std::vector<TReadRequest> &reads, const char *when, int *judged)
{
    const auto pairOf = [&pairs, &reads](const QByteArray &datagram) { return PairOfWrite(datagram, pairs, reads); };
    // Each press's writes of a pair, in order: (control, answered OK, write header) -> datagrams.
    using Key = std::tuple<QString, bool, QByteArray>;
    const auto writesOf = [&](const std::vector<PressRecord> &records) {
        std::map<Key, std::vector<std::pair<const ReadWritePair *, QByteArray>>> writes;
        for (const PressRecord &record : records)
            for (const auto &[to, datagram] : record.sent)
                if (to == device)
                    if (const ReadWritePair *pair = pairOf(datagram))
                        writes[Key{record.control, record.answeredOk, pair->writeHeader}].emplace_back(pair, datagram);
        return writes;
    };
    const auto ofBaseline = writesOf(baseline);
    std::string found;
    int compared = 0;
    for (const auto &[key, datagrams] : writesOf(trial)) {
        const auto base = ofBaseline.find(key);
        if (base == ofBaseline.end())
            continue;
        for (std::size_t k = 0; k < datagrams.size() && k < base->second.size(); ++k) {
            const auto &[pair, datagram] = datagrams[k];
            const QByteArray sent = datagram.mid(pair->writeHeader.size());
            const QByteArray asRead = base->second[k].second.mid(pair->writeHeader.size());
            const QByteArray given = unit.AnsweredBytes(pair->read);
            ++compared;
            QStringList changed;
            for (qsizetype i = 0; i < std::min({sent.size(), asRead.size(), given.size()}); ++i)
                if (asRead[i] == given[i] && sent[i] != given[i])
                    changed << QStringLiteral("byte %1: %2 for %3").arg(i).arg(std::uint8_t(sent[i]), 2, 16, QLatin1Char('0'))
                                   .arg(std::uint8_t(given[i]), 2, 16, QLatin1Char('0'));
            if (changed.isEmpty())
                continue;
            const qsizetype shown = std::min<qsizetype>(changed.size(), 8);
            found += std::string(when) + ": " + std::get<0>(key).toStdString() + " sent "
                     + hexLine(pair->writeHeader).toStdString() + " with what the unit did not give for "
                     + hexLine(pair->read).toStdString() + " (" + changed.mid(0, shown).join(QStringLiteral(", ")).toStdString()
                     + (changed.size() > shown ? ", ..." : "") + ")\n";
        }
    }
    if (judged)
        *judged += compared;
    return found;
}

WriterDatagrams DatagramsTo(const std::vector<PressRecord> &records, int device)
{
    WriterDatagrams sent;
    for (const PressRecord &record : records)
        for (const auto &[to, datagram] : record.sent)
            if (to == device)
                sent.emplace_back(record.control, datagram);
    return sent;
}

std::string KeptOfTheFirstUnit(const WriterDatagrams &after, const WriterDatagrams &alone,
                               const WriterDatagrams &aloneAgain, const WriterDatagrams &ofB, int *judged)
{
    // (writer, 'G' type command, position among that writer's datagrams of that command) -> datagram.
    using Key = std::tuple<QString, QByteArray, int>;
    const auto placed = [](const WriterDatagrams &sent) {
        std::map<Key, QByteArray> at;
        std::map<std::pair<QString, QByteArray>, int> counts;
        for (const auto &[writer, datagram] : sent) {
            if (!datagram.startsWith('G') || datagram.size() <= 3)
                continue;
            const QByteArray head = datagram.left(3);
            at[Key{writer, head, counts[{writer, head}]++}] = datagram;
        }
        return at;
    };
    const std::map<Key, QByteArray> own = placed(alone), ownAgain = placed(aloneAgain), ofFirst = placed(ofB);
    std::string found;
    int compared = 0;
    for (const auto &[key, datagram] : placed(after)) {
        const auto ref = own.find(key), again = ownAgain.find(key), first = ofFirst.find(key);
        if (ref == own.end() || first == ofFirst.end())
            continue;
        if (again == ownAgain.end() || again->second != ref->second)
            continue; // two whole reads disagree: a clock or a counter
        ++compared;
        QStringList bytes;
        const QByteArray &mine = ref->second, &ofB = first->second;
        for (qsizetype i = 3; i < std::min({datagram.size(), mine.size(), ofB.size()}); ++i)
            if (datagram[i] != mine[i] && datagram[i] == ofB[i])
                bytes << QStringLiteral("byte %1: %2 (B's) for %3")
                             .arg(i)
                             .arg(std::uint8_t(datagram[i]), 2, 16, QLatin1Char('0'))
                             .arg(std::uint8_t(mine[i]), 2, 16, QLatin1Char('0'));
        if (!bytes.isEmpty())
            found += std::get<0>(key).toStdString() + " sent A " + hexLine(datagram).toStdString() + ": "
                     + bytes.join(QStringLiteral(", ")).toStdString() + "\n";
    }
    if (judged)
        *judged = compared;
    return found;
}

} // namespace orvik::test
