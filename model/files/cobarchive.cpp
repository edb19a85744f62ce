#include "model/files/cobarchive.h"

#include "model/binarystream.h"
#include "model/codepage.h"
#include "model/files/paramfields.h"
#include "model/sysutils.h"

namespace {
const QString kNameLengthField = QStringLiteral("Длина имени блока архива \"%s\" в байтах");
const QString kBlockSizeField = QStringLiteral("Размер блока архива \"%s\" в байтах");

const char kSignature[] = "CoB1";
constexpr int kSignatureSize = 4;
// Name length, block size and block offset before the name itself.
constexpr int kDirectoryRecordSize = 1 + 2 + 4;
} // namespace

void TCobArchive::Add(const QString& name, const QByteArray& data)
{
    const qsizetype nameLength = ToCp1251(name).size();
    // The directory holds a name's length in one byte and a block's size in two.
    requireFieldRange(nameLength, 1, kMaxUInt8, [&] { return Format(kNameLengthField, QuotedText(name)); });
    requireFieldRange(data.size(), 0, kMaxUInt16, [&] { return Format(kBlockSizeField, QuotedText(name)); });
    m_entries.emplace_back(name, data);
}

void TCobArchive::SaveToStream(TBinaryWriter& stream) const
{
    stream.writeBytes(QByteArray(kSignature, kSignatureSize));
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
    stream.writeU8(0);
    for (const TCobEntry& entry : m_entries)
        stream.writeBytes(entry.Data());
}
