#pragma once
// The library's own debug lines go through one category, off by default; a host or a user turns
// them on with QT_LOGGING_RULES="kxmember.debug=true" (or QLoggingCategory::setFilterRules).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(kxmember)
