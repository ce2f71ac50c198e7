#pragma once
// The logging library's two entry points, and the macros the member library logs through.
// Stands in for the logging library a host ships; safe to call from any thread.

#include "kxlog_export.h"

#include <string>

#if defined(__GNUC__)
#define KXLOG_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KXLOG_PRINTF_FORMAT(fmt, args)
#endif

extern "C" {
// Opens the log file by that name in the per-user log folder; the second argument is unused
// and may be null. Lines logged before this call are kept (up to a bound) and written first.
KXLOG_EXPORT void InitLogA(const char *fileName, const char *reserved);

// Writes one line; every caller passes level 1.
KXLOG_EXPORT void LogHandlerA(const char *function, const char *file, int line, int level,
                              const char *format, ...) KXLOG_PRINTF_FORMAT(5, 6);
}

namespace KXLogging {
// The folder the log file goes to: $XDG_STATE_HOME/KXMember, or ~/.local/state/KXMember.
KXLOG_EXPORT std::string LogFolder();
} // namespace KXLogging

#define KXLOG(...) LogHandlerA(__FUNCTION__, __FILE__, __LINE__, 1, __VA_ARGS__)
// A text composed beforehand is data, never the format.
#define KXLOG_TEXT(text) KXLOG("%s", (text).toUtf8().constData())
