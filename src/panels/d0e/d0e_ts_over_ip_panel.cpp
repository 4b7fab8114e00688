/*
 * Builds the settings and monitor pages of the adapter panel and moves their values to and from
 * the unit. The stream, encryption, input and rate blocks each go through a TBlockBinding made in
 * the constructor, whose binders InitUI starts once. The password has no binding, so Get and Set
 * exchange it by hand and m_password records which unit its text belongs to. Set depends on what
 * Get filled in: it checks the fields first, then hands copies to a write job. PollStatus asks for
 * the rates, which come back through m_rates->afterShow to showRates.
 */
#include "panels/d0e/d0e_ts_over_ip_panel.h"

#include "editors/frames/rate_chart.h"
#include "panels/core/d0e_blocks.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/radio_group.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <cstring>

namespace orvik {

using panels::TsOverIpEncryptRequests;
using panels::TsOverIpInputRequests;
using panels::TsOverIpPasswordReadRequest;
using panels::TsOverIpPasswordWriteHeader;
using panels::TsOverIpRatesRequests;
using panels::TsOverIpStreamRequests;
using panels::kTsOverIpEncryptLayout;
using panels::kTsOverIpInputLayout;
using panels::kTsOverIpPasswordField;
using panels::kTsOverIpRatesLayout;
using panels::kTsOverIpShortTimeoutMs;
using panels::kTsOverIpStatusKind;
using panels::kTsOverIpStreamLayout;
using panels::kTsOverIpTreeType;

namespace {

// Buffer size for the two exchanges made here without a binding: the password read and the
// identity probe.
constexpr int kD0eReplySize = 1024;
constexpr int kD0eIdentityTimeoutMs = 500;
// The axis begins below zero, so a stream at rate 0 is drawn above the lower edge of the chart.
constexpr double kD0eAxisMinimum = -5;
constexpr double kD0eAxisMaximum = 160;

// A view, not a copy: the QByteArray must stay alive and unchanged for as long as the result is
// used.
ConstBytes d0eBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// An IP edit filling a bevel-less panel.
TIPEdit *d0eIpEditIn(QWidget *panel, const char *name)
{
    auto *fill = new QHBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    auto *edit = new TIPEdit(panel);
    edit->setObjectName(QLatin1StringView(name));
    fill->addWidget(edit);
    return edit;
}

QLabel *d0eLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1StringView(name));
    return label;
}

} // namespace

