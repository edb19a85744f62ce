/*
 * Caches item sizes measured by the style, keyed by text, font, features and decoration size. For
 * each font it also caches character advances and the width of an item without text. size is the
 * measuring path; surelyWithin adds up cached advances instead and calls size only to learn the
 * textless width. Both caches depend on the style, so each entry point first goes through styleOf,
 * which drops them when the style changes.
 */
#include "editor/itemsizes.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QtMath>

#include <algorithm>

namespace {

// Latin, Greek and Cyrillic letters, digits, punctuation and the ellipsis of a cut text: no marks, no
// controls, nothing a shaper joins or reorders.
bool addsUp(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x20 && u <= 0x7e)
        return true;
    // Below U+04FF the soft hyphen and the combining marks are left out, as their widths do not
    // simply add.
    if (u >= 0xa0 && u <= 0x4ff)
        return u != 0xad && !(u >= 0x300 && u <= 0x36f) && !(u >= 0x483 && u <= 0x489);
    return u >= 0x2010 && u <= 0x2026;
}

} // namespace

QStyle* TItemSizes::styleOf(const QStyleOptionViewItem& option)
{
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    if (style != m_style) {
        m_sizes.clear();
        m_advances.clear();
        m_style = style;
    }
    return style;
}

TItemSizes::Advances& TItemSizes::advancesOf(const QFont& font)
{
    for (Advances& a : m_advances)
        if (a.font == font)
            return a;
    m_advances.push_back(Advances{font, QFontMetricsF(font), {}, {}});
    return m_advances.back();
}

int TItemSizes::baseWidth(Advances& advances, const QStyleOptionViewItem& option)
{
    const int features = int(option.features);
    for (const Base& b : advances.bases)
        if (b.features == features && b.decorationSize == option.decorationSize)
            return b.width;
    QStyleOptionViewItem empty = option;
    empty.text.clear();
    const int width = size(empty).width();
    advances.bases.push_back(Base{features, option.decorationSize, width});
    return width;
}

QSize TItemSizes::size(const QStyleOptionViewItem& option)
{
    QStyle* style = styleOf(option);
    // Past kMaxSizes entries the whole cache is dropped rather than trimmed.
    if (m_sizes.size() > kMaxSizes)
        m_sizes.clear();
    Key key{option.text, option.font, int(option.features), option.decorationSize};
    if (const auto found = m_sizes.constFind(key); found != m_sizes.cend())
        return *found;
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), option.widget);
    m_sizes.insert(std::move(key), size);
    return size;
}

bool TItemSizes::surelyWithin(const QStyleOptionViewItem& option, int width)
{
    if (option.features & QStyleOptionViewItem::WrapText ||
        option.font.resolveMask() & (QFont::LetterSpacingResolved | QFont::WordSpacingResolved) ||
        !std::all_of(option.text.cbegin(), option.text.cend(), addsUp))
        return false;
    // Called first so that the styleOf inside size, reached through baseWidth, finds the same
    // style and does not clear m_advances while a reference into it is held; the std::list keeps
    // earlier entries in place as others are added.
    styleOf(option);
    Advances& advances = advancesOf(option.font);
    const int base = baseWidth(advances, option);
    const qreal slack = advances.metrics.height() / 4;
    qreal text = 0;
    for (const QChar c : option.text) {
        auto found = advances.byChar.constFind(c.unicode());
        if (found == advances.byChar.cend())
            found = advances.byChar.insert(c.unicode(), advances.metrics.horizontalAdvance(c));
        text += *found + slack;
    }
    // A few pixels more for what a style may add to an item with a text.
    constexpr int kStyleMargin = 8;
    // Example: base 24, ten characters of advance 7 and line height 16 give a slack of 4, a text
    // of 110, and a fit for any width of 142 or more.
    return base + qCeil(text) + kStyleMargin <= width;
}
