#pragma once

// What the device panel tests share: a panel of one kind made by its factory, bound to a fake
// device and set up as the shell sets it up, and helpers that read and type into its controls by
// object name.

#include "panels/base/t_dev_infos.h"
#include "panels/base/t_main_interface.h"
#include "panels/base/tfm_dev.h"
#include "support/job_cancel.h"
#include "support/fake_device.h"
#include "support/typed_edit.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace orvik::test {

inline QByteArray PanelBytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// Bytes as hexadecimal text, for readable failures.
inline std::string Hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toStdString();
}

// The control's state as one text: an edit's text, a list's current text, "1"/"0" for a check box.
inline QString ShownText(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *check = qobject_cast<QCheckBox *>(control))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QStringLiteral("<no control>");
}

// Types into an edit, picks a list row by its text, or checks a box ("1") / clears it.
inline bool EnterText(QWidget *control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(text);
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        const int index = combo->findText(text);
        combo->setCurrentIndex(index);
        return index >= 0;
    }
    if (auto *check = qobject_cast<QCheckBox *>(control)) {
        check->setChecked(text == QLatin1String("1"));
        return true;
    }
    return false;
}

// A panel on its tab sheet, as the shell makes it: made, parked, set up, left inactive and laid out
// on `sheet`.
inline TfmDev *MakePanelOnSheet(TPanelFactory make, QWidget *sheet)
{
    TfmDev *panel = make(sheet);
    panel->setParent(sheet);
    TfmDev::Park(panel);
    panel->InitUI();
    panel->SetActive(false);
    (new QVBoxLayout(sheet))->addWidget(panel);
    return panel;
}

// The main window as a panel sees it, keeping the messages of the report list: the panel's own
// reports and, while it lives, the rows of failed exchanges (the main window's reporter).
class ReportRecorder : public TMainInterface
{
public:
    ReportRecorder()
        : m_previous(SetExchangeFailureReporter(
              [this](const TExchangeFailure &failure) { rows << ExchangeFailureMessage(failure, QString()); }))
    {
    }
    ~ReportRecorder() override { SetExchangeFailureReporter(std::move(m_previous)); }
    ReportRecorder(const ReportRecorder &) = delete;
    ReportRecorder &operator=(const ReportRecorder &) = delete;
    void SetInfoBoxIp(const QString &) override {}
    void Notify(TfmDev *, int, int) override {}
    void AppendReport(int, const QString &, int, quint16, const QString &message) override { rows << message; }
    QStringList rows;

private:
    ExchangeFailureReporter m_previous;
};

// A panel with the program search bar, bound to the fake device and reporting to a recorder; the
// test drives the search clock.
template <typename Panel>
class SearchPanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        panel.SetDevice(device.ip(), device.port());
        panel.SetMainInterface(&reports);
        panel.InitUI();
        panel.setSearchClock([this] { return now; }, [this](int ms) { now += ms; });
    }

    template <typename W>
    W *control(const char *name) const
    {
        return panel.template findChild<W *>(QLatin1String(name));
    }
    QString text(const char *name) const { return ShownText(control<QWidget>(name)); }

    // The bytes after the 3-byte header of every request that begins with the prefix.
    std::vector<QByteArray> sent(const QByteArray &prefix) const
    {
        std::vector<QByteArray> out;
        for (const QByteArray &r : device.requests())
            if (r.startsWith(prefix))
                out.push_back(r.mid(3));
        return out;
    }

    FakeDevice device;
    ReportRecorder reports;
    Panel panel;
    qint64 now = 0;
    MessageBoxRecorder boxes;
};

template <typename Panel>
class PanelFixture : public ::testing::Test {
protected:
    using Factory = TfmDev *(*)(QWidget *);

    void makePanel(Factory factory)
    {
        SetLanguage(kLanguageEnglish);
        panel.reset(static_cast<Panel *>(factory(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
    }

    QWidget *control(const char *name) const { return panel->template findChild<QWidget *>(QLatin1String(name)); }
    QString shown(const char *name) const { return ShownText(control(name)); }
    void enter(const char *name, const char *text) const
    {
        ASSERT_TRUE(EnterText(control(name), QString::fromUtf8(text))) << name << " " << text;
    }
    void typeAndLeave(const char *name, const char *text) const
    {
        auto *edit = qobject_cast<QLineEdit *>(control(name));
        ASSERT_TRUE(edit) << name;
        TypeAndLeave(edit, QString::fromUtf8(text));
    }

    // The requests that began with the prefix, oldest first.
    std::vector<QByteArray> requestsStartingWith(const QByteArray &prefix) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &request : device.requests())
            if (request.startsWith(prefix))
                found.push_back(request);
        return found;
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<Panel> panel;
};

// A write refused before its first datagram is told once: one message box whose text names every
// part given (the page, what was not read), and the action and the unit it would have gone to.
inline void ExpectRefusedOnce(const MessageBoxRecorder &boxes, const FakeDevice &unit, std::initializer_list<QString> parts,
                              const QString &action = QStringLiteral("Set"))
{
    ASSERT_EQ(boxes.count(), 1);
    const QString text = boxes.lastText();
    QStringList wanted(parts);
    wanted << QStringLiteral("%1 sent nothing to %2:%3.").arg(action, unit.ip()).arg(unit.port());
    for (const QString &part : wanted)
        EXPECT_TRUE(text.contains(part)) << text.toStdString() << " lacks " << part.toStdString();
}

// What a press wrote: nothing where nothing is expected, else the one datagram expected.
inline void ExpectOnlyWrite(const std::vector<QByteArray> &writes, const QByteArray &expected)
{
    if (expected.isEmpty()) {
        EXPECT_TRUE(writes.empty()) << Hex(writes.front());
    } else {
        EXPECT_EQ(writes.size(), 1u);
        if (!writes.empty()) {
            EXPECT_EQ(Hex(writes.front()), Hex(expected));
        }
    }
}

// A Set refused because a part was not read from the unit: told once, naming what was not read, and
// nothing reaches the unit.
inline void ExpectRefusedAsNotRead(const MessageBoxRecorder &boxes, const FakeDevice &unit, const char *notRead)
{
    ASSERT_EQ(boxes.count(), 1);
    for (const QString &part : {QStringLiteral("Read the device first"), QString::fromLatin1(notRead)})
        EXPECT_TRUE(boxes.lastText().contains(part)) << boxes.lastText().toStdString() << " lacks " << part.toStdString();
    QTest::qWait(20);
    EXPECT_EQ(unit.requestCount(), 0u);
}

} // namespace orvik::test