// Builds the widgets and wires them, but leaves the translated texts, the radio choices and the
// input checks to InitUI, so the panel is not ready for use before InitUI has run.
TfmTsOverIp::TfmTsOverIp(QWidget *owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("TfmTsOverIp"));
    FDevType = kTsOverIpTreeType;

    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    fill->addWidget(PageControl1);

    tabParams = new QWidget(PageControl1);
    tabParams->setObjectName(QStringLiteral("tabParams"));
    // The tab title stays empty until InitUI sets it in the current language.
    PageControl1->addTab(tabParams, QString());
    auto *grid = new QGridLayout(tabParams);

    pnlIp = new QWidget(tabParams);
    pnlIp->setObjectName(QStringLiteral("pnlIp"));
    ipStream = d0eIpEditIn(pnlIp, "ipStream");
    edtPort = new QLineEdit(tabParams);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    grid->addWidget(d0eLabel("lblIp", QStringLiteral("Ip"), tabParams), 0, 0);
    grid->addWidget(pnlIp, 0, 1);
    grid->addWidget(d0eLabel("lblPort", QStringLiteral("Port"), tabParams), 0, 2);
    grid->addWidget(edtPort, 0, 3);

    rgProtocol = new RadioGroup(tabParams);
    rgProtocol->setObjectName(QStringLiteral("rgProtocol"));
    rgDirection = new RadioGroup(tabParams);
    rgDirection->setObjectName(QStringLiteral("rgDirection"));
    grid->addWidget(rgProtocol, 1, 0, 1, 2);
    grid->addWidget(rgDirection, 1, 2, 1, 2);

    chkEncrypt = new QCheckBox(tabParams);
    chkEncrypt->setObjectName(QStringLiteral("chkEncrypt"));
    edtPassword = new QLineEdit(tabParams);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(chkEncrypt, 2, 0);
    grid->addWidget(d0eLabel("lblPassword", QString(), tabParams), 2, 2);
    grid->addWidget(edtPassword, 2, 3);

    pnlInput = new QWidget(tabParams);
    pnlInput->setObjectName(QStringLiteral("pnlInput"));
    ipInput = d0eIpEditIn(pnlInput, "ipInput");
    edtInpu_port = new QLineEdit(tabParams);
    edtInpu_port->setObjectName(QStringLiteral("edtInpu_port"));
    grid->addWidget(d0eLabel("lblInput", QStringLiteral("Input"), tabParams), 3, 0);
    grid->addWidget(pnlInput, 3, 1);
    grid->addWidget(d0eLabel("lblInpu_port", QString(), tabParams), 3, 2);
    grid->addWidget(edtInpu_port, 3, 3);

    btnGet = new QPushButton(tabParams);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(tabParams);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    // Made without a parent; addLayout below gives it to the grid, which then owns it.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    grid->addLayout(buttons, 4, 0, 1, 4);
    // Row 5 holds nothing and takes the spare height, which keeps the rows above it together at
    // the top.
    grid->setRowStretch(5, 1);

    tabMonitor = new QWidget(PageControl1);
    tabMonitor->setObjectName(QStringLiteral("tabMonitor"));
    PageControl1->addTab(tabMonitor, QString());
    auto *monitor = new QVBoxLayout(tabMonitor);
    Chart1 = new TRateChart({{Qt::yellow, Qt::blue}, kD0eAxisMinimum, kD0eAxisMaximum, 25, -100}, tabMonitor);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    monitor->addWidget(Chart1, 1);
    auto *rateTexts = new QFormLayout;
    edtIP2ASI = new QLineEdit(tabMonitor);
    edtIP2ASI->setObjectName(QStringLiteral("edtIP2ASI"));
    edtIP2ASI->setReadOnly(true);
    edtASI2IP = new QLineEdit(tabMonitor);
    edtASI2IP->setObjectName(QStringLiteral("edtASI2IP"));
    edtASI2IP->setReadOnly(true);
    rateTexts->addRow(d0eLabel("Label1", QStringLiteral("IP2ASI"), tabMonitor), edtIP2ASI);
    rateTexts->addRow(d0eLabel("Label2", QStringLiteral("ASI2IP"), tabMonitor), edtASI2IP);
    monitor->addLayout(rateTexts);

    // The bindings get functions rather than values, since the unit behind the panel can change
    // after construction.
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    m_stream = new TBlockBinding(this, kTsOverIpStreamLayout, TsOverIpStreamRequests(), address);
    m_encrypt = new TBlockBinding(this, kTsOverIpEncryptLayout, TsOverIpEncryptRequests(), address);
    m_input = new TBlockBinding(this, kTsOverIpInputLayout, TsOverIpInputRequests(), address);
    m_rates = new TBlockBinding(this, kTsOverIpRatesLayout, TsOverIpRatesRequests(), address);
    // A rates block has no other way to the texts and the chart: showRates runs only from this
    // hook.
    m_rates->afterShow = [this](const QByteArray &block) { showRates(block); };

    connect(btnGet, &QPushButton::clicked, this, &TfmTsOverIp::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmTsOverIp::btnSetClick);
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    // The password goes back only when it was read from the bound unit or typed for it.
    m_password = new TKeptItem(this, QStringLiteral("Password"), [this] { edtPassword->clear(); });
    // textEdited fires for typing only, not for setText or clear. Typing therefore marks the
    // password as meant for the unit bound at that moment, while btnGetClick, which uses setText,
    // has to call Filled itself.
    connect(edtPassword, &QLineEdit::textEdited, this,
            [this] { m_password->Filled({GetDeviceIp(), GetDevicePort(), {}}); });
}

