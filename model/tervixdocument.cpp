// Kept in a unit of its own: the cast needs the document class complete, and only callers that work with
// a document pull it in.
#include "model/document.h"
#include "model/tervix.h"

TTervixDoc* TTervix::GetDocument() const
{
    const TTervixCollection* tervixs = Tervixs();
    // Only the document creates a controller list with an owner.
    return tervixs ? static_cast<TTervixDoc*>(tervixs->Owner()) : nullptr;
}
