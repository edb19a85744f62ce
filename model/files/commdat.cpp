// comm.dat: the serial port. Options are not carried.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfile.h"
#include "model/sysutils.h"
#include "model/tervix.h"

namespace {
// Raised by codeOf for a model value missing from its table: %s takes the property name, %d the
// value as an integer.
const QString kNoCode = QStringLiteral("Недопустимое значение параметра %s: %d");

// Written first; the reader refuses a version below this before reading, and one above it only
// after the fields are read and applied.
constexpr quint16 kCommDatVersion = 1;

// Pairs a model value with the byte the file carries for it.
template <typename T> struct TCode
{
    T value;
    quint8 code;
};

// Parity, data bits and stop bits share the mode byte, each in its own bits.
constexpr quint8 kParityMask = 0x30;
constexpr quint8 kBitCountMask = 0x0C;
constexpr quint8 kStopBitsMask = 0xC0;
// Each mode code lies within its own mask, so OR-ing them loses nothing: even parity, 8 bits and
// two stop bits give 0x30 | 0x0C | 0xC0 = 0xFC.
constexpr TCode<TCommParity> kParityCodes[] = {{cpNone, 0x00}, {cpEven, 0x30}, {cpOdd, 0x10}};
constexpr TCode<TBitCount> kBitCountCodes[] = {{btc7, 0x08}, {btc8, 0x0C}};
constexpr TCode<TStopBits> kStopBitsCodes[] = {{sbOne, 0x40}, {sbTwo, 0xC0}};
// The firmware's own numbering, not in order of speed.
constexpr TCode<TBaudRate> kBaudRateCodes[] = {
    {br300, 7},   {br600, 6},   {br1200, 5},  {br2400, 4},   {br4800, 3},    {br9600, 2},
    {br19200, 1}, {br38400, 0}, {br57600, 9}, {br115200, 8}, {br230400, 10},
};
constexpr TCode<TFlowCtl> kFlowCtlCodes[] = {{fwcNone, 0}, {fwcXonXoff, 1}, {fwcHardware, 2}};

// Searches the table in order; a value it lacks raises Exception after the version word has
// already been written.
template <typename T, std::size_t N> quint8 codeOf(const TCode<T> (&table)[N], T value, const char* property)
{
    for (const TCode<T>& entry : table) {
        if (entry.value == value)
            return entry.code;
    }
    throw Exception(Format(kNoCode, property, int(value)));
}

// A code found in no table leaves the value as it was.
template <typename T, std::size_t N> void decode(const TCode<T> (&table)[N], quint8 code, T& value)
{
    for (const TCode<T>& entry : table) {
        if (entry.code == code) {
            value = entry.value;
            return;
        }
    }
}
} // namespace

// The record is always 12 bytes: version word, mode, baud and flow bytes, then a redirect flag, a
// 4-byte address and a 2-byte port.
void TTervix::WriteCommDat(TBinaryWriter& stream) const
{
    const TCommProps& port = m_commPort;
    stream.writeU16(kCommDatVersion);
    stream.writeU8(codeOf(kParityCodes, port.Parity(), "Parity") |
                   codeOf(kBitCountCodes, port.BitCount(), "BitCount") |
                   codeOf(kStopBitsCodes, port.StopBits(), "StopBits"));
    stream.writeU8(codeOf(kBaudRateCodes, port.BaudRate(), "BaudRate"));
    stream.writeU8(codeOf(kFlowCtlCodes, port.FlowCtl(), "FlowCtl"));
    if (port.Redirect()) {
        stream.writeU8(1);
        stream.writeIP(port.RedirectIP());
        stream.writeU16(port.RedirectPort());
    } else {
        stream.writeZeros(1 + 4 + 2);
    }
}

void TTervix::ReadCommDat(TDataFile& file)
{
    TCommProps& port = m_commPort;
    // Each field starts from its default, so a code found in no table keeps the default rather
    // than the earlier setting.
    port.SetDefaults();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kCommDatVersion);

    // All fields are read before any is set, so a file that ends early raises EReadError with the
    // port still at its defaults.
    const quint8 mode = quint8(file.ReadByte());
    const quint8 baud = quint8(file.ReadByte());
    const quint8 flow = quint8(file.ReadByte());
    const bool redirect = file.ReadByte() != 0;
    const QString redirectIP = file.readIP();
    const quint16 redirectPort = quint16(file.ReadWord());

    TCommParity parity = port.Parity();
    // Takes this field's bits alone: mode 0xFC gives 0x30, which is cpEven.
    decode(kParityCodes, mode & kParityMask, parity);
    port.SetParity(parity);
    TBitCount bitCount = port.BitCount();
    decode(kBitCountCodes, mode & kBitCountMask, bitCount);
    port.SetBitCount(bitCount);
    TStopBits stopBits = port.StopBits();
    decode(kStopBitsCodes, mode & kStopBitsMask, stopBits);
    port.SetStopBits(stopBits);
    TBaudRate baudRate = port.BaudRate();
    // The firmware number maps back through the table, e.g. 2 gives br9600.
    decode(kBaudRateCodes, baud, baudRate);
    port.SetBaudRate(baudRate);
    TFlowCtl flowCtl = port.FlowCtl();
    decode(kFlowCtlCodes, flow, flowCtl);
    port.SetFlowCtl(flowCtl);
    // The address and port are taken even without a redirect ("0.0.0.0" and 0 then).
    port.SetRedirect(redirect);
    port.SetRedirectIP(redirectIP);
    port.SetRedirectPort(redirectPort);

    requireMaxVersion(version, kCommDatVersion);
}
