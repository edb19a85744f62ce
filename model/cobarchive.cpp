/*
 * Builds a COB archive in memory and writes it out. Add checks each named block and queues it in
 * the order given. SaveToStream then writes the signature, a directory with one record per block
 * giving where it lies, a closing zero byte, and all the blocks back to back in the same order.
 */
#include "model/cobarchive.h"

#include "model/binarystream.h"
#include "model/codepage.h"
#include "model/sysutils.h"

namespace {
const QString kNameLengthOutOfRange =
    QStringLiteral("Длина имени блока архива \"%s\" (%d байт) вне диапазона от 1 до 255");
const QString kBlockSizeOutOfRange =
    QStringLiteral("Размер блока архива \"%s\" (%d байт) вне диапазона от 0 до 65535");

const char kSignature[] = "CoB1";
constexpr int kSignatureSize = 4;
constexpr qsizetype kMaxNameLength = 255;
constexpr qsizetype kMaxBlockSize = 65535;
// Name length, block size and block offset before the name itself.
constexpr int kDirectoryRecordSize = 1 + 2 + 4;
} // namespace

void TCobArchive::Add(const QString& name, const QByteArray& data)
{
    // The length is counted in Windows-1251 bytes, as the name is written, not in QString
    // characters. Keeping it within 1..255 and the data within 65535 bytes lets SaveToStream store
    // both in a byte and a word without losing any bits.
    const qsizetype nameLength = ToCp1251(name).size();
    if (nameLength < 1 || nameLength > kMaxNameLength)
        throw Exception(Format(kNameLengthOutOfRange, name, qint64(nameLength)));
    if (data.size() > kMaxBlockSize)
        throw Exception(Format(kBlockSizeOutOfRange, name, qint64(data.size())));
    // Names are not checked against each other, so adding a name twice stores two blocks.
    m_entries.emplace_back(name, data);
}

void TCobArchive::SaveToStream(TBinaryWriter& stream) const
{
    stream.writeBytes(QByteArray(kSignature, kSignatureSize));
    // The first loop adds up the whole directory, so offset starts at the first block. For one
    // entry "ab" of 10 bytes: 5 + 7 + 2 = 14, and the directory takes 4 + 9 + 1 = 14 bytes.
    quint32 offset = kSignatureSize + 1; // the zero byte that ends the directory
    for (const TCobEntry& entry : m_entries)
        offset += kDirectoryRecordSize + quint32(ToCp1251(entry.Name()).size());
    for (const TCobEntry& entry : m_entries) {
        const QByteArray name = ToCp1251(entry.Name());
        stream.writeU8(quint8(name.size()));
        stream.writeU16(quint16(entry.Size()));
        stream.writeU32(offset);
        stream.writeBytes(name);
        offset += entry.Size();
    }
    // Add never accepts a zero name length, so this byte cannot be mistaken for the start of
    // another record.
    stream.writeU8(0);
    for (const TCobEntry& entry : m_entries)
        stream.writeBytes(entry.Data());
}
