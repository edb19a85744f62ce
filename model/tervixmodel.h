#pragma once

#include <QtGlobal>

// The controller model. The order is the persistent ordinal order of the document.
enum TTervixModel : quint8 { TervixModel1, TervixModel3, TervixModel5, TervixModel9, TervixModelUnknown };
