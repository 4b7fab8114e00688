#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvik {

// Replaces the bits of `byte` that `mask` selects with `value` shifted to the mask's lowest set
// bit; value bits outside the mask are dropped.
constexpr quint8 SetBitsUnderMask(quint8 byte, quint8 mask, quint8 value)
{
    if (mask == 0)
        return byte;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    return quint8((byte & ~mask) | ((value << shift) & mask));
}

// One descriptor of a PMT: tag, length and up to 255 data bytes.
struct TTSDescItem {
    quint8 tag = 0;
    quint8 length = 0;
    std::array<quint8, 255> data{};

    bool operator==(const TTSDescItem &) const = default;
};

// The descriptor list of a PMT. It owns its items; removing one releases it.
class TTSDescV2 {
public:
    TTSDescV2() = default;
    TTSDescV2(TTSDescV2 &&) = default;
    TTSDescV2 &operator=(TTSDescV2 &&) = default;
    TTSDescV2(const TTSDescV2 &other) { *this = other; }
    TTSDescV2 &operator=(const TTSDescV2 &other);
    ~TTSDescV2() = default;

    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    TTSDescItem *at(int i) const { return m_items[size_t(i)].get(); }
    // Appends a copy and returns the list's own item.
    TTSDescItem *append(const TTSDescItem &item);
    // Releases the item and drops it from the list; false when it is not in the list.
    bool remove(const TTSDescItem *item);
    void clear() { m_items.clear(); }

    bool operator==(const TTSDescV2 &other) const;

private:
    std::vector<std::unique_ptr<TTSDescItem>> m_items;
};

inline void ClearDescItems(TTSDescV2 &list) { list.clear(); }
inline bool RemoveDescItem(TTSDescV2 &list, const TTSDescItem *item) { return list.remove(item); }

// One PMT section: header fields, program descriptors and the elementary-stream loop kept byte for
// byte as it stands in the section (stream entries with their descriptors).
class CPmt {
public:
    static constexpr int kMaxEsLoop = 1024;
    static constexpr int kHeaderSize = 12;
    // Longest section_length an MPEG-2 PSI section may carry.
    static constexpr int kMaxSectionLength = 1021;

    quint8 tableId = 0x02;
    quint8 sectionSyntaxIndicator = 1;
    quint8 zeroBit = 0;
    quint16 sectionLength = 0;
    quint16 programNumber = 0;
    quint8 versionNumber = 0;
    quint8 currentNextIndicator = 0;
    quint8 sectionNumber = 0;
    quint8 lastSectionNumber = 0;
    quint16 pcrPid = 0;
    quint16 programInfoLength = 0;
    TTSDescV2 descriptors;
    quint16 esLoopLength = 0;
    std::array<quint8, kMaxEsLoop> esLoop{};

    bool operator==(const CPmt &) const = default;

    // The 12 header bytes from the fields as they stand (table_id always 0x02).
    std::array<quint8, kHeaderSize> BuildHeader() const;
    // Recomputes program_info_length and section_length, then appends header, descriptors and the
    // loop (no CRC). Refuses (false, nothing appended, fields kept) a section longer than MPEG-2
    // allows or a loop length beyond its room.
    bool Write(QByteArray &out);
    // Reads a section (with its CRC bytes behind it; bytes after the CRC are ignored). Refuses
    // a short or inconsistent section and then keeps every field as it was.
    bool Read(QByteArrayView section);
};

} // namespace orvik
