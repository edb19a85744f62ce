/*
 * Renders an object's property table as text for tests to compare. listProperties walks the
 * class's properties in table order. It turns each one into a line through describe, then adds a
 * suffix for a declared default, for a stored condition and for a read-only property. The lines
 * are joined with newlines. lines joins literal expected lines with the same separator, so the two
 * strings can be compared directly.
 */
#include "support/propertylisting.h"

#include <QStringList>

namespace {

// Gives the width and signedness of an integer property; a value outside the six cases falls
// through to "?".
const char* intTypeName(TIntType type)
{
    switch (type) {
    case TIntType::S8:
        return "s8";
    case TIntType::U8:
        return "u8";
    case TIntType::S16:
        return "s16";
    case TIntType::U16:
        return "u16";
    case TIntType::S32:
        return "s32";
    case TIntType::U32:
        return "u32";
    }
    return "?";
}

QString describe(const TPropInfo& p, const TPersistent& object)
{
    switch (p.kind) {
    case TPropKind::Integer:
        return QStringLiteral("%1 %2").arg(QLatin1String(intTypeName(p.intType))).arg(p.getOrd(object));
    case TPropKind::Bool32:
        return QStringLiteral("bool32 %1").arg(p.getOrd(object));
    case TPropKind::Boolean:
        return p.getOrd(object) ? QStringLiteral("bool True") : QStringLiteral("bool False");
    case TPropKind::Enum: {
        // An ordinal within the enumeration's names shows its name; one outside them, such as -1
        // or count(), shows the bare number.
        const qint64 v = p.getOrd(object);
        return QStringLiteral("enum ") +
               (v >= 0 && v < p.enumInfo->count() ? p.enumInfo->names[int(v)] : QString::number(v));
    }
    case TPropKind::Set: {
        QStringList elements;
        // Bit i of the ordinal selects name i: with names A, B, C and ordinal 5 (bits 0 and 2 set)
        // the text is "set [A, C]".
        for (int i = 0; i < p.enumInfo->count(); ++i)
            if (p.getOrd(object) & (qint64(1) << i))
                elements << p.enumInfo->names[i];
        return QStringLiteral("set [%1]").arg(elements.join(QStringLiteral(", ")));
    }
    case TPropKind::String:
        return QStringLiteral("str '%1'").arg(p.getStr(object));
    case TPropKind::Double:
        return QStringLiteral("dbl %1").arg(p.getFloat(object));
    case TPropKind::Object: {
        const TPersistent& child = p.object(object);
        // Only a collection shows its item count; any other owned object shows just "obj".
        if (const auto* collection = dynamic_cast<const TCollection*>(&child))
            return QStringLiteral("obj <%1>").arg(collection->Count());
        return QStringLiteral("obj");
    }
    case TPropKind::IntList:
        return QStringLiteral("list (%1)").arg(p.getList(object).size());
    }
    return QString();
}

} // namespace

std::string listProperties(const TPersistent& object)
{
    QStringList out;
    for (const TPropInfo* p : object.classInfo().properties()) {
        QString line = p->name + QLatin1Char(' ') + describe(*p, object);
        // The default is printed as its raw number, not as an enumeration name or True/False.
        if (p->defaultValue)
            line += QStringLiteral(" default %1").arg(*p->defaultValue);
        if (p->stored)
            line += QStringLiteral(" stored?");
        if (!p->writable)
            line += QStringLiteral(" read-only");
        out << line;
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

std::string lines(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* line : list)
        out << QString::fromUtf8(line);
    return out.join(QLatin1Char('\n')).toStdString();
}
