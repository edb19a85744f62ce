/*
 * Validates the address, mask and gateway a user typed, builds the texts of the errors and
 * questions shown around a settings write, suggests a new address from the computer's first one,
 * and checks a controller's reply by its length and leading bytes. CheckNewIpSettings collects one
 * error line per refused value through addLine and leaves the gateway question to the caller,
 * which uses GatewayQuestion and GatewayError for it; ConfirmationText then lists what changed.
 */
#include "net/ipsettings.h"

#include "model/sysutils.h"
#include "net/ipaddress.h"

namespace {

const QString kInvalidSettings =
    QStringLiteral("Для обновления настроек указаны некорректные параметры:\r\n%s");
const QString kInvalidIp =
    QStringLiteral("- неверный IP адрес \"%s\" (пример правильного адреса: 192.168.0.100)");
const QString kInvalidMask =
    QStringLiteral("- неверная маска \"%s\" (пример правильной маски: 255.255.255.0)");
const QString kInvalidMaskFormat =
    QStringLiteral("- неверный формат маски \"%s\" (пример правильной маски: 255.255.255.0)");
const QString kInvalidGateway =
    QStringLiteral("- неверный шлюз \"%s\" (пример правильного шлюза: 192.168.0.1)");
const QString kGatewayQuestion = QStringLiteral("Установить Ip адрес шлюза %s?");
const QString kConfirmChanges = QStringLiteral("Подтвердите изменения:");
const QString kIpChanged = QStringLiteral("IP адрес \"%s\" изменен на \"%s\"");
const QString kMaskChanged = QStringLiteral("маска \"%s\" изменена на \"%s\"");
const QString kGatewayChanged = QStringLiteral("шлюз \"%s\" изменен на \"%s\"");
const QString kNothingChanged = QStringLiteral("Параметры не были изменены, выполнить запись?");
const QString kIpNotChanged = QStringLiteral("IP адрес не был изменен, выполнить запись?");
const QString kDefaultSuggestion = QStringLiteral("192.168.0.201");
const QString kLineBreak = QStringLiteral("\r\n");

// Lines are joined with CR LF, and no separator goes before the first line.
void addLine(QString& text, const QString& line)
{
    if (!text.isEmpty())
        text += kLineBreak;
    text += line;
}

} // namespace

const QString kSuggestedMask = QStringLiteral("255.255.255.0");

bool TryParseIP4Strict(const QString& text, TIP4Bytes& bytes)
{
    // "1.2.3" and "1.2.3.4.5" fail on the part count before any number is read.
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    TIP4Bytes parsed{};
    for (int i = 0; i < 4; ++i) {
        qint32 value = 0;
        if (!TryStrToInt(parts[i], value) || value < 0 || value > 255)
            return false;
        parsed[i] = quint8(value);
    }
    // bytes is written only after all four parts pass, so a failed parse leaves it unchanged.
    bytes = parsed;
    return true;
}

bool IsContiguousMask(const TIP4Bytes& mask)
{
    int i = 0;
    while (i < 4 && mask[i] == 255)
        ++i;
    if (i == 4)
        return true;
    switch (mask[i]) {
    case 0:
    case 128:
    case 192:
    case 224:
    case 240:
    case 248:
    case 252:
    case 254:
        break;
    default:
        return false;
    }
    for (++i; i < 4; ++i) {
        if (mask[i] != 0)
            return false;
    }
    return true;
}

QString HostBitsToMask(int hostBits)
{
    // A shift by 32 or more is undefined for a 32-bit value, so the upper bound is needed.
    if (hostBits < 0 || hostBits >= 32)
        return QString();
    const quint32 mask = ~((quint32(1) << hostBits) - 1);
    return IP4ToStr({quint8(mask >> 24), quint8(mask >> 16), quint8(mask >> 8), quint8(mask)});
}

TIpSettingsCheck CheckNewIpSettings(const TIpSettingsTexts& wanted, TIpWrite write)
{
    TIpSettingsCheck check;
    const QString ip = Trim(wanted.Ip);
    if (!TryParseIP4Strict(ip, check.Ip)) {
        addLine(check.Errors, Format(kInvalidIp, ip));
        check.IpBad = true;
    }
    const QString gateway = Trim(wanted.Gateway);
    // For the IP-only write the mask and gateway are not parsed, and their bytes stay zero.
    if (write == TIpWrite::All) {
        const QString mask = Trim(wanted.Mask);
        if (!TryParseIP4Strict(mask, check.Mask)) {
            addLine(check.Errors, Format(kInvalidMask, mask));
            check.MaskBad = true;
        } else if (!IsContiguousMask(check.Mask)) {
            addLine(check.Errors, Format(kInvalidMaskFormat, mask));
            check.MaskBad = true;
        }
        if (!TryParseIP4Strict(gateway, check.Gateway)) {
            addLine(check.Errors, Format(kInvalidGateway, gateway));
            check.GatewayBad = true;
        }
    }
    // The address a controller may have is tested on the value parsed, so blanks around it do not matter.
    if (check.Errors.isEmpty() && !IsValidHostIP(IP4ToStr(check.Ip)))
        check.Errors = Format(kInvalidIp, ip);
    check.GatewayText = gateway;
    check.AskGateway = check.Errors.isEmpty() && !IsValidHostIP(gateway);
    return check;
}

QString GatewayQuestion(const QString& gateway)
{
    return Format(kGatewayQuestion, gateway);
}

QString GatewayError(const QString& gateway)
{
    return Format(kInvalidGateway, gateway);
}

QString InvalidSettingsMessage(const QString& errors)
{
    return Format(kInvalidSettings, errors);
}

QString ConfirmationText(const TIpSettingsTexts& current, const TIpSettingsTexts& wanted, TIpWrite write)
{
    QString changes;
    // Both sides are trimmed before SameText compares them, so blanks alone never count as a
    // change, and the line shows the trimmed values.
    const auto compare = [&changes](const QString& pattern, const QString& from, const QString& to) {
        const QString a = Trim(from);
        const QString b = Trim(to);
        if (!SameText(a, b))
            addLine(changes, Format(pattern, a, b));
    };
    compare(kIpChanged, current.Ip, wanted.Ip);
    if (write == TIpWrite::All) {
        compare(kMaskChanged, current.Mask, wanted.Mask);
        compare(kGatewayChanged, current.Gateway, wanted.Gateway);
    }
    // The result is the heading, an empty line, then one line per changed value.
    if (!changes.isEmpty())
        return kConfirmChanges + kLineBreak + kLineBreak + changes;
    return write == TIpWrite::IpOnly ? kIpNotChanged : kNothingChanged;
}

QString SuggestNewIp(const QStringList& localAddresses)
{
    TIP4Bytes address{};
    if (localAddresses.isEmpty() || !TryParseIP4Strict(localAddresses.first(), address) || address[3] >= 254)
        return kDefaultSuggestion;
    ++address[3];
    return IP4ToStr(address);
}

TReplyCheck CheckReply(const QByteArray& reply, int minLength, const QByteArray& header)
{
    // The checks run in this order, so a 3-byte reply with a wrong header reports WrongLength, not
    // WrongFormat.
    if (reply.isEmpty())
        return TReplyCheck::None;
    if (reply.size() < minLength)
        return TReplyCheck::WrongLength;
    if (!reply.startsWith(header))
        return TReplyCheck::WrongFormat;
    return TReplyCheck::Accepted;
}
