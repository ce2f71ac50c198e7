#include "KXLog.h"

#include <spdlog/details/os.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kMaxFileBytes = 5 * 1024 * 1024;
constexpr std::size_t kMaxFiles = 3;
// Lines kept for a log that is not named yet; a process that never names one keeps no more.
constexpr std::size_t kMaxEarlyLines = 1000;

// Never destroyed: transport workers may still log while the process exits.
std::shared_ptr<spdlog::logger> &Logger()
{
    static auto *logger = new std::shared_ptr<spdlog::logger>();
    return *logger;
}

// A line logged before the log was named, with what its layout shows.
struct STEarlyLine
{
    spdlog::log_clock::time_point time;
    std::size_t threadId;
    std::string function;
    std::string file;
    int line;
    std::string text;
};

// Taken by every line that finds no logger and by the naming, so no early line slips past the
// naming unwritten. Never destroyed, like the logger.
struct STEarlyLines
{
    std::mutex mutex;
    std::vector<STEarlyLine> lines;
};

STEarlyLines &EarlyLines()
{
    static auto *early = new STEarlyLines;
    return *early;
}

spdlog::source_loc SourceOf(const char *function, const char *file, int line)
{
    // Hosts call this entry point too; a null name or path is logged as the empty text.
    return {file ? file : "", line, function ? function : ""};
}

void WriteLine(spdlog::logger &logger, const STEarlyLine &early)
{
    spdlog::details::log_msg message(
        early.time, SourceOf(early.function.c_str(), early.file.c_str(), early.line), logger.name(),
        spdlog::level::info, early.text);
    message.thread_id = early.threadId;
    for (const spdlog::sink_ptr &sink : logger.sinks())
        sink->log(message);
}

// Writes the kept lines to the logger just named and makes it the one every line goes to.
void NameLog(std::shared_ptr<spdlog::logger> logger)
{
    STEarlyLines &early = EarlyLines();
    const std::lock_guard<std::mutex> lock(early.mutex);
    for (const STEarlyLine &line : early.lines)
        WriteLine(*logger, line);
    logger->flush();
    early.lines.clear();
    early.lines.shrink_to_fit();
    std::atomic_store(&Logger(), std::move(logger));
}

// Keeps the line while no log is named and gives null; gives the log named meanwhile otherwise.
std::shared_ptr<spdlog::logger> KeepEarlyLine(const char *function, const char *file, int line,
                                              const std::string &text)
{
    STEarlyLines &early = EarlyLines();
    const std::lock_guard<std::mutex> lock(early.mutex);
    if (std::shared_ptr<spdlog::logger> logger = std::atomic_load(&Logger()))
        return logger;
    if (early.lines.size() < kMaxEarlyLines)
        early.lines.push_back({spdlog::log_clock::now(), spdlog::details::os::thread_id(),
                               function ? function : "", file ? file : "", line, text});
    return nullptr;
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
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            KXLogging::LogFolder() + "/" + fileName, kMaxFileBytes, kMaxFiles);
        auto logger = std::make_shared<spdlog::logger>("KXMember", std::move(sink));
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%t] %! (%s:%#) %v");
        logger->flush_on(spdlog::level::trace);
        NameLog(std::move(logger));
    } catch (const spdlog::spdlog_ex &) {
        // An unwritable log folder leaves logging off; the library never depends on it.
    }
}

void LogHandlerA(const char *function, const char *file, int line, int, const char *format, ...)
{
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatLine(format, args);
    va_end(args);
    std::shared_ptr<spdlog::logger> logger = std::atomic_load(&Logger());
    if (!logger)
        logger = KeepEarlyLine(function, file, line, text);
    if (logger)
        logger->log(SourceOf(function, file, line), spdlog::level::info, "{}", text);
}
