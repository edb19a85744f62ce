#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Expected file bytes written as hex for a test: tokens separated by blanks, each a run of hex digits or
// "HH*N" for the byte HH repeated N times, so that long zero-filled tables stay readable:
// "0C00 01 00*16 FF".
QByteArray hexBytes(QByteArrayView text);
