// SPDX-License-Identifier: GPL-3.0-or-later

#include "transporteinternet.h"

#include "destino.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

const QString donde = QStringLiteral("por Internet");

qint64 ahora()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

QString nombreModuloInternet()
{
    return QStringLiteral("serpientes-internet.so");
}

QStringList carpetasModuloInternet()
{
    return {QCoreApplication::applicationDirPath(), QStringLiteral(SERPIENTES_MODULOS)};
}

// Folders are tried in order, and the first one holding the module's file decides the outcome. If
// that file fails to load or reports a problem, the function throws at once and does not try the
// next folder. If no folder holds the file, the error names every folder searched.
FabricaInternet &cargarModuloInternet(const QStringList &carpetas)
{
    for (const QString &carpeta : carpetas) {
        const QString archivo = QDir(carpeta).filePath(nombreModuloInternet());
        if (!QFileInfo::exists(archivo))
            continue;
        // The loader stays loaded for the rest of the program: the
        // transports it makes live in it.
        QPluginLoader cargador(archivo);
        // instance() gives null when the plugin cannot be loaded. qobject_cast also gives null
        // when the plugin's root object does not declare this interface id, and both cases end in
        // the same error.
        auto *fabrica = qobject_cast<FabricaInternet *>(cargador.instance());
        if (!fabrica)
            throw ErrorRed(ErrorRed::Causa::Otra, donde,
                           QStringLiteral("el módulo %1 no se pudo cargar (%2); vuelva a instalar el juego")
                               .arg(archivo, cargador.errorString()));
        if (const std::optional<QString> problema = fabrica->problema())
            throw ErrorRed(ErrorRed::Causa::Otra, donde, *problema);
        return *fabrica;
    }
    throw ErrorRed(ErrorRed::Causa::Otra, donde,
                   QStringLiteral("falta el módulo del juego por Internet, %1, en %2; vuelva a instalar el juego")
                       .arg(nombreModuloInternet(), carpetas.join(QStringLiteral(", "))));
}

ServidorIce leerServidorIce(const QString &texto)
{
    ServidorIce servidor;
    // The port defaults to the one already in servidor, 3478. Text that leerDestino cannot read is
    // kept whole as the address, with that default port.
    const std::optional<Destino> destino = leerDestino(texto, servidor.puerto);
    if (!destino)
        return {texto};
    return {destino->equipo, destino->puerto};
}

// ---------------------------------------------------------------------------

CanalInternet::CanalInternet(TransporteInternet &transporte)
    : transporte(transporte)
{
}

void CanalInternet::recibir(const QByteArray &bytes, qint64 limite)
{
    // The buffer is capped at limite bytes, and the overflow is dropped. With limite 4096, 4000
    // bytes held and 200 arriving, 96 are kept and 104 are lost. The max with 0 keeps the count
    // from going negative when limite is below what is held. readyRead is still raised even when
    // nothing was kept.
    const qint64 caben = std::max<qint64>(0, limite - recibidos.size());
    recibidos += bytes.left(caben);
    emit readyRead();
}

qint64 CanalInternet::readData(char *datos, qint64 maximo)
{
    // Hands out the oldest bytes first and removes them, so no byte is read twice.
    const qint64 cuantos = std::min<qint64>(maximo, recibidos.size());
    std::copy_n(recibidos.constData(), cuantos, datos);
    recibidos.remove(0, cuantos);
    return cuantos;
}

qint64 CanalInternet::writeData(const char *datos, qint64 cuantos)
{
    // enviar may take fewer bytes than were offered, and only the count it took is returned to
    // QIODevice.
    const qint64 enviados = transporte.enviar(QByteArray(datos, cuantos));
    // Told after the handler that wrote has returned, as a serial port tells.
    if (enviados > 0)
        QMetaObject::invokeMethod(
            this, [this, enviados] { emit bytesWritten(enviados); }, Qt::QueuedConnection);
    return enviados;
}

// ---------------------------------------------------------------------------

TransporteInternet::TransporteInternet(FabricaInternet::Papel papel, const AjustesIce &ajustes)
    : suPapel(papel)
    , susAjustes(ajustes)
{
    // plazo runs only once both codes are in, and it is started in empezarAConectar. If no path is
    // found within plazoBusqueda, the link fails with the advice from razonSinCamino.
    plazo.setSingleShot(true);
    plazo.setInterval(plazoBusqueda);
    connect(&plazo, &QTimer::timeout, this, [this] { fallar(razonSinCamino()); });
    // caducidad is started only on the inviting side, when the invitation is made. It is stopped
    // once an answer is accepted.
    caducidad.setSingleShot(true);
    connect(&caducidad, &QTimer::timeout, this, [this] {
        fallar(QStringLiteral("la invitación caducó sin que llegara la respuesta (vale %1 minutos)")
                   .arg(CodigoIce::vigencia / 60));
    });
}

