#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class TBinaryWriter;

// One named block of a COB archive, holding its own copy of the bytes.
class TCobEntry
{
public:
    TCobEntry(const QString& name, const QByteArray& data) : m_name(name), m_data(data) {}

    const QString& Name() const { return m_name; }
    const QByteArray& Data() const { return m_data; }
    quint32 Size() const { return quint32(m_data.size()); }

private:
    QString m_name;
    QByteArray m_data;
};

// The archive a controller takes its whole configuration in: "CoB1", a directory of the named blocks,
// a zero byte, then the blocks back to back. The directory's fields are one byte for a name's length and
// two for a block's size, so a block that would not fit them is refused when it is added.
class TCobArchive
{
public:
    int Count() const { return int(m_entries.size()); }
    const TCobEntry& Items(int index) const { return m_entries.at(index); }

    // Raises Exception for an empty name, a name over 255 bytes or a block over 65535 bytes.
    void Add(const QString& name, const QByteArray& data);
    void SaveToStream(TBinaryWriter& stream) const;

private:
    std::vector<TCobEntry> m_entries;
};
