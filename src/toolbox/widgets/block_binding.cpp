#include "toolbox/widgets/block_binding.h"

#include "toolbox/transport/exchange_report.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <utility>

namespace orvik {

namespace {

ExchangeFailureKind FailureKind(BlockExchangeResult result)
{
    switch (result) {
    case BlockExchangeResult::NotSent:
        return ExchangeFailureKind::NotSent;
    case BlockExchangeResult::NotEcho:
        return ExchangeFailureKind::NotEchoed;
    case BlockExchangeResult::Short:
        return ExchangeFailureKind::ShortReply;
    case BlockExchangeResult::NoReply:
    case BlockExchangeResult::Ok:
        break;
    }
    return ExchangeFailureKind::NoReply;
}

} // namespace

// What an exchange of the GUI thread started with. The window's events run while it waits, so by
// the reply the binding may be gone, bound to another device or hidden: the reply is then dropped.
struct TBlockBinding::Exchange
{
    explicit Exchange(TBlockBinding *binding)
        : self(binding)
        , ip(binding->m_address.ip())
        , port(binding->m_address.port())
        , requests(binding->m_requests)
        , binding(binding->m_binding)
        , shown(binding->m_form && binding->m_form->isVisible())
    {
        binding->m_exchangeOut = true;
    }
    // False when the reply must be dropped.
    bool stillWanted() const
    {
        if (!self)
            return false;
        self->m_exchangeOut = false;
        return sameUnit() && (!shown || (self->m_form && self->m_form->isVisible()));
    }
    // The binding is still bound to the unit the exchange went to.
    bool sameUnit() const
    {
        return self && self->m_binding == binding && self->m_address.isSet() && self->m_address.ip() == ip
            && self->m_address.port() == port;
    }

