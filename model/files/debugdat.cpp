// debug.dat: where the controller sends its debug output.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfile.h"
#include "model/tervix.h"

namespace {
constexpr quint16 kDebugDatVersion = 1;
} // namespace

void TTervix::WriteDebugDat(TBinaryWriter& stream) const
{
    stream.writeU16(kDebugDatVersion);
    // With the output off, seven zero bytes stand for flag, address and port, so the record keeps
    // one length either way.
    if (m_debug) {
        stream.writeU8(1);
        stream.writeIP(m_debugIP);
        stream.writeU16(m_debugPort);
    } else {
        stream.writeZeros(1 + 4 + 2);
    }
}

void TTervix::ReadDebugDat(TDataFile& file)
{
    // Cleared first and set only after every field is read, so a file that ends early leaves the
    // state ClearDebug gives.
    ClearDebug();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kDebugDatVersion);

    const bool debug = file.ReadByte() != 0;
    const QString debugIP = file.readIP();
    const quint16 debugPort = quint16(file.ReadWord());
    m_debug = debug;
    // Taken even with the output off ("0.0.0.0" and 0 then).
    m_debugIP = debugIP;
    m_debugPort = debugPort;

    requireMaxVersion(version, kDebugDatVersion);
}
