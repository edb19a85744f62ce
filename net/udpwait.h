#pragma once

class QUdpSocket;

// Waits up to timeoutMs for a datagram on the socket while the application goes on handling its events, so
// the window repaints and a press of "Отмена" is seen. True when a datagram is waiting to be read.
bool WaitForDatagram(QUdpSocket& socket, int timeoutMs);
