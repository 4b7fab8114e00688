/*
 * Keeps the compile-time tables that tie device type codes to panel factories and hands them out
 * as read-only spans. The rows are written in two tables of local structs; makeRegistrations and
 * makeBuiltins turn them, while compiling, into the public records, replacing the row's factory
 * with a generated function that calls it through the table. RegisterAllDevicePanels walks the
 * first result at run time and passes type, name, factory and subtypes to the device registry
 * before the catalogue is loaded. Built-in panels and pages are not registered here; their spans
 * are just offered to callers. Row order is kept from table to span.
 */
#include "panels/panel_registry.h"

#include "panels/d0e/d0e_ts_over_ip_panel.h"
#include "panels/d4b/d4b_dvb_s_modulator_panel.h"
#include "panels/d5b/d5b_qam_modulator_panel.h"
#include "panels/d11/d11_e1_adapter_panel.h"
#include "panels/d12/d12_dvbt_modulator_panel.h"
#include "panels/d13/d13_dtmb_modulator_panel.h"
#include "panels/d14/d14_sfn_adapter_frame.h"
#include "panels/d15/d15_ip_encoder_panel.h"
#include "panels/d4c/d4c_edgeqam_panel.h"
#include "panels/d4e/d4e_transmux_panel.h"
#include "panels/d85/d85_transmux_panel.h"
#include "panels/d10/d10_qpsk_transmux_panel.h"
#include "panels/d17/ds3_qam_modulator_panel.h"
#include "panels/d90/d90_ipqam_panel.h"
#include "panels/d4a/d4a_panel.h"
#include "panels/d4d/d4d_panel.h"
#include "panels/d4f/d4f_panel.h"
#include "panels/d51/d51_cofdm_modulator_panel.h"
#include "panels/d57/new4in1_encoder_panel.h"
#include "panels/d59/d59_ip_decoder_panel.h"
#include "panels/d60/d60_ip_multiplexer_panel.h"
#include "panels/d61/d61_hd_encoder_panel.h"
#include "panels/d62/tfm_sdi_encoder.h"
#include "panels/d63/tfm_atsc_t_modulator_frame.h"
#include "panels/d68/d68_dtmb_modulator_panel.h"
#include "panels/d83/d83_isdbt_modulator_panel.h"
#include "panels/d70/d70_scrambler_v2_panel.h"
#include "panels/d71/d71_spts_h264_encoder_panel.h"
#include "panels/d73/d73_spts_encoder_panel.h"
#include "panels/d92/d92_transcoder_panel.h"
#include "panels/d93/d93_tuner_mux_panel.h"
#include "panels/d9c/d9c_ts_switch_panel.h"
#include "panels/d9a/d9a_four_channel_enc_mux_panel.h"
#include "panels/d9b/d9b_one_channel_enc_mux_panel.h"
#include "panels/da0/da0_transcoder_panel.h"
#include "panels/d65/d65_asi_distributor_panel.h"
#include "panels/d66/d66_encoder_panel.h"
#include "panels/d67/d67_ip_gateway_rx_panel.h"
#include "panels/d69/d69_ip_gateway_mux_panel.h"
#include "panels/d72/d72_ip_gateway_tx_panel.h"
#include "panels/da/da_analog_modulator_panel.h"
#include "panels/d75/tfm_d75.h"
#include "panels/d80/d80_remux_panel.h"
#include "panels/d78/d78_decoder_panel.h"
#include "panels/d76/d76_dvb_s2_modulator_panel.h"
#include "panels/d79/d79_ip_multiplexer_panel.h"
#include "panels/d86/d86_ipqam_panel.h"
#include "panels/d87/d87_encoder_panel.h"
#include "panels/d88/d88_four_input_qam_panel.h"
#include "panels/da2/da2_tuner_gateway_panel.h"
#include "panels/d89/d89_isdbt_remux_panel.h"
#include "panels/d91/d91_multi_card_qam_panel.h"
#include "panels/d94/d94_atsc_t_dpd_modulator_panel.h"
#include "toolbox/texts/device_types.h"

#include <array>
#include <utility>

