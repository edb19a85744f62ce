#pragma once

#include "net/messages.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <functional>

class QUdpSocket;
struct TNetSettings;

// Every datagram the program sends goes through here, so that the settings' guard sees its destination.
// A destination the guard refuses is a failed send, as if the network had refused it.

// False when the guard refuses the destination or the socket sends less than the whole datagram.
bool SendDatagram(QUdpSocket& socket, const QByteArray& data, const QHostAddress& address, quint16 port,
                  const TNetSettings& settings);
// The same, raising Exception with the socket's error text (or the refusal) instead of returning false.
void SendDatagramOrRaise(QUdpSocket& socket, const QByteArray& data, const QHostAddress& address,
                         quint16 port, const TNetSettings& settings);

// Drops every datagram waiting on socket, unread.
void DiscardPendingDatagrams(QUdpSocket& socket);

// Blocks until a datagram waits on socket; false when none came within timeoutMs.
bool WaitForDatagram(QUdpSocket& socket, int timeoutMs);
// The same, while the application goes on handling its events, so that the window repaints and a press of
// "Отмена" is seen during the wait.
bool WaitForDatagramProcessingEvents(QUdpSocket& socket, int timeoutMs);
// Waits for a datagram as WaitForDatagram does; with cancelled set, the application goes on handling its
// events meanwhile and the wait ends early once cancelled() holds, raising EOperationCancelled.
bool WaitForDatagram(QUdpSocket& socket, int timeoutMs, const TCancelCheck& cancelled);
// Lets ms milliseconds pass while the application goes on handling its events: a pause between the steps
// of an exchange that leaves the window live.
void WaitProcessingEvents(int ms);
// The pause WaitProcessingEvents falls back to where no event loop runs (the application is quitting): it
// blocks the thread, freezing the window. Replaceable so that a test sees every such pause; returns the
// one replaced.
using TBlockingPause = std::function<void(int ms)>;
TBlockingPause SetBlockingPause(TBlockingPause pause);

// A dotted IPv4 address as it stands; anything else is looked up as a host name (this blocks) and its
// first IPv4 address taken. Raises Exception with the resolver's error when there is none.
QHostAddress ResolveHost(const QString& host);
// A dotted IPv4 address, or a null address for any other text. Never looks anything up.
QHostAddress IPv4Literal(const QString& text);

// Raises the same refusal as SendDatagramOrRaise when the settings' guard refuses address; for sends that
// do not go through a UDP socket (the ICMP echo).
void CheckSendAllowed(const QHostAddress& address, const TNetSettings& settings);
