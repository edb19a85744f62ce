#pragma once

#include "model/sysutils.h"

#include <QString>

#include <functional>

// Texts that several controller exchanges report.
inline const QString kNoControllerAnswer = QStringLiteral("Нет отклика от контроллера.");
inline const QString kWrongControllerAnswer = QStringLiteral("Получен неверный отклик.");

// Asked while an exchange waits with the window live: true once the user asked the operation to stop.
using TCancelCheck = std::function<bool()>;

// The user stopped the operation while it waited; it ends without a word.
class EOperationCancelled : public Exception
{
public:
    EOperationCancelled() : Exception(QString()) {}
};
