// The language table reader over any bytes, as the table of a language the host ships.
#include "CFuzzHost.h"
#include "LanguageManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzHost &host = CFuzzHost::Get();
    LanguageManager *manager = LanguageManager::GetInstance();
    manager->UpdateLanguage(host.WriteLanguageTable(CFuzzHost::Bytes(data, size)));
    manager->GetValue("Sign in");
    return 0;
}
