#pragma once

// A text field of a device block: a name kept in a fixed number of bytes, zero-padded, shown in a
// line edit found by object name (see toolbox/widgets/text_field_rows.h for showing and collecting).

namespace orvik {

struct TTextFieldRow {
    const char *control = nullptr; // object name of the QLineEdit
    int offset = 0;                // first byte in the block
    int size = 0;                  // bytes of the field
    const char *caption = nullptr; // names the field in messages
};

} // namespace orvik