TransporteInternet::~TransporteInternet() = default;

QString TransporteInternet::razonSinCamino() const
{
    const QString sinCamino = QStringLiteral(
        "no se encontró ningún camino hasta el otro equipo, ni directo ni por un servidor de retransmisión");
    // The advice points to the place the player used to set things up: the dialog or the command
    // line.
    const bool dialogo = susAjustes.mando == AjustesIce::Mando::Dialogo;
    // With a relay set, it is the relay (or its account) that failed.
    if (!susAjustes.servidorTurn.isEmpty())
        return dialogo ? QStringLiteral(
                             "%1: compruebe el servidor de retransmisión %2, su usuario y su contraseña "
                             "en Más opciones")
                             .arg(sinCamino, susAjustes.servidorTurn)
                       : QStringLiteral(
                             "%1: compruebe el servidor de retransmisión %2, su usuario y su contraseña "
                             "(--turn)")
                             .arg(sinCamino, susAjustes.servidorTurn);
    return dialogo ? QStringLiteral("%1: configure uno en Más opciones").arg(sinCamino)
                   : QStringLiteral("%1: configure uno con --turn USUARIO@DIRECCIÓN:PUERTO").arg(sinCamino);
}

void TransporteInternet::abrir(const QString &, qint64 bytes)
{
    // The device name is ignored. Each opening creates new credentials, and the found candidates
    // come back later through candidatosEncontrados.
    bufferLectura = bytes;
    estaAbierto = true;
    propia = credencialesNuevas();
    empezarBusqueda(propia);
}

void TransporteInternet::cerrar()
{
    // Closing twice does nothing the second time, so fallar and caminoPerdido can call this
    // without checking first.
    if (!estaAbierto)
        return;
    estaAbierto = false;
    enPartida = false;
    plazo.stop();
    caducidad.stop();
    retenido.clear();
    parar();
    // The channel is disconnected first, so its remaining signals no longer reach this transport.
    // Ownership then passes to deleteLater, which deletes the channel from the event loop.
    if (dispositivo) {
        dispositivo->disconnect(this);
        dispositivo.release()->deleteLater();
    }
}

QIODevice *TransporteInternet::canal() const
{
    // The channel stays null until a path exists. Meanwhile escribir keeps the bytes in retenido.
    return enPartida ? dispositivo.get() : nullptr;
}

bool TransporteInternet::escribir(const QByteArray &bytes)
{
    if (enPartida)
        return dispositivo->write(bytes) == bytes.size();
    if (!estaAbierto)
        return false;
    retenido += bytes; // sent as soon as the path is there
    return true;
}

void TransporteInternet::codigoDelOtro(const QString &texto)
{
    if (!estaAbierto)
        return;
    // Each transport accepts only one exchange of codes. Any later paste is refused with a message
    // suited to the role.
    if (codigosCompletos) {
        emit codigoRechazado(suPapel == FabricaInternet::Papel::Invita
                                 ? textoFalloCodigo(FalloCodigo::InvitacionUsada)
                                 : QStringLiteral("Ya se respondió a una invitación: espere a que el otro jugador "
                                                  "pegue la respuesta."));
        return;
    }
    // The joining side checks the invitation against the current time. It answers only when both
    // the invitation and its own candidates are in, whichever comes last.
    if (suPapel == FabricaInternet::Papel::SeUne) {
        const LecturaCodigo leida = leerInvitacion(texto, ahora());
        if (!leida.codigo) {
            emit codigoRechazado(textoFalloCodigo(leida.fallo));
            return;
        }
        invitacion = leida.codigo;
        intentarResponder();
        return;
    }
    // The inviting side can only check an answer against its own invitation, so a paste is refused
    // until that invitation exists.
    if (!invitacion) {
        emit codigoRechazado(QStringLiteral("Aún no hay invitación: espere a que aparezca y envíela primero."));
        return;
    }
    const LecturaCodigo leida = leerRespuesta(texto, *invitacion, ahora());
    if (!leida.codigo) {
        emit codigoRechazado(textoFalloCodigo(leida.fallo));
        return;
    }
    codigosCompletos = true;
    caducidad.stop();
    empezarAConectar(leida.codigo->ice);
}

