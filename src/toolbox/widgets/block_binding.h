#pragma once

#include "toolbox/transport/address_getters.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <initializer_list>
#include <memory>

class QAbstractButton;

namespace orvik {

// One block of a panel: its layout, the kept bytes (zeros at first), its requests, the address
// getters and a binder over the panel's controls.
//
//   m_params = new TBlockBinding(this, kDtmbLayout, {QByteArray("GT\x03"), QByteArray("GT\x04")},
//                                {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
//   m_params->binder().Bind();
//   m_params->OwnButtons(btnGet, btnSet);
//
// Get replaces the kept bytes only from a complete echoed reply, then shows them: a failed read
// changes nothing a later Set writes back. Set collects every row into the layout's start block
// (all or nothing), writes it, keeps it, and re-reads when the requests say so. Poll reads a block
// off the GUI thread and applies it on the GUI thread. A failed Get, Set or Poll is told as a report
// row (a poll once until it reads again); a reply that comes after the binding was bound to another
// device, hidden or destroyed is dropped.
//
// Rebinding forgets: the binding keeps where its block came from as a TKeptItem of its form, so when
// the device panel it lives in is bound to another device the kept block goes back to zeros, the
// controls show that, and a late poll reply of the device left behind is dropped. A block the device
// can be asked for (a read request is set) is written only once it was filled since binding: read
// from the bound device (Get, Poll, or a block the panel read itself and handed over with
// KeptFrom::Device) or loaded from a file (KeptFrom::File); before that Set and Collect refuse with
// "Read the device first", naming the page. This holds whatever the layout starts a Set from: a
// LastRead layout would send its undeclared bytes as zeros or as another device's, and a Zeros or
// AllOnes layout would send the zeros its controls show before a read (an address of 0.0.0.0, a
// frequency of 0). A block without a read request is a command: it is writable without a read.
//
// A Set that writes several blocks checks them all at once before its first datagram:
//
//   RequireFilled({m_outputs, m_serviceIp}, btnSet, QStringLiteral("Parameters"));
class TBlockBinding : public QObject
{
    Q_OBJECT

public:
    TBlockBinding(QWidget *form, const TBlockLayout &layout, TBlockRequests requests, TAddressGetters address);
    ~TBlockBinding() override;

    const TBlockLayout &layout() const { return m_binder.layout(); }
    TBlockBinder &binder() { return m_binder; }
    const TBlockRequests &requests() const { return m_requests; }
    // Changes the address getters (a sub-frame whose owner hands them over after construction).
    void setAddress(TAddressGetters address) { m_address = std::move(address); }
    // What a row of a failed exchange calls the block, where a page holds several of one layout
    // ("QAM v2 output part 2"); the layout's name unless given.
    void setPartName(const QString &name) { m_partName = name; }
    // Changes the requests (a frame whose card or output pair chooses the block).
    void setRequests(TBlockRequests requests) { m_requests = std::move(requests); }

    // Where a block handed to setKept comes from: an edit of the kept block (a preset, a snapped
    // value), a read of the bound device that the panel made itself, or a file the operator loaded.
    enum class KeptFrom { Edit, Device, File };

    // The kept block (layout().size bytes).
    const QByteArray &kept() const { return m_kept; }
    // Replaces the kept block without showing it; false (nothing changes) when the size is not the
    // layout's. Device and File make the block writable (see above); Device also counts as a read.
    bool setKept(const QByteArray &block, KeptFrom from = KeptFrom::Edit);
    // Whether the bound device was read since binding, and whether a Set may write (read, or loaded
    // from a file, or a command block). A block read from one address, or with one read request (a
    // frame whose card or output channel chooses the block), is not written to another.
    bool readSinceBinding() const { return m_read; }
    bool writable() const { return filledForBoundBlock() || m_requests.readRequest.isEmpty(); }
    // Raises ConversionError ("Read the device first", naming the page) unless writable().
    void RequireWritable() const;
    // Raises the same unless the block was read from the bound device (or loaded from a file), also
    // for a command block.
    void RequireFilled() const;
    // The same before a press that sends something else than the block (a command to a unit whose
    // block must be read first): the refusal names what it would have sent ("the DPD command").
    void RequireFilled(const QString &sends) const;
    // Where the block came from: the record a write checks (cleared by rebinding).
    const TKeptItem *item() const { return m_item; }
    // The unit and part a write of the block goes to now: the bound address and the read request.
    TUnitPart boundPart() const;
    // The item with the part a write goes to now, for a check over several items (RequireFilled).
    TKeptWrite KeptWrite() const { return {m_item, boundPart()}; }
    // Back to the state after construction: kept block zeros and shown, not read, polls on their
    // way dropped. Run by the panel when it is bound to another device.
    void Forget();
    // Shows the kept block.
    void Show();

    // Panel handlers of fields the rows do not cover: `afterShow` runs after every Show with the
    // shown block; `afterCollect` may change the collected block (and may raise ConversionError,
    // which aborts the Set before anything is sent).
    std::function<void(const QByteArray &block)> afterShow;
    std::function<void(QByteArray &block)> afterCollect;

