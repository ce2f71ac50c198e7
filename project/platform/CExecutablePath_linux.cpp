/*
 * Finds the running binary by reading the /proc/self/exe link and then resolving what it points
 * to.
 */
#include "CExecutablePath.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

QByteArray CExecutablePath::ResolvedPath()
{
    char raw[PATH_MAX + 1] = {};
    // readlink adds no terminator; the zeroed array, one byte longer than the limit passed,
    // supplies it for realpath.
    const ssize_t length = readlink("/proc/self/exe", raw, PATH_MAX);
    if (length <= 0)
        return QByteArray();

    char resolved[PATH_MAX + 1] = {};
    if (realpath(raw, resolved) == nullptr)
        return QByteArray(raw, int(length));
    return QByteArray(resolved);
}
