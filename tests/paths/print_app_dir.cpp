/*
 * Prints the application folder without a line feed, for exact comparison.
 */
#include "CPathConfig.h"

#include <cstdio>

int main()
{
    std::fputs(GetAppDirPath().constData(), stdout);
    return 0;
}
