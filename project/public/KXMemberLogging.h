#pragma once
// The library's own debug lines go through one category, so a host silences them with
// QT_LOGGING_RULES="kxmember.debug=false".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(kxmember)
