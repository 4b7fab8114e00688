// The status, monitor and settings pages of the 0x80 panel.

#include "panels/d80/d80_remux_panel.h"

#include "editors/frames/rate_chart.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/byte_order.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/text_field_rows.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace orvik {

namespace {

// Window of the monitor chart. PollStatus adds one point per answered monitor poll, so the chart
// spans 50 answers rather than a fixed time.
constexpr int kD80ChartPoints = 50;

// A caption and a control in the next row of the grid.
template <class W>
W *D80Row(QGridLayout *grid, QWidget *parent, const char *labelName, const QString &caption, W *control)
{
    // Read once, before anything is added: adding the label makes rowCount() grow, and a second
    // call would put the control one row below its caption.
    const int row = grid->rowCount();
    grid->addWidget(Named(new QLabel(caption, parent), labelName), row, 0);
    grid->addWidget(control, row, 1);
    // Handed back with its own type, so a caller can go on with it in the same statement, as the
    // network name field does to set its first text.
    return control;
}

// An address edit filling a panel of its own (the form's pnl... panels).
TIPEdit *D80AddressPanel(QWidget *parent, const QString &panelName, const QString &editName)
{
    // The panel is the edit's parent. The edit is what comes back, so callers that need the panel
    // for a grid cell take parentWidget() of the result.
    auto *panel = Named(new QFrame(parent), panelName);
    panel->setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = Named(new TIPEdit(panel), editName);
    layout->addWidget(edit);
    return edit;
}

// Puts Get and Set at the right, behind a stretch, and closes the page with another stretch that
// takes the spare height. It therefore has to be the last thing added to a page; a widget added
// later would sit below the empty space.
void D80ButtonRow(QVBoxLayout *page, QPushButton *get, QPushButton *set)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(get);
    row->addWidget(set);
    page->addLayout(row);
    page->addStretch(1);
}

// Takes bytes per second, as the device status gives them, and prints the converted value with
// three decimals: a rate of 1.5 Mbps reads "1.500 Mbps". The width of 3 in the format pads
// nothing, since even "0.000" is longer.
QString D80RateText(std::uint32_t bytesPerSecond)
{
    return QString::asprintf("%3.3f", panels::D80Mbps(bytesPerSecond)) + QStringLiteral(" Mbps");
}

} // namespace

// Lays out one row per input and the output box. PollStatus fills the lamps and labels through the
// member pointers, so they must be set here before the first poll; until a reply comes the labels
// show the zero rates given here.
void TfmD80::buildStatusPage()
{
    auto *page = new QVBoxLayout(tabStatus);
    auto *input = Named(new QGroupBox(QStringLiteral("Input"), tabStatus), "gbInput");
    auto *grid = new QGridLayout(input);
    grid->addWidget(new QLabel(QStringLiteral("Interface"), input), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("TS Lock"), input), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bitrate"), input), 0, 2);
    for (int i = 0; i < panels::kD80InputChannels; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("ASI-%1").arg(i + 1), input), i + 1, 0);
        // Arrays count from 0, while names, captions and grid rows count from 1 because row 0
        // holds the headings: i = 0 gives "ASI-1", shpTs_in_lock1 and lblIn_bitrate1 in row 1.
        shpTs_in_lock[std::size_t(i)] = Named(new TYesNoShape(input), QStringLiteral("shpTs_in_lock%1").arg(i + 1));
        lblIn_bitrate[std::size_t(i)] =
            Named(new QLabel(QStringLiteral("0.000 Mbps"), input), QStringLiteral("lblIn_bitrate%1").arg(i + 1));
        grid->addWidget(shpTs_in_lock[std::size_t(i)], i + 1, 1);
        grid->addWidget(lblIn_bitrate[std::size_t(i)], i + 1, 2);
    }
    auto *output = Named(new QGroupBox(QStringLiteral("Output"), tabStatus), "gbOutput");
    auto *out = new QGridLayout(output);
    out->addWidget(new QLabel(QStringLiteral("Bitrate(Act/Max)"), output), 0, 0);
    lblOut_bitrate_currentAndOut_bitrate_max =
        Named(new QLabel(QStringLiteral("0.000/0.000 Mbps"), output), "lblOut_bitrate_currentAndOut_bitrate_max");
    out->addWidget(lblOut_bitrate_currentAndOut_bitrate_max, 0, 1);
    lblOut_bitrate_overflow = Named(new QLabel(QStringLiteral("Overflow"), output), "lblOut_bitrate_overflow");
    out->addWidget(lblOut_bitrate_overflow, 1, 0);
    shpOut_bitrate_overflow = Named(new TYesNoShape(output), "shpOut_bitrate_overflow");
    out->addWidget(shpOut_bitrate_overflow, 1, 1);
    page->addWidget(input);
    page->addWidget(output);
    page->addStretch(1);
}

