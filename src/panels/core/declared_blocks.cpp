/*
 * Gathers the addresses of the block layouts into one table, so that code can go through them
 * without knowing the panels they come from. The layouts themselves are defined elsewhere, for
 * instance the DS3 modulator's and the encoder channel records', and the table neither owns nor
 * copies them. It is built once, on the first call, and then shared by every caller as a read-only
 * list. Nothing registers itself: a layout is in the table only if it is written into the list by
 * hand, with its header included above.
 */
#include "panels/core/declared_blocks.h"

#include "editors/core/frames_dvbt_out.h"

#include "panels/core/qam_large_output_blocks.h"

#include "panels/core/d0e_blocks.h"
#include "panels/core/ip_encoder_blocks.h"
#include "panels/core/d61_blocks.h"
#include "panels/core/d71_blocks.h"
#include "panels/core/d11_blocks.h"
#include "panels/core/d5b_blocks.h"
#include "panels/core/d12_blocks.h"
#include "panels/core/d13_blocks.h"
#include "panels/core/d14_blocks.h"
#include "panels/core/d51_blocks.h"
#include "panels/core/d3_blocks.h"
#include "panels/core/d4_blocks.h"
#include "panels/core/d4a_blocks.h"
#include "panels/core/d4d_blocks.h"
#include "panels/core/da2_blocks.h"
#include "panels/core/d4f_blocks.h"
#include "panels/core/d57_blocks.h"
#include "panels/core/d63_blocks.h"
#include "panels/core/d9a_blocks.h"
#include "panels/core/d9c_blocks.h"
#include "panels/core/d68_blocks.h"
#include "panels/core/d68_mux_blocks.h"
#include "panels/core/d83_blocks.h"
#include "panels/core/d78_blocks.h"
#include "panels/core/d92_blocks.h"
#include "panels/core/da0_blocks.h"
#include "panels/core/d65_blocks.h"
#include "panels/core/d75_blocks.h"
#include "panels/core/scrambler_blocks.h"
#include "panels/core/d66_blocks.h"
#include "panels/core/d87_blocks.h"
#include "panels/core/encoder_channel_record.h"
#include "panels/core/ip_gateway_blocks.h"
#include "panels/core/d79_blocks.h"
#include "panels/core/d93_blocks.h"
#include "panels/core/qam_card_blocks.h"
#include "panels/core/qam_mux_blocks.h"
#include "panels/core/d4f_mux_blocks.h"
#include "panels/core/d76_blocks.h"
#include "panels/core/d90_blocks.h"
#include "panels/core/d94_blocks.h"
#include "panels/core/d70_blocks.h"
#include "panels/core/d88_blocks.h"
#include "panels/core/d89_blocks.h"
#include "panels/core/d80_blocks.h"
#include "panels/core/d4e_blocks.h"
#include "panels/core/d85_blocks.h"
#include "panels/core/d10_blocks.h"
#include "panels/core/ds3_modulator_blocks.h"
#include "panels/core/tuner_record_blocks.h"

