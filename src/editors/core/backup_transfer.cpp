#include "editors/core/backup_transfer.h"

#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/udp_socket.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace orvik {

namespace {

using TransferId = std::array<std::uint8_t, 4>;
using TransferBuffer = std::array<std::uint8_t, 2048>;

// Upload datagrams after the opening one: 0x01 id data, 0x02 id.
constexpr std::uint8_t kUploadData = 0x01;
constexpr std::uint8_t kUploadEnd = 0x02;
// Download reply whose first byte ends the transfer.
constexpr std::uint8_t kDownloadEnd = 0x02;
// Block requests of one download: the block number is 16 bits.
constexpr std::uint32_t kMaxBlockRequests = 65536;

bool SameId(const std::uint8_t *p, const TransferId &id)
{
    return std::equal(id.begin(), id.end(), p);
}

bool WriteFileAtomically(const QString &fileName, std::span<const std::uint8_t> bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto size = static_cast<qint64>(bytes.size());
    if (size && file.write(reinterpret_cast<const char *>(bytes.data()), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ReadImageFile(const QString &fileName, TData &data)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(kMaxConfigImage))
        return false;
    data.SetSize(static_cast<int>(file.size()));
    const auto size = static_cast<qint64>(data.Size());
    return size == 0 || file.read(reinterpret_cast<char *>(data.Data()), size) == size;
}

} // namespace

bool UploadConfig(const QString &ip, int port, std::span<const std::uint8_t> image, int timeoutMs)
{
    if (image.size() > kMaxConfigImage)
        return false;
    CUdpSocket socket;
    socket.Open(ip, port);
    if (!socket.IsOpen())
        return false;

    TransferBuffer buf{};
    const auto size = static_cast<std::uint32_t>(image.size());
    buf[0] = 0x47;
    buf[1] = 0xB1;
    WriteBe16(buf.data() + 2, kConfigBlockSize);
    WriteBe32(buf.data() + 4, size);
    socket.Send(std::span(buf).first(8));
    socket.SetRecvTimeout(timeoutMs);

    TransferId id{};
    const size_t blocks = (image.size() + kConfigBlockSize - 1) / kConfigBlockSize;
    std::vector<bool> sent(blocks, false);
    size_t unsent = blocks;
    bool opened = false;
    int n = socket.Recv(buf);
    if (n >= 6) {
        opened = true;
        size_t block = ReadBe16(buf.data());
        std::copy_n(buf.data() + 2, 4, id.begin());
        // Each block may be asked for again, but a device that never moves on must not hold us.
        size_t budget = 4 * blocks + 16;
        while (unsent > 0 && block < blocks && budget-- > 0) {
            const size_t offset = block * kConfigBlockSize;
            const size_t length = std::min<size_t>(kConfigBlockSize, image.size() - offset);
            buf[0] = kUploadData;
            std::copy(id.begin(), id.end(), buf.begin() + 1);
            std::memcpy(buf.data() + 5, image.data() + offset, length);
            socket.Send(std::span(buf).first(5 + length));
            if (!sent[block]) {
                sent[block] = true;
                --unsent;
            }
            n = socket.Recv(buf);
            if (n < 6 || unsent == 0)
                break;
            const size_t next = ReadBe16(buf.data());
            if ((next != block && next != block + 1) || !SameId(buf.data() + 2, id))
                break;
            block = next;
        }
    }
    buf[0] = kUploadEnd;
    std::copy(id.begin(), id.end(), buf.begin() + 1);
    socket.Send(std::span(buf).first(5));
    socket.Close();
    return opened && unsent == 0;
}

int DownloadConfig(const QString &ip, int port, TData &data, int timeoutMs, bool *complete)
{
    if (complete)
        *complete = false;
    CUdpSocket socket;
    socket.Open(ip, port);
    if (!socket.IsOpen())
        return 0;

    TransferBuffer buf{};
    const std::uint8_t opening[4] = {0x47, 0xB0, 0x00, 0x00};
    socket.Send(opening);
    socket.SetRecvTimeout(timeoutMs);
    int n = socket.Recv(buf);
    if (n < 9)
        return 0;
    TransferId id;
    std::copy_n(buf.data() + 1, 4, id.begin());
    const std::uint32_t size = ReadBe32(buf.data() + 5);
    if (size > kMaxConfigImage)
        return 0;
    data.SetSize(static_cast<int>(size));

    size_t missing = size;
    size_t position = 0;
    bool done = false;
    for (std::uint32_t request = 0; request < kMaxBlockRequests; ++request) {
        std::uint8_t blockRequest[6];
        WriteBe16(blockRequest, static_cast<std::uint16_t>(request));
        std::copy(id.begin(), id.end(), blockRequest + 2);
        socket.Send(blockRequest);
        n = socket.Recv(buf);
        if (n < 1)
            break;
        if (buf[0] == kDownloadEnd) {
            done = missing == 0;
            break;
        }
        if (n < 5 || !SameId(buf.data() + 1, id))
            break;
        const size_t take = std::min(static_cast<size_t>(n) - 5, missing);
        if (take)
            std::memcpy(data.Data() + position, buf.data() + 5, take);
        position += take;
        missing -= take;
    }
    socket.Close();
    if (complete)
        *complete = done;
    return done ? static_cast<int>(size) : 0;
}

bool RestoreConfigFile(const QString &fileName, const QString &ip, int port)
{
    return UploadConfigFromFile(fileName, ip, port);
}

bool UploadConfigFromFile(const QString &fileName, const QString &ip, int port)
{
    TData data;
    if (!ReadImageFile(fileName, data))
        return false;
    return UploadConfig(ip, port, data.Bytes(), kConfigFileTimeoutMs);
}

int BackupConfigFile(const QString &fileName, const QString &ip, int port)
{
    TData data;
    bool complete = false;
    const int size = DownloadConfig(ip, port, data, kConfigFileTimeoutMs, &complete);
    if (!complete || size <= 0)
        return 0;
    return WriteFileAtomically(fileName, data.Bytes()) ? size : 0;
}

bool DownloadConfigToFile(const QString &fileName, const QString &ip, int port)
{
    TData data;
    bool complete = false;
    DownloadConfig(ip, port, data, kConfigFileTimeoutMs, &complete);
    return complete && WriteFileAtomically(fileName, data.Bytes());
}

} // namespace orvik