    // Reads the block as a device job (its progress form and Cancel up while it waits); on Ok the
    // kept bytes are replaced and shown. The result of the read; NotSent when the job did not end
    // Done for the unit it began with (the runner told it) or another exchange of the block is out.
    BlockExchangeResult Get();
    // The end of a read of the block that a device job made with requests() on copies, taken on the
    // window's thread once the job was Done for the unit bound now: Ok keeps and shows `block` as Get
    // does; any other result is told as Get tells it, naming the block, and changes nothing.
    BlockExchangeResult TakeRead(BlockExchangeResult result, const QByteArray &block);
    // Collects (raises ConversionError before anything is sent), writes as a device job as Get
    // reads, keeps the written block once the unit took it (a write it did not take, or a Cancel,
    // keeps what was read), re-reads when asked. The result of the write; NotSent when the job did
    // not end Done.
    BlockExchangeResult Set();
    // Writes a whole block the panel holds apart from its controls (a loaded file, already checked)
    // as a device job: the progress form ticks and Cancel sends nothing more. Only once the device
    // took it is it kept as a file's block and shown; a cancelled or failed write changes nothing (a
    // failure is told as `action`). The result of the write (NotSent when cancelled).
    BlockExchangeResult SetFromFile(const QByteArray &block, const QString &action);
    // Whether the last SetFromFile ended by a Cancel (told as "cancelled; the unit may hold part of
    // the file" under `action`).
    bool fileSetCancelled() const { return m_fileSetCancelled; }
    // The block Set would send now (collected into the start block), without sending it. Refuses as
    // Set does before the block was filled since binding.
    QByteArray Collect() const;
    // The kept block when it is the bound unit's (read from it or written to it), else empty: the
    // `read` of TBlockBinder::Collect for rows other binders collect into this block.
    QByteArray readBlock() const;

    // Connects the panel's Get and Set buttons: Get runs Get, Set runs Set through GuardConversion.
    // Marks them as the buttons that read and write (DeclareControl).
    void OwnButtons(QAbstractButton *get, QAbstractButton *set);

    // Status poll: reads the block on a worker thread and applies the result on the GUI thread
    // (kept bytes replaced and shown, `polled` emitted). No usable reply changes nothing. A poll
    // asked for while one is running is skipped. Returns false when skipped or no address is set.
    bool Poll();
    bool pollBusy() const { return *m_pollBusy; }
    // A Get or Set of this block is waiting for the device (the window's events run meanwhile);
    // another Get or Set does nothing until it is over.
    bool exchangeOut() const { return m_exchangeOut; }

signals:
    void gotBlock();                            // after a Get or a Poll that replaced the kept block
    void setDone(orvik::BlockExchangeResult result);
    void polled(orvik::BlockExchangeResult result);

private:
    struct Exchange;
    bool filledForBoundBlock() const;
    void noteRead(TUnitPart origin);
    void forgetBlock();
    // A failed exchange is told: a report row naming the page and what was asked.
    void tell(BlockExchangeResult result, const QString &action, const QString &ip, int port) const;
    // What the rows and the progress form call the block.
    QString blockName() const;

    TBlockBinder m_binder;
    TBlockRequests m_requests;
    TAddressGetters m_address;
    QByteArray m_kept;
    bool m_read = false;
    TKeptItem *m_item = nullptr; // filled from (address, port, read request), or from a file
    int m_binding = 0; // counts Forget calls: a poll started before one is dropped
    QPointer<QWidget> m_form;
    QPointer<QAbstractButton> m_setButton; // names the page in a refusal where the form is the whole panel
    std::shared_ptr<bool> m_pollBusy;
    bool m_exchangeOut = false;
    bool m_pollFailTold = false;
    bool m_fileSetCancelled = false;
    QString m_partName;
};

// The check of a Set that writes several blocks (and maybe other kept items), before its first
// datagram: raises ConversionError naming the page `control` lives on (else `page`) unless every
// block with a read request was filled for where it goes now (TBlockBinding::writable). Null entries
// are skipped.
void RequireFilled(std::initializer_list<const TBlockBinding *> blocks, const QWidget *control, const QString &page);
// The TKeptWrite of a block for that check, to combine it with other items; an empty item for a
// command block.
TKeptWrite KeptWriteOf(const TBlockBinding *block);

// What a panel's Get reads in one job: the unit's hardware variant (and whether the unit answered
// it), the panel's parameter block, and one read of the panel's own.
template <class More>
struct TVariantBlockReads
{
    unsigned variant = 0;
    bool variantAnswered = false;
    BlockExchangeResult params = BlockExchangeResult::NotSent;
    QByteArray block;
    More more{};
};

// Reads the hardware variant, `params`'s block and `more` in turn as one device job of three steps,
// on copies of the address and of the block's requests (`more` gets the address and must hold only
// copies). A Cancel ends it between steps and nothing of it is taken; the caller takes the block
// with params->TakeRead.
template <class More>
TDeviceJobResult<TVariantBlockReads<More>> ReadVariantBlockAndMore(QWidget *owner, const QString &caption,
                                                                   const QString &ip, int port,
                                                                   const TBlockBinding &params,
                                                                   std::function<More(const QString &ip, int port)> more)
{
    return RunDeviceJob<TVariantBlockReads<More>>(
        owner, caption,
        [ip, port, requests = params.requests(), size = params.layout().size,
         more = std::move(more)](TDeviceJobState &job) {
            TVariantBlockReads<More> got;
            job.Step(0, 3);
            got.variant = QueryHardwareVariant(ip, port, &got.variantAnswered);
            if (job.Cancelled())
                return got;
            job.Step(1, 3);
            got.block = QByteArray(size, '\0');
            got.params = ReadDeviceBlock(ip, port, requests, got.block);
            if (job.Cancelled())
                return got;
            job.Step(2, 3);
            got.more = more(ip, port);
            return got;
        });
}

} // namespace orvik
