/*
 * Starts a program with its stdin and stdout on two pipes, feeds it the input, collects its output
 * until the pipe closes and then reaps it. One timer, started just before the spawn, gives both
 * the ready time and the exit time. The order of closing the pipe ends matters, because each side
 * learns of the other's end only through it.
 */
#include "CChildProcess.h"

#include <QElapsedTimer>

#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Spawned directly rather than through QProcess, so wait4 can hand back the child's own usage.
pid_t Spawn(const QString &program, const QStringList &arguments, int stdinFd, int stdoutFd)
{
    QList<QByteArray> words {program.toUtf8()};
    for (const QString &argument : arguments)
        words.append(argument.toUtf8());
    // These pointers lead into the byte arrays in words, which must stay alive and unchanged until
    // posix_spawn has returned.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe ends are close-on-exec, but the copies made by dup2 are not, so the child keeps
    // just its stdin and stdout.
    posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// The library prints lines of its own on stdout, so the child's line is looked for by its word.
bool FindReadyLine(const QByteArray &output, QByteArray &line)
{
    // The added line break lets a match at the very start of the output count as a line start. For
    // "log\nready 12\n" the match is at 4 and the line end at 13, so 8 characters from 5 on give
    // "ready 12". Without a line end the line is still incomplete and the search fails.
    const QByteArray lines = '\n' + output;
    const int start = lines.indexOf("\nready");
    const int end = start < 0 ? -1 : lines.indexOf('\n', start + 1);
    if (end < 0)
        return false;
    line = lines.mid(start + 1, end - start - 1);
    return true;
}

// The input is a line or two, well within what a pipe holds, so the write cannot block.
bool WriteInput(int fd, const QByteArray &input)
{
    return input.isEmpty() || write(fd, input.constData(), size_t(input.size())) == input.size();
}

} // namespace

STChildRun CChildProcess::Run(const QString &program, const QStringList &arguments,
                              const QByteArray &input)
{
    STChildRun run;
    int inputFds[2];
    int outputFds[2];
    if (pipe2(inputFds, O_CLOEXEC) != 0)
        return run;
    if (pipe2(outputFds, O_CLOEXEC) != 0) {
        close(inputFds[0]);
        close(inputFds[1]);
        return run;
    }
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = Spawn(program, arguments, inputFds[0], outputFds[1]);
    // The parent must drop its copy of the output's write end, or the read loop below would never
    // see the end of the output.
    close(inputFds[0]);
    close(outputFds[1]);
    const bool isInputWritten = pid >= 0 && WriteInput(inputFds[1], input);
    // Closing the write end gives the child end-of-file after the input.
    close(inputFds[1]);
    if (pid < 0) {
        close(outputFds[0]);
        return run;
    }

    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(outputFds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, int(count));
        // The whole output so far is searched, so a line split over two reads is still found; a
        // set readyMs ends the search.
        if (run.readyMs == 0 && FindReadyLine(run.output, run.readyLine))
            run.readyMs = timer.nsecsElapsed() / 1e6;
    }
    close(outputFds[0]);

    int status = 0;
    rusage usage {};
    // Reaped only after the output is drained, so a child with much to print cannot block on a
    // full pipe.
    const bool reaped = wait4(pid, &status, 0, &usage) == pid;
    run.exitMs = timer.nsecsElapsed() / 1e6;
    run.peakRssKb = usage.ru_maxrss;
    run.ok = isInputWritten && reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}
