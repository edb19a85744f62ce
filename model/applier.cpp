// Applies what the binary reader reads to the model through the property tables.

#include "model/streamingshared.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace streaming_detail;

namespace {

// Both are filled in through Format with the property name.
const char kUnknownProperty[] = "Property %s does not exist";
const char kReadOnlyProperty[] = "Property %s is read-only";

// Enum names lowered once for case-insensitive matching against identifiers read from the stream.
QByteArray lowerLatin1(const QString& name)
{
    QByteArray bytes = name.toLatin1();
    for (char& c : bytes)
        c = asciiLower(c);
    return bytes;
}

} // namespace

namespace streaming_detail {

// The error handler may set handled to let the load go on past the bad value; otherwise EReadError
// ends the load.
void ComponentReader::report(const QString& message)
{
    bool handled = false;
    if (m_onError)
        m_onError(message, handled);
    if (!handled)
        throw EReadError(message);
}

// An Exception thrown by a property setter becomes a reported error, so a value the model rejects
// can be passed over like a malformed one.
template <class Apply> void ComponentReader::apply(Apply&& set)
{
    try {
        set();
    } catch (const Exception& e) {
        report(e.Message());
    }
}

// Names are lowered on first use of each TEnumInfo and cached in m_enums under its address; the
// lookup is a linear scan returning the position or -1.
int ComponentReader::enumIndex(const TEnumInfo& info, QByteArrayView name)
{
    std::vector<QByteArray>& names = m_enums[&info];
    if (names.empty())
        for (const QString& n : info.names)
            names.push_back(lowerLatin1(n));
    for (size_t i = 0; i < names.size(); ++i)
        if (sameAsciiName(names[i], name))
            return int(i);
    return -1;
}

void ComponentReader::readProperty(TPersistent& instance, int depth, qsizetype& position)
{
    enter(depth);
    const QByteArrayView path = readShortString();
    // Names have no dots, so a name found whole is a property of the instance itself: the usual case.
    if (const TPropInfo* prop = instance.classInfo().findPropertyByLatin1(path, position)) {
        readPropValue(instance, *prop, depth);
        return;
    }
    // A dotted path such as "A.B" walks object properties: "A" must be an Object property, its
    // object becomes the target, and "B" is read into it.
    TPersistent* target = &instance;
    const char* segment = path.begin();
    for (;;) {
        const void* const found = std::memchr(segment, '.', size_t(path.end() - segment));
        const char* const dot = found ? static_cast<const char*>(found) : path.end();
        const bool last = dot == path.end();
        const QByteArrayView name(segment, dot);
        const TPropInfo* prop = target->classInfo().findPropertyByLatin1(name);
        // An unknown name, or a non-object before the last segment, skips the value before
        // reporting, so the stream stays positioned at the next property if the handler lets the
        // load go on.
        if (!prop || (!last && prop->kind != TPropKind::Object)) {
            skipValue(depth);
            report(Format(QString::fromLatin1(kUnknownProperty), QuotedText(QString::fromUtf8(name))));
            return;
        }
        if (last) {
            readPropValue(*target, *prop, depth);
            return;
        }
        target = &prop->object(*target);
        segment = dot + 1;
    }
}

void ComponentReader::readPropValue(TPersistent& object, const TPropInfo& prop, int depth)
{
    // Integer lists read their own framing and are set whole, ahead of the writable check.
    if (prop.kind == TPropKind::IntList) {
        readIntList(object, prop);
        return;
    }
    // Object properties are exempt because they are read into the existing object rather than
    // replaced.
    if (!prop.writable && prop.kind != TPropKind::Object) {
        skipValue(depth);
        report(Format(QString::fromLatin1(kReadOnlyProperty), prop.name));
        return;
    }
    // Only peeked, so the value stays in the stream for the read function that consumes it, or for
    // skipValue when the type does not match.
    const quint8 type = m_in.peekU8();
    switch (prop.kind) {
    case TPropKind::Integer:
        if (isIntegerType(type)) {
            qint64 v = 0;
            // toIntegerProperty fits the value to the property's integer type; a value that does
            // not fit has already been consumed, so only the report is needed.
            if (toIntegerProperty(prop.intType, readInteger(), v))
                apply([&] { prop.setOrd(object, v); });
            else
                report(QString::fromLatin1(kInvalidPropertyValue));
            return;
        }
        break;
    case TPropKind::Boolean:
    case TPropKind::Bool32:
        if (isIdentType(type)) {
            const QByteArrayView name = readIdent();
            // A Bool32 property stores true as -1 and a Boolean property stores it as 1; the names
            // match in any letter case.
            if (sameAsciiName("true", name))
                apply([&] { prop.setOrd(object, prop.kind == TPropKind::Bool32 ? -1 : 1); });
            else if (sameAsciiName("false", name))
                apply([&] { prop.setOrd(object, 0); });
            else
                report(QString::fromLatin1(kInvalidPropertyValue));
            return;
        }
        break;
    case TPropKind::Enum:
        if (isIdentType(type)) {
            const int v = enumIndex(*prop.enumInfo, readIdent());
            if (v >= 0)
                apply([&] { prop.setOrd(object, v); });
            else
                report(QString::fromLatin1(kInvalidPropertyValue));
            return;
        }
        break;
    case TPropKind::Set:
        // The element names run up to an empty name; an unknown name or an element of 64 or more
        // invalidates the whole set, but the remaining names are still consumed, e.g. elements 0
        // and 3 give bits 9.
        if (type == vaSet) {
            m_in.readU8();
            qint64 bits = 0;
            bool valid = true;
            for (QByteArrayView name = readShortString(); !name.isEmpty(); name = readShortString()) {
                const int element = enumIndex(*prop.enumInfo, name);
                if (element < 0 || element >= 64)
                    valid = false;
                else
                    bits |= qint64(1) << element;
            }
            if (valid)
                apply([&] { prop.setOrd(object, bits); });
            else
                report(QString::fromLatin1(kInvalidPropertyValue));
            return;
        }
        break;
    case TPropKind::String:
        if (isStringType(type)) {
            const QString s = readString();
            apply([&] { prop.setStr(object, s); });
            return;
        }
        break;
    case TPropKind::Double:
        if (isFloatType(type) || isIntegerType(type)) {
            // Integer values are accepted for doubles; infinities and NaN are rejected.
            const double v = isIntegerType(type) ? double(readInteger()) : readFloat();
            if (std::isfinite(v))
                apply([&] { prop.setFloat(object, v); });
            else
                report(QString::fromLatin1(kInvalidPropertyValue));
            return;
        }
        break;
    case TPropKind::Object:
        // Only collections can be read into an object property; any other object value falls
        // through to the invalid-value report.
        if (type == vaCollection) {
            if (auto* collection = dynamic_cast<TCollection*>(&prop.object(object))) {
                readCollection(*collection, depth);
                return;
            }
        }
        break;
    case TPropKind::IntList:
        break;
    }
    // A type that does not fit the property is skipped first, so the stream stays in step if the
    // error is handled.
    skipValue(depth);
    report(QString::fromLatin1(kInvalidPropertyValue));
}

// Items are built by the collection's plain constructor; the old items go only when the file
// brings at least one new item.
void ComponentReader::readCollection(TCollection& collection, int depth)
{
    m_in.readU8();
    if (!endOfList())
        collection.Clear();
    while (!endOfList()) {
        if (isIntegerType(m_in.peekU8()))
            readInteger(); // the item's index is not used
        if (m_in.readU8() != vaList)
            invalidStream();
        // Checked for each item, and thrown directly, so the error handler cannot pass over it.
        if (!collection.ItemClass().createItem)
            throw EReadError(Format(QString::fromLatin1(kClassNotFound), collection.ItemClass().name));
        // Calls the base class's Add rather than any Add a derived collection declares.
        TCollectionItem* item = collection.TCollection::Add();
        // Each item gets a fresh lookup position.
        qsizetype position = 0;
        while (!endOfList())
            readProperty(*item, depth + 1, position);
        readListEnd();
    }
    readListEnd();
}

// An error inside the list cannot be recovered from: it ends the load.
void ComponentReader::readIntList(TPersistent& object, const TPropInfo& prop)
{
    if (m_in.readU8() != vaList)
        invalidStream();
    std::vector<qint32> values;
    while (!endOfList()) {
        if (!isIntegerType(m_in.peekU8()))
            invalidStream();
        const qint64 v = readInteger();
        // A value outside the 32-bit range ends the load, like any other fault in the list.
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            invalidStream();
        values.push_back(qint32(v));
    }
    readListEnd();
    // The property receives the whole list at once, after its end marker is read.
    prop.setList(object, values);
}

} // namespace streaming_detail
