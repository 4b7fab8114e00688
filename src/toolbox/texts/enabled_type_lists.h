#pragma once

#include <QtCore/QByteArray>

namespace orvik {

// The two lists that say which device types and subtypes this build offers, as the program's
// resources SOFT_SET and SOFT_SET2 hold them (at most 256 bytes each are used).
//
// Type list: type codes ended by 0xFF; a first byte 0xFF enables every type.
// Subtype list: a first byte 0xFE enables nothing, 0xFF everything; otherwise pairs
// {type code, subtype group} ended by 0xFF in the type position.
// A list also ends at the end of its bytes; an empty list enables nothing.
class EnabledTypeLists
{
public:
    static constexpr int kMaxListSize = 256;

    void setTypeList(const QByteArray &bytes) { m_types = bytes.left(kMaxListSize); }
    void setSubtypeList(const QByteArray &bytes) { m_subtypes = bytes.left(kMaxListSize); }

    // Reads both lists from the compiled-in resources; false (and logged) when one is missing, in
    // which case that list is empty.
    bool loadFromResources();

    bool isTypeEnabled(int type) const;
    bool isSubtypeEnabled(int type, int subtype) const;

    // A subtype up to 1000 is its own group; a larger one belongs to the group of its top three
    // bits (0 to 7), so 1001 to 8191 share group 0 with the plain type.
    static int subtypeGroup(int subtype);

private:
    QByteArray m_types;
    QByteArray m_subtypes;
};

} // namespace orvik
