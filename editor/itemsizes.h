// Sizes of captions as the tree and the list draw them, remembered, and the list's quick check that a row
// surely fits a column without laying out its text.

#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QSize>
#include <QString>

#include <list>
#include <vector>

class QStyle;
class QStyleOptionViewItem;

// The sizes of texts as an item view draws them, for views whose rows never wrap their text. Fitting a
// column asks for the size of every row after each change, and laying out the text is most of that: the
// tree and the list show the same captions, and captions rarely change.
class TItemSizes
{
public:
    QSize size(const QStyleOptionViewItem& option);

    // True where the item is surely no wider than `width`, told without laying out its text where it is
    // made of letters whose widths simply add up: the width of the item without its text, the advances of
    // its characters, and for each character a quarter of the line height more than any kerning takes.
    // False says nothing.
    bool surelyWithin(const QStyleOptionViewItem& option, int width);

private:
    struct Key
    {
        QString text;
        QFont font;
        int features;
        QSize decorationSize;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed)
        {
            return qHashMulti(seed, k.text, k.font, k.features, k.decorationSize.width(),
                              k.decorationSize.height());
        }
    };
    // What is known of the items drawn in one font.
    struct Base
    {
        int features;
        QSize decorationSize;
        int width; // of such an item without its text
    };
    struct Advances
    {
        QFont font;
        QFontMetricsF metrics;
        QHash<char16_t, qreal> byChar;
        std::vector<Base> bases;
    };
    static constexpr qsizetype kMaxSizes = 20000;

    // Inline: fitting the list's columns asks for every row. Defined in itemsizes.cpp, the only place
    // that calls them.

    // The style that draws the item; what is known of another style's items is forgotten.
    inline QStyle* styleOf(const QStyleOptionViewItem& option);

    inline Advances& advancesOf(const QFont& font);

    inline int baseWidth(Advances& advances, const QStyleOptionViewItem& option);

    QHash<Key, QSize> m_sizes;
    std::list<Advances> m_advances;
    const QStyle* m_style = nullptr;
};
