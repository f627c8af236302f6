// SPDX-License-Identifier: GPL-3.0-or-later

// 1. Roll latency: from the click on "&Tirar Dado" in one window to the
// other window's receive handler turning Timer2 on (token 2's walk starts).
// The path is the game's own: click -> roll -> Comm1.Output -> serial port
// -> pseudo-terminal -> cable -> pseudo-terminal -> serial port -> OnComm ->
// Comm1_OnComm -> MoverFicha2. The players take turns, as in a game.
//
// Each roll is split at the two places where the bytes are outside the
// programs: from the end of the event in which the rolling side's serial
// port wrote them to the start of the event in which the other side's port
// read them, they are in the kernel's pseudo-terminals and the cable. The
// rest is the two programs' own work.
//
// The same is measured over loopback TCP, one window listening and the other
// connected to it: the network way to play, through the same link; and over
// ICE on the loopback address (the game across the internet, its module
// loaded as the program loads it), with the time from the answer pasted to
// both windows ready. libnice reads its sockets in GLib's own sources, out
// of Qt's sight: over ICE only the whole roll is timed.

#include "medidas.h"
#include "ventanas.h"

#include "apoyo/pseudoterminal.h"
#include "link/transporteinternet.h"
#include "link/transportetcp.h"

#include <QAbstractSocket>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTest>

#include <optional>
#include <stdexcept>

