/*
 * Lists an object's writable properties in table order as "Name: value" texts and skips read-only
 * ones. ordinalText turns an ordinal into an enumeration name or True/False. It is applied both to
 * the current value and to the declared default, so the two read alike.
 */
#include "support/schemadump.h"

namespace {

QString ordinalText(const TPropInfo& p, qint64 value)
{
    switch (p.kind) {
    case TPropKind::Boolean:
    case TPropKind::Bool32:
        return value ? QStringLiteral("True") : QStringLiteral("False");
    case TPropKind::Enum:
        // An ordinal outside the names, either below zero or at count() and above, shows as a
        // number.
        return value >= 0 && value < p.enumInfo->count() ? p.enumInfo->names[int(value)]
                                                         : QString::number(value);
    default:
        return QString::number(value);
    }
}

} // namespace

QStringList describeProperties(const TPersistent& object)
{
    QStringList result;
    for (const TPropInfo* p : object.classInfo().properties()) {
        if (!p->writable)
            continue;
        QString value;
        switch (p->kind) {
        case TPropKind::String:
            value = p->getStr(object);
            break;
        case TPropKind::Double:
            value = QString::number(p->getFloat(object));
            break;
        case TPropKind::Object:
            // A collection shows its item count, such as "<2 items>"; any other owned object shows
            // only "<object>".
            if (const auto* c = dynamic_cast<const TCollection*>(&p->object(object)))
                value = QStringLiteral("<%1 items>").arg(c->Count());
            else
                value = QStringLiteral("<object>");
            break;
        case TPropKind::IntList:
            value = QStringLiteral("<list>");
            break;
        default:
            value = ordinalText(*p, p->getOrd(object));
            break;
        }
        QString line = p->name + QStringLiteral(": ") + value;
        if (p->defaultValue)
            line += QStringLiteral(" (default %1)").arg(ordinalText(*p, *p->defaultValue));
        result << line;
    }
    return result;
}
