#include "toolbox/widgets/block_binding.h"

#include "toolbox/widgets/conversion_guard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThreadPool>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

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
    if (*m_pollBusy || !m_address.isSet())
        return false;
    *m_pollBusy = true;
    // Everything the worker needs is copied here, on the GUI thread; it touches nothing else.
    const QString ip = m_address.ip();
    const int port = m_address.port();
    const TBlockRequests requests = m_requests;
    const int size = layout().size;
    QPointer<TBlockBinding> self(this);
    std::shared_ptr<bool> busy = m_pollBusy;
    QThreadPool::globalInstance()->start([ip, port, requests, size, self, busy] {
        QByteArray block(size, '\0');
        const BlockExchangeResult result = ReadDeviceBlock(ip, port, requests, block);
        // Applied on the GUI thread; dropped when the binding is gone by then.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, busy, result, block] {
                *busy = false;
                if (!self)
                    return;
                if (result == BlockExchangeResult::Ok) {
                    self->m_kept = block;
                    self->Show();
                    emit self->gotBlock();
                }
                emit self->polled(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace orvik