// Makes the three read-only text fields and the chart that PollStatus feeds while this page is the
// current one.
void TfmD80::buildMonitorPage()
{
    auto *page = new QVBoxLayout(tabMonitor);
    auto *texts = new QHBoxLayout;
    // The loop goes over the addresses of the members, so that each new edit is stored in its
    // member and not just in a loop variable. The names are set after it, once the pointers are
    // valid.
    for (QLineEdit **edit : {&edtCurPrgCount, &edtCurStream, &edtMaxStream}) {
        *edit = new QLineEdit(tabMonitor);
        (*edit)->setReadOnly(true);
        (*edit)->setStyleSheet(QStringLiteral("background-color: yellow;"));
        texts->addWidget(*edit);
    }
    edtCurPrgCount->setObjectName(QStringLiteral("edtCurPrgCount"));
    edtCurStream->setObjectName(QStringLiteral("edtCurStream"));
    edtMaxStream->setObjectName(QStringLiteral("edtMaxStream"));
    page->addLayout(texts);
    TRateChart::Options options;
    // One colour for one series: PollStatus passes AddSample a single value, the output rate. A
    // second series needs a colour here and a value there.
    options.colours = {Qt::red};
    options.axisMinimum = -5;
    options.axisMaximum = 160;
    options.window = kD80ChartPoints;
    // Lies far below the axis minimum of -5, so a point with this value falls outside the visible
    // range and can't be mistaken for a rate of zero.
    options.emptyValue = -100;
    Chart1 = Named(new TRateChart(options, tabMonitor), "Chart1"); // made on first show
    page->addWidget(Chart1, 1);
}

