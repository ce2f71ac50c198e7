/*
 * Asks the shared LanguageManager on each call, so a language change shows at once.
 */
#include "MemberText.h"

#include "LanguageManager.h"

namespace member_text {

QString Tr(const QString &key)
{
    return LanguageManager::GetInstance()->GetValue(key);
}

} // namespace member_text
