#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <unordered_map>

class TTervix;
class TTervixCollection;

// The controllers that symbolic sources name ("supplier\signal"), by their name, or by their address when
// they have none, in any letter case. Finds what TTervixCollection::FindByName finds (the first of equal
// names) without a scan over every controller, which writing an archive would otherwise do for every
// source. A command that writes the archives of many controllers builds it once for all of them.
class TControllerIndex
{
public:
    // Null stands for a list without controllers. `hash`, when given, hashes the names in place of
    // SameTextHash::Of and must hash names that are equal ignoring case alike; one that puts different
    // names into one bucket leaves them to the comparison alone.
    explicit TControllerIndex(const TTervixCollection* tervixs, size_t (*hash)(QStringView) = nullptr);
    // The controllers a source of `tervix` may name: those of its document, or of its free-standing list.
    explicit TControllerIndex(const TTervix& tervix);

    const TTervix* Find(QStringView name) const;

    // Hashes and compares texts as SameText does (letter case folded, surrogate pairs as one character),
    // without building a folded copy: a map keyed by QString finds a QStringView.
    struct SameTextHash
    {
        using is_transparent = void;
        static size_t Of(QStringView text);

        SameTextHash() : m_hash(&Of) {}
        explicit SameTextHash(size_t (*hash)(QStringView)) : m_hash(hash) {}
        size_t operator()(QStringView text) const { return m_hash(text); }

    private:
        size_t (*m_hash)(QStringView);
    };
    struct SameTextEqual
    {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const;
    };

private:
    std::unordered_map<QString, const TTervix*, SameTextHash, SameTextEqual> m_byName;
};

// A KOMPAS TM 1.1 signal of `supplier` named "device\kind\number" as its word address and bit:
// "D1\TS\g.b" (g 1..128, b 1..8) is StartingAddressTS + g - 1, bit b; "D1\TS\g" is StartingAddressTS + g,
// bit 0; "D1\TIT\n" (n from 1) is StartingAddressTIT + 2n, bit 0. The kinds may also be written in
// Cyrillic ("ТС", "ТИТ"), in either letter case. Anything else, or an address beyond 16 bits, is false.
bool ResolveKompasSignal(const TTervix& supplier, const QString& name, quint16& address, quint8& bit);

// Splits at the first backslash. Without one the result is false and both parts are empty.
bool SplitAtBackslash(const QString& text, QString& left, QString& right);