// Builds the fields as named children of the page and keeps no member for them. bindSettings hands
// the binding and the text field helpers only the page widget, so a field moved to another parent
// or renamed here has to be checked against the layout and text tables.
void TfmD80::buildTsConfigPage()
{
    auto *page = new QVBoxLayout(tabTSConfiguration);
    auto *grid = new QGridLayout;
    page->addLayout(grid);
    QWidget *p = tabTSConfiguration;
    D80Row(grid, p, "lblOut_ts_mode", QStringLiteral("Ouput TS Mode"), MakeNamed<QComboBox>(p, "cbOut_ts_mode"));
    D80Row(grid, p, "lblOut_bitrate", QStringLiteral("Output Bitrate"), MakeNamed<QLineEdit>(p, "edtOut_bitrate"));
    // rowCount() - 1 is the row that the D80Row call just above has filled, so the unit stands
    // beside the output bitrate. A row inserted between the two calls would take the unit instead.
    grid->addWidget(new QLabel(QStringLiteral("Mbps"), p), grid->rowCount() - 1, 2);
    D80Row(grid, p, "lblAsi_out_sel", QStringLiteral("ASI Ouput Select"), MakeNamed<QComboBox>(p, "cbAsi_out_sel"));
    D80Row(grid, p, "lblTransport_stream_id", QStringLiteral("Transport Stream ID(0x)"),
           MakeNamed<QLineEdit>(p, "edtTransport_stream_id"));
    D80Row(grid, p, "lblOriginal_network_id", QStringLiteral("Original Network ID(0x)"),
           MakeNamed<QLineEdit>(p, "edtOriginal_network_id"));
    D80Row(grid, p, "lblNetworkName", QStringLiteral("Network name"), MakeNamed<QLineEdit>(p, "edtNetworkName"))
        ->setText(QStringLiteral("DTV"));
    D80Row(grid, p, "lblVerNumRule_NIT", QStringLiteral("NIT Version Mode"), MakeNamed<QComboBox>(p, "cbVerNumRule_NIT"));
    D80Row(grid, p, "lblVerNumNIT", QStringLiteral("Version Number"), MakeNamed<QLineEdit>(p, "edtVerNumNIT"));
    D80Row(grid, p, "lblLCNRule_NIT", QStringLiteral("LCN Mode"), MakeNamed<QComboBox>(p, "cbLCNRule_NIT"));
    D80Row(grid, p, "lblCountry_code", QStringLiteral("Country_code"), MakeNamed<QLineEdit>(p, "edtCountry_code"));
    D80Row(grid, p, "lblChannel_list_id", QStringLiteral("Channel List ID"), MakeNamed<QLineEdit>(p, "edtChannel_list_id"));
    D80Row(grid, p, "lblChannel_list_name", QStringLiteral("Channel List Name"),
           MakeNamed<QLineEdit>(p, "edtChannel_list_name"));
    D80Row(grid, p, "lblPrivate_data_specifier", QStringLiteral("Private Data"),
           MakeNamed<QLineEdit>(p, "edtPrivate_data_specifier"));
    // The check box has the group box as its parent and is still a descendant of the page. The
    // same holds for the EIT controls below.
    auto *nit = Named(new QGroupBox(QStringLiteral("NIT"), p), "gbNit");
    (new QHBoxLayout(nit))->addWidget(Named(new QCheckBox(QStringLiteral("NIT Insertion"), nit), "chkNit_enable"));
    auto *eit = Named(new QGroupBox(QStringLiteral("EIT"), p), "gbEit");
    auto *eitRow = new QHBoxLayout(eit);
    eitRow->addWidget(Named(new QCheckBox(QStringLiteral("EIT Insert"), eit), "chkbEITInsert"));
    eitRow->addWidget(Named(new QLabel(QStringLiteral("Language Code"), eit), "lblEit_val_buf"));
    eitRow->addWidget(MakeNamed<QLineEdit>(eit, "edtEit_val_buf"));
    page->addWidget(nit);
    page->addWidget(eit);
    // Unlike the fields, the buttons are kept in members: bindSettings gives them to the binding,
    // and settingsPageShown clicks Get.
    btnTSConfigGet = Named(new QPushButton(QStringLiteral("Get"), p), "btnTSConfigGet");
    btnTSConfigSet = Named(new QPushButton(QStringLiteral("Set"), p), "btnTSConfigSet");
    D80ButtonRow(page, btnTSConfigGet, btnTSConfigSet);
}

