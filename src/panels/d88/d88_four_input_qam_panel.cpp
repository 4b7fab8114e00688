#include "panels/d88/d88_four_input_qam_panel.h"

#include "editors/nit/nit_entry_list.h"
#include "editors/nit/tfm_qam_nit.h"
#include "editors/nit/typed_nit.h"
#include "editors/programs/fr_pid_filter.h"
#include "panels/core/d88_blocks.h"
#include "panels/core/d88_programs.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/param_exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <optional>
#include <vector>

namespace orvik {

using namespace panels;

namespace {

QLabel *d88Label(QWidget *parent, const char *name, const QString &text = {})
{
    auto *label = MakeNamed<QLabel>(parent, name);
    label->setText(text);
    return label;
}

ConstBytes d88Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

MutableBytes d88Mutable(QByteArray &bytes)
{
    return {reinterpret_cast<std::uint8_t *>(bytes.data()), std::size_t(bytes.size())};
}

constexpr char kD88TableNames[4][4] = {"Pat", "Pmt", "Sdt", "Nit"};
constexpr int kD88NitBufferSize = 2048;
constexpr int kD88NitTimeoutMs = 9000;
constexpr TTextValue kD88NitTargets[] = {{"CH 1", 1}, {"CH 2", 2}, {"CH 3", 3}, {"CH 4", 4}};

// The reply to a request when it echoes the request; empty otherwise.
QByteArray d88AskEcho(const QString &ip, int port, const QByteArray &request, int replySize, int timeoutMs)
{
    QByteArray reply(replySize, '\0');
    const int got = SendRequestEx(ip, port, d88Bytes(request), d88Mutable(reply), timeoutMs);
    if (got < request.size())
        return {};
    reply.truncate(got);
    return reply.startsWith(request) ? reply : QByteArray();
}

void d88FillProgramList(QListWidget *list, const QStringList &names, const std::vector<bool> &checked)
{
    const QSignalBlocker quiet(list);
    list->clear();
    for (int n = 0; n < names.size(); ++n) {
        auto *item = new QListWidgetItem(QStringLiteral("%1 %2").arg(n).arg(names[n]), list);
        item->setData(Qt::UserRole, n);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(checked[std::size_t(n)] ? Qt::Checked : Qt::Unchecked);
    }
}

// What the variant update asks of the device: the feature record's channel count and the
// hardware variant. Blocking; the status poll runs it off the GUI thread.
struct TD88VariantAnswer
{
    bool featuresOk = false;
    int channels = 0;
    bool variantOk = false;
    unsigned variant = 0;
};

TD88VariantAnswer d88AskVariant(const QString &ip, int port)
{
    TD88VariantAnswer answer;
    TDevFeatures features;
    answer.featuresOk = QueryDeviceFeatures(ip, port, features) >= 0;
    answer.channels = std::int32_t(features.secondCount);
    answer.variant = QueryHardwareVariant(ip, port, &answer.variantOk) & 0xFFFFu;
    return answer;
}

// The plan's slot pictures: a filled carrier for a slot in use, an empty outline otherwise.
QPixmap d88SlotPicture(bool inUse)
{
    QPixmap picture(40, 28);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(inUse ? QColor(0x3C, 0xB0, 0x4A) : QColor(Qt::transparent));
    painter.drawRect(2, 4, 35, 22);
    return picture;
}

// The value a declared row holds in a block (-1 for a block of another size).
std::int64_t d88RowValue(const QByteArray &block, const char *control)
{
    const TFieldRow *row = FindRow(kD88ParamLayout, QString::fromLatin1(control));
    if (!row || block.size() != kD88ParamLayout.size)
        return -1;
    return ReadFieldValue(std::span(reinterpret_cast<const std::uint8_t *>(block.constData()), std::size_t(block.size())),
                          *row);
}

// The start lists: the first rows.
void d88Restart(QComboBox *combo, TextValueTable rows)
{
    const QSignalBlocker quiet(combo);
    FillStringsTable(combo, rows);
    combo->setCurrentIndex(0);
}

} // namespace

TfmD88::TfmD88(QWidget *owner)
    : TfmDev(owner), pidFilterPort(kD88PidFilterPort), m_pollBusy(std::make_shared<bool>(false))
{
    setObjectName(QStringLiteral("TfmD88"));
    FDevType = kD88DeviceType;

    pgc = MakeNamed<QTabWidget>(this, "pgc");
    tabParams = MakeNamed<QWidget>(pgc, "tabParams");
    tabPidFilter = MakeNamed<QWidget>(pgc, "tabPidFilter");
    tabNIt = MakeNamed<QWidget>(pgc, "tabNIt");
    pgc->addTab(tabParams, QStringLiteral("Parameters"));
    pgc->addTab(tabPidFilter, QStringLiteral("PID Filter"));
    pgc->addTab(tabNIt, QStringLiteral("NIT"));

    PageControl2 = MakeNamed<QTabWidget>(tabParams, "PageControl2");
    tabIn = MakeNamed<QWidget>(PageControl2, "tabIn");
    tabOut = MakeNamed<QWidget>(PageControl2, "tabOut");
    PageControl2->addTab(tabIn, QStringLiteral("IN"));
    PageControl2->addTab(tabOut, QStringLiteral("Output"));
    auto *panel1 = MakeNamed<QWidget>(tabParams, "Panel1");
    btnGet = MakeNamed<QPushButton>(panel1, "btnGet");
    btnSet = MakeNamed<QPushButton>(panel1, "btnSet");
    auto *buttons = new QHBoxLayout(panel1);
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();
    auto *paramsPage = new QVBoxLayout(tabParams);
    paramsPage->addWidget(PageControl2, 1);
    paramsPage->addWidget(panel1);

    PageControl1 = MakeNamed<QTabWidget>(tabIn, "PageControl1");
    for (int k = 0; k < kD88Channels; ++k) {
        tabChannel[std::size_t(k)] = MakeNamed<QWidget>(PageControl1, QStringLiteral("tabChannel%1").arg(k + 1));
        PageControl1->addTab(tabChannel[std::size_t(k)], QString());
    }
    (new QVBoxLayout(tabIn))->addWidget(PageControl1);

    buildOutputPage();
    buildPidFilterPage();
    buildNitPage();
    (new QVBoxLayout(this))->addWidget(pgc);

    m_params = new TBlockBinding(this, kD88ParamLayout, D88Requests(),
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    connect(rgFreqSet, &RadioGroup::clicked, this, [this] { ShowFreqPlan(); });
    for (QCheckBox *box : chk_output_switch)
        connect(box, &QCheckBox::clicked, this, [this] { ShowFreqPlan(); });
    connect(edtfrequency, &QLineEdit::editingFinished, this, [this] { ShowFreqLabels(); });
    connect(cbbandwith, &QComboBox::currentIndexChanged, this, [this] { ShowFreqLabels(); });
    connect(cbItu_t_j_83_, &QComboBox::currentIndexChanged, this, [this] { onJ83Change(); });
    connect(cbCons, &QComboBox::currentIndexChanged, this, [this] { onConsChange(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { onGet(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { onSet(); });
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    // A PSI parse starts the device's parse of one input (47 88 01 <input>, no setting goes with
    // it); a PID filter list is read per input (47 88 05 <input>).
    DeclareReadRequests(this, {{QByteArray("\x47\x88\x01", 3), 4}, {QByteArray("\x47\x88\x05", 3), 4}});
    // The block forgets with its binding; the input frames and the excluded-program lists go back
    // to the not-read state with it.
    new TKeptState(this, [this] {
        const QByteArray zeros(kD88BlockSize, '\0');
        for (int k = 0; k < kD88Channels; ++k) {
            const TD88InputFrames &frames = m_inputs[std::size_t(k)];
            if (!frames.dvbc)
                continue;
            frames.ShowKind(quint8(zeros[kD88InputKindOffset + k]));
            frames.Load(D88TunerParams(zeros, k));
            for (int f = 0; f < 4; ++f)
                frames.programList(f)->clear();
        }
        ShowFreqPlan();
    });
    // The hardware variant picks the lists B's block is shown and collected through, and the J.83
    // rule of the mode byte: a value of the unit it was read from, needed by a Set.
    m_variantRead = new TKeptItem(this, QStringLiteral("hardware variant"), [this] {
        m_variant = -1;
        showStartLists();
    });
}

TfmD88::~TfmD88() = default;

void TfmD88::showStartLists()
{
    const TD88VariantLists lists = D88VariantLists(1, 0);
    lblOut_attenuation->setText(Text(TextId::OutGain) + QStringLiteral("(dB)"));
    d88Restart(cbOut_attenuation, lists.levels);
    d88Restart(cbbandwith, lists.widths);
    d88Restart(cbCons, kD88Constellations);
    lblItu_t_j_83_->hide();
    cbItu_t_j_83_->hide();
    lblsrrc->show();
    cbsrrc->show();
}

void TfmD88::buildOutputPage()
{
    QWidget *p = tabOut;
    auto *page = new QVBoxLayout(p);

    // Modulation row.
    auto *panel2 = MakeNamed<QWidget>(p, "Panel2");
    auto *row = new QHBoxLayout(panel2);
    row->setContentsMargins(0, 0, 0, 0);
    cbCons = MakeNamed<QComboBox>(panel2, "cbCons");
    edtsymbol_rate = MakeNamed<QLineEdit>(panel2, "edtsymbol_rate");
    cbbandwith = MakeNamed<QComboBox>(panel2, "cbbandwith");
    edtfrequency = MakeNamed<QLineEdit>(panel2, "edtfrequency");
    cbsrrc = MakeNamed<QComboBox>(panel2, "cbsrrc");
    lblsrrc = d88Label(panel2, "lblsrrc", QStringLiteral("Roll off factor"));
    cbItu_t_j_83_ = MakeNamed<QComboBox>(panel2, "cbItu_t_j_83_");
    lblItu_t_j_83_ = d88Label(panel2, "lblItu_t_j_83_", QStringLiteral("ITU-T J.83"));
    row->addWidget(d88Label(panel2, "lblCons", QStringLiteral("Constellation")));
    row->addWidget(cbCons);
    row->addWidget(d88Label(panel2, "lblsymbol_rate", QStringLiteral("Symbol Rate")));
    row->addWidget(edtsymbol_rate);
    row->addWidget(d88Label(panel2, "lblsymbol_rate_unit", QStringLiteral("Mbps")));
    row->addWidget(d88Label(panel2, "lblbandwith", QStringLiteral("Bandwidth")));
    row->addWidget(cbbandwith);
    row->addWidget(d88Label(panel2, "lblfrequency", QStringLiteral("Start Frequency")));
    row->addWidget(edtfrequency);
    row->addWidget(d88Label(panel2, "lblfrequency_unit", QStringLiteral("MHz")));
    row->addWidget(lblsrrc);
    row->addWidget(cbsrrc);
    row->addWidget(lblItu_t_j_83_);
    row->addWidget(cbItu_t_j_83_);
    row->addStretch();
    page->addWidget(panel2);

    // Channel grid: titles with output switches, then lock, overflow, rate and gain rows.
    auto *status = MakeNamed<QWidget>(p, "PnlInStatus");
    auto *grid = new QGridLayout(status);
    grid->addWidget(d88Label(status, "lblTs_locked", QStringLiteral("Ts Locked")), 1, 0);
    grid->addWidget(d88Label(status, "lblOverflow", QStringLiteral("Overflow")), 2, 0);
    grid->addWidget(d88Label(status, "lblValid_stream_rate", QStringLiteral("Effective Bitrate")), 3, 0);
    grid->addWidget(d88Label(status, "lblOut_gain", QStringLiteral("Out Gain(dB)")), 4, 0);
    for (int k = 0; k < kD88Channels; ++k) {
        const auto i = std::size_t(k);
        auto *title = new QHBoxLayout;
        title->addWidget(d88Label(status, QStringLiteral("lblCh%1Title").arg(k + 1).toLatin1().constData(),
                                  QStringLiteral("Ch%1").arg(k + 1)));
        chk_output_switch[i] = MakeNamed<QCheckBox>(status, QStringLiteral("chk_output_switch_%1").arg(k + 1));
        chk_output_switch[i]->setChecked(true);
        title->addWidget(chk_output_switch[i]);
        grid->addLayout(title, 0, k + 1);
        lockLamps[i] = MakeNamed<TYesNoShape>(status, QStringLiteral("shpTs_locked%1").arg(k + 1));
        grid->addWidget(lockLamps[i], 1, k + 1);
        overflowLamps[i] = MakeNamed<TYesNoShape>(status, QStringLiteral("shpOverflow%1").arg(k + 1));
        grid->addWidget(overflowLamps[i], 2, k + 1);
        rateLabels[i] = MakeNamed<QLabel>(status, QStringLiteral("lblRate%1").arg(k + 1));
        grid->addWidget(rateLabels[i], 3, k + 1);
        cbout_gain[i] = MakeNamed<QComboBox>(status, QStringLiteral("cbout_gain%1").arg(k + 1));
        grid->addWidget(cbout_gain[i], 4, k + 1);
    }
    lblOut_attenuation = d88Label(status, "lblOut_attenuation", QStringLiteral("Out Gain(dB)"));
    cbOut_attenuation = MakeNamed<QComboBox>(status, "cbOut_attenuation");
    grid->addWidget(lblOut_attenuation, 0, kD88Channels + 1);
    grid->addWidget(cbOut_attenuation, 1, kD88Channels + 1);
    page->addWidget(status);

    // Frequency plan: five slots, a position label above and a frequency label below each.
    auto *plan = MakeNamed<QWidget>(p, "Image6");
    auto *planGrid = new QGridLayout(plan);
    for (int s = 0; s < 5; ++s) {
        const auto i = std::size_t(s);
        lblPos[i] = MakeNamed<QLabel>(plan, QStringLiteral("lblPos%1").arg(s + 1));
        Image[i] = MakeNamed<QLabel>(plan, QStringLiteral("Image%1").arg(s + 1));
        lblFreq[i] = MakeNamed<QLabel>(plan, QStringLiteral("lblFreq%1").arg(s + 1));
        for (QLabel *label : {lblPos[i], Image[i], lblFreq[i]})
            label->setAlignment(Qt::AlignCenter);
        planGrid->addWidget(lblPos[i], 0, s);
        planGrid->addWidget(Image[i], 1, s);
        planGrid->addWidget(lblFreq[i], 2, s);
    }
    Image7 = MakeNamed<QLabel>(plan, "Image7");
    Image7->setPixmap(d88SlotPicture(true));
    Image7->hide();
    Image8 = MakeNamed<QLabel>(plan, "Image8");
    Image8->setPixmap(d88SlotPicture(false));
    Image8->hide();
    page->addWidget(plan);

    rgFreqSet = MakeNamed<RadioGroup>(p, "rgFreqSet");
    auto *table = MakeNamed<QGroupBox>(p, "gbTable");
    auto *tableGrid = new QGridLayout(table);
    for (int t = 0; t < 4; ++t) {
        for (int k = 0; k < kD88Channels; ++k) {
            auto *box = MakeNamed<QCheckBox>(
                table, QStringLiteral("chk%1%2").arg(QLatin1String(kD88TableNames[t])).arg(k + 1));
            tableGrid->addWidget(box, t, k);
        }
    }
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(rgFreqSet);
    bottom->addWidget(table, 1);
    page->addLayout(bottom);
    page->addStretch();
}

void TfmD88::buildPidFilterPage()
{
    pgcCh = MakeNamed<QTabWidget>(tabPidFilter, "pgcCh");
    for (int k = 0; k < kD88Channels; ++k) {
        const auto i = std::size_t(k);
        QWidget *tab = MakeNamed<QWidget>(pgcCh, QStringLiteral("tabCh%1").arg(k + 1));
        tabCh[i] = tab;
        pgcCh->addTab(tab, QString());
        btnPsiParser[i] = MakeNamed<QPushButton>(tab, QStringLiteral("btnPsiParser%1").arg(k + 1));
        btnPsiEdit[i] = MakeNamed<QPushButton>(tab, QStringLiteral("btnPsiEdit%1").arg(k + 1));
        pidFilters[i] = MakeNamed<TfrPidFilter>(tab, QStringLiteral("frPidFilter%1").arg(k + 1));
        pidFilters[i]->cklbPidFilter->setUniformItemSizes(true); // 8192 rows of one height
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(btnPsiParser[i]);
        buttons->addWidget(btnPsiEdit[i]);
        buttons->addStretch();
        auto *page = new QVBoxLayout(tab);
        page->addLayout(buttons);
        page->addWidget(pidFilters[i], 1);

        const int channel = k + 1;
        connect(pidFilters[i]->btnGetPidFilterTable, &QPushButton::clicked, this,
                [this, channel] { onPidRefresh(channel); });
        connect(pidFilters[i]->btnWritePidFilterTable, &QPushButton::clicked, this,
                [this, channel] { onPidSetting(channel); });
        DeclareControl(pidFilters[i]->btnGetPidFilterTable, DeviceButtonRole::Reads);
        DeclareControl(pidFilters[i]->btnWritePidFilterTable, DeviceButtonRole::Writes);
        DeclareControl(btnPsiParser[i], DeviceButtonRole::Reads);
        // The PID list goes back only to the unit and input it was read from.
        m_pidRead[i] = new TKeptItem(this, QStringLiteral("PID filter list"), [list = pidFilters[i]->cklbPidFilter] {
            const QSignalBlocker quiet(list);
            list->clear();
        });
        // The first input is parsed through the device's fixed port, the others through the panel's.
        connect(btnPsiParser[i], &QPushButton::clicked, this, [this, k] {
            sendPsiParse(k, k == 0 ? pidFilterPort : GetDevicePort());
            btnGet->click();
        });
        connect(btnPsiEdit[i], &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 2); });
    }
    (new QVBoxLayout(tabPidFilter))->addWidget(pgcCh);
}

void TfmD88::buildNitPage()
{
    fmQamNIT1 = MakeNamed<TfmQamNIT>(tabNIt, "fmQamNIT1");
    auto *panel3 = MakeNamed<QWidget>(tabNIt, "Panel3");
    auto *row = new QHBoxLayout(panel3);
    row->addWidget(d88Label(panel3, "lblNitSendTo", QStringLiteral("To")));
    cbNitSendTo = MakeNamed<QComboBox>(panel3, "cbNitSendTo");
    row->addWidget(cbNitSendTo);
    row->addStretch();
    auto *page = new QVBoxLayout(tabNIt);
    page->addWidget(panel3);
    page->addWidget(fmQamNIT1, 1);
    fmQamNIT1->setSendHandler([this] { onNitSend(); });
    DeclareControl(fmQamNIT1->btnSend, DeviceButtonRole::Writes);

    m_modeRead = new TKeptItem(this, QStringLiteral("mode byte"));
    m_programsRead = new TKeptItem(this, QStringLiteral("program selection"));
    // The NIT's target is chosen with it, for the unit bound.
    (new TTypedNit(this, fmQamNIT1, [this] { return BoundUnit(); }, QStringLiteral("NIT")))->AddChoice(cbNitSendTo);
    DeclareControl(fmQamNIT1->btnSave, DeviceButtonRole::Writes);
}

void TfmD88::InitUI()
{
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    for (int k = 0; k < kD88Channels; ++k)
    {
        m_inputs[std::size_t(k)] = TD88InputFrames::Make(tabChannel[std::size_t(k)]);
        const TD88InputFrames &frames = m_inputs[std::size_t(k)];
        // The parse of an input frame's button goes to the panel's port; no Get follows.
        for (QPushButton *button : {frames.dvbc->btnPsiParser, frames.dvbs->btnPsiParser,
                                    frames.dvbt->btnPsiParser, frames.asi->btnPsiParser})
        {
            connect(button, &QPushButton::clicked, this, [this, k] { sendPsiParse(k, GetDevicePort()); });
            DeclareControl(button, DeviceButtonRole::Reads);
        }
    }
    m_loaded = true;

    // Fills every declared list (gains, output level, constellation, widths, frequency modes) and
    // selects its first row.
    m_params->binder().Bind();
    {
        const QSignalBlocker quiet(cbsrrc);
        FillStringsTable(cbsrrc, kD88RollOffs);
        cbsrrc->setCurrentIndex(0);
    }
    {
        const QSignalBlocker quiet(cbItu_t_j_83_);
        FillStringsTable(cbItu_t_j_83_, kD88J83Annexes);
        cbItu_t_j_83_->setCurrentIndex(0);
    }
    cbItu_t_j_83_->hide();
    lblItu_t_j_83_->hide();
    for (std::size_t k = 0; k < 4; ++k) {
        rateLabels[k]->setText(QStringLiteral("0"));
        lockLamps[k]->setLamp(LampColour::Silver);
        overflowLamps[k]->setLamp(LampColour::Silver);
    }

    const QString positions[5] = {QStringLiteral("CH1"), QStringLiteral("CH2"), QStringLiteral("CH3"),
                                  QStringLiteral("CH4"), QString()};
    for (std::size_t s = 0; s < 5; ++s) {
        lblPos[s]->setText(positions[s]);
        lblFreq[s]->setText(QString::number(800 + 8 * int(s)));
        Image[s]->setPixmap(Image7->pixmap());
    }
    Image[4]->setPixmap(Image8->pixmap());
    findChild<QGroupBox *>(QStringLiteral("gbTable"))->setTitle(QStringLiteral("Table"));

    pgc->setTabText(pgc->indexOf(tabPidFilter), Text(TextId::PidFilter));
    fmQamNIT1->InitTexts();
    {
        const QSignalBlocker quiet(cbNitSendTo);
        FillStringsTable(cbNitSendTo, kD88NitTargets);
        cbNitSendTo->setCurrentIndex(0);
    }
    pgcCh->setCurrentIndex(0);
    pgc->setCurrentIndex(0);

    btnSet->setText(Text(TextId::Set));
    btnGet->setText(Text(TextId::Get));
    pgc->setTabText(pgc->indexOf(tabParams), Text(TextId::Parameters));
    PageControl2->setTabText(PageControl2->indexOf(tabIn), Text(TextId::In));
    PageControl2->setTabText(PageControl2->indexOf(tabOut), Text(TextId::Output));
    for (int k = 0; k < kD88Channels; ++k) {
        PageControl1->setTabText(k, Text(TextId::Channel) + QString::number(k));
        pgcCh->setTabText(k, Text(TextId::Channel) + QString::number(k));
        btnPsiParser[std::size_t(k)]->setText(Text(TextId::PsiParser));
        btnPsiEdit[std::size_t(k)]->setText(Text(TextId::PsiSiEditor));
    }
    for (int t = 0; t < 4; ++t) {
        for (int k = 0; k < kD88Channels; ++k) {
            auto *box = findChild<QCheckBox *>(
                QStringLiteral("chk%1%2").arg(QLatin1String(kD88TableNames[t])).arg(k + 1));
            box->setText(QStringLiteral("CH%1 %2").arg(k).arg(QString::fromLatin1(kD88TableNames[t]).toUpper()));
        }
    }
    auto caption = [this](const char *name, const QString &text) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(text);
    };
    caption("lblbandwith", Text(TextId::Bandwidth));
    caption("lblCons", Text(TextId::Constellation));
    caption("lblsymbol_rate", Text(TextId::SymbolRate));
    caption("lblfrequency", Text(TextId::StartFrequency));
    caption("lblsrrc", Text(TextId::RollOffFactor));
    caption("lblOut_gain", Text(TextId::OutGain) + QStringLiteral("(dB)"));
    caption("lblOut_attenuation", Text(TextId::OutGain) + QStringLiteral("(dB)"));
    caption("lblOverflow", Text(TextId::Overflow));
    caption("lblTs_locked", Text(TextId::TsLocked));
    caption("lblValid_stream_rate", Text(TextId::EffectiveBitrate));
    rgFreqSet->setTitle(Text(TextId::FrequencyMode));
}

void TfmD88::SetActive(bool active)
{
    m_variantListsDue = true;
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline()) {
        UpdateVariant();
        btnGet->click();
    }
}

void TfmD88::FactorySetting()
{
    btnGet->click();
}

void TfmD88::WentOnline()
{
    btnGet->click();
}

QByteArray TfmD88::block() const
{
    return m_params->kept();
}

void TfmD88::onGet()
{
    // The block, then the mode byte whether the block came or not: a job on copies of the address
    // and the requests, whose reads are taken only once it is Done for this unit.
    struct Reads
    {
        std::optional<QByteArray> block;
        std::optional<quint8> mode;
    };
    const TDeviceJobResult<Reads> job = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the parameters"),
        [ip = GetDeviceIp(), port = GetDevicePort(), requests = m_params->requests()](TDeviceJobState &state) {
            Reads got;
            state.Step(0, 2);
            QByteArray block(kD88BlockSize, '\0');
            if (ReadDeviceBlock(ip, port, requests, block) == BlockExchangeResult::Ok)
                got.block = block;
            if (state.Cancelled())
                return got;
            state.Step(1, 2);
            // Taken only from a reply that echoes the request and carries the byte.
            const QByteArray request("\x47\x88\x30", 3);
            QByteArray reply(1025, '\0');
            const int length = SendRequestEx(ip, port, d88Bytes(request), d88Mutable(reply), 500);
            if (length >= 4 && reply.startsWith(request))
                got.mode = quint8(reply[3]);
            return got;
        });
    if (!job)
        return;
    if (job->mode) {
        m_mode = *job->mode;
        m_modeRead->Filled(BoundUnit());
    }
    if (!job->block)
        return;
    const QByteArray &read = *job->block;
    m_params->setKept(read, TBlockBinding::KeptFrom::Device);
    SelectByObject(cbsrrc, m_mode);
    m_variantListsDue = true;
    UpdateVariant();
    // The J.83 row of the mode byte: 0 and 3 annex B, 1 annex C, 2 annex A; any other mode shows no
    // annex (and no roll-off), so a Set with nothing edited sends the mode back as read.
    switch (m_mode) {
    case 0:
    case 3:
        SelectByObject(cbItu_t_j_83_, 2);
        break;
    case 1:
        SelectByObject(cbItu_t_j_83_, 1);
        break;
    case 2:
        SelectByObject(cbItu_t_j_83_, 0);
        break;
    default: {
        const QSignalBlocker quiet(cbItu_t_j_83_);
        ShowNoRow(cbItu_t_j_83_);
        break;
    }
    }
    ShowParams();
}

void TfmD88::readProgramSelection()
{
    const QByteArray kept = m_params->kept();
    // The excluded lists and then each input's program names, each waiting for its answer: a job
    // with a step a list, whose work holds only the address. The lists are taken once the job is
    // Done; a Cancel leaves them as they were and the selection unread (Set waits for a Get).
    using Replies = std::array<QByteArray, 1 + kD88Channels>;
    const TDeviceJobResult<Replies> replies = RunDeviceJob<Replies>(
        this, QStringLiteral("Reading the program lists"), [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &job) {
            Replies got;
            for (int n = 0; n < 1 + kD88Channels && !job.Cancelled(); ++n) {
                job.Step(n, 1 + kD88Channels);
                QByteArray request = n == 0 ? QByteArray("\x47\x88\x16", 3) : QByteArray("\x47\x88\x18\x00", 4);
                if (n > 0)
                    request[3] = char(n);
                got[std::size_t(n)] = d88AskEcho(ip, port, request, kD88ListBufferSize, 1000);
            }
            return got;
        });
    if (!replies) {
        for (int k = 0; k < kD88Channels; ++k)
            m_inputs[std::size_t(k)].Load(D88TunerParams(kept, k));
        m_programsRead->Clear();
        return;
    }
    const QByteArray &excludedReply = (*replies)[0];
    const TD88ExcludedLists excluded =
        excludedReply.isEmpty() ? TD88ExcludedLists{} : DecodeD88ExcludedLists(QByteArrayView(excludedReply).sliced(3));
    // The selection goes back with Set only when the excluded lists and every input's programs came:
    // a list that did not would send "nothing excluded" for programs the unit leaves out.
    bool whole = !excludedReply.isEmpty();
    for (int k = 0; k < kD88Channels; ++k) {
        const QByteArray &namesReply = (*replies)[std::size_t(k + 1)];
        whole = whole && !namesReply.isEmpty();
        const QStringList names = DecodeD88ProgramNames(namesReply);
        const TD88InputFrames &frames = m_inputs[std::size_t(k)];
        frames.Load(D88TunerParams(kept, k));
        const std::vector<bool> checked = D88ProgramChecks(int(names.size()), excluded[std::size_t(k)]);
        for (int f = 0; f < 4; ++f)
            d88FillProgramList(frames.programList(f), names, checked);
    }
    if (whole)
        m_programsRead->Filled(BoundUnit());
    else
        m_programsRead->Clear();
}

std::array<std::vector<bool>, 4> TfmD88::programChecks() const
{
    std::array<std::vector<bool>, 4> checks;
    const QByteArray kept = m_params->kept();
    for (int k = 0; k < kD88Channels; ++k) {
        const TD88InputFrames &frames = m_inputs[std::size_t(k)];
        QListWidget *list = nullptr;
        switch (D88FrameForKind(quint8(kept[kD88InputKindOffset + k]))) {
        case D88InputFrame::Asi:
            list = frames.asi->chkbPrgSel;
            break;
        case D88InputFrame::Dvbc:
            list = frames.dvbc->chkbPrgSel;
            break;
        case D88InputFrame::Dvbs:
            list = frames.dvbs->chkbPrgSel;
            break;
        case D88InputFrame::Dvbt:
            list = frames.dvbt->chkbPrgSel;
            break;
        case D88InputFrame::None:
            break; // IP and unknown kinds send an empty list
        }
        if (list)
            for (int row = 0; row < list->count(); ++row)
                checks[std::size_t(k)].push_back(list->item(row)->checkState() == Qt::Checked);
    }
    return checks;
}

bool TfmD88::sendExcludedPrograms(const QString &ip, int port, const std::array<std::vector<bool>, 4> &checks)
{
    TD88ExcludedLists lists;
    for (std::size_t k = 0; k < lists.size(); ++k)
        lists[k] = D88ExcludedFromChecks(checks[k]);
    const QByteArray request = QByteArray("\x47\x88\x17", 3) + EncodeD88ExcludedLists(lists);
    QByteArray reply(kD88ListBufferSize, '\0');
    return SendRequestEx(ip, port, d88Bytes(request), d88Mutable(reply), 1000) >= 0;
}

void TfmD88::sendPsiParse(int input, int port)
{
    // The reply carries nothing the page uses: any that begins with the echo answers, however long;
    // a failed exchange is noted by the link.
    const std::uint8_t request[4] = {0x47, std::uint8_t(kD88DeviceType), 0x01, std::uint8_t(input)};
    std::vector<std::uint8_t> reply(65536);
    ExchangeOnce(GetDeviceIp(), port, request, reply, 500, HeaderEcho(request));
}

void TfmD88::onPidRefresh(int channel)
{
    QByteArray request("\x47\x88\x05\x00", 4);
    request[3] = char(channel);
    QByteArray bitmap(kD88PidBitmapSize, '\0');
    // A reply without the echo and the whole bitmap leaves the list as it was.
    if (ReadDeviceBlock(GetDeviceIp(), pidFilterPort, d88Bytes(request), d88Mutable(bitmap), 1000) !=
        BlockExchangeResult::Ok)
        return;
    const TD88PidFlags flags = DecodeD88PidBitmap(bitmap);
    m_pidRead[std::size_t(channel - 1)]->Filled({GetDeviceIp(), pidFilterPort, QByteArray(1, char(channel))});
    QListWidget *list = pidFilters[std::size_t(channel - 1)]->cklbPidFilter;
    // Hidden and quiet while refilled, so the list is drawn once.
    // The model's row signals are held back while the rows go in and the view is reset once after.
    list->hide();
    {
        const QSignalBlocker quiet(list);
        list->clear();
        {
            const QSignalBlocker quietModel(list->model());
            for (int pid = 0; pid < kD88PidCount; ++pid) {
                auto *item = new QListWidgetItem(D88PidRowText(pid));
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(flags.test(std::size_t(pid)) ? Qt::Checked : Qt::Unchecked);
                list->addItem(item);
            }
        }
        list->reset();
    }
    list->show();
}

void TfmD88::onPidSetting(int channel)
{
    QListWidget *list = pidFilters[std::size_t(channel - 1)]->cklbPidFilter;
    const bool filled = GuardConversion(
        [&] {
            RequireFilled({m_pidRead[std::size_t(channel - 1)]},
                          {GetDeviceIp(), pidFilterPort, QByteArray(1, char(channel))},
                          pidFilters[std::size_t(channel - 1)]->btnWritePidFilterTable, QStringLiteral("PID Filter"));
        },
        this);
    if (!filled || list->count() != kD88PidCount)
        return;
    TD88PidFlags flags;
    for (int pid = 0; pid < kD88PidCount; ++pid)
        if (list->item(pid)->checkState() == Qt::Checked)
            flags.set(std::size_t(pid));
    QByteArray request("\x47\x88\x06\x00", 4);
    request[3] = char(channel);
    request += EncodeD88PidBitmap(flags);
    QByteArray reply(1054, '\0');
    SendRequestEx(GetDeviceIp(), pidFilterPort, d88Bytes(request), d88Mutable(reply), 1000); // reply not used
}

void TfmD88::onNitSend()
{
    const auto target = std::uint8_t(SelectedObject(cbNitSendTo, 255));
    const QByteArray packets = fmQamNIT1->BuildNitPackets();
    if (packets.isEmpty())
        return; // the frame has said what is wrong
    if (3 + packets.size() + 7 > kD88NitBufferSize) {
        ShowMessageBox(this,
                       QStringLiteral("The NIT is too big to send: %1 bytes of packets, at most %2.")
                           .arg(packets.size())
                           .arg(kD88NitBufferSize - 10),
                       QStringLiteral("4IN1 QAM Modulator"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const QByteArray datagram = QByteArray("\x47\x04", 2) + QByteArray(1, char(target)) + packets + QByteArray(7, '\0');
    // The reply must begin with 0x47 0x04.
    QByteArray reply(1024, '\0');
    const TReplyRule rule{d88Bytes(datagram).first(2), 2};
    const bool ok =
        ExchangeOnce(GetDeviceIp(), GetDevicePort(), d88Bytes(datagram), d88Mutable(reply), kD88NitTimeoutMs, rule)
            .answered();
    ShowMessageBox(this, ok ? QStringLiteral("NIT Table send success") : QStringLiteral("NIT Table send failure"),
                   QStringLiteral("4IN1 QAM Modulator"), QMessageBox::Ok, QMessageBox::Information);
}

void TfmD88::ShowParams()
{
    const QByteArray kept = m_params->kept();
    for (int k = 0; k < kD88Channels; ++k)
        m_inputs[std::size_t(k)].ShowKind(quint8(kept[kD88InputKindOffset + k]));
    readProgramSelection();
    m_loaded = false;
    // The binder selects by the rows the variant's or annex's lists hold now (6000 kHz, annex B's 5).
    m_params->Show();
    m_loaded = true;
    ShowFreqPlan();
    ShowFreqLabels();
}

void TfmD88::UpdateVariant()
{
    const TD88VariantAnswer answer = d88AskVariant(GetDeviceIp(), GetDevicePort());
    applyVariant(answer.featuresOk, answer.channels, answer.variantOk, answer.variant);
}

void TfmD88::applyVariant(bool featuresOk, int channels, bool variantOk, unsigned variant)
{
    // Channel tabs follow the feature record every time; a failed query shows all four.
    for (int k = 0; k < kD88Channels; ++k) {
        const bool visible = !featuresOk || channels >= 4 || k < channels;
        PageControl1->setTabVisible(k, visible);
        pgcCh->setTabVisible(k, visible);
    }
    // No answer is not a variant: the one read from the bound unit (if any) and its lists stay.
    if (!variantOk)
        return;
    const bool known = m_variantRead->IsFilledFor(BoundUnit());
    m_variantRead->Filled(BoundUnit());
    if (known && !m_variantListsDue && int(variant) == m_variant)
        return;
    m_variantListsDue = false;
    m_variant = int(variant);
    // Lists applied over a block shown keep its values (or what the operator typed since): the
    // symbol rate a list rule writes gives way to it, as it does on a Get.
    const QString rate = edtsymbol_rate->text();
    const bool shown = m_params->writable();
    const auto keepRate = qScopeGuard([&] {
        if (shown)
            edtsymbol_rate->setText(rate);
    });

    const TD88VariantLists lists = D88VariantLists(variant, featuresOk ? channels : 0);
    if (lists.known) {
        lblOut_attenuation->setText(QString::fromUtf8(lists.levelCaption));
        RefillKeepingValue(cbOut_attenuation, lists.levels);
        RefillKeepingValue(cbbandwith, lists.widths);
    }
    RefillKeepingValue(cbCons, kD88Constellations);
    lblItu_t_j_83_->hide();
    cbItu_t_j_83_->hide();
    const bool rollOff = !(variant == 1 || variant == 2 || variant == 5);
    lblsrrc->setVisible(rollOff);
    cbsrrc->setVisible(rollOff);
    if (variant <= 3)
        return;

    // The roll-off picked, or the mode byte read from the bound unit when the list shows no row.
    const qint64 mode = SelectedObject(cbsrrc, m_modeRead->IsFilledFor(BoundUnit()) ? m_mode : -1);
    lblItu_t_j_83_->show();
    cbItu_t_j_83_->show();
    lblsrrc->hide();
    cbsrrc->hide();
    switch (mode) {
    case 0:
        RefillKeepingValue(cbCons, kD88AnnexBConstellations);
        RefillKeepingValue(cbbandwith, kD88Width6MHz);
        edtsymbol_rate->setText(QStringLiteral("5.361"));
        break;
    case 1:
        RefillKeepingValue(cbCons, kD88AnnexCConstellations);
        RefillKeepingValue(cbbandwith, kD88Width6MHz);
        break;
    case 2:
        RefillKeepingValue(cbCons, kD88Constellations);
        RefillKeepingValue(cbbandwith, kD88Width8MHz);
        break;
    case 3:
        RefillKeepingValue(cbCons, kD88AnnexBConstellations);
        RefillKeepingValue(cbbandwith, kD88Width6MHz);
        edtsymbol_rate->setText(QStringLiteral("5.057"));
        break;
    default:
        break;
    }
}

// The operator's annex: each list shows its first row, as the value read was one of the other annex's
// rows (a read selects the annex with the handler quiet, and the variant's lists keep what it shows).
void TfmD88::onJ83Change()
{
    switch (SelectedObject(cbItu_t_j_83_, -1)) {
    case 0:
        RefillFirstRow(cbCons, kD88Constellations);
        RefillFirstRow(cbbandwith, kD88Width8MHz);
        break;
    case 1:
        RefillFirstRow(cbCons, kD88AnnexCConstellations);
        RefillFirstRow(cbbandwith, kD88Width6MHz);
        break;
    case 2:
        RefillFirstRow(cbCons, kD88AnnexBConstellations);
        RefillFirstRow(cbbandwith, kD88Width6MHz);
        break;
    default:
        break;
    }
    ShowFreqLabels();
}

void TfmD88::onConsChange()
{
    if (m_variant < 4 || SelectedObject(cbItu_t_j_83_, -1) != 2)
        return;
    const qint64 constellation = SelectedObject(cbCons, -1);
    if (constellation == 5)
        edtsymbol_rate->setText(QStringLiteral("5.057"));
    else if (constellation == 6)
        edtsymbol_rate->setText(QStringLiteral("5.361"));
}

void TfmD88::ShowFreqPlan()
{
    if (!m_loaded)
        return;
    // The empty slot sits at the position of the frequency mode; the channels fill the others.
    const qint64 mode = SelectedObject(rgFreqSet, -1);
    int channel = 1;
    for (int p = 0; p < 5; ++p) {
        const auto i = std::size_t(p);
        const int n = p == mode ? 0 : (channel <= kD88Channels ? channel++ : 0);
        if (n > 0) {
            lblPos[i]->setText(QStringLiteral("CH%1").arg(n));
            const bool on = chk_output_switch[std::size_t(n - 1)]->isChecked();
            Image[i]->setPixmap(on ? Image7->pixmap() : Image8->pixmap());
        } else {
            lblPos[i]->setText(QString());
            Image[i]->setPixmap(Image8->pixmap());
        }
    }
}

void TfmD88::ShowFreqLabels()
{
    // Whole MHz; a fraction is cut off, and a text that is no number leaves the labels as they are.
    const std::optional<std::int64_t> start = TryDecimalToUnits(edtfrequency->text(), 0, FinerDigits::Drop);
    if (!start)
        return;
    // The width picked, or the one read while the list shows no row.
    std::int64_t width = SelectedObject(cbbandwith, d88RowValue(m_params->kept(), "cbbandwith"));
    if (width == 0 || width == 8000)
        width = 8;
    else if (width == 1 || width == 6000)
        width = 6;
    for (int i = 0; i < 5; ++i)
        lblFreq[std::size_t(i)]->setText(QString::number(*start + i * width) + QStringLiteral("M"));
}

QByteArray TfmD88::ReadParams()
{
    QByteArray out;
    try {
        out = m_params->Collect();
    } catch (const ConversionError &error) {
        // Name the control that refused its text.
        const TFieldRow *row = FindRow(kD88ParamLayout, m_params->binder().failedControl());
        const QString name = row && row->caption ? QString::fromUtf8(row->caption) : m_params->binder().failedControl();
        throw ConversionError(name.isEmpty() ? error.message() : QStringLiteral("%1: %2").arg(name, error.message()));
    }
    for (int k = 0; k < kD88Channels; ++k) {
        TTunerInputParams params = D88TunerParams(out, k);
        m_inputs[std::size_t(k)].Read(quint8(out[kD88InputKindOffset + k]), params);
        PutD88TunerParams(out, k, params);
    }
    return out;
}

void TfmD88::onSet()
{
    QByteArray out;
    std::uint8_t mode = m_mode;
    std::array<std::vector<bool>, 4> checks;
    const bool ready = GuardConversion(
        [&] {
            m_params->RequireWritable();
            RequireFilled({m_modeRead, m_programsRead, m_variantRead}, BoundUnit(), btnSet, QStringLiteral("Parameters"));
            // Later hardware: the J.83 choice decides the mode byte.
            if (m_variant > 3) {
                const qint64 annex = SelectedObject(cbItu_t_j_83_, -1);
                const qint64 constellation = SelectedObject(cbCons, -1);
                if (annex == 0)
                    SelectByObject(cbsrrc, 2);
                else if (annex == 1)
                    SelectByObject(cbsrrc, 1);
                else if (annex == 2 && constellation == 5)
                    SelectByObject(cbsrrc, 3);
                else if (annex == 2 && constellation == 6)
                    SelectByObject(cbsrrc, 0);
            }
            out = ReadParams();
            mode = std::uint8_t(SelectedObject(cbsrrc, m_mode)); // no row shown: the mode as read
            checks = programChecks();
        },
        this);
    if (!ready)
        return;
    // The excluded programs, the mode byte and the block, each only once the one before was echoed,
    // each waiting for its echo: a job with the progress form and Cancel. The mode and the block are
    // kept as the unit's only once they went. Only a write that went whole is read back: after a stop
    // or a Cancel the controls keep what the operator set.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const TBlockRequests requests = m_params->requests();
    const bool whole = RunWritesInTurnJobAndTell(
        this, QStringLiteral("Writing the parameters"), {ip, port, QString(), QStringLiteral("part of the parameters")},
        {{QStringLiteral("excluded programs"), [ip, port, checks] { return sendExcludedPrograms(ip, port, checks); }},
         {QStringLiteral("mode"),
          [ip, port, mode] { return SetByteParam(ip, port, 0x47, std::uint8_t(kD88DeviceType), 0x31, mode) >= 0; },
          [this, mode] { m_mode = mode; }},
         {QStringLiteral("parameters"),
          BlockWriteSend(ip, port, requests, out),
          [this, out] { m_params->setKept(out); }}},
        QStringLiteral("Parameters"));
    if (whole)
        btnGet->click();
}

void TfmD88::PollStatus()
{
    if (GetDeviceIp().isEmpty())
        return;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const TBlockRequests requests = m_params->requests();
    struct Poll {
        bool ok = false;
        QByteArray status;
        TD88VariantAnswer answer;
    };
    PollOffGuiThread<Poll>(
        this, m_pollBusy,
        [ip, port, requests] {
            Poll poll;
            poll.status = QByteArray(kD88BlockSize, '\0');
            poll.ok = ReadDeviceBlock(ip, port, requests, poll.status) == BlockExchangeResult::Ok;
            poll.answer = d88AskVariant(ip, port);
            return poll;
        },
        [this](const Poll &poll) {
            if (poll.ok)
                showStatus(poll.status);
            applyVariant(poll.answer.featuresOk, poll.answer.channels, poll.answer.variantOk, poll.answer.variant);
        });
}

void TfmD88::showStatus(const QByteArray &status)
{
    // The parameter block is not touched: the status shows only in the lamps, rates and gauges.
    for (int k = 0; k < kD88Channels; ++k) {
        const auto i = std::size_t(k);
        rateLabels[i]->setText(D88RateText(status, k));
        overflowLamps[i]->setLamp(status[kD88OverflowOffset + k] ? LampColour::Red : LampColour::Silver);
        lockLamps[i]->setLamp(status[kD88LockOffset + k] ? LampColour::Green : LampColour::Silver);
    }
    ShowSignal(status);
}

void TfmD88::ShowSignal(const QByteArray &status)
{
    for (int k = 0; k < kD88Channels; ++k)
        m_inputs[std::size_t(k)].ShowSignal(quint8(status[kD88SignalOffset + 4 * k]),
                                            quint8(status[kD88SignalOffset + 4 * k + 1]));
}

TfmDev *CreateTfmD88(QWidget *owner)
{
    return new TfmD88(owner);
}

} // namespace orvik
