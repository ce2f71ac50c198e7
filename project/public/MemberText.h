#pragma once
// The one road from a text key (the English wording exactly as the code writes it) to the text
// of the interface language. The build collects every literal key given to Tr or marked with
// KX_TR_NOOP, and the language test checks each against the shipped tables.

#include "kxmember_export.h"

#include <QString>

// Marks a key that sits in a table and reaches Tr later; it stays the literal itself.
#define KX_TR_NOOP(key) key

namespace member_text {

// The translation of the current language, or the key itself when the table has none.
KXMEMBER_EXPORT QString Tr(const QString &key);

} // namespace member_text
