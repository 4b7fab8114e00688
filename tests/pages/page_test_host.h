#pragma once

#include "pages/page_host.h"
#include "support/fake_device.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvik::test {

// The main window as the pages see it: the selected node is the fake device.
class PageTestHost : public pages::TPageHost {
public:
    explicit PageTestHost(const FakeDevice &device) : m_device(&device) {}

    QString SelectedIp() const override { return m_device->ip(); }
    int SelectedPort() const override { return m_device->port(); }
    // The tree selects another node: the next exchanges go to `device`.
    void select(const FakeDevice &device) { m_device = &device; }
    bool SelectedOnline() const override { return online; }
    void ShowDeviceVersion() override
    {
        ++versionReads;
        if (versionRead)
            versionRead();
    }

    bool online = false;
    int versionReads = 0;
    // Called at each version read (a test sees what had happened by then).
    std::function<void()> versionRead;

private:
    const FakeDevice *m_device;
};

// A block image under construction: little-endian numbers at offsets.
class BlockImage {
public:
    explicit BlockImage(int size, char fill = 0) : m_bytes(size, fill) {}
    BlockImage &put(int offset, int width, std::int64_t value)
    {
        for (int i = 0; i < width; ++i)
            m_bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
        return *this;
    }
    BlockImage &text(int offset, const QByteArray &characters, int length)
    {
        m_bytes[offset] = char(length);
        for (int i = 0; i < 20; ++i)
            m_bytes[offset + 1 + i] = i < characters.size() ? characters[i] : ' ';
        return *this;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The first differing offset, with the bytes around it, for a readable failure.
inline std::string FirstDifference(const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return "equal";
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const qsizetype from = at < 4 ? 0 : at - 4;
    return "sizes " + std::to_string(actual.size()) + "/" + std::to_string(expected.size()) + ", first difference at "
           + std::to_string(at) + ": actual " + actual.mid(from, 9).toHex(' ').toStdString() + ", expected "
           + expected.mid(from, 9).toHex(' ').toStdString();
}

} // namespace orvik::test

namespace orvik::test {

// The datagrams of `toB` that carry one of A's values (each value as the datagrams carry it, a value
// of A that B's own reads did not give), a line each with the value found; empty when none does.
inline std::string ValuesOfAIn(const std::vector<QByteArray> &toB, const std::vector<QByteArray> &ofA)
{
    std::string found;
    for (const QByteArray &datagram : toB)
        for (const QByteArray &value : ofA)
            if (!value.isEmpty() && datagram.contains(value))
                found += value.toHex(' ').toStdString() + " in " + datagram.left(48).toHex(' ').toStdString() + "\n";
    return found;
}

} // namespace orvik::test
