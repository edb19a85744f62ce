#pragma once

#include "net/messages.h"

#include <QByteArray>
#include <QString>

struct TNetSettings;

// One request to the device server of host and the one reply it gives, on a socket of its own that lives
// for this exchange only. Blocks the calling thread until the reply comes or the settings' reply time-out
// passes. Raises Exception with
//   the socket's or the resolver's error when the socket cannot be opened or host not be found,
//   "Ошибка при отправке." when the datagram cannot be sent whole,
//   "Нет отклика от контроллера." when nothing arrives in time,
//   "Получен неверный отклик." when the first datagram comes from another address.
// The reply is at most 1024 bytes; a longer datagram is cut there. With cancelled set, the wait handles the
// application's events and raises EOperationCancelled once cancelled() holds.
QByteArray SendUdpRequest(const TNetSettings& settings, const QString& host, const QByteArray& request,
                          const TCancelCheck& cancelled = {});
