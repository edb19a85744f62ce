#pragma once

#include <QString>

// Texts that several controller exchanges report.
inline const QString kNoControllerAnswer = QStringLiteral("Нет отклика от контроллера.");
inline const QString kWrongControllerAnswer = QStringLiteral("Получен неверный отклик.");