// Builds the service address rows, the MPTS box and the SPTS table. Only the SPTS check boxes are
// kept in members, since their states are packed into two words by hand in bindSettings; the other
// fields are only named children of the page.
void TfmD80::buildIpStreamPage()
{
    QWidget *p = TabSheet4;
    auto *page = new QVBoxLayout(p);
    auto *service = new QGridLayout;
    page->addLayout(service);
    // D80AddressPanel returns the edit inside the panel, and parentWidget() leads back to the
    // panel, which is what the grid has to hold.
    D80Row(service, p, "lblService_ip", QStringLiteral("Service IP"),
           D80AddressPanel(p, QStringLiteral("pnlService_ip"), QStringLiteral("edtService_ip"))->parentWidget());
    D80Row(service, p, "lblMask", QStringLiteral("Mask"),
           D80AddressPanel(p, QStringLiteral("pnlMask"), QStringLiteral("edtMask"))->parentWidget());
    D80Row(service, p, "lblGateway", QStringLiteral("Gateway"),
           D80AddressPanel(p, QStringLiteral("pnlGateway"), QStringLiteral("edtGateway"))->parentWidget());
    D80Row(service, p, "lblRtp_en", QStringLiteral("Output Protocol"), MakeNamed<QComboBox>(p, "cbRtp_en"));

    auto *mpts = Named(new QGroupBox(QStringLiteral("MPTS"), p), "gbMpts");
    auto *m = new QGridLayout(mpts);
    // Both boxes go into row 0 by number, which leaves rowCount() at 1, so the D80Row calls below
    // continue in rows 1 and 2.
    m->addWidget(Named(new QCheckBox(QStringLiteral("Enable"), mpts), "chkMpts_output_en"), 0, 0);
    m->addWidget(Named(new QCheckBox(QStringLiteral("Null PKT Filter"), mpts), "chkMpts_null_pkt_filter"), 0, 1);
    D80Row(m, mpts, "lblOutput_ip", QStringLiteral("Output IP"),
           D80AddressPanel(mpts, QStringLiteral("pnlOutput_ip"), QStringLiteral("edtOutput_ip"))->parentWidget());
    D80Row(m, mpts, "lbloutput_port", QStringLiteral("Port"), MakeNamed<QLineEdit>(mpts, "edtoutput_port"));
    page->addWidget(mpts);

    auto *spts = Named(new QGroupBox(QStringLiteral("SPTS"), p), "gbSpts");
    auto *g = new QGridLayout(spts);
    // The first heading is empty because column 0 holds the SPTS numbers. The order must match the
    // columns 1 to 5 used in the loop below.
    const QStringList headings{QString(), QStringLiteral("Enable"), QStringLiteral("Null PKT Filter"),
                               QStringLiteral("Output IP"), QStringLiteral("Port"), QStringLiteral("Bitrate(Mbps)")};
    for (int c = 0; c < headings.size(); ++c)
        g->addWidget(new QLabel(headings[c], spts), 0, c);
    // k is at once the number shown, the name suffix and the grid row below the headings; the
    // arrays take k - 1. For k = 3 the boxes are chkmpts_output_en3 and chkSpts_null_pkt_filter3,
    // at index 2.
    for (int k = 1; k <= panels::kD80SptsCount; ++k) {
        g->addWidget(new QLabel(QString::number(k), spts), k, 0);
        // This name differs from the MPTS box chkMpts_output_en only in the case of one letter and
        // the number at its end. Object names are case sensitive, so the spelling has to stay
        // exact.
        chkmpts_output_en[std::size_t(k - 1)] = Named(new QCheckBox(spts), QStringLiteral("chkmpts_output_en%1").arg(k));
        chkSpts_null_pkt_filter[std::size_t(k - 1)] =
            Named(new QCheckBox(spts), QStringLiteral("chkSpts_null_pkt_filter%1").arg(k));
        g->addWidget(chkmpts_output_en[std::size_t(k - 1)], k, 1);
        g->addWidget(chkSpts_null_pkt_filter[std::size_t(k - 1)], k, 2);
        g->addWidget(D80AddressPanel(spts, QStringLiteral("pnlSpts_output_ip%1").arg(k),
                                     QStringLiteral("edtSpts_output_ip%1").arg(k))
                         ->parentWidget(),
                     k, 3);
        g->addWidget(MakeNamed<QLineEdit>(spts, QStringLiteral("edtoutput_port%1").arg(k)), k, 4);
        g->addWidget(MakeNamed<QLineEdit>(spts, QStringLiteral("edtOutput_bit%1").arg(k)), k, 5);
    }
    page->addWidget(spts);
    btnIPStreamGet = Named(new QPushButton(QStringLiteral("Get"), p), "btnIPStreamGet");
    btnIPStreamSet = Named(new QPushButton(QStringLiteral("Set"), p), "btnIPStreamSet");
    D80ButtonRow(page, btnIPStreamGet, btnIPStreamSet);
}

