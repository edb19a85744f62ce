#pragma once

#include "model/persistent.h"
#include "model/sysutils.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The stored form of a document: a line-oriented text form, which is what we write, and the binary
// "TPF0" form, which we only read. Both are driven by the property tables of the model classes, so a
// class never streams itself. Reading follows one compatibility rule: a property the model does not
// have, or whose value cannot be applied, is handed to the error handler; when the handler marks it
// handled the value is skipped and reading goes on, otherwise the error ends the load.

enum class TStreamFormat { Auto = 0, Binary = 1, Text = 2 };

// Called with the message of a property that cannot be applied; setting `handled` skips it.
using TReaderErrorHandler = std::function<void(const QString& message, bool& handled)>;

// A syntax error in the text form; the message ends with the line number.
class EParserError : public EReadError
{
public:
    EParserError(const QString& message, int line);
    int Line() const { return m_line; }

private:
    int m_line;
};

// The text form of an object: ASCII, every line ended by CR LF, the last line being "end".
QByteArray ComponentToText(const TPersistent& component);
QString ComponentToString(const TPersistent& component);
// Writes the text form to a file, replacing it only once the whole text is written.
void SaveComponentToTextFile(const TPersistent& component, const QString& fileName);

// Reads a stored object into `root` (the header's class name is not checked). Auto detects the form
// from the first bytes; an undetectable form raises EReadError "Invalid stream format".
void ReadComponentBytes(TPersistent& root, const QByteArray& bytes, TStreamFormat format,
                        const TReaderErrorHandler& onError);
TPersistent& ReadComponentFile(TPersistent& root, const QString& fileName, TStreamFormat format,
                               const TReaderErrorHandler& onError);
// Reads a document's file into `root` to the same end as ReadComponentFile with Auto. A large text is
// converted on a second thread while this one applies what is converted so far; where the conversion
// fails, `restore` sets `root` back to the state it had before, as reading in turn would leave it.
void ReadDocumentFile(TPersistent& root, const QString& fileName, const std::function<void()>& restore,
                      const TReaderErrorHandler& onError);
