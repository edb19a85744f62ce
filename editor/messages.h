/*
 * Message texts of the editor framework; kDescriptorNotFound and kConfigChanged are templates
 * whose %d or %s placeholder is filled in before they are shown.
 */
#pragma once

#include <QString>

// Texts of the editor framework that several files show.
inline const QString kCopyError = QStringLiteral("Ошибка при копировании");
// The %d here takes a number; the %s of kConfigChanged takes a string.
inline const QString kDescriptorNotFound = QStringLiteral("Не найдено описание объекта %d");
inline const QString kCannotCreate = QStringLiteral("Невозможно создать элемент");
inline const QString kCannotMove = QStringLiteral("Невозможно переместить объект");
inline const QString kCannotCopy = QStringLiteral("Невозможно создать копию объекта");
inline const QString kConfigChanged =
    QStringLiteral("Конфигурация %s была изменена. Вы хотите сохранить изменения?");
inline const QString kReady = QStringLiteral("Готов");
