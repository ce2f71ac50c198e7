// The keyed text cipher and the JSON text encoding read back any text, and give back what was
// encoded. The first byte says how many of the following bytes form the key.
#include "CFuzzHost.h"
#include "CPublicFunction.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t keyLength = std::min<size_t>(data[0], size - 1);
    const QString key = QString::fromUtf8(CFuzzHost::Bytes(data + 1, keyLength));
    const QString text
        = QString::fromUtf8(CFuzzHost::Bytes(data + 1 + keyLength, size - 1 - keyLength));

    CPublicFunction::Decrypt(text, key);
    CPublicFunction::decryptJson(text);

    // Decoded texts end at a NUL, so only texts without one come back whole.
    if (text.contains(QChar(0)))
        return 0;
    if (CPublicFunction::Decrypt(CPublicFunction::getEncryptDecryptByte(text, key), key) != text)
        abort();
    if (CPublicFunction::decryptJson(CPublicFunction::encryptJson(text)) != text)
        abort();
    return 0;
}