// Can run again, for instance to renew the texts: the binding part is done once under m_bound, the
// captions are set on each call, and the chart starts afresh.
void TfmTsOverIp::InitUI()
{
    if (!m_bound) {
        // Takes digits only and also accepts an empty edit; the pattern itself sets no upper limit
        // on the number.
        edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edtPort));
        // Fills the two radio groups and binds the input port's exit check (0..65535).
        for (TBlockBinding *binding : {m_stream, m_encrypt, m_input, m_rates})
            binding->binder().Bind();
        m_bound = true;
    }
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    rgDirection->setTitle(Text(TextId::Direction));
    rgProtocol->setTitle(Text(TextId::Protocol));
    PageControl1->setTabText(PageControl1->indexOf(tabMonitor), Text(TextId::RealtimeMonitor));
    PageControl1->setTabText(PageControl1->indexOf(tabParams), Text(TextId::Parameters));
    chkEncrypt->setText(Text(TextId::Encrypt));
    // The constructor keeps no pointer to these two labels, so they are found by object name. The
    // names must match those given there, because the result is used without a null check.
    findChild<QLabel *>(QStringLiteral("lblPassword"))->setText(Text(TextId::Password));
    findChild<QLabel *>(QStringLiteral("lblInpu_port"))->setText(Text(TextId::Port));
    Chart1->Reset();
}

// The chart is emptied both on activation and on deactivation, so samples from before the change
// never share a curve with those after it.
void TfmTsOverIp::SetActive(bool active)
{
    Chart1->Reset();
    TfmDev::SetActive(active);
}

void TfmTsOverIp::btnGetClick()
{
    // The stream read decides whether the unit answers: if it fails, the three further exchanges
    // are not tried, and their fields keep what they held.
    if (m_stream->Get() != BlockExchangeResult::Ok)
        return;
    // Each of the other replies is shown only when it carries its field.
    m_encrypt->Get();

    std::array<std::uint8_t, kD0eReplySize> reply{};
    // Kept in a variable because its length is needed again below: the reply repeats that many
    // bytes before the password field.
    const QByteArray request = TsOverIpPasswordReadRequest();
    const int length = SendRequestEx(GetDeviceIp(), GetDevicePort(), d0eBytes(request), reply,
                                     kTsOverIpShortTimeoutMs);
    // A reply no longer than the request holds no password. The edit then keeps its text and
    // Filled is not called, so a failed read never marks the password as read from this unit.
    if (length > request.size()) {
        // Takes the bytes behind the header, but never more than the field holds: with a field of
        // N bytes, a reply carrying N + 5 of them still gives N.
        const int fieldBytes = std::min<int>(length - int(request.size()), kTsOverIpPasswordField);
        edtPassword->setText(DecodeDeviceText(
            QByteArrayView(reinterpret_cast<const char *>(reply.data()) + request.size(), fieldBytes)));
        m_password->Filled({GetDeviceIp(), GetDevicePort(), {}});
    }

    m_input->Get();
}

