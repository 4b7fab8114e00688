#pragma once

#include "shell/core/dev_node_record.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <vector>

class QIODevice;

namespace orvik {

// Node images of the device tree's image list.
inline constexpr int kImageFreqPoint = 0;
inline constexpr int kImageOnline = 47;
inline constexpr int kImageOffline = 48;

// One node of the device tree as the files see it: its record and its children in order. The
// window builds its tree widget from these and hands them back to be written.
struct DevTreeNode {
    TDevNodeRecord record;
    int image = kImageFreqPoint; // the image the node starts with; presentation only
    std::vector<DevTreeNode> children;

    // Records and shape; the image is not part of a node's content.
    bool operator==(const DevTreeNode &other) const
    {
        return record == other.record && children == other.children;
    }
};

// The top-level nodes, in order.
using DevTree = std::vector<DevTreeNode>;

// Sets every record's child count to its number of direct children (what a write stores).
void UpdateChildCounts(DevTree &tree);
int CountNodes(const DevTree &tree);

// The tree file: a 37-byte tag (36 characters and a NUL), the version (i32, 2), the records in
// depth-first pre-order each with its child count, and an all-zero record as terminator.
inline constexpr char kTreeFileTag[] = "BBAF5C7F_F958_4B02_94A9_EE20D568F505";
inline constexpr int kTreeFileTagSize = 37;
inline constexpr int kTreeFileVersion = 2;
inline constexpr int kTreeFileHeaderSize = kTreeFileTagSize + 4;

// Deeper nesting is taken as damage: reading stops there (the tree's code recurses by depth).
inline constexpr int kMaxTreeDepth = 1000;

// False when a top-level node has type 0: the reader takes such a record for the terminator and
// would lose it and everything after it.
bool TreeFileCanHold(const DevTree &tree);

// Writes version 2; the child counts come from the children, not from the stored records. Empty
// for a tree that the file cannot hold.
QByteArray EncodeDeviceTree(const DevTree &tree);
// The same bytes written to a device record by record; false when a write failed or the file
// cannot hold the tree (then nothing is written).
bool EncodeDeviceTree(const DevTree &tree, QIODevice &device);

struct DevTreeDecode {
    DevTree tree;          // every node read before any damage
    bool recognised = false; // the tag matched
    int version = 0;       // as stored; anything but 1 is read as 2
    QString problem;       // empty when the file was read whole and ends at its terminator

    bool ok() const { return recognised && problem.isEmpty(); }
};

// Reads a tree file image. Top-level nodes start with image 0; deeper nodes with image 0 when
// they are frequency points, else 48 (offline). Version-1 records are converted.
DevTreeDecode DecodeDeviceTree(QByteArrayView bytes);
// The same from an open device, read record by record from its current position so that a large
// file is never held whole. A read error looks like a file that ends early: the caller checks the
// device's error.
DevTreeDecode DecodeDeviceTree(QIODevice &device);

} // namespace orvik
