#pragma once

#include <QByteArray>
#include <QString>

struct TNetSettings;

// Writes one file to a TFTP server (octet mode), asking for blocks of the settings' size (1500 bytes). The
// server may agree to that or a smaller size, or answer the request with a plain acknowledgement, which means
// blocks of 512. Every wait for an answer lasts at most the time-out; within it the last packet is sent again
// each resend interval without an answer. The transfer talks only to the port the
// first answer came from; datagrams from elsewhere get an "unknown transfer ID" error and are otherwise
// ignored. Failures (time-out, the server's error, an answer that breaks the protocol, a socket error) raise
// Exception with a message for the log; a server's error text is passed on as it came.
class TTftpClient
{
public:
    // Port, time-out and requested block size come from the settings.
    TTftpClient(const TNetSettings& settings, const QString& host);

    // Returns when the server has acknowledged the last block.
    void Put(const QByteArray& data, const QString& remoteName);

private:
    const TNetSettings& m_settings;
    QString m_host;
    int m_requestedBlockSize;
    int m_blockSize = 512;
};

// One transfer to a controller, with the port and the time-out of the settings.
void TftpPut(const TNetSettings& settings, const QString& host, const QByteArray& data,
             const QString& remoteName);
