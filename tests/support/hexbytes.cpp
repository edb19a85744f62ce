/*
 * Turns hexBytes text into bytes token by token, in order: a plain token decodes as it stands, and
 * a starred one repeats its decoded unit, which may be several bytes.
 */
#include "support/hexbytes.h"

#include <QList>

QByteArray hexBytes(QByteArrayView text)
{
    QByteArray bytes;
    const QList<QByteArray> tokens = text.toByteArray().simplified().split(' ');
    for (const QByteArray& token : tokens) {
        const qsizetype star = token.indexOf('*');
        if (star < 0) {
            bytes += QByteArray::fromHex(token);
            continue;
        }
        const QByteArray unit = QByteArray::fromHex(token.left(star));
        // A count that toInt cannot read gives 0, so the token adds nothing.
        const int count = token.mid(star + 1).toInt();
        for (int i = 0; i < count; ++i)
            bytes += unit;
    }
    return bytes;
}
