#pragma once

#include "model/tervixmodel.h"

class QIODevice;

// Whether a firmware image fits a controller: its size, then its header. Each raises Exception with the
// message the user is shown; the stream is left at some position of the header.

// Models 1 and 3 take 65536 bytes, models 5 and 9 also 131072; a controller of unknown model none.
void CheckRomFile(TTervixModel model, QIODevice& stream);

// The header: byte 4 is "X" and byte 5 the code digit of the model the image is made for, which must be
// the controller's.
void CheckForLantronicsError(QIODevice& stream, TTervixModel model);
