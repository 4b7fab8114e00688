/*
 * Runs TS packets through libdvbpsi and copies the NIT it reports into Qt values that outlive the
 * library's structures. DecodeNitWithDvbpsi attaches a demux whose new-table callback subscribes
 * onNit for the NIT; both callbacks run inside the packet pushes and share the Context on its
 * stack, so the result is complete before the handle is torn down.
 */
#include "dvbpsi_nit_decoder.h"

#include <cstdint>
#include <cstdio>

extern "C" {
#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/nit.h>
}

namespace orvik::test {

namespace {

struct Context {
    std::optional<DecodedNit> result;
    int networkId = 0;
};

QList<std::pair<int, QByteArray>> descriptors(dvbpsi_descriptor_t *d)
{
    QList<std::pair<int, QByteArray>> out;
    // The body is copied, since the list belongs to the table that onNit deletes.
    for (; d; d = d->p_next)
        out.append({d->i_tag, QByteArray(reinterpret_cast<const char *>(d->p_data), d->i_length)});
    return out;
}

void onNit(void *data, dvbpsi_nit_t *nit)
{
    auto *ctx = static_cast<Context *>(data);
    DecodedNit n;
    n.networkId = nit->i_network_id;
    n.version = nit->i_version;
    n.currentNext = nit->b_current_next;
    n.descriptors = descriptors(nit->p_first_descriptor);
    for (dvbpsi_nit_ts_t *ts = nit->p_first_ts; ts; ts = ts->p_next) {
        DecodedNit::Ts t;
        t.tsId = ts->i_ts_id;
        t.originalNetworkId = ts->i_orig_network_id;
        t.descriptors = descriptors(ts->p_first_descriptor);
        n.streams.append(t);
    }
    // A later table replaces an earlier one, so the last one reported wins; the table itself is
    // the callback's to free.
    ctx->result = n;
    dvbpsi_nit_delete(nit);
}

void onNewTable(dvbpsi_t *handle, uint8_t tableId, uint16_t extension, void *data)
{
    if (tableId == 0x40)
        dvbpsi_nit_attach(handle, tableId, extension, onNit, data);
}

void onMessage(dvbpsi_t *, const dvbpsi_msg_level_t, const char *msg)
{
    std::fprintf(stderr, "libdvbpsi: %s\n", msg);
}

} // namespace

std::optional<DecodedNit> DecodeNitWithDvbpsi(const QByteArray &packets, int networkId)
{
    Context ctx;
    ctx.networkId = networkId;
    dvbpsi_t *handle = dvbpsi_new(&onMessage, DVBPSI_MSG_WARN);
    if (!handle)
        return std::nullopt;
    if (!dvbpsi_AttachDemux(handle, onNewTable, &ctx)) {
        dvbpsi_delete(handle);
        return std::nullopt;
    }
    // The push takes a non-const pointer, hence the copy; a tail shorter than 188 bytes is not
    // pushed.
    QByteArray copy = packets;
    for (qsizetype at = 0; at + 188 <= copy.size(); at += 188)
        dvbpsi_packet_push(handle, reinterpret_cast<uint8_t *>(copy.data() + at));
    dvbpsi_nit_detach(handle, 0x40, static_cast<uint16_t>(networkId));
    dvbpsi_DetachDemux(handle);
    dvbpsi_delete(handle);
    return ctx.result;
}

} // namespace orvik::test