namespace {

constexpr double bitsPorCaracter = 10; // start, 8 data bits, stop
constexpr double baudios = 9600;
constexpr double caracteresTirada = 2; // " 5"
constexpr double msEnLaLinea = caracteresTirada * bitsPorCaracter / baudios * 1000.0;
constexpr int calentamiento = 20; // rolls not counted

struct Tiradas
{
    std::vector<double> total;  // click to token 2's walk
    std::vector<double> propio; // of it, the two programs' work
    std::vector<double> cable;  // of it, the bytes in the kernel and the cable
};

// Whether `evento` is activity on the serial port whose descriptor is `fd`.
bool actividadEn(QObject *receptor, QEvent *evento, qintptr fd)
{
    if (evento->type() != QEvent::SockAct)
        return false;
    const auto *aviso = qobject_cast<QSocketNotifier *>(receptor);
    return aviso && aviso->socket() == fd;
}

// The descriptor that the window's link reads and writes; -1 for one that
// Qt does not read (ICE's, read by libnice).
qintptr descriptorDe(const frmSerpientes &w)
{
    const QIODevice *canal = w.Comm1.canal();
    if (const auto *puerto = qobject_cast<const QSerialPort *>(canal))
        return puerto->handle();
    if (const auto *socket = qobject_cast<const QAbstractSocket *>(canal))
        return socket->socketDescriptor();
    if (qobject_cast<const CanalInternet *>(canal))
        return -1;
    throw std::runtime_error("the link has no descriptor");
}

OpcionesVentana enDispositivo(const QString &dispositivo)
{
    OpcionesVentana opciones;
    opciones.dispositivo = dispositivo;
    return opciones;
}

Tiradas tiradas(const OpcionesVentana &extremoA, const OpcionesVentana &extremoB, int cuantas,
                const std::function<void()> &alAbrir = {})
{
    // Real timers, as in the game: the walks are finished by hand long
    // before their first tick is due.
    Lado a(extremoA, 11, /*relojManual=*/false);
    Lado b(extremoB, 22, /*relojManual=*/false);
    if (alAbrir)
        alAbrir();
    if (!esperar([&] { return a->Comm1.canal() && b->Comm1.canal(); }, 5000))
        throw std::runtime_error("the two windows did not connect");
    a->show();
    b->show();
    Lado *tira = &negociar(a, b);
    Lado *recibe = tira == &a ? &b : &a;

    Tiradas resultado;
    for (int i = 0; i < calentamiento + cuantas; ++i) {
        frmSerpientes &wTira = *tira->w, &wRecibe = *recibe->w;
        colocarFichas(wTira, 10);
        colocarFichas(wRecibe, 10);
        if (!wTira.cmdTirar1->isEnabled() || wRecibe.Timer2.Enabled())
            throw std::runtime_error("the die is not where the game offers it");
        vaciarEventos();

        const qintptr fdTira = descriptorDe(wTira);
        const qintptr fdRecibe = descriptorDe(wRecibe);
        std::optional<Reloj::time_point> enviada, leyendo, recibida, llegada;
        aplicacion().antesDelEvento = [&](QObject *receptor, QEvent *evento) {
            if (!llegada && actividadEn(receptor, evento, fdRecibe))
                leyendo = Reloj::now();
        };
        aplicacion().trasElEvento = [&](QObject *receptor, QEvent *evento) {
            if (!enviada && actividadEn(receptor, evento, fdTira))
                enviada = Reloj::now();
            if (!llegada && wRecibe.Timer2.Enabled()) {
                llegada = Reloj::now();
                recibida = leyendo; // the read that completed the roll
            }
        };
        const Reloj::time_point clic = Reloj::now();
        QTest::mouseClick(wTira.cmdTirar1, Qt::LeftButton);
        const bool llego = esperar([&] { return llegada.has_value(); }, 2000);
        aplicacion().antesDelEvento = nullptr;
        aplicacion().trasElEvento = nullptr;
        const bool partido = fdTira >= 0 && fdRecibe >= 0;
        if (!llego || (partido && (!enviada || !recibida)))
            throw std::runtime_error("a roll did not arrive");
        if (i >= calentamiento) {
            const double total = msEntre(clic, *llegada);
            resultado.total.push_back(total);
            if (partido) {
                const double cable = msEntre(*enviada, *recibida);
                resultado.cable.push_back(cable);
                resultado.propio.push_back(total - cable);
            }
        }

        // Both walks end; the landing of token 2 offers the die to the
        // other side, whose turn it is now.
        terminarPaseo(wTira.Timer1);
        terminarPaseo(wRecibe.Timer2);
        std::swap(tira, recibe);
    }
    return resultado;
}

QString medianaYp99(const Resumen &r)
{
    return QStringLiteral("median %1, p99 %2 (max %3)").arg(ms(r.mediana, 3), ms(r.p99, 3), ms(r.maximo, 2));
}

void filas(const QString &cable, const Tiradas &t, std::vector<Fila> &tabla, bool porRed = false)
{
    const Resumen total = resumir(t.total), propio = resumir(t.propio), enCable = resumir(t.cable);
    tabla.push_back(
        {QStringLiteral("1. Roll latency, click to token 2's walk (%1 rolls, %2)").arg(total.muestras).arg(cable),
         medianaYp99(total), QStringLiteral("- (the line's time is not in it)"),
         porRed ? QStringLiteral("no line: loopback carries them at once")
                : QStringLiteral("2 chars at 9600 8N1 = %1; a pty carries them at once").arg(ms(msEnLaLinea)),
         QStringLiteral("-")});
    tabla.push_back(
        {QStringLiteral("1.   of it, the two programs' own work (%1)").arg(cable), medianaYp99(propio),
         QStringLiteral("< 1 ms (p99)"),
         (porRed ? QStringLiteral("the rest, bytes in the kernel's loopback TCP: %1")
                 : QStringLiteral("the rest, bytes in the kernel's ptys and the cable: %1"))
             .arg(medianaYp99(enCable)),
         propio.p99 < 1.0 ? QStringLiteral("yes") : QStringLiteral("no (by %1)").arg(ms(propio.p99 - 1.0, 3))});
}

// A window whose link goes over ICE on the loopback address alone, in role
// `papel`; the transport it gets is left in `transporte`.
OpcionesVentana porIce(FabricaInternet::Papel papel, TransporteInternet *&transporte)
{
    OpcionesVentana opciones;
    opciones.transporte = [papel, &transporte]() -> std::unique_ptr<Transporte> {
        AjustesIce ajustes;
        ajustes.soloLocal = true;
        ajustes.upnp = false;
        std::unique_ptr<TransporteInternet> nuevo
            = cargarModuloInternet({QStringLiteral(SERPIENTES_CARPETA_MODULO)}).crear(papel, ajustes);
        transporte = nuevo.get();
        return nuevo;
    };
    return opciones;
}

// The players' two codes handed over at once, as soon as each appears;
// returns when the answer was pasted.
Reloj::time_point pasarCodigos(TransporteInternet &invita, TransporteInternet &seUne)
{
    QString invitacion, respuesta;
    QObject::connect(&invita, &TransporteInternet::codigoPropio, &invita,
                     [&](const QString &codigo) { invitacion = codigo; });
    QObject::connect(&seUne, &TransporteInternet::codigoPropio, &seUne,
                     [&](const QString &codigo) { respuesta = codigo; });
    if (!esperar([&] { return !invitacion.isEmpty(); }, 5000))
        throw std::runtime_error("no invitation");
    seUne.codigoDelOtro(invitacion);
    if (!esperar([&] { return !respuesta.isEmpty(); }, 5000))
        throw std::runtime_error("no answer");
    const Reloj::time_point pegada = Reloj::now();
    invita.codigoDelOtro(respuesta);
    QObject::disconnect(&invita, &TransporteInternet::codigoPropio, nullptr, nullptr);
    QObject::disconnect(&seUne, &TransporteInternet::codigoPropio, nullptr, nullptr);
    return pegada;
}

// From the answer pasted to both windows ready to play, `veces` times.
std::vector<double> listasTrasLaRespuesta(int veces)
{
    std::vector<double> muestras;
    for (int i = 0; i < veces; ++i) {
        TransporteInternet *invita = nullptr, *seUne = nullptr;
        Lado a(porIce(FabricaInternet::Papel::Invita, invita), 11, /*relojManual=*/false);
        Lado b(porIce(FabricaInternet::Papel::SeUne, seUne), 22, /*relojManual=*/false);
        const Reloj::time_point pegada = pasarCodigos(*invita, *seUne);
        if (!esperar([&] { return a->Comm1.canal() && b->Comm1.canal(); }, 10000))
            throw std::runtime_error("the two windows did not connect over ICE");
        muestras.push_back(msEntre(pegada, Reloj::now()));
    }
    return muestras;
}

} // namespace

