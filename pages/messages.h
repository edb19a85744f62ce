#pragma once

#include <QString>

// Texts shared by several pages.
inline const QString kPageAdd = QStringLiteral("Добавить");
inline const QString kPageDelete = QStringLiteral("Удалить");
inline const QString kPageDeleteHint = QStringLiteral("Удалить|Удаление выделенного объекта");
// The caption of the pages' IPv4 address fields, which their refusals name.
inline const QString kIPAddressLabel = QStringLiteral("Адрес IP");
// The name a refusal gives a field whose label another field of its page shares: the caption of the
// field's group first, "Наблюдение: Адрес IP".
inline QString GroupFieldLabel(const QString& group, const QString& label)
{
    return group + QStringLiteral(": ") + label;
}
// The grid pattern's message: row number (after empty rows were removed), then the column's message.
inline const QString kGridRowError = QStringLiteral("Ошибка: строка %d, %s");
inline const QString kGridTooManyRows = QStringLiteral("Ошибка: в таблице \"%s\" больше 255 строк");