    QPointer<TBlockBinding> self;
    QString ip;
    int port;
    TBlockRequests requests; // a copy: the binding's may change while it waits
    int binding;             // the binding's forget count: a forget meanwhile drops the reply
    bool shown;
};

QString TBlockBinding::blockName() const
{
    return m_partName.isEmpty() ? QString::fromUtf8(layout().name) : m_partName;
}

void TBlockBinding::tell(BlockExchangeResult result, const QString &action, const QString &ip, int port) const
{
    // The block is named: a page of several blocks gets a row for each that failed.
    ReportExchangeFailure(
        {ip, port, PageCaptionOf(m_form), action, FailureKind(result), QString(),
         blockName()});
}

TBlockBinding::TBlockBinding(QWidget *form, const TBlockLayout &layout, TBlockRequests requests,
                             TAddressGetters address)
    : QObject(form)
    , m_binder(form, layout)
    , m_requests(std::move(requests))
    , m_address(std::move(address))
    , m_kept(layout.size, '\0')
    , m_form(form)
    , m_pollBusy(std::make_shared<bool>(false))
{
    m_item = new TKeptItem(this, QString(), [this] { forgetBlock(); });
}

TBlockBinding::~TBlockBinding() = default;

bool TBlockBinding::setKept(const QByteArray &block, KeptFrom from)
{
    if (block.size() != layout().size)
        return false;
    m_kept = block;
    if (from == KeptFrom::File)
        m_item->FilledFromFile();
    else if (from == KeptFrom::Device)
        noteRead(boundPart());
    return true;
}

bool TBlockBinding::filledForBoundBlock() const
{
    return m_item->IsFilledFor(boundPart());
}

TUnitPart TBlockBinding::boundPart() const
{
    if (!m_address.isSet())
        return {QString(), 0, m_requests.readRequest};
    return {m_address.ip(), m_address.port(), m_requests.readRequest};
}

void TBlockBinding::noteRead(TUnitPart origin)
{
    m_read = true;
    m_item->Filled(std::move(origin));
    NoteDeviceRead(m_form);
}

void TBlockBinding::RequireWritable() const
{
    if (!writable())
        RequireFilled();
}

void TBlockBinding::RequireFilled() const
{
    RequireFilled(QString());
}

void TBlockBinding::RequireFilled(const QString &sends) const
{
    const QWidget *on = m_setButton ? static_cast<const QWidget *>(m_setButton.data()) : m_form.data();
    orvik::RequireFilled(std::vector<TKeptWrite>{KeptWrite()}, on, QString::fromUtf8(layout().name), sends);
}


void TBlockBinding::Forget()
{
    m_item->Clear();
    forgetBlock();
}

void TBlockBinding::forgetBlock()
{
    ++m_binding;
    m_read = false;
    m_kept = QByteArray(layout().size, '\0');
    // A command block's controls hold what the operator typed, not what a device said. The zeros
    // shown are no unit's: no list says a value of them.
    if (!m_requests.readRequest.isEmpty()) {
        Show();
        m_binder.ClearChoiceNotes();
    }
}

BlockExchangeResult TBlockBinding::TakeRead(BlockExchangeResult result, const QByteArray &block)
{
    if (!m_address.isSet())
        return BlockExchangeResult::NotSent;
    if (result == BlockExchangeResult::Ok && block.size() != layout().size)
        result = BlockExchangeResult::Short;
    if (result != BlockExchangeResult::Ok) {
        tell(result, QStringLiteral("Get"), m_address.ip(), m_address.port());
        return result;
    }
    m_kept = block;
    noteRead(boundPart());
    Show();
    emit gotBlock();
    return result;
}

void TBlockBinding::Show()
{
    m_binder.Show(m_kept);
    if (afterShow)
        afterShow(m_kept);
}

BlockExchangeResult TBlockBinding::Get()
{
    if (!m_address.isSet() || m_exchangeOut)
        return BlockExchangeResult::NotSent;
    const Exchange exchange(this);
    // The read may wait for seconds: a device job on copies of the address and requests, its
    // progress form with Cancel up meanwhile. Its block is taken only once the job is Done for the
    // unit it began with; any other ending (told by the runner) changes nothing.
    using Read = std::pair<BlockExchangeResult, QByteArray>;
    const TDeviceJobResult<Read> read = RunDeviceJob<Read>(
        m_form, QStringLiteral("Reading the %1").arg(blockName()),
        [ip = exchange.ip, port = exchange.port, requests = exchange.requests, size = layout().size](TDeviceJobState &) {
            QByteArray block(size, '\0');
            const BlockExchangeResult result = ReadDeviceBlock(ip, port, requests, block);
            return Read{result, block};
        });
    if (!exchange.stillWanted() || !read)
        return BlockExchangeResult::NotSent;
    const auto &[result, block] = *read;
    if (result != BlockExchangeResult::Ok) {
        tell(result, QStringLiteral("Get"), exchange.ip, exchange.port);
        return result;
    }
    m_kept = block;
    noteRead({exchange.ip, exchange.port, exchange.requests.readRequest});
    Show();
    emit gotBlock();
    return result;
}

QByteArray TBlockBinding::Collect() const
{
    RequireWritable();
    // Past a row's limits only the value read from the unit goes back: the kept block, once filled.
    QByteArray block = m_binder.Collect(SetStartBlock(layout(), m_kept), readBlock());
    if (afterCollect)
        afterCollect(block);
    return block;
}

QByteArray TBlockBinding::readBlock() const
{
    return filledForBoundBlock() ? m_kept : QByteArray();
}

BlockExchangeResult TBlockBinding::Set()
{
    const QByteArray block = Collect(); // raises before anything is sent
    if (!m_address.isSet() || m_exchangeOut)
        return BlockExchangeResult::NotSent;
    const Exchange exchange(this);
    // The write may wait for its echo for seconds: a device job on copies, as Get. After a Cancel
    // (told by the runner: the unit may hold the block) the kept block stays what was read.
    const TDeviceJobResult<BlockExchangeResult> written = RunDeviceJob<BlockExchangeResult>(
        m_form, QStringLiteral("Writing the %1").arg(blockName()),
        TJobWrites{exchange.ip, exchange.port, QStringLiteral("Set"), QStringLiteral("the %1 written").arg(blockName())},
        [ip = exchange.ip, port = exchange.port, requests = exchange.requests, block](TDeviceJobState &) {
            return WriteDeviceBlock(ip, port, requests, block);
        });
    if (!written) {
        exchange.stillWanted();
        return BlockExchangeResult::NotSent;
    }
    const BlockExchangeResult result = *written;
    // The unit holds the block only once it took it (also when the page was hidden meanwhile); a
    // write it did not take leaves what was read.
    if (result == BlockExchangeResult::Ok && exchange.sameUnit())
        m_kept = block;
    if (!exchange.stillWanted())
        return result;
    if (result != BlockExchangeResult::Ok)
        tell(result, QStringLiteral("Set"), exchange.ip, exchange.port);
    emit setDone(result);
    if (m_requests.reReadAfterSet)
        Get();
    return result;
}

BlockExchangeResult TBlockBinding::SetFromFile(const QByteArray &block, const QString &action)
{
    if (!m_address.isSet() || m_exchangeOut || block.size() != layout().size)
        return BlockExchangeResult::NotSent;
    const Exchange exchange(this);
    // A Cancel cannot call the datagram back once it went: it says the unit may hold the file.
    m_fileSetCancelled = false;
    const std::optional<BlockExchangeResult> result = RunDeviceJob<BlockExchangeResult>(
        m_form, QStringLiteral("Sending the file to the device"),
        TJobWrites{exchange.ip, exchange.port, action, QStringLiteral("part of the file")},
        [ip = exchange.ip, port = exchange.port, requests = exchange.requests, block](TDeviceJobState &) {
            return WriteDeviceBlock(ip, port, requests, block);
        });
    m_fileSetCancelled = !result;
    if (!exchange.stillWanted() || !result)
        return BlockExchangeResult::NotSent;
    if (*result != BlockExchangeResult::Ok) {
        tell(*result, action, exchange.ip, exchange.port);
    } else {
        setKept(block, KeptFrom::File);
        Show();
    }
    emit setDone(*result);
    return *result;
}

void TBlockBinding::OwnButtons(QAbstractButton *get, QAbstractButton *set)
{
    DeclareControl(get, DeviceButtonRole::Reads);
    DeclareControl(set, DeviceButtonRole::Writes);
    m_setButton = set;
    if (get)
        connect(get, &QAbstractButton::clicked, this, [this] { Get(); });
    if (set)
        connect(set, &QAbstractButton::clicked, this, [this] { GuardConversion([this] { Set(); }, m_form); });
}

bool TBlockBinding::Poll()
{
    if (!m_address.isSet())
        return false;
    // Everything the worker needs is copied here, on the GUI thread; it touches nothing else.
    const QString ip = m_address.ip();
    const int port = m_address.port();
    const TBlockRequests requests = m_requests;
    const int size = layout().size;
    const int binding = m_binding;
    using Read = std::pair<BlockExchangeResult, QByteArray>;
    return PollOffGuiThread<Read>(
        this, m_pollBusy,
        [ip, port, requests, size] {
            QByteArray block(size, '\0');
            const BlockExchangeResult result = ReadDeviceBlock(ip, port, requests, block);
            return Read{result, block};
        },
        [this, binding, ip, port, readRequest = requests.readRequest](const Read &read) {
            if (binding != m_binding || m_address.ip() != ip || m_address.port() != port)
                return; // the panel was bound to another device meanwhile: not its block
            if (read.first == BlockExchangeResult::Ok) {
                m_pollFailTold = false;
                m_kept = read.second;
                noteRead({ip, port, readRequest});
                Show();
                emit gotBlock();
            } else if (!m_pollFailTold) {
                // A poll that keeps failing is told once, until it reads again.
                m_pollFailTold = true;
                tell(read.first, QStringLiteral("status poll"), ip, port);
            }
            emit polled(read.first);
        });
}

TKeptWrite KeptWriteOf(const TBlockBinding *block)
{
    if (!block || block->requests().readRequest.isEmpty())
        return {};
    return block->KeptWrite();
}

void RequireFilled(std::initializer_list<const TBlockBinding *> blocks, const QWidget *control, const QString &page)
{
    std::vector<TKeptWrite> writes;
    for (const TBlockBinding *block : blocks)
        writes.push_back(KeptWriteOf(block));
    RequireFilled(writes, control, page);
}

} // namespace orvik
