/*
 * Stores the read requests an object declares in a dynamic property on it, and gathers them over
 * an object tree together with those of its block bindings. The gathered list then serves to tell
 * datagrams that only read from those that may carry data.
 */
#include "toolbox/widgets/read_requests.h"

#include "toolbox/widgets/block_binding.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

namespace orvik {

namespace {

constexpr char kReadRequestsProperty[] = "orvikReadRequests";
constexpr int kHeaderLength = 3;

void collect(const QObject *object, std::vector<TReadRequest> &requests)
{
    const QVariantList declared = object->property(kReadRequestsProperty).toList();
    // The list is flat, prefix then length, so two requests fill four entries, read at 0 and 2. An
    // unpaired last entry is ignored.
    for (int i = 0; i + 1 < declared.size(); i += 2)
        requests.push_back({declared[i].toByteArray(), declared[i + 1].toInt()});
    if (const auto *binding = qobject_cast<const TBlockBinding *>(object))
        if (!binding->requests().readRequest.isEmpty())
            requests.push_back({binding->requests().readRequest, 0});
}

} // namespace

bool TReadRequest::Matches(const QByteArray &datagram) const
{
    // With a three-byte prefix, length 4 accepts any fourth byte, while length 0 accepts exactly
    // the three bytes.
    const int whole = length > 0 ? length : int(prefix.size());
    return !prefix.isEmpty() && datagram.size() == whole && datagram.startsWith(prefix);
}

void DeclareReadRequests(QObject *owner, std::initializer_list<TReadRequest> requests)
{
    if (!owner)
        return;
    // New requests join those already declared, so repeated calls add up.
    QVariantList declared = owner->property(kReadRequestsProperty).toList();
    for (const TReadRequest &request : requests)
        declared << request.prefix << request.length;
    owner->setProperty(kReadRequestsProperty, declared);
}

std::vector<TReadRequest> DeclaredReadRequestsUnder(const QObject *root)
{
    std::vector<TReadRequest> requests;
    if (!root)
        return requests;
    // findChildren returns all descendants but not the root itself.
    collect(root, requests);
    for (const QObject *object : root->findChildren<QObject *>())
        collect(object, requests);
    return requests;
}

bool IsReadOrDataFree(const QByteArray &datagram, const std::vector<TReadRequest> &requests)
{
    if (datagram.size() <= kHeaderLength)
        return true;
    for (const TReadRequest &request : requests)
        if (request.Matches(datagram))
            return true;
    return false;
}

TReadRequest ConfigBackupReadRequest()
{
    // The explicit size keeps the zero bytes, at which a plain C string would end.
    return {QByteArray("\x47\xb0\x00\x00", 4), 0};
}

} // namespace orvik