// Builds the MAC address out of six edits, then the port and address rows. The MAC row is put in
// row 0 by number, and D80Row continues from row 1.
void TfmD80::buildNetworkPage()
{
    QWidget *p = TabSheet5;
    auto *page = new QVBoxLayout(p);
    auto *grid = new QGridLayout;
    page->addLayout(grid);
    auto *macs = new QHBoxLayout;
    for (int i = 1; i <= 6; ++i) {
        auto *mac = MakeNamed<QLineEdit>(p, QStringLiteral("edtMac%1").arg(i));
        // Only a starting text: bindSettings keeps Set disabled until a block has been read.
        mac->setText(QStringLiteral("FF"));
        // Two characters hold one byte in hex, so six edits make the six bytes of a MAC address.
        mac->setMaxLength(2);
        macs->addWidget(mac);
    }
    grid->addWidget(new QLabel(QStringLiteral("MAC Address"), p), 0, 0);
    grid->addLayout(macs, 0, 1);
    D80Row(grid, p, "lblWebPort", QStringLiteral("Web Manage Port"), MakeNamed<QLineEdit>(p, "edtWebPort"));
    D80Row(grid, p, "lblNetworkConfigIP", QStringLiteral("IP"),
           D80AddressPanel(p, QStringLiteral("pnlNetworkConfigIP"), QStringLiteral("edtNetworkConfigIP"))->parentWidget());
    D80Row(grid, p, "lblNetworkconfigMask", QStringLiteral("Mask"),
           D80AddressPanel(p, QStringLiteral("pnlNetworkconfigMask"), QStringLiteral("edtNetworkconfigMask"))
               ->parentWidget());
    D80Row(grid, p, "lblNetworkConfigGateway", QStringLiteral("Gateway"),
           D80AddressPanel(p, QStringLiteral("pnlNetworkConfigGateway"), QStringLiteral("edtNetworkConfigGateway"))
               ->parentWidget());
    btnNetWorkGet = Named(new QPushButton(QStringLiteral("Get"), p), "btnNetWorkGet");
    btnNetWorkSet = Named(new QPushButton(QStringLiteral("Set"), p), "btnNetWorkSet");
    D80ButtonRow(page, btnNetWorkGet, btnNetWorkSet);
}

// Ties each settings page to its block. It uses the pages and the Get and Set buttons as they are,
// so it has to run after the three page builders.
void TfmD80::bindSettings()
{
    // Getters instead of values: the address is asked for when a binding calls them, so the
    // bindings needn't be made again when the panel's address changes.
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    m_tsConfig = new TBlockBinding(tabTSConfiguration, panels::kD80TsConfigLayout, panels::D80TsConfigRequests(), address);
    m_ipStream = new TBlockBinding(TabSheet4, panels::kD80IpStreamLayout, panels::D80IpStreamRequests(), address);
    m_network = new TBlockBinding(TabSheet5, panels::kD80NetworkLayout, panels::D80NetworkRequests(), address);
    m_tsConfig->OwnButtons(btnTSConfigGet, btnTSConfigSet);
    m_ipStream->OwnButtons(btnIPStreamGet, btnIPStreamSet);
    m_network->OwnButtons(btnNetWorkGet, btnNetWorkSet);

    // The text fields have a table of their own beside the block layout. Showing and collecting
    // use the same table, so a text goes back to the bytes it came from.
    m_tsConfig->afterShow = [this](const QByteArray &block) {
        ShowTextFields(tabTSConfiguration, panels::kD80TsConfigTexts, block);
    };
    m_tsConfig->afterCollect = [this](QByteArray &block) {
        CollectTextFields(tabTSConfiguration, panels::kD80TsConfigTexts, block);
    };
    // The SPTS on and filter bits: bit k - 1 for SPTS k.
    m_ipStream->afterShow = [this](const QByteArray &block) {
        // The block must reach at least four bytes beyond each of the two offsets, since both
        // words are read whole.
        const auto *b = reinterpret_cast<const std::uint8_t *>(block.constData());
        const std::uint32_t on = ReadLe32(b + panels::kD80SptsOnAt);
        const std::uint32_t filter = ReadLe32(b + panels::kD80SptsFilterAt);
        for (int k = 0; k < panels::kD80SptsCount; ++k) {
            // Bit 0 belongs to SPTS 1: with 0x05 in the word, boxes 1 and 3 are checked and the
            // others are cleared.
            chkmpts_output_en[std::size_t(k)]->setChecked((on >> k) & 1u);
            chkSpts_null_pkt_filter[std::size_t(k)]->setChecked((filter >> k) & 1u);
        }
    };
    m_ipStream->afterCollect = [this](QByteArray &block) {
        auto *b = reinterpret_cast<std::uint8_t *>(block.data());
        // Clears the eight SPTS bits and keeps the upper 24 as read, because the page doesn't show
        // them. The mask is written for eight streams and has to change together with
        // kD80SptsCount.
        std::uint32_t on = ReadLe32(b + panels::kD80SptsOnAt) & ~0xFFu;
        std::uint32_t filter = ReadLe32(b + panels::kD80SptsFilterAt) & ~0xFFu;
        for (int k = 0; k < panels::kD80SptsCount; ++k) {
            // The bit was cleared above, so an unchecked box needs only to add nothing. A word
            // read as 0x105 with only box 2 checked becomes 0x100 | 0x02 = 0x102.
            on |= chkmpts_output_en[std::size_t(k)]->isChecked() ? 1u << k : 0u;
            filter |= chkSpts_null_pkt_filter[std::size_t(k)]->isChecked() ? 1u << k : 0u;
        }
        // Written into the block the binding passed by reference; without this the check boxes
        // would never reach the collected block.
        WriteLe32(b + panels::kD80SptsOnAt, on);
        WriteLe32(b + panels::kD80SptsFilterAt, filter);
    };
    // A page's Set waits for its Get from the bound device.
    for (auto [binding, set] : {std::pair{m_tsConfig, btnTSConfigSet}, std::pair{m_ipStream, btnIPStreamSet},
                                std::pair{m_network, btnNetWorkSet}}) {
        set->setEnabled(false);
        // The button is also the context object, so the connection ends when the button is
        // destroyed.
        connect(binding, &TBlockBinding::gotBlock, set, [set] { set->setEnabled(true); });
    }
}