void TransporteInternet::sinMasCodigos()
{
    if (estaAbierto && !codigosCompletos)
        fallar(suPapel == FabricaInternet::Papel::Invita ? QStringLiteral("no llegó la respuesta del otro jugador")
                                                         : QStringLiteral("no llegó la invitación del otro jugador"));
}

void TransporteInternet::candidatosEncontrados(const QList<CandidatoIce> &candidatos)
{
    // Only the first report of candidates counts.
    if (!estaAbierto || candidatosListos)
        return;
    propia.candidatos = candidatos;
    candidatosListos = true;
    if (suPapel == FabricaInternet::Papel::SeUne) {
        intentarResponder();
        return;
    }
    const qint64 hoy = ahora();
    invitacion = invitacionNueva(propia, hoy);
    // The timer runs one second past the expiry. If caduca is 600 s after hoy, it fires after 601
    // s, when the invitation has surely run out.
    caducidad.start(std::chrono::seconds(invitacion->caduca - hoy + 1));
    emit codigoPropio(escribirCodigo(*invitacion));
}

void TransporteInternet::intentarResponder()
{
    // codigosCompletos is set before the answer is emitted. A second call, from the other of the
    // two events it waits for, therefore returns here.
    if (!candidatosListos || !invitacion || codigosCompletos)
        return;
    codigosCompletos = true;
    emit codigoPropio(escribirCodigo(respuestaA(*invitacion, propia)));
    empezarAConectar(invitacion->ice);
}

void TransporteInternet::empezarAConectar(const DescripcionIce &otro)
{
    plazo.start();
    emit buscando();
    contar(SucesoEnlace::Tipo::Conectando);
    conectarCon(otro);
}

void TransporteInternet::caminoEncontrado(const QString &otro)
{
    if (!estaAbierto || enPartida)
        return;
    plazo.stop();
    direccionDelOtro = otro;
    // The channel is created only now. Unbuffered makes every read go straight to readData.
    dispositivo = std::make_unique<CanalInternet>(*this);
    dispositivo->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    enPartida = true;
    seguir(dispositivo.get());
    contar(SucesoEnlace::Tipo::Conectado);
    // The retained bytes are copied and cleared before being written. Because enPartida is now
    // true, escribir sends them through the channel instead of adding them back to retenido.
    if (!retenido.isEmpty()) {
        const QByteArray aEnviar = retenido;
        retenido.clear();
        escribir(aEnviar);
    }
}

void TransporteInternet::recibido(const QByteArray &bytes)
{
    // Bytes that come before the game are dropped. llegoAlgo tells the loss report whether the
    // other side ever sent anything.
    if (!enPartida)
        return;
    llegoAlgo = true;
    dispositivo->recibir(bytes, bufferLectura);
}

void TransporteInternet::caminoPerdido(const QString &razon)
{
    if (!estaAbierto)
        return;
    // Before the game, losing the path is a setup failure reported as ErrorRed. During the game,
    // it is a lost link reported as ErrorEnlacePerdido.
    if (!enPartida) {
        fallar(razon);
        return;
    }
    const QString otro = direccionDelOtro;
    const bool antesDeRecibir = !llegoAlgo;
    cerrar();
    // Perdida is told after closing, so canal() is already null when listeners react.
    contar(SucesoEnlace::Tipo::Perdida);
    emit fallo(std::make_exception_ptr(ErrorEnlacePerdido(otro, true, antesDeRecibir)));
}

void TransporteInternet::fallar(const QString &razon)
{
    // Once closed, later timeouts and engine reports are ignored, so only the first failure is
    // emitted.
    if (!estaAbierto)
        return;
    cerrar();
    emit fallo(std::make_exception_ptr(ErrorRed(ErrorRed::Causa::Otra, donde, razon)));
}

void TransporteInternet::contar(SucesoEnlace::Tipo tipo)
{
    SucesoEnlace ocurrido;
    ocurrido.tipo = tipo;
    // Before a path is found there is no address, so a generic name stands in for the other
    // computer.
    ocurrido.otroEquipo = direccionDelOtro.isEmpty() ? QStringLiteral("el otro equipo por Internet") : direccionDelOtro;
    emit suceso(ocurrido);
}

QString TransporteInternet::otroExtremo(const QString &) const
{
    // The address shown is the one caminoEncontrado recorded, and plain "Internet" is used until
    // then.
    return direccionDelOtro.isEmpty() ? QStringLiteral("Internet")
                                      : QStringLiteral("Internet, a %1").arg(direccionDelOtro);
}
