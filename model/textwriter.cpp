// Writer of the text form.

#include "model/streaming.h"

#include "model/component.h"
#include "model/streamingshared.h"

#include <QSaveFile>

#include <cmath>
#include <string>

using namespace streaming_detail;

namespace {

// SaveComponentToTextFile fills the first %s with the file name and the second with the error text
// that QSaveFile reports.
const char kCannotCreate[] = "Cannot create file \"%s\". %s";

// A string longer than this starts on a line of its own and is split into lines of this many characters.
constexpr int kStringLineLength = 64;

// Fixed notation with exactly 18 decimals from the value rounded to 16 significant digits; values
// from 1e16 up (never reached by the model) use exponent notation. Locale-independent.
int formatFloat(double v, char* out)
{
    // The scientific form keeps 16 significant digits: one before the point and 15 after it. Its
    // exponent then gives the place of the decimal point in the fixed output.
    char sci[40];
    const auto sciEnd = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, 15).ptr;
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // p: d.ddddddddddddddde[+-]xx
    char digits[16];
    digits[0] = p[0];
    std::memcpy(digits + 1, p + 2, 15);
    int exponent = 0;
    // The exponent's sign sits at p[18], right after the 'e' at p[17]. from_chars does not take a
    // leading '+', so that sign is skipped, while a '-' is parsed with the number.
    std::from_chars(p + 18 + (p[18] == '+' ? 1 : 0), sciEnd, exponent);

    if (exponent >= 16) {
        int n = 0;
        for (const char* q = sci; q < sciEnd; ++q)
            out[n++] = *q == 'e' ? 'E' : *q;
        return n;
    }
    if (exponent < -3) // fewer than 16 significant digits fit into 18 decimals
        return int(std::to_chars(out, out + 64, v, std::chars_format::fixed, 18).ptr - out);

    char* o = out;
    if (negative)
        *o++ = '-';
    // Example: 1234.5 gives the digits 1234500000000000 and exponent 3. That writes "1234", ".",
    // the 12 remaining digits and 3+3 zeros, which makes 18 decimals.
    if (exponent >= 0) {
        std::memcpy(o, digits, size_t(exponent + 1));
        o += exponent + 1;
        *o++ = '.';
        std::memcpy(o, digits + exponent + 1, size_t(15 - exponent));
        o += 15 - exponent;
    } else {
        *o++ = '0';
        *o++ = '.';
        // Example: 0.05 has exponent -2. That writes "0.", one zero, the 16 digits, then one more
        // zero from the padding loop below, which makes 18 decimals.
        for (int i = 0; i < -exponent - 1; ++i)
            *o++ = '0';
        std::memcpy(o, digits, 16);
        o += 16;
    }
    for (int i = 0; i < 3 + exponent; ++i)
        *o++ = '0';
    return int(o - out);
}

class TextWriter
{
public:
    // Writes the header line "object Name: Class", or "object Class" when the root is not a named
    // component. The properties follow at indent level 1, then "end".
    QByteArray write(const TPersistent& root)
    {
        put("object ");
        if (const auto* component = dynamic_cast<const TComponent*>(&root);
            component && !component->Name().isEmpty()) {
            m_out.append(component->Name().toLatin1());
            put(": ");
        }
        m_out.append(root.ClassName().toLatin1());
        put("\r\n");
        writeProperties(root, 1);
        put("end\r\n");
        return m_out.take();
    }

private:
    struct Entry
    {
        const TPropInfo* prop;
        QByteArray name;
        // A string property that an object starts with a text of: left out when empty, it would come back
        // as that text, so an empty one is written too.
        bool writeEmpty = false;
    };

    // Published properties in declaration order, inherited first, then the defined ones.
    const std::vector<Entry>& plan(const TClassInfo& info)
    {
        // Plans are cached per class. writeProperties loops over a returned vector while nested
        // objects add new plans. This is only sound because insertion into an unordered_map leaves
        // references to existing elements valid.
        auto it = m_plans.find(&info);
        if (it != m_plans.end())
            return it->second;
        // A fresh initial object is built only once per class. Its string properties decide
        // writeEmpty.
        const std::unique_ptr<TPersistent> initial = info.createInitial ? info.createInitial() : nullptr;
        std::vector<Entry> entries;
        const std::vector<const TPropInfo*>& props = info.properties();
        for (const bool defined : {false, true})
            for (const TPropInfo* p : props)
                if (p->defined == defined && p->writable)
                    entries.push_back(
                        {p, p->name.toLatin1(),
                         initial && p->kind == TPropKind::String && !p->getStr(*initial).isEmpty()});
        return m_plans.emplace(&info, std::move(entries)).first->second;
    }

