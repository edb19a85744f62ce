// One parameter file under any of the names a download holds (the first byte picks it), imported into a
// controller of a document; then everything is written again.
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTervixDoc doc;
    ImportFiles(*doc.Tervixs().Add(), {OneNamedFile(data, size)});
    WriteEverything(doc);
    return 0;
}
