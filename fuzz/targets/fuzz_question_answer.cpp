// The cancellation reasons answer over any bytes.
#include "CFuzzHost.h"
#include "CGetQuestionRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzHost::Get();
    CGetQuestionRequest request("fuzz", nullptr);
    // The bytes go straight to the parser and nothing is compared afterwards, so only a crash or
    // hang marks an input.
    request.ParseQuestionInfo("fuzz", CConnectServer::CancelSubQuestion,
                              CFuzzHost::Bytes(data, size));
    return 0;
}