    template <size_t N> void put(const char (&text)[N]) { m_out.append(text); }
    void put(char c) { m_out.append(c); }
    void putIndent(int level) { m_out.fill(' ', qsizetype(2 * level)); }
    void newLine(int level)
    {
        put("\r\n");
        putIndent(level);
    }
    void putInt(qint64 v) { m_out.appendInt(v); }
    // m_path is the dotted chain of the enclosing object properties, so a nested field comes out
    // as "Font.Size = 8".
    void beginLine(int level, const QByteArray& name)
    {
        putIndent(level);
        m_out.append(m_path);
        m_out.append(name);
        put(" = ");
    }

    void writeProperties(const TPersistent& object, int level)
    {
        for (const Entry& e : plan(object.classInfo())) {
            const TPropInfo& p = *e.prop;
            // The stored check comes first, so a property that is not stored is skipped for every
            // kind.
            if (!p.isStored(object))
                continue;
            switch (p.kind) {
            case TPropKind::Integer:
            case TPropKind::Bool32:
            case TPropKind::Boolean:
            case TPropKind::Enum:
            case TPropKind::Set: {
                const qint64 v = p.getOrd(object);
                // Ordinals equal to the property's default are left out. Without a default, every
                // value is written, zero included.
                if (p.defaultValue && *p.defaultValue == v)
                    break;
                beginLine(level, e.name);
                writeOrdinal(p, v);
                put("\r\n");
                break;
            }
            case TPropKind::String: {
                const QString s = p.getStr(object);
                if (s.isEmpty() && !e.writeEmpty)
                    break;
                beginLine(level, e.name);
                if (s.isEmpty())
                    put("''");
                else
                    writeString(s, level + 1);
                put("\r\n");
                break;
            }
            case TPropKind::Double: {
                const double v = p.getFloat(object);
                // A value that cannot be written back as a number is left out like zero.
                if (v == 0 || !std::isfinite(v))
                    break;
                beginLine(level, e.name);
                char buf[64];
                m_out.append(buf, formatFloat(v, buf));
                put("\r\n");
                break;
            }
            case TPropKind::Object:
                writeObject(p.object(object), e.name, level);
                break;
            // The list is written even when empty, which gives "name = ()". With the values 1 and
            // 2, each value goes on its own line one level deeper, and the ')' follows the last
            // value.
            case TPropKind::IntList: {
                const std::vector<qint32> values = p.getList(object);
                beginLine(level, e.name);
                put('(');
                for (const qint32 v : values) {
                    newLine(level + 1);
                    putInt(v);
                }
                put(")\r\n");
                break;
            }
            }
        }
    }

    void writeOrdinal(const TPropInfo& p, qint64 v)
    {
        switch (p.kind) {
        case TPropKind::Boolean:
        case TPropKind::Bool32:
            if (v != 0)
                put("True");
            else
                put("False");
            break;
        case TPropKind::Enum:
            // An enum value outside the name table is written as a plain number rather than
            // indexing past the names.
            if (v >= 0 && v < p.enumInfo->count())
                m_out.append(p.enumInfo->names[v].toLatin1());
            else
                putInt(v);
            break;
        case TPropKind::Set: {
            put('[');
            bool first = true;
            // Bit i selects name i. Example: 5 has bits 0 and 2 set, which gives "[first, third]".
            // Bits at or beyond the name count are dropped, and the shift is capped at 64 bits.
            for (int i = 0; i < p.enumInfo->count() && i < 64; ++i) {
                if (!((quint64(v) >> i) & 1))
                    continue;
                if (!first)
                    put(", ");
                first = false;
                m_out.append(p.enumInfo->names[i].toLatin1());
            }
            put(']');
            break;
        }
        default:
            // Unsigned 32-bit values above 2147483647 go out as their two's-complement negative.
            putInt(p.intType == TIntType::U32 ? qint64(qint32(quint32(v))) : v);
            break;
        }
    }

    void writeObject(const TPersistent& child, const QByteArray& name, int level)
    {
        // The prefix is cut back to its old length after the child, so later siblings are not
        // written under this object's name.
        const qsizetype mark = m_path.size();
        m_path += name;
        m_path += '.';
        writeProperties(child, level);
        m_path.truncate(mark);
        // A collection's own properties come first, under the dotted prefix. Its items then follow
        // as "name = <...>" on a separate line.
        if (const auto* collection = dynamic_cast<const TCollection*>(&child)) {
            beginLine(level, name);
            writeCollection(*collection, level);
            put("\r\n");
        }
    }

    void writeCollection(const TCollection& collection, int level)
    {
        put('<');
        QByteArray outerPath;
        // The prefix is swapped out so item properties are written without the outer path. It is
        // restored before returning.
        outerPath.swap(m_path);
        // Each item starts on a new line as "item", with its properties two levels deeper. "end"
        // carries no line break, so '>' follows the last "end" directly. An empty collection gives
        // "<>".
        for (const auto& item : collection) {
            newLine(level + 1);
            put("item\r\n");
            writeProperties(*item, level + 2);
            putIndent(level + 1);
            put("end");
        }
        m_path.swap(outerPath);
        put('>');
    }

