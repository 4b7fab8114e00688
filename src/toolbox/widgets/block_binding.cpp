#include "toolbox/widgets/block_binding.h"

#include "toolbox/widgets/conversion_guard.h"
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
}

TBlockBinding::~TBlockBinding() = default;

bool TBlockBinding::setKept(const QByteArray &block)
{
    if (block.size() != layout().size)
        return false;
    m_kept = block;
    return true;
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
    Show();
    emit gotBlock();
    return result;
}

QByteArray TBlockBinding::Collect() const
{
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
    using Read = std::pair<BlockExchangeResult, QByteArray>;
    return PollOffGuiThread<Read>(
        this, m_pollBusy,
        [ip, port, requests, size] {
            QByteArray block(size, '\0');
            const BlockExchangeResult result = ReadDeviceBlock(ip, port, requests, block);
            return Read{result, block};
        },
        [this](const Read &read) {
            if (read.first == BlockExchangeResult::Ok) {
                m_kept = read.second;
                Show();
                emit gotBlock();
            }
            emit polled(read.first);
        });
}

} // namespace orvik