// Goes through the button, so a shown page is read the same way as after a user's click. click()
// does nothing on a disabled button. Pages without a settings block match no branch and cause no
// request.
void TfmD80::settingsPageShown(QWidget *page)
{
    if (!IsActive() || !IsDeviceOnline())
        return;
    if (page == tabTSConfiguration)
        btnTSConfigGet->click();
    else if (page == TabSheet4)
        btnIPStreamGet->click();
    else if (page == TabSheet5)
        btnNetWorkGet->click();
}

// Asks for the status only while the monitor or status page is the current one, and fills just
// that page.
void TfmD80::PollStatus()
{
    // Taken when the poll starts and captured by the callback: a reply that arrives after a page
    // change still goes to the page it was asked for.
    const bool monitor = pgcEnMul->currentWidget() == tabMonitor;
    const bool status = pgcEnMul->currentWidget() == tabStatus;
    if (!monitor && !status)
        return;
    // The address is copied here on the GUI thread, so the worker needs no access to the panel.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    using Read = std::optional<panels::TD80Status>;
    PollOffGuiThread<Read>(
        this, m_pollBusy, [ip, port] { return panels::ReadD80Status(ip, port); },
        [this, monitor](const Read &read) {
            // Without a reply the page keeps what it shows.
            if (!read)
                return;
            const panels::TD80Status &s = *read;
            if (monitor) {
                // The format comes from the language texts and takes a string, here empty, and
                // then an int. Each translation has to keep that order and those types, as
                // asprintf can't check them; the cast makes the argument match. The two rate texts
                // take a string and a floating-point value.
                edtCurPrgCount->setText(QString::asprintf(TextUtf8(TextId::CurrentProgramCountFmt), "", int(s.programs)));
                edtCurStream->setText(QString::asprintf(TextUtf8(TextId::CurrentBitrateFmt), "", panels::D80Mbps(s.outputRate)));
                edtMaxStream->setText(QString::asprintf(TextUtf8(TextId::MaxBitrateFmt), "", panels::D80Mbps(s.outputRateMax)));
                // A poll without a reply has returned already and adds no point, so a gap in the
                // replies doesn't show as a drop to zero.
                Chart1->AddSample({panels::D80Mbps(s.outputRate)});
                return;
            }
            for (int i = 0; i < panels::kD80InputChannels; ++i) {
                // Green means locked. The overflow lamp below turns red when its flag is set, so
                // the two tests map true to opposite colours.
                shpTs_in_lock[std::size_t(i)]->setLamp(s.locked[std::size_t(i)] ? LampColour::Green : LampColour::Red);
                lblIn_bitrate[std::size_t(i)]->setText(D80RateText(s.inputRate[std::size_t(i)]));
            }
            lblOut_bitrate_currentAndOut_bitrate_max->setText(
                QString::asprintf("%3.3f/%3.3f Mbps", panels::D80Mbps(s.outputRate), panels::D80Mbps(s.outputRateMax)));
            shpOut_bitrate_overflow->setLamp(s.overflow ? LampColour::Red : LampColour::Green);
        });
}

} // namespace orvik
