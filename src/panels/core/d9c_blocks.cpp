/*
 * Describes the TS switch's input choice and turns its rate replies into chart series. D9CRequests
 * supplies the commands that go with kD9CInputLayout. For the chart, D9CRateRequest picks the
 * request of a view, and D9CSeriesValues must be given the same view, as it rebuilds that request
 * to check and strip the echo.
 */
#include "panels/core/d9c_blocks.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD9CInputs[] = {{"ASI1", 0}, {"ASI2", 1}, {"ASI3", 2}, {"ASI4", 3}, {"ASI5", 4},
                                     {"ASI6", 5}, {"ASI7", 6}, {"ASI8", 7}, {"Auto", 8}};

constexpr TFieldRow kD9CInputRows[] = {
    ChoiceRow("cbInputSelect", 0, 1, kD9CInputs).Caption("Input Select"),
};

QByteArray d9cCommand(int command)
{
    QByteArray request("G", 1);
    request.append(char(kD9CDeviceType));
    request.append(char(command));
    return request;
}

double d9cWord(QByteArrayView payload, int index)
{
    const qsizetype at = qsizetype(index) * 4;
    // A word that is not fully present counts as 0, so a short reply still yields values for the
    // words it does carry.
    if (payload.size() < at + 4)
        return 0;
    std::uint32_t word = 0;
    // Goes from the highest byte down because the word is little-endian: E8 03 00 00 becomes 1000
    // and returns 1.0.
    for (int i = 3; i >= 0; --i)
        word = (word << 8) | std::uint8_t(payload[at + i]);
    return double(word) / 1000.0;
}

} // namespace

const TBlockLayout kD9CInputLayout{"D9C input choice", 1, kD9CInputRows, SetStart::LastRead};

TBlockRequests D9CRequests()
{
    TBlockRequests requests;
    requests.readRequest = d9cCommand(0xEF);
    requests.writeHeader = d9cCommand(0xEE);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

QByteArray D9CRateRequest(D9CView view)
{
    return d9cCommand(view == D9CView::OutputTotal ? 0xEC : 0xED);
}

std::array<double, kD9CSeries> D9CSeriesValues(D9CView view, QByteArrayView reply)
{
    std::array<double, kD9CSeries> values;
    // Series that the view does not fill below keep this value and stay off the chart.
    values.fill(kD9CHidden);
    const QByteArray request = D9CRateRequest(view);
    // A wrong echo leaves the payload empty, so the view's own series become 0 rather than hidden.
    const QByteArrayView payload = reply.startsWith(request) ? reply.sliced(request.size()) : QByteArrayView();
    switch (view) {
    case D9CView::InputEffective:
    case D9CView::InputTotal: {
        // Both input views use one 16-word reply: words 0 to 7 are the effective rates, words 8 to
        // 15 the totals.
        const int first = view == D9CView::InputEffective ? 0 : 8;
        for (int i = 0; i < 8; ++i)
            values[std::size_t(i)] = d9cWord(payload, first + i);
        break;
    }
    case D9CView::OutputTotal:
        values[0] = d9cWord(payload, 0);
        break;
    }
    return values;
}

} // namespace orvik::panels