namespace orvik::panels {

// The table is a function's static rather than a global, so it is built when first asked for, and
// concurrent first calls wait for the one that builds it. A call made while other static objects
// are still being set up gets the right addresses, but cannot count on the layouts behind them
// being constructed yet. If building throws, the next call tries again.
const std::vector<const TBlockLayout *> &DeclaredBlocks()
{
    // Each entry must be the address of a single layout that lives as long as the program. Arrays
    // are therefore listed element by element, as with kD89OutParamsLayout[0] and [1]; a third
    // element would need its own line. Entries written with parentheses call a function that
    // returns a reference, and those calls run while the table is built. Variants count as
    // separate layouts: kD66ChannelSdLayout and kD66ChannelHdLayout are both 104 bytes long but
    // offer different resolution lists. Nothing notices a forgotten layout, and one listed twice
    // is visited twice.
    static const std::vector<const TBlockLayout *> kAll{
        &kDvbtParamLayout,
        &kD4EQamLayout, &kD4EDvbcLayout, &kD4EDvbsLayout, &kD4EDvbtLayout, &kD85Layout, &kDs3QamLayout,
        &kD10SatelliteLayout, &kD10QamInputLayout,
        &kDtmbParamLayout,
        &kSfnParamLayout,
        &kSfnStatusLayout,
        &kD51Layout,
        &kTsOverIpStreamLayout,
        &kTsOverIpEncryptLayout,
        &kTsOverIpInputLayout,
        &kTsOverIpRatesLayout,
        &kD3Layout,
        &kD4Layout,
        &kD63Layout,
        &kD9AChannelLayout, &kD9ACommonLayout, &kD9BChannelLayout, &kD9BCommonLayout,
        &kD68ParamLayout,
        &kD68NetLayout,
        &kD68MuxLayout,
        &kD83ParamLayout,
        &kD83LayerLayout,
        &kD88ParamLayout,
        &kDA2ParamLayout, &kDA2StatusLayout, &kDA2OutputLayout, &kDA2SfnLayout, &kDA2GatewayLayout,
        &kD89OutParamsLayout[0], &kD89OutParamsLayout[1], &kD89CommonLayout, &kD89TsIdsLayout[0],
        &kD89TsIdsLayout[1], &kD89SiLayersLayout[0], &kD89SiLayersLayout[1], &kD89SfnCommonLayout[0],
        &kD89SfnCommonLayout[1], &kD89SfnSiteLayout[0], &kD89SfnSiteLayout[1],
        &kD80TsConfigLayout, &kD80IpStreamLayout, &kD80NetworkLayout,
        &kD78ParamLayout,
        &kD78AvLayout,
        &kD78IsdbOutLayout,
        &kD78SiLayerLayout,
        &kD78TablePeriodLayout,
        &kD78NetworkIdLayout,
        &kD78OutputLayout,
        &kD78SelectLayout,
        &kD78BissLayout,
        &kD92ParamLayout,
        &kD92TranscodeLayout,
        &kDA0ParamLayout,
        &kDA0RateLayout,
        &kDA0NetworkLayout,
        &kDA0StatusLayout,
        &kE1AsiToE1Layout,
        &kE1ToAsiLayout,
        &kE1StatusLayout,
        &kD65OutputsLayout,
        &kD65ServiceIpLayout,
        &kD65RatesLayout,
        &kD75Layout,
        &kScramblerConfigLayout,
        &kScramblerConfigLayoutLe,
        &kD70ConfigLayout,
        &kD66ParamLayout,
        &kD66ChannelSdLayout,
        &kD66ChannelHdLayout,
        &kD87ChannelLayout,
        &kD57ChannelLayout,
        &kD57ParamLayout,
        &kD87ParamLayout,
        &kD69RemoteLayout,
        &kIpgwAddressLayout,
        &kIpgwAddressLayout13,
        &kIpgwAddressLayoutIgmp,
        &kD72PanelLayout,
        &kD79NetLayout,
        &kD93RecordLayoutA,
        &kD93RecordLayoutB,
        &kQamServiceAddressLayout,
        &kQamGatewayLayout,
        &kDataShareLayout,
        &kD4AEitTimesLayout,
        &kPacketCountLayout,
        &kD4FAntiJitterLayout, &kD4FBatLayout, &kD4FDvbtLayout,
        &frames::DvbtOutLayout(), // the second DVB-T design's frame on the 0x4F card page
        &kMuxPrgRecordLayout,
        &kMuxPrgRecordFirstLayout,
        &kMuxTsParamsLayout,
        &kMuxTsParams16Layout,
        &kMuxOutputBitrateLayout,
        &kMuxServiceBlockLayout,
        &kIpInputEntryLayout,
        &kInputSelectRecordLayout,
        &kQamOutputLayout,
        &kQamOutputLayout52,
        &kQamOutputStatusLayout,
        &kQamInputLayout,
        &kQamInputLayout16,
        &kQamInputStatusLayout,
        &kQamInputStatusLayout24,
        &kQamLargeOutputLayout,
        &kQamLargeOutputLayout4F,
        &kQamV2OutputLayout,
        &kD76ParamLayout,
        &kD4BParamLayout,
        &kD5BParamLayout,
        &kD94ParamLayout,
        &kD9CInputLayout,
        &kIpEncoderLayout,
        &kSdiEncoderLayout,
        &kIpEncoderDelayGopLayout,
        &kIpEncoderServiceLayout,
        &kHdEncoderLayout,
        &kHdEncoder2Layout,
        &kHdEncoder2Output1Layout,
        &kHdEncoder2Output2Layout,
        &kD71RecordLayout,
        &kD73RecordLayout,
        &kD71TailLayout,
        &kD73MainLayout,
        &kD71ProfileEntryLayout,
        &kD71ProgramEntryLayout,
        &kD71ServiceIpEntryLayout,
        &kD71MacEntryLayout,
        &kD71GatewayMaskEntryLayout,
        &kD73NetEntryLayout,
        &TunerRecordLayout(),
        &D93TunerBlockLayout(),
        &QamTunerBlock8Layout(),
        &QamTunerBlock6Layout(),
        &D88TunerRecordsLayout(),
        &DA2TunerRecordsLayout(),
        &Out4QamRecordLayout(),
        &D80PassTableLayout(),
    };
    // The reference stays valid until the statics are destroyed at exit, so the destructor of a
    // static object completed before the first call must not use it. The order of entries carries
    // no meaning here; find a layout by its address or contents, not by its index.
    return kAll;
}

} // namespace orvik::panels