    // The text as the document holds it, in Windows-1251: a character outside the code page is a '?' (a
    // surrogate pair being one character).
    const std::string& codePageBytes(const QString& s)
    {
        const char16_t* w = reinterpret_cast<const char16_t*>(s.utf16());
        const qsizetype length = s.size();
        // One output byte per UTF-16 unit is an upper bound. Each surrogate pair takes one byte,
        // so the buffer is shrunk afterwards.
        m_text.resize(size_t(length));
        char* const begin = m_text.data();
        char* out = begin;
        const std::array<char, 0x10000>& codePage = codePageTable();
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = w[i];
            // For a surrogate pair, only the high unit is looked up and the low unit is skipped.
            if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(w[i + 1]))
                ++i;
            *out++ = codePage[c];
        }
        m_text.resize(size_t(out - begin));
        // m_text is reused between calls, so the returned reference holds only until the next
        // call.
        return m_text;
    }

    // "#" and the character's code point, for every byte of the code page.
    struct CodeText
    {
        char text[8];
        qsizetype size;
    };
    static const std::array<CodeText, 256>& codeTexts()
    {
        static const std::array<CodeText, 256> table = [] {
            // Zero-initialised, so the bytes after each entry's text are defined when all eight
            // are copied.
            std::array<CodeText, 256> t{};
            for (int b = 0; b < 256; ++b) {
                t[size_t(b)].text[0] = '#';
                const char16_t code = FromCp1251Char(char(b)).unicode();
                // The size counts '#' and the decimal digits without a terminator. The longest
                // code, five digits, still fits in the eight bytes.
                t[size_t(b)].size =
                    std::to_chars(t[size_t(b)].text + 1, t[size_t(b)].text + 8, int(code)).ptr -
                    t[size_t(b)].text;
            }
            return t;
        }();
        return table;
    }

    // Printable ASCII goes between apostrophes, everything else as #code; long strings are cut into
    // lines of 64 source characters joined by " +".
    void writeString(const QString& s, int level)
    {
        const std::string& bytes = codePageBytes(s);
        const char* w = bytes.data();
        const qsizetype length = qsizetype(bytes.size());
        const std::array<CodeText, 256>& codes = codeTexts();
        // The apostrophe is excluded, so a quote inside the text always goes out as a #code and
        // never ends the quoted run.
        auto plain = [](char c) { return c >= ' ' && c != '\'' && quint8(c) <= 127; };
        qsizetype i = 0;
        // A string longer than the line length starts on the line below, at the level the caller
        // passed.
        if (length > kStringLineLength)
            newLine(level);
        // Line length is counted in source bytes, not in output characters. Each #code counts as
        // one, whatever its width.
        qsizetype lineStart = i;
        while (i < length) {
            bool lineBreak = false;
            if (plain(w[i])) {
                const qsizetype from = i;
                do
                    ++i;
                while (i < length && plain(w[i]) && i - lineStart < kStringLineLength);
                lineBreak = i - lineStart >= kStringLineLength;
                char* out = m_out.reserve(i - from + 2);
                *out = '\'';
                std::memcpy(out + 1, w + from, size_t(i - from));
                out[i - from + 1] = '\'';
                m_out.commit(i - from + 2);
            } else {
                // The whole 8-byte entry is copied; only its size counts.
                const CodeText& code = codes[quint8(w[i])];
                std::memcpy(m_out.reserve(sizeof code.text), code.text, sizeof code.text);
                m_out.commit(code.size);
                ++i;
                lineBreak = i - lineStart >= kStringLineLength;
            }
            // The " +" join is written only when more text remains, so the last part never ends
            // with it.
            if (lineBreak && i < length) {
                put(" +");
                newLine(level);
                lineStart = i;
            }
        }
    }

    ByteSink m_out;
    QByteArray m_path;
    std::string m_text;
    std::unordered_map<const TClassInfo*, std::vector<Entry>> m_plans;
};

} // namespace

QByteArray ComponentToText(const TPersistent& component)
{
    // A new writer per call means cached plans and buffers never carry over between components.
    return TextWriter().write(component);
}

QString ComponentToString(const TPersistent& component)
{
    // fromLatin1 turns each output byte into one character of the same code.
    return QString::fromLatin1(ComponentToText(component));
}

void SaveComponentToTextFile(const TPersistent& component, const QString& fileName)
{
    const QByteArray text = ComponentToText(component);
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit therefore throws and leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw Exception(Format(QString::fromLatin1(kCannotCreate), fileName, file.errorString()));
}