void medirLatencia(const Opciones &opciones, std::vector<Fila> &tabla)
{
    {
        CableVirtual cable(/*automatico=*/true);
        filas(QStringLiteral("in-process pty cable"),
              tiradas(enDispositivo(cable.extremoA()), enDispositivo(cable.extremoB()), opciones.tiradas), tabla);
    }
    {
        CableSocat cable;
        filas(QStringLiteral("socat pty pair"),
              tiradas(enDispositivo(cable.extremoA()), enDispositivo(cable.extremoB()), opciones.tiradas), tabla);
    }
    {
        // A listens on a port the system picks; B connects to it.
        TransporteTcp *escucha = nullptr;
        OpcionesVentana a, b;
        a.transporte = [&escucha]() -> std::unique_ptr<Transporte> {
            auto transporte = TransporteTcp::escuchar(0, QHostAddress::LocalHost);
            escucha = transporte.get();
            return transporte;
        };
        b.transporte = [&escucha]() -> std::unique_ptr<Transporte> {
            Destino destino;
            destino.equipo = QStringLiteral("127.0.0.1");
            destino.puerto = escucha->puertoEscucha();
            return TransporteTcp::conectar(destino);
        };
        filas(QStringLiteral("loopback TCP, --listen and --connect"), tiradas(a, b, opciones.tiradas), tabla, true);
    }
    {
        TransporteInternet *invita = nullptr, *seUne = nullptr;
        const Tiradas t
            = tiradas(porIce(FabricaInternet::Papel::Invita, invita), porIce(FabricaInternet::Papel::SeUne, seUne),
                      opciones.tiradas, [&] { (void)pasarCodigos(*invita, *seUne); });
        const Resumen total = resumir(t.total);
        tabla.push_back({QStringLiteral("1. Roll latency, click to token 2's walk (%1 rolls, ICE on loopback, "
                                        "libnice's reliable mode)")
                             .arg(total.muestras),
                         medianaYp99(total), QStringLiteral("-"),
                         QStringLiteral("beside loopback TCP above: what the stream over UDP adds"),
                         QStringLiteral("-")});
    }
    const Resumen listas = resumir(listasTrasLaRespuesta(10));
    tabla.push_back({QStringLiteral("1. From the answer pasted to both windows ready (%1 runs, ICE on loopback)")
                         .arg(listas.muestras),
                     medianaYp99(listas), QStringLiteral("-"),
                     QStringLiteral("the lab's own figures across two routers: ctest -R lab_internet -V"),
                     QStringLiteral("-")});
}