namespace orvik {

namespace {

// The subtypes of the 0x4A row. A row keeps a span, not a copy, so these lists must be named
// objects of static storage; a temporary list written inside the row would not outlive it.
constexpr std::array<TSubtypeRegistration, 1> kSubtypes4A{{{0x2000, "OV-MQ 4A-2000"}}};
// The subtypes of the 0x4F row, passed on in this order. The codes must fit quint16: 0xE000 is
// 57344, below the limit of 65535 but beyond a signed 16-bit value.
constexpr std::array<TSubtypeRegistration, 4> kSubtypes4F{{
    {0x4000, "OV-MQ 4F-4000"},
    {0x8000, "OV-MQ 4F-8000"},
    {0xE000, "OV-MQ 4F-E000"},
    {9, "OV-MQ 4F-9"},
}};

// Shown by three rows, 0x4A, 0x4F and 0x91, so a display name does not identify a panel; the type
// does.
constexpr char kFamilyMq[] = "OV-MQ Series";
// Shared by the rows 0x80, 0x9A and 0x9B, which differ in type and factory.
constexpr char kSdEncoder4In1[] = "OV-E9A 4 in 1 MPEG-2 H.264 SD Encoder";

// A registration row and the factory of its panel.
struct Row {
    // Carried through to the public record as plain text; no code here looks a function up by it.
    const char *registrar;
    // The code the panel is registered under. Go by this value and not by the digits in the class
    // name: TfmD99 is registered as 0x9A and TfmD64Allocator as 0x65.
    int type;
    const char *panelClass;
    const char *displayName;
    bool lazy;
    // Does not own its elements. A row that gives {} gets an empty span, for which no subtype name
    // is registered.
    std::span<const TSubtypeRegistration> subtypes;
    // The null default lets a row compile without a factory, but createRegistered calls the
    // pointer unchecked, so a new row must name one.
    TPanelFactory factory = nullptr;
};

// Names for the lazy flag, whose bare value would not tell a reader of the table which way it
// works.
constexpr bool kAtStartUp = false;
constexpr bool kOnFirstSelection = true;

// The registration table.
constexpr std::array kRows{
    Row{"RegisterTfmAtsc_t_modulatorFrame", 0x63, "TfmAtsc_t_modulatorFrame", "ATSC-T Modulator", kAtStartUp, {},
        &CreateTfmAtsc_t_modulatorFrame},
    Row{"RegisterTfmSDI_Encoder", 0x62, "TfmSDI_Encoder", "Transcoder", kAtStartUp, {}, &CreateTfmSDI_Encoder},
    Row{"RegisterTfmD64Allocator", 0x65, "TfmD64Allocator", "new ASI distributor", kOnFirstSelection, {},
        &CreateTfmD64Allocator},
    Row{"RegisterTfmD66Encoder", 0x66, "TfmD66Encoder", "H.264 Encoder 4In1", kAtStartUp, {}, &CreateTfmD66Encoder},
    Row{"RegisterTfmD67", 0x67, "TfmD67", "IP GateWay Rx", kAtStartUp, {}, &CreateTfmD67},
    Row{"RegisterTfmD68", 0x68, "TfmD68", "DTMB_T", kAtStartUp, {}, &CreateTfmD68},
    Row{"RegisterTfmD69", 0x69, "TfmD69", "IP GateWay Mux", kAtStartUp, {}, &CreateTfmD69},
    Row{"RegisterTfmD70", 0x70, "TfmD70", "ScramblerV2", kAtStartUp, {}, &CreateTfmD70},
    Row{"RegisterTfmD71", 0x71, "TfmD71", "H.264 Encoder 4In1 (SPTS)", kAtStartUp, {}, &CreateTfmD71},
    Row{"RegisterTfmD72", 0x72, "TfmD72", "IP GateWay Tx", kAtStartUp, {}, &CreateTfmD72},
    Row{"RegisterTfmD51", 0x51, "TfmD51", "COFDM Modulator", kOnFirstSelection, {}, &CreateTfmD51},
    Row{"RegisterTfmD73", 0x73, "TfmD73", "New 4in1 Encoder(SPTS)", kAtStartUp, {}, &CreateTfmD73},
    Row{"RegisterTfmD75", 0x75, "TfmD75", "Communications Machine", kAtStartUp, {}, &CreateTfmD75},
    Row{"RegisterTfmD76", 0x76, "TfmD76", "DVB S2 Modulator", kAtStartUp, {}, &CreateTfmD76},
    Row{"RegisterTfmD77", 0x77, "TfmD77", "OV-HD77 High Definition Encoder", kAtStartUp, {}, &CreateTfmD77},
    Row{"RegisterTfmD79", 0x79, "TfmD79", "OV-M79 IP Multiplexer", kAtStartUp, {}, &CreateTfmD79},
    Row{"RegisterTfmD85", 0x85, "TfmD85", "Dev English Name", kAtStartUp, {}, &CreateTfmD85},
    Row{"RegisterTfmD86", 0x86, "TfmD86", "IPQAM", kAtStartUp, {}, &CreateTfmD86},
    Row{"RegisterTfmD83", 0x83, "TfmD83", "ISDB", kAtStartUp, {}, &CreateTfmD83},
    Row{"RegisterTfmD78", 0x78, "TfmD78", "\xe9\xab\x98\xe6\xb8\x85H264\xe8\xa7\xa3\xe7\xa0\x81\xe5\x99\xa8", kAtStartUp, {}, &CreateTfmD78},
    Row{"RegisterTfmD87", 0x87, "TfmD87", "OV-E87", kAtStartUp, {}, &CreateTfmD87},
    Row{"RegisterTfmD88", 0x88, "TfmD88", "4IN1 QAM Modulator", kAtStartUp, {}, &CreateTfmD88},
    Row{"RegisterTfmD89", 0x89, "TfmD89", "ISDB_Mux", kOnFirstSelection, {}, &CreateTfmD89},
    Row{"RegisterTfmD90", 0x90, "TfmD90", "OV-8090 IPQAM NEW", kAtStartUp, {}, &CreateTfmD90},
    Row{"RegisterTfmD92", 0x92, "TfmD92", "OV-T92 transcoder", kAtStartUp, {}, &CreateTfmD92},
    Row{"RegisterTfmD91", 0x91, "TfmD91", kFamilyMq, kOnFirstSelection, {}, &CreateTfmD91},
    Row{"RegisterTfmD93", 0x93, "TfmD93", "Tuner Mux", kOnFirstSelection, {}, &CreateTfmD93},
    Row{"RegisterTfmD94", 0x94, "TfmD94", "OV-A94 ATSC-T Modulator", kOnFirstSelection, {}, &CreateTfmD94},
    Row{"RegisterTfmDA0", 0xA0, "TfmDA0", "OV-TA0 H.264 To MPEG-2 Transcoder", kAtStartUp, {}, &CreateTfmDA0},
    Row{"RegisterTfmD4A", 0x4A, "TfmD4A", kFamilyMq, kOnFirstSelection, kSubtypes4A, &CreateTfmD4A},
    Row{"RegisterTfmD4B", 0x4B, "TfmD4B", "OV-S4B DVB S Modulator", kOnFirstSelection, {}, &CreateTfmD4B},
    Row{"RegisterTfmD4C", 0x4C, "TfmD4C", "OV-814C EdgeQam", kOnFirstSelection, {}, &CreateTfmD4C},
    Row{"RegisterTfmD4E", 0x4E, "TfmD4E", "TransMuxB", kOnFirstSelection, {}, &CreateTfmD4E},
    Row{"RegisterTfmD4D", 0x4D, "TfmD4D", "OV-814D", kOnFirstSelection, {}, &CreateTfmD4D},
    Row{"RegisterTfmDA2", 0xA2, "TfmDA2", "Tuner Gate Way", kOnFirstSelection, {}, &CreateTfmDA2},
    Row{"RegisterTfmD4F", 0x4F, "TfmD4F", kFamilyMq, kOnFirstSelection, kSubtypes4F, &CreateTfmD4F},
    Row{"RegisterTfmD99", 0x9A, "TfmD99", kSdEncoder4In1, kOnFirstSelection, {}, &CreateTfmD99},
    Row{"RegisterTfmD5B", 0x5B, "TfmD5B", "OV-Q5B", kOnFirstSelection, {}, &CreateTfmD5B},
    Row{"RegisterTfmD9B", 0x9B, "TfmD9B", kSdEncoder4In1, kOnFirstSelection, {}, &CreateTfmD9B},
    Row{"RegisterTfmD9C", 0x9C, "TfmD9C", "OV-S9C TS Switch", kOnFirstSelection, {}, &CreateTfmD9C},
    Row{"RegisterTfmD80", 0x80, "TfmD80", kSdEncoder4In1, kOnFirstSelection, {}, &CreateTfmD80},
};

// One factory per row, a plain function as the registry expects.
template <std::size_t Index>
TfmDev *createRegistered(QWidget *owner)
{
    // The row number is a template argument, so each instantiation is a plain function that needs
    // no captured state. For example, createRegistered<0> calls CreateTfmAtsc_t_modulatorFrame,
    // the factory of the first row. The owner goes through untouched and the factory's result is
    // returned as it is.
    return kRows[Index].factory(owner);
}

// Builds one public record per row. The argument serves to deduce the pack 0, 1, 2 and so on; its
// value is not used.
template <std::size_t... Index>
constexpr auto makeRegistrations(std::index_sequence<Index...>)
{
    // The braces expand once per index, so record n takes its fields from row n and its factory
    // from createRegistered<n>. The array size comes from the same pack, which keeps table and
    // records equally long. Fields are given by position: a change to the member order of
    // TPanelRegistration must be followed here.
    return std::array<TPanelRegistration, sizeof...(Index)>{
        TPanelRegistration{kRows[Index].registrar, kRows[Index].type, kRows[Index].panelClass,
                           kRows[Index].displayName, kRows[Index].lazy, kRows[Index].subtypes,
                           &createRegistered<Index>}...};
}

// The sequence length is read from kRows, so adding a row needs no count to be changed. Being
// constexpr, the array is ready before any dynamic initialisation runs.
constexpr auto kRegistrations = makeRegistrations(std::make_index_sequence<kRows.size()>{});

// A built-in panel row and the factory of its panel.
struct BuiltinRow {
    const char *factoryName;
    // May differ from key: the TfmDvb_t_euro row is enabled by 83 but entered under 18, and the
    // next two rows pair 84 with 19 and 85 with 20. These are decimal numbers, so 83 is not the
    // 0x83 of the registration table, which is 131.
    int enabledBy;
    // No two rows share a key, and a new row should keep it so. The values are decimal except
    // 0x57, which is 87.
    int key;
    const char *panelClass;
    const char *caption;
    // The first eight rows join Tab with enabledBy in decimal, as in Tab83. The five BuiltinTab
    // rows join TabDev with the code in hexadecimal: 89 is 0x59 and gives TabDev59, 23 is 0x17 and
    // gives TabDev17.
    const char *sheetName;
    TBuiltinPanelKind kind;
    // Called unchecked by createBuiltin, so a row must not leave it null.
    TPanelFactory factory = nullptr;
};

using enum TBuiltinPanelKind;

// The panels of the main window, in the order it makes them.
constexpr std::array kBuiltinRows{
    BuiltinRow{"CreateTfmAnalogModulator", 10, 10, "TfmAnalogModulator", "Analog Modulator", "Tab10", OwnSheetCloseList,
               &CreateTfmAnalogModulator},
    BuiltinRow{"CreateTfmTsOverIp", 14, 14, "TfmTsOverIp", "Ip Gateway", "Tab14", PanelTab,
               &CreateTfmTsOverIp},
    BuiltinRow{"CreateTfmE1Adapter", 17, 17, "TfmE1Adapter", "E1 Adapter ", "Tab17", HeldOutside,
               &CreateTfmE1Adapter},
    BuiltinRow{"CreateTfmQpskToTransMux", 16, 16, "TfmQpskToTransMux", "Transmux", "Tab16", HeldOutside,
               &CreateTfmQpskToTransMux},
    BuiltinRow{"CreateTfmDvb_t_euro", 83, 18, "TfmDvb_t_euro", "DVB-T Modulator", "Tab83", PanelTab,
               &CreateTfmDvb_t_euro},
    BuiltinRow{"CreateTfmDvb_t_china", 84, 19, "TfmDvb_t_china", "DMB-TH Modulator", "Tab84", PanelTab,
               &CreateTfmDvb_t_china},
    BuiltinRow{"CreateTfmSFN_AdapterFrame", 85, 20, "TfmSFN_AdapterFrame", "SFN Adapter", "Tab85", PanelTab,
               &CreateTfmSFN_AdapterFrame},
    BuiltinRow{"CreateTfmIp_Encoder", 21, 21, "TfmIp_Encoder", "IP Encoder", "Tab21", PanelTab,
               &CreateTfmIp_Encoder},
    BuiltinRow{"CreateTfmNew4In1Encoder", 0x57, 0x57, "TfmNew4In1Encoder", "New 4in1 Encoder", "TabDev57", BuiltinTab,
               &CreateTfmNew4In1Encoder},
    BuiltinRow{"CreateTfmDs3QamModulator", 23, 23, "TfmDs3QamModulator", "DS3 QAM Modulator", "TabDev17", BuiltinTab,
               &CreateTfmDs3QamModulator},
    BuiltinRow{"CreateTfmIpDecoder", 89, 89, "TfmIpDecoder", "Ip Decoder", "TabDev59", BuiltinTab,
               &CreateTfmIpDecoder},
    BuiltinRow{"CreateTfmMul12In2Out", 96, 96, "TfmMul12In2Out", "12 In 2 Out IP Multiplexer", "TabDev60", BuiltinTab,
               &CreateTfmMul12In2Out},
    BuiltinRow{"CreateTfmHigh_definition_encoder", 97, 97, "TfmHigh_definition_encoder", "High Definition Encoder",
               "TabDev61", BuiltinTab, &CreateTfmHigh_definition_encoder},
};

// Works as createRegistered does, over the other table: createBuiltin<0> calls
// CreateTfmAnalogModulator.
template <std::size_t Index>
TfmDev *createBuiltin(QWidget *owner)
{
    return kBuiltinRows[Index].factory(owner);
}

template <std::size_t... Index>
constexpr auto makeBuiltins(std::index_sequence<Index...>)
{
    // Positional like the list in makeRegistrations. Take care with enabledBy and key: both are
    // int, so swapping them would still compile.
    return std::array<TBuiltinPanel, sizeof...(Index)>{
        TBuiltinPanel{kBuiltinRows[Index].factoryName, kBuiltinRows[Index].enabledBy, kBuiltinRows[Index].key,
                      kBuiltinRows[Index].panelClass, kBuiltinRows[Index].caption, kBuiltinRows[Index].sheetName,
                      kBuiltinRows[Index].kind, &createBuiltin<Index>}...};
}

constexpr auto kBuiltins = makeBuiltins(std::make_index_sequence<kBuiltinRows.size()>{});

// The type codes behind the device pages. They are named arrays because TBuiltinPage keeps a span
// over them, which would dangle over a temporary.
constexpr std::array kEncoderTypes{1};
constexpr std::array kMux2OutTypes{2};
constexpr std::array kQamTypes{3};
constexpr std::array kQpskTypes{4};
constexpr std::array kDs3Types{5};
constexpr std::array kQpskToQamTypes{6};
constexpr std::array kScramblerTypes{8};
constexpr std::array kEncoder4In1Types{9};
// The one list here with two codes: types 11 and 15 share the page tabMux4Out.
constexpr std::array kMux4OutTypes{11, 15};
constexpr std::array kTeletextMuxTypes{12};
constexpr std::array kSuperEncoderTypes{13};

// The device pages of the main window itself.
constexpr std::array kPages{
    TBuiltinPage{"tabEncoder", "Encoder", kEncoderTypes},
    TBuiltinPage{"tabMux2Out", "Multiplexer", kMux2OutTypes},
    TBuiltinPage{"tabQam", "QAM  Modulator", kQamTypes},
    TBuiltinPage{"tabQpsk", "QPSK Modulator", kQpskTypes},
    TBuiltinPage{"tabDs3", "DS3 Network Adapter", kDs3Types},
    TBuiltinPage{"tabQpskToQam", "QPSK To QAM Adapter", kQpskToQamTypes},
    TBuiltinPage{"tabStandAloneScramble", "Stand Alone Scrambler", kScramblerTypes},
    TBuiltinPage{"tabEncoder4in1_General", "4 IN 1 Encoder", kEncoder4In1Types},
    TBuiltinPage{"tabMux4Out", "4 Out Multiplexer", kMux4OutTypes},
    TBuiltinPage{"tabTeletextMux", "Multiplexer(TeleText)", kTeletextMuxTypes},
    TBuiltinPage{"tabSuperEncoder", "Super Encoder", kSuperEncoderTypes},
};

} // namespace

// The conversion to a span copies no records. The array has static storage, so callers may keep
// the span, or pointers into it, for as long as the program runs.
std::span<const TPanelRegistration> PanelRegistrations()
{
    return kRegistrations;
}

std::span<const TBuiltinPanel> BuiltinPanels()
{
    return kBuiltins;
}

// The treeTypes spans inside the pages point at the static arrays above and stay valid equally
// long.
std::span<const TBuiltinPage> BuiltinPages()
{
    return kPages;
}

// Registers a type and then its subtypes, row by row. The 0x4F row, for example, leads to one
// RegisterDevInfo call and four RegisterSubtypeName calls, while a row without subtypes makes just
// the first call.
void RegisterAllDevicePanels()
{
    for (const TPanelRegistration &row : kRegistrations) {
        // The factory passed on is the generated createRegistered function, not the one named in
        // kRows. The names must be decoded as UTF-8 because the 0x78 row holds bytes outside
        // ASCII.
        RegisterDevInfo(row.type, 0, QString::fromUtf8(row.displayName), row.factory, row.lazy);
        for (const TSubtypeRegistration &sub : row.subtypes)
            RegisterSubtypeName(row.type, sub.subtype, QString::fromUtf8(sub.name));
    }
    // Stays after the loop, so that the types and subtype names are in place when the catalogue is
    // loaded.
    LoadDevClassCatalogue();
}

} // namespace orvik
