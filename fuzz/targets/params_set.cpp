// A whole set of parameter files (see SplitIntoFiles) imported into a controller of a document; then
// everything is written again.
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTervixDoc doc;
    ImportFiles(*doc.Tervixs().Add(), SplitIntoFiles(data, size));
    WriteEverything(doc);
    return 0;
}
