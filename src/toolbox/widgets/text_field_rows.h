#pragma once

// Text fields of device blocks: a name kept in a fixed number of bytes, zero-padded, shown in a line
// edit found by object name. The text goes through the one device-text codec both ways; a text that
// is still what the block's bytes decode to goes back byte for byte. A text longer than its field is
// refused, never cut.
//
//   constexpr TTextFieldRow kNames[] = {{"edtNetworkName", 16, 31, "Network name"}};
//   binding->afterShow = [this](const QByteArray &b) { ShowTextFields(this, kNames, b); };
//   binding->afterCollect = [this](QByteArray &b) { CollectTextFields(this, kNames, b); };

#include "toolbox/transport/text_field_row.h"

#include <QtCore/QByteArray>

#include <span>

class QWidget;

namespace orvik {

// Shows each field's text (its bytes up to the first zero) in its edit, signals blocked. Rows whose
// edit is missing or whose bytes lie outside the block are skipped.
void ShowTextFields(QWidget *root, std::span<const TTextFieldRow> rows, const QByteArray &block);

// Writes every edit's text into its field, zero-padded. A text longer than its field, or holding a
// character the code page cannot hold, raises ConversionError naming the field; the block is then
// unchanged.
void CollectTextFields(QWidget *root, std::span<const TTextFieldRow> rows, QByteArray &block);

} // namespace orvik
