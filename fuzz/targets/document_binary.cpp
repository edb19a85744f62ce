// The document reader on binary input.
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadDocumentAndWriteAgain(data, size, TStreamFormat::Binary);
    return 0;
}
