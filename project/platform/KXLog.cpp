/*
 * Formats printf-style messages and writes them through one shared spdlog logger backed by a
 * rotating file. InitLogA builds and publishes that logger; until it succeeds, LogHandlerA returns
 * without formatting anything. Publishing and reading the pointer are both atomic, so logging
 * threads can run while the logger is being replaced.
 */
#include "KXLog.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kMaxFileBytes = 5 * 1024 * 1024;
constexpr std::size_t kMaxFiles = 3;

// Never destroyed: transport workers may still log while the process exits.
std::shared_ptr<spdlog::logger> &Logger()
{
    static auto *logger = new std::shared_ptr<spdlog::logger>();
    return *logger;
}

std::string FormatLine(const char *format, va_list args)
{
    // The first vsnprintf only measures, and it uses up the list it is given; the copy leaves args
    // intact for the second pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    // The extra byte holds the terminator vsnprintf writes; it is left out of the returned string.
    std::vector<char> buffer(std::size_t(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), std::size_t(length));
}

} // namespace

std::string KXLogging::LogFolder()
{
    // A variable that is set but empty counts as unset.
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::string(state) + "/KXMember";
    const char *home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/state/KXMember";
}

void InitLogA(const char *fileName, const char *)
{
    if (fileName == nullptr || *fileName == '\0')
        return;
    try {
        // Opening the file may throw; the shared pointer is replaced only at the end, so a failure
        // leaves any earlier logger in use.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            KXLogging::LogFolder() + "/" + fileName, kMaxFileBytes, kMaxFiles);
        auto logger = std::make_shared<spdlog::logger>("KXMember", std::move(sink));
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%t] %! (%s:%#) %v");
        // Flushing from the lowest level up puts each line out at once, so a crash does not lose
        // buffered lines.
        logger->flush_on(spdlog::level::trace);
        std::atomic_store(&Logger(), std::move(logger));
    } catch (const spdlog::spdlog_ex &) {
        // An unwritable log folder leaves logging off; the library never depends on it.
    }
}

void LogHandlerA(const char *function, const char *file, int line, int, const char *format, ...)
{
    // The local copy keeps the logger alive for this call even if InitLogA swaps in another
    // meanwhile.
    const std::shared_ptr<spdlog::logger> logger = std::atomic_load(&Logger());
    if (!logger || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatLine(format, args);
    va_end(args);
    // Hosts call this entry point too; a null name or path is logged as the empty text.
    logger->log(spdlog::source_loc {file ? file : "", line, function ? function : ""},
                spdlog::level::info, "{}", text);
}
