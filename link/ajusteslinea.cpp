// SPDX-License-Identifier: GPL-3.0-or-later

#include "ajusteslinea.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#ifdef Q_OS_LINUX
// The kernel's own termios, whose termios2 gives the baud rate as a number
// (custom rates included). It does not mix with the C library's <termios.h>,
// which this file therefore leaves out.
#include <asm/termbits.h>
#include <sys/ioctl.h>
#elif defined(Q_OS_UNIX)
#include <termios.h>
#endif

namespace {

struct LetraParidad
{
    QLatin1StringView letra;
    QSerialPort::Parity paridad;
    const char *nombre;
};

constexpr LetraParidad paridades[] = {
    {QLatin1StringView("n"), QSerialPort::NoParity, "una línea sin paridad"},
    {QLatin1StringView("e"), QSerialPort::EvenParity, "paridad par"},
    {QLatin1StringView("o"), QSerialPort::OddParity, "paridad impar"},
    {QLatin1StringView("m"), QSerialPort::MarkParity, "paridad de marca"},
    {QLatin1StringView("s"), QSerialPort::SpaceParity, "paridad de espacio"},
};

struct TextoParada
{
    QLatin1StringView texto;
    QSerialPort::StopBits bits;
    const char *nombre;
};

constexpr TextoParada paradas[] = {
    {QLatin1StringView("1"), QSerialPort::OneStop, "1 bit de parada"},
    {QLatin1StringView("1.5"), QSerialPort::OneAndHalfStop, "1,5 bits de parada"},
    {QLatin1StringView("2"), QSerialPort::TwoStop, "2 bits de parada"},
};

constexpr int menosBitsDatos = 5;
constexpr int masBitsDatos = 8;

const char *const nombresControlFlujo[] = {
    "una línea sin control de flujo",
    "control de flujo XON/XOFF",
    "control de flujo RTS/CTS",
    "control de flujo RTS/CTS y XON/XOFF a la vez",
};

} // namespace

std::optional<AjustesLinea> leerAjustes(const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char(','));
    if (partes.size() != 4)
        return std::nullopt;

    AjustesLinea ajustes;
    bool esNumero = false;
    ajustes.baudios = partes[0].trimmed().toInt(&esNumero);
    if (!esNumero || ajustes.baudios <= 0)
        return std::nullopt;

    const QString letra = partes[1].trimmed().toLower();
    const auto paridad = std::find_if(std::begin(paridades), std::end(paridades),
                                      [&](const LetraParidad &p) { return letra == p.letra; });
    if (paridad == std::end(paridades))
        return std::nullopt;
    ajustes.paridad = paridad->paridad;

    const int bits = partes[2].trimmed().toInt(&esNumero);
    if (!esNumero || bits < menosBitsDatos || bits > masBitsDatos)
        return std::nullopt;
    ajustes.bitsDatos = QSerialPort::DataBits(bits);

    const QString textoParada = partes[3].trimmed();
    const auto parada = std::find_if(std::begin(paradas), std::end(paradas),
                                     [&](const TextoParada &p) { return textoParada == p.texto; });
    if (parada == std::end(paradas))
        return std::nullopt;
    ajustes.bitsParada = parada->bits;
    return ajustes;
}

QString describirAjuste(ParteLinea parte, const AjustesLinea &ajustes, qint32 modo)
{
    switch (parte) {
    case ParteLinea::baudios: return QStringLiteral("%1 baudios").arg(ajustes.baudios);
    case ParteLinea::bitsDatos: return QStringLiteral("%1 bits de datos").arg(int(ajustes.bitsDatos));
    case ParteLinea::paridad:
        for (const LetraParidad &p : paridades) {
            if (p.paridad == ajustes.paridad)
                return QString::fromUtf8(p.nombre);
        }
        break;
    case ParteLinea::bitsParada:
        for (const TextoParada &p : paradas) {
            if (p.bits == ajustes.bitsParada)
                return QString::fromUtf8(p.nombre);
        }
        break;
    case ParteLinea::controlFlujo:
        if (modo >= sinControlFlujo && modo <= controlRtsCtsYXonXoff)
            return QString::fromUtf8(nombresControlFlujo[modo]);
        break;
    }
    return QStringLiteral("un ajuste desconocido");
}

#ifdef Q_OS_UNIX

std::optional<LineaDispositivo> leerLinea(qintptr descriptor, QString *razon)
{
#ifdef Q_OS_LINUX
    termios2 t{};
    if (::ioctl(int(descriptor), TCGETS2, &t) != 0) {
#else
    termios t{};
    if (::tcgetattr(int(descriptor), &t) != 0) {
#endif
        if (razon)
            *razon = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }

    LineaDispositivo linea;
#ifdef Q_OS_LINUX
    // A line whose directions run at different speeds holds neither.
    linea.baudios = t.c_ispeed == t.c_ospeed ? qint32(t.c_ospeed) : -1;
#endif
    switch (t.c_cflag & CSIZE) {
    case CS5: linea.bitsDatos = 5; break;
    case CS6: linea.bitsDatos = 6; break;
    case CS7: linea.bitsDatos = 7; break;
    default: linea.bitsDatos = 8; break;
    }
    const bool impar = t.c_cflag & PARODD;
#ifdef CMSPAR
    const bool fija = t.c_cflag & CMSPAR;
#else
    const bool fija = false;
#endif
    if (!(t.c_cflag & PARENB))
        linea.paridad = QSerialPort::NoParity;
    else if (fija)
        linea.paridad = impar ? QSerialPort::MarkParity : QSerialPort::SpaceParity;
    else
        linea.paridad = impar ? QSerialPort::OddParity : QSerialPort::EvenParity;
    linea.dosBitsParada = t.c_cflag & CSTOPB;
    linea.rtsCts = t.c_cflag & CRTSCTS;
    linea.xonXoff = (t.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF);
    return linea;
}

bool anadirXonXoff(qintptr descriptor)
{
#ifdef Q_OS_LINUX
    termios2 t{};
    if (::ioctl(int(descriptor), TCGETS2, &t) != 0)
        return false;
    t.c_iflag |= IXON | IXOFF | IXANY;
    return ::ioctl(int(descriptor), TCSETS2, &t) == 0;
#else
    termios t{};
    if (::tcgetattr(int(descriptor), &t) != 0)
        return false;
    t.c_iflag |= IXON | IXOFF | IXANY;
    return ::tcsetattr(int(descriptor), TCSANOW, &t) == 0;
#endif
}

#endif // Q_OS_UNIX

std::optional<ParteLinea> ajusteNoRetenido(const LineaDispositivo &linea, const AjustesLinea &ajustes, qint32 modo)
{
    if (linea.baudios != 0 && linea.baudios != ajustes.baudios)
        return ParteLinea::baudios;
    if (linea.bitsDatos != int(ajustes.bitsDatos))
        return ParteLinea::bitsDatos;
    if (linea.paridad != ajustes.paridad)
        return ParteLinea::paridad;
    // A line holds one stop bit or two. One and a half exist only on
    // Windows serial ports, where the device is never read back.
    if (ajustes.bitsParada == QSerialPort::OneAndHalfStop
        || linea.dosBitsParada != (ajustes.bitsParada == QSerialPort::TwoStop))
        return ParteLinea::bitsParada;
    const bool rtsCts = modo == controlRtsCts || modo == controlRtsCtsYXonXoff;
    const bool xonXoff = modo == controlXonXoff || modo == controlRtsCtsYXonXoff;
    if (linea.rtsCts != rtsCts || linea.xonXoff != xonXoff)
        return ParteLinea::controlFlujo;
    return std::nullopt;
}
