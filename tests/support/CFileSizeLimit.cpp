/*
 * Lowers the process's soft RLIMIT_FSIZE and ignores SIGXFSZ, whose default action would end the
 * process instead of letting the write fail.
 */
#include "CFileSizeLimit.h"

CFileSizeLimit::CFileSizeLimit(rlim_t bytes)
{
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    // The hard limit stays, so the destructor may raise the soft one again.
    limit.rlim_cur = bytes;
    m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

CFileSizeLimit::~CFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}
