#include "toolbox/widgets/block_binding.h"

#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <utility>

namespace orvik {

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
    new TKeptState(this, [this] { Forget(); });
}

TBlockBinding::~TBlockBinding() = default;

bool TBlockBinding::setKept(const QByteArray &block, KeptFrom from)
{
    if (block.size() != layout().size)
        return false;
    m_kept = block;
    if (from != KeptFrom::Edit)
        m_filled = true;
    if (from == KeptFrom::Device) {
        m_read = true;
        NoteDeviceRead(m_form);
    }
    return true;
}

void TBlockBinding::RequireWritable() const
{
    if (!writable())
        throw ConversionError(ReadFirstMessage(PageNameOf(m_form, QString::fromUtf8(layout().name))));
}

void TBlockBinding::Forget()
{
    ++m_binding;
    m_read = false;
    m_filled = false;
    m_kept = QByteArray(layout().size, '\0');
    // A command block's controls hold what the operator typed, not what a device said.
    if (!m_requests.readRequest.isEmpty())
        Show();
}

void TBlockBinding::Show()
{
    m_binder.Show(m_kept);
    if (afterShow)
        afterShow(m_kept);
}

BlockExchangeResult TBlockBinding::Get()
{
    if (!m_address.isSet())
        return BlockExchangeResult::NotSent;
    QByteArray block(layout().size, '\0');
    const BlockExchangeResult result = ReadDeviceBlock(m_address.ip(), m_address.port(), m_requests, block);
    if (result != BlockExchangeResult::Ok)
        return result;
    m_kept = block;
    m_read = true;
    m_filled = true;
    NoteDeviceRead(m_form);
    Show();
    emit gotBlock();
    return result;
}

QByteArray TBlockBinding::Collect() const
{
    RequireWritable();
    QByteArray block = m_binder.Collect(SetStartBlock(layout(), m_kept));
    if (afterCollect)
        afterCollect(block);
    return block;
}

BlockExchangeResult TBlockBinding::Set()
{
    const QByteArray block = Collect(); // raises before anything is sent
    if (!m_address.isSet())
        return BlockExchangeResult::NotSent;
    m_kept = block;
    const BlockExchangeResult result = WriteDeviceBlock(m_address.ip(), m_address.port(), m_requests, block);
    emit setDone(result);
    if (m_requests.reReadAfterSet)
        Get();
    return result;
}

void TBlockBinding::OwnButtons(QAbstractButton *get, QAbstractButton *set)
{
    MarkDeviceButton(get, DeviceButtonRole::Reads);
    MarkDeviceButton(set, DeviceButtonRole::Writes);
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
        [this, binding](const Read &read) {
            if (binding != m_binding)
                return; // the panel was bound to another device meanwhile
            if (read.first == BlockExchangeResult::Ok) {
                m_kept = read.second;
                m_read = true;
                m_filled = true;
                NoteDeviceRead(m_form);
                Show();
                emit gotBlock();
            }
            emit polled(read.first);
        });
}

} // namespace orvik