// Works in two stages: everything is collected and checked inside the guard, then the collected
// bytes are written. A bad field in the last block therefore stops the first write too.
void TfmTsOverIp::btnSetClick()
{
    // Declared outside the guard, since the write steps below need the collected bytes after the
    // lambda has returned.
    QByteArray stream, encrypt, password, input;
    const bool checked = GuardConversion(
        [&] {
            // The three blocks were read from this unit: before a read the encryption and input rows
            // show zeros (an input address of 0.0.0.0).
            RequireFilled({m_stream, m_encrypt, m_input}, btnSet, QStringLiteral("Parameters"));
            stream = m_stream->Collect();
            encrypt = m_encrypt->Collect();
            // The password is checked against the current address and port, so text read from or
            // typed for one unit is not sent to another.
            RequireFilled({m_password}, {GetDeviceIp(), GetDevicePort(), {}}, edtPassword, QStringLiteral("Parameters"));
            const DeviceTextBytes text = EncodeDeviceText(edtPassword->text(), kTsOverIpPasswordField);
            // Text that cannot be encoded and text that is too long are both refused. Writing a
            // shortened password would leave the unit with one the user never typed.
            if (!text.ok())
                throw ConversionError(text.error);
            if (text.cut)
                throw ConversionError(QStringLiteral("The password is longer than the device keeps (%1 bytes).")
                                          .arg(kTsOverIpPasswordField));
            password = text.bytes;
            // The field is written at full length, so a shorter password is filled up with zero
            // bytes: 6 bytes of text are followed by kTsOverIpPasswordField - 6 zeros. The cut
            // check above keeps this count from going negative.
            password.append(QByteArray(kTsOverIpPasswordField - password.size(), '\0'));
            input = m_input->Collect();
        },
        this);
    // The guard has already dealt with the error, and nothing has been sent yet.
    if (!checked)
        return;

    // Every field is good: the four writes go out in turn, each only once the one before was
    // echoed, each waiting for its echo: a job with the progress form and Cancel, whose datagrams
    // hold copies only. A block keeps what was written only once it went.
    const QString ip = GetDeviceIp();
    // Address and port are read once here, so the four steps go to the same unit even if the panel
    // is bound to another while the job runs.
    const int port = GetDevicePort();
    // Makes the step for one bound block: its name for messages, the send itself, and the action
    // that stores the written bytes as kept. Without that last action the next Collect would start
    // from the bytes held before the write.
    const auto write = [ip, port](TBlockBinding *block, const QByteArray &bytes) {
        return TWriteStep{QString::fromLatin1(block->layout().name), BlockWriteSend(ip, port, block->requests(), bytes),
                          [block, bytes] { block->setKept(bytes); }};
    };
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the parameters"),
                              {ip, port, QString(), QStringLiteral("part of the parameters")},
                              {write(m_stream, stream), write(m_encrypt, encrypt),
                               {QStringLiteral("password"),
                                [ip, port, password] {
                                    // The two views need to hold only during this call: the header
                                    // lives to the end of the expression and the password is the
                                    // copy held by the lambda.
                                    return WriteDeviceBlock(ip, port, d0eBytes(TsOverIpPasswordWriteHeader()),
                                                            d0eBytes(password), WriteReply::EchoHeader,
                                                            kTsOverIpShortTimeoutMs)
                                           == BlockExchangeResult::Ok;
                                }},
                               write(m_input, input)},
                              QStringLiteral("Parameters"));
}

// The returned function captures nothing and works only on its arguments, so it does not depend on
// the panel or on the unit currently bound.
TfmDev::DeviceProbe TfmTsOverIp::IdentityProbe() const
{
    return [](const QString &ip, int port) {
        const std::uint8_t request[] = {0x47, 0x0F};
        std::array<std::uint8_t, kD0eReplySize> reply{};
        const int length = SendRequestEx(ip, port, request, reply, kD0eIdentityTimeoutMs);
        // The length is tested first because the kind is the third byte: a failed exchange or a
        // reply of one or two bytes counts as no match, and reply[2] is not looked at.
        return length > 2 && reply[2] == kTsOverIpStatusKind;
    };
}

// Only starts the read; the values arrive later through afterShow.
void TfmTsOverIp::PollStatus()
{
    m_rates->Poll();
}

// Shows one rates block as two texts and adds one sample to the chart.
void TfmTsOverIp::showRates(const QByteArray &block)
{
    const auto rate = [&](int offset) {
        // The offset is turned into a row number, as each rate takes four bytes: offset 0 is row 0
        // and offset 4 is row 1. The result ends up as a whole number, so 38999 is shown as 38 and
        // 999 as 0.
        return ReadFieldValue(d0eBytes(block), kTsOverIpRatesLayout.rows[std::size_t(offset / 4)]) / 1000;
    };
    const std::int64_t ipToAsi = rate(0);
    const std::int64_t asiToIp = rate(4);
    edtIP2ASI->setText(QString::number(ipToAsi) + QStringLiteral(" mbps"));
    edtASI2IP->setText(QString::number(asiToIp) + QStringLiteral(" mbps"));
    // The order of the two values decides which curve each one extends, so it must stay the same
    // from sample to sample.
    Chart1->AddSample({double(ipToAsi), double(asiToIp)});
}

TfmDev *CreateTfmTsOverIp(QWidget *owner)
{
    auto *panel = new TfmTsOverIp(owner);
    panel->move(0, 0);
    return panel;
}

} // namespace orvik
