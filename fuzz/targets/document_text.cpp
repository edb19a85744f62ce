// The document reader on text input.
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadDocumentAndWriteAgain(data, size, TStreamFormat::Text);
    return 0;
}
